#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/survey_records.h"
#include "numeric/arrays.h"

// The result file "resp.bin" of the console engine quarvelin64: the model grid of the
// inverted parameter (one array per model column), the number of records, then per
// record four arrays, one value per receiver: calculated resistance of the other
// parameter, calculated resistance, calculated apparent value of the other parameter,
// calculated apparent value.
//
// The engine runs on a task written from this program's data set, but the file is read
// from outside all the same: it is checked whole against the data set and the model grid
// before anything is changed, and a result of another data set is refused.
namespace qv {

struct EngineResult {
  ararofdoubleM grid;  // empty: the engine sent no model
  struct Record {
    arofdoubleM dvCalcAlt;
    arofdoubleM dvCalc;
    arofdoubleM appCalcAlt;
    arofdoubleM appCalc;
  };
  std::vector<Record> records;  // one per record of the data set (none without a grid)
};

// The file image, checked: a grid without columns is a result without a model (nothing
// more is read); otherwise the grid is rectangular and, when `currentGrid` has columns,
// of its shape; the record count is that of `data`; every record's arrays have one value
// per receiver (those of the other parameter may be empty); nothing follows. std::nullopt,
// with the reason in `error`, otherwise.
std::optional<EngineResult> ParseEngineResult(std::string_view bytes, const Asource& data,
                                              const ararofdoubleM& currentGrid, std::string* error);

enum class EngineResultRead {
  Updated,  // the grid and the calculated data were replaced
  NoModel,  // the file holds no model: nothing was changed
  Refused,  // unreadable or of another data set: nothing was changed (see error)
};

// readresp without the views: the four calculated arrays of every record replaced by
// those read (the arrays are the records' own, so everyone who shares the data set sees
// them), and `grid` replaced by a copy of the grid read.
EngineResultRead ReadEngineResult(const std::string& fileName, Asource& data, ararofdoubleM& grid,
                                  std::string* error);

}  // namespace qv
