/*
 * Reads the engine's result file and moves its model and calculated data into the program's data
 * set. ReadEngineResult loads all bytes and has ParseEngineResult build a separate EngineResult,
 * checked against the current data and grid. Only a complete, matching result is then copied, so a
 * refused file leaves both targets as they were.
 */
#include "mainwindow/engine_result.h"

#include <fstream>
#include <iterator>

#include "numeric/exchange_codec.h"

namespace qv {

namespace {

std::string Text(int v) {
  return std::to_string(v);
}

void CheckGrid(const ExchangeReader& r, const ararofdoubleM& grid, const ararofdoubleM& current) {
  // Needs at least one column; the caller returns on an empty grid before coming here.
  const int rows = grid[0].Length();
  for (const arofdoubleM& column : grid)
    if (column.Length() != rows) r.Fail("the model grid is not rectangular");
  // Without a current model there is no shape to compare with, so a rectangular grid of any size
  // passes.
  if (current.IsEmpty()) return;
  const int currentRows = current[0].Length();
  if (grid.Length() != current.Length() || rows != currentRows)
    r.Fail("the model grid of " + Text(grid.Length()) + " x " + Text(rows) +
           " cells is not that of the model, " + Text(current.Length()) + " x " +
           Text(currentRows) + " cells");
}

}  // namespace

std::optional<EngineResult> ParseEngineResult(std::string_view bytes, const Asource& data,
                                              const ararofdoubleM& currentGrid,
                                              std::string* error) {
  EngineResult result;
  try {
    if (bytes.size() % 8 != 0)
      throw ExchangeFormatError("the length of " + std::to_string(bytes.size()) +
                                " bytes is not a multiple of 8");
    ExchangeReader r(bytes);
    r.SetContext("model grid");
    result.grid = r.RealGrid();
    // Leaves before the record count is read, so a result without a model has no records.
    if (result.grid.IsEmpty()) return result;
    CheckGrid(r, result.grid, currentGrid);

    r.SetContext("record count");
    const int count = r.Int();
    if (count != data.Length())
      r.Fail("the result holds " + Text(count) + " records, the data set " + Text(data.Length()));
    // The count already equals that of the data set, so a wrong number in the file cannot set the
    // size of this allocation.
    result.records.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      r.SetContext("record " + Text(i + 1));
      EngineResult::Record& rec = result.records[static_cast<std::size_t>(i)];
      const int receivers = ReceiverCount(data[i]);
      // The references let the loop below fill the record directly. Their order is the order of
      // the arrays in the file.
      const struct {
        arofdoubleM& a;
        bool mayBeEmpty;
      } arrays[] = {
          {rec.dvCalcAlt, true}, {rec.dvCalc, false}, {rec.appCalcAlt, true}, {rec.appCalc, false}};
      for (const auto& a : arrays) {
        a.a = r.Reals();
        // With 8 receivers dvCalc and appCalc need 8 values each, while the two Alt arrays may
        // have 8 or none.
        if (a.a.Length() != receivers && !(a.mayBeEmpty && a.a.IsEmpty()))
          r.Fail("an array of " + Text(a.a.Length()) + " values for " + Text(receivers) +
                 " receivers");
      }
    }
    if (!r.AtEnd()) {
      r.SetContext("after the last record");
      r.Fail("the file goes on for " + std::to_string(r.ValuesLeft()) + " more values");
    }
  } catch (const ExchangeFormatError& e) {
    // Format errors alone become a reason text; other exceptions pass through to the caller.
    if (error) *error = e.what();
    return std::nullopt;
  }
  return result;
}

EngineResultRead ReadEngineResult(const std::string& fileName, Asource& data, ararofdoubleM& grid,
                                  std::string* error) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) {
    if (error) *error = "the file " + fileName + " cannot be opened";
    return EngineResultRead::Refused;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::optional<EngineResult> result = ParseEngineResult(bytes, data, grid, error);
  if (!result) return EngineResultRead::Refused;
  // Must come before the copy loop, as there are no records to index in this case.
  if (result->grid.IsEmpty()) return EngineResultRead::NoModel;
  // The parser has matched the record count with data, so i is valid in both lists.
  for (int i = 0; i < data.Length(); ++i) {
    EngineResult::Record& rec = result->records[static_cast<std::size_t>(i)];
    source& s = data[i];
    s.dvCalcAlt = rec.dvCalcAlt;
    s.dvCalc = rec.dvCalc;
    s.appCalcAlt = rec.appCalcAlt;
    s.appCalc = rec.appCalc;
  }
  grid = result->grid;
  return EngineResultRead::Updated;
}

}  // namespace qv
