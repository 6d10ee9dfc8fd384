#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engines64/engine_state.h"
#include "numeric/exchange_codec.h"

// Reading the task file "calc64.bin" into the engine state: its 78 items in their fixed
// order, then a check of every count and index that a later phase will use.
namespace qv::engine64 {

// A task that cannot be used: unreadable, short, or holding a count or an index out of
// range. The text says what and where; the engine prints it and ends without a result.
class TaskError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// No task comes near this size: the model, the data and their tables of a long survey
// line take a few megabytes.
inline constexpr std::uint64_t kMaxTaskFileBytes = std::uint64_t{1} << 30;

// The bytes of a task file; TaskError when it cannot be opened or read, when it is not a
// regular file (a link, a FIFO, a device) or when it is larger than kMaxTaskFileBytes.
// Beyond that, the readers refuse every value a task's counts do not account for.
std::string ReadTaskFileBytes(const std::string& fileName);

// Runs readItems over the task bytes (a whole number of 8-byte values); a format fault
// of the codec becomes a TaskError saying where.
void ReadTaskValues(std::string_view bytes, const std::function<void(ExchangeReader&)>& readItems);

// Reads the file and checks the task. Throws TaskError; the state is then partly read
// and must not be used.
void ReadCalcFile(EngineState& st, const std::string& fileName);

// The same from the file's bytes.
void ReadCalcTask(EngineState& st, std::string_view bytes);

// Every index and array length a phase relies on: the grids against each other, the
// electrode indexes of the sources and of the current-electrode list, the receiver
// arrays against the receiver counts, the distance classes within the rows of the
// wavenumber table, the cell parameters, the one flag per datum and the small codes
// that choose a method. Throws TaskError naming the first fault.
void CheckTask(const EngineState& st);

}  // namespace qv::engine64
