#pragma once

#include <optional>
#include <string>

// The task file "calc64.bin" of the console engine quarvelin64: one complete inversion
// task in a fixed order of 78 items (the model grid, the mesh geometry and wavenumbers
// the calculation object has prepared, every inversion setting, the electrode list and
// the data set), in the exchange-file encoding of numeric/exchange_codec.h.
namespace qv {

struct MainState;
class ResForwardInvers;

// The file image from the state and the calculation object, which the inversion set-up
// has prepared (mesh extension, wavenumbers, index maps) in prepare-only mode. Empty,
// with the reason in `error`, when the data set is not consistent: a record whose
// receiver list is not as long as its M and N indexes, or a datum mask of another
// length than the data; the engine could not tell its receivers apart otherwise.
std::optional<std::string> EncodeEngineTask(const MainState& state, const ResForwardInvers& calc,
                                            std::string* error);

// Save64pr's writing step: the image into `fileName`, which is removed first and
// created exclusively (mode 0600). False, after a message, when the data set is not
// consistent or the file cannot be written.
bool WriteEngineTask(const MainState& state, const ResForwardInvers& calc,
                     const std::string& fileName);

}  // namespace qv
