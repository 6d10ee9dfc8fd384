#include "platform/tests/test_paths.h"
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "engines64/calc_file_reader.h"
#include "engines64/engine_host.h"
#include "engines64/tests/engine_process.h"
#include "engines64/tests/task_fixture.h"

// Damaged task files: the reader must refuse each with a TaskError (never crash, never
// accept a shifted task), and the engine must end non-zero with a message and no result.
namespace qv::engine64 {
namespace {

using testing::FindValue;

constexpr double kFirstGeomFactor = 4242.125;

// The fixture's task with a value that marks the first receiver block, and the lengths
// of items 75 and 76.
struct SmallTaskFile {
  std::vector<double> values;
  int datumCount = 0;
  int currentElectrodes = 0;
};

SmallTaskFile MakeSmallTask() {
  testing::TaskFixture f;
  f.calc.data[0].receivers[0].geomFactor = kFirstGeomFactor;
  return {testing::Values(f.Encode()), DatumCount(f.calc.data), f.calc.sourceElectrodes.Length()};
}

std::vector<double> SmallTask() {
  return MakeSmallTask().values;
}

// `says`, when given, is a part of the refusal's text.
void ExpectRefused(const std::string& bytes, const std::string& what, const char* says = nullptr) {
  EngineState st;
  SetEngineDefaults(st);
  try {
    ReadCalcTask(st, bytes);
    ADD_FAILURE() << what << ": accepted";
  } catch (const TaskError& e) {
    EXPECT_NE(std::string(e.what()).find("The task"), std::string::npos)
        << what << ": " << e.what();
    if (says) {
      EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
    }
  }
}

TEST(DamagedTask, TheUndamagedTaskIsAccepted) {
  EngineState st;
  EXPECT_NO_THROW(ReadCalcTask(st, testing::Bytes(SmallTask())));
}

TEST(DamagedTask, EveryTruncationIsRefused) {
  const std::string bytes = testing::Bytes(SmallTask());
  for (std::size_t values = 0; values < bytes.size() / 8; ++values)
    ExpectRefused(bytes.substr(0, values * 8),
                  "truncated to " + std::to_string(values) + " values");
  for (std::size_t size : {std::size_t{1}, std::size_t{13}, bytes.size() - 3})
    ExpectRefused(bytes.substr(0, size), "truncated to " + std::to_string(size) + " bytes");
}

using Position = std::function<int(const std::vector<double>&)>;

// Where a damage goes: a position found from the marked values, and the value put there;
// optionally a second value that makes the first one count, and what the refusal says.
struct Damage {
  const char* name;
  Position position;
  double value;
  Position position2 = nullptr;
  double value2 = 0.0;
  const char* says = nullptr;
};

int At(const std::vector<double>& v, double marker, int offset) {
  const int i = FindValue(v, marker);
  return i < 0 ? -1 : i + offset;
}

std::vector<Damage> Damages() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  using testing::kBackgroundConductivity, testing::kFirstLinePosition, testing::kMinRMS,
      testing::kStaticShiftBound, testing::kTopoTableX, testing::kFlatnessRatio;
  // Offsets from item 69's first x: 70 at +4, 71 at +5, 72 at +6, the electrode count at
  // +7, the record count at +44 (6 electrodes of 6 values), record 1's A at +45, its B at
  // +46, its M count at +47 and first M at +48.
  auto fromTopo = [](int offset) {
    return [offset](const std::vector<double>& v) { return At(v, kTopoTableX, offset); };
  };
  auto from = [](double marker, int offset) {
    return [marker, offset](const std::vector<double>& v) { return At(v, marker, offset); };
  };
  auto start = [](const std::vector<double>&) { return 0; };
  // Item 2 follows the model grid: its column count, then per column a count and values.
  auto item2 = [](const std::vector<double>& v) {
    return 1 + static_cast<int>(v[0]) * (1 + static_cast<int>(v[1]));
  };
  // Items 32 (smoothing optimisation), 44, 60 (decrease of the smoothing factor), 67
  // (inner iterations) and 70 (solver mode).
  const Position item32 = from(kBackgroundConductivity, 23), item44 = from(kFlatnessRatio, 0),
                 item60 = from(kMinRMS, 12), item67 = from(kStaticShiftBound, 3),
                 item70 = fromTopo(4);
  const double inf = std::numeric_limits<double>::infinity();
  // Item 42 (the parameter mode), the first model value, and the first value of item 78
  // (the resistivities of an IP task), the last item.
  const Position item42 = from(kFlatnessRatio, -22);
  const Position item56 = from(kMinRMS, 8), item57 = from(kMinRMS, 9),
                 item65 = from(kStaticShiftBound, 1);
  auto firstModelValue = [](const std::vector<double>&) { return 2; };
  auto firstResistivity = [](const std::vector<double>& v) {
    const double columns = v[0], rows = v[1];
    return static_cast<int>(v.size() - columns * (1 + rows) + 1);
  };
  return {
      {"model columns negative", start, -3.0},
      {"model columns beyond the file", start, 1e12},
      {"model columns not a number", start, nan},
      {"a model column shorter", [](const std::vector<double>&) { return 1; }, 2.0},
      {"parameter mode 2", from(kFlatnessRatio, -22), 2.0},
      {"wavenumber weight rows one more", from(kBackgroundConductivity, 1), 3.0},
      {"a wavenumber weight row shorter", from(kBackgroundConductivity, 2), 3.0},
      {"wavenumber count above the wavenumbers", from(kStaticShiftBound, -2), 9.0},
      {"cell parameter below -1", from(kMinRMS, -1), -2.0},
      {"cell map row shorter", from(kMinRMS, -6), 4.0},
      {"solver mode 4", fromTopo(4), 4.0},
      {"flag above a byte", fromTopo(5), 300.0},
      {"item 72 not empty", fromTopo(6), 1e6},
      {"electrode count beyond the file", fromTopo(7), 1e6},
      {"electrode count one less", fromTopo(7), 5.0},
      {"record count beyond the file", fromTopo(44), 1000.0},
      {"electrode A beyond the list", fromTopo(45), 6.0},
      {"electrode A missing", fromTopo(45), -1.0},
      {"electrode B beyond the list", fromTopo(46), 7.0},
      {"M count above the receivers", fromTopo(47), 1e5},
      {"electrode M negative", fromTopo(48), -1.0},
      {"distance class AM beyond the weight rows", from(kFirstGeomFactor, -4), 2.0},
      {"distance class BN negative", from(kFirstGeomFactor, -1), -1.0},
      {"receiver flag negative", from(kFirstGeomFactor, 1), -1.0},
      {"current electrode beyond the list", from(kFirstLinePosition, -2), 6.0},
      {"current electrode listed twice", from(kFirstLinePosition, -2), 0.0},
      {"line positions beyond the file", from(kFirstLinePosition, -1), 40.0},
      {"data flags one less",
       [](const std::vector<double>& v) {
         // Item 75's count, before the flags, item 76 and item 77's count.
         const SmallTaskFile task = MakeSmallTask();
         return At(v, kFirstLinePosition, -1 - (task.currentElectrodes + 1) - task.datumCount - 1);
       },
       static_cast<double>(MakeSmallTask().datumCount - 1)},
      // Reals that divide, or go under a root or logarithm, in the run the task asks for.
      {"smoothing decrease 0 without its optimisation", item60, 0.0, item32, 0.0,
       "decrease of the smoothing factor is 0,"},
      {"smoothing decrease negative in a matrix-free mode", item60, -1.1, item70, 2.0,
       "decrease of the smoothing factor is -1.1,"},
      {"smoothing decrease not a number", item60, nan, item32, 0.0, "decrease of the smoothing"},
      {"flatness ratio 0", item44, 0.0, nullptr, 0.0, "ratio of the flatness filter is 0,"},
      {"flatness ratio infinite", item44, inf, nullptr, 0.0, "ratio of the flatness filter"},
      {"focusing parameter 0", item2, 0.0, nullptr, 0.0, "focusing parameter is 0,"},
      {"focusing parameter negative", item2, -0.02, nullptr, 0.0, "focusing parameter is -0.02,"},
      {"inner iterations 0 in the conjugate-gradient mode", item67, 0.0, item70, 1.0,
       "number of inner iterations is 0"},
      {"a model resistivity 0", firstModelValue, 0.0, item42, 0.0,
       "resistivity of model column 1, row 1 is 0,"},
      {"a model resistivity negative", firstModelValue, -5.0, item42, 0.0,
       "resistivity of model column 1, row 1 is -5,"},
      {"a resistivity of the IP task 0", firstResistivity, 0.0, nullptr, 0.0,
       "resistivity of model column 1, row 1 is 0,"},
      {"a resistivity of the IP task not a number", firstResistivity, nan, nullptr, 0.0,
       "resistivity of model column 1, row 1 is nan,"},
      // The start of the smoothing factor (item 65) and the parameter limits (56, 57).
      {"smoothing factor not a number", item65, nan, nullptr, 0.0, "(\"DampingFac\") is nan,"},
      {"smoothing factor negative", item65, -0.1, nullptr, 0.0, "(\"DampingFac\") is -0.1,"},
      {"lower limit above the upper", item56, 50.0, item57, 20.0, "limits are 50 .. 20:"},
      {"upper limit not a number", item57, nan, nullptr, 0.0, "limits are 0.5 .. nan:"},
  };
}

TEST(DamagedTask, WrongCountsAndIndexesAreRefused) {
  const std::vector<double> task = SmallTask();
  for (const Damage& d : Damages()) {
    SCOPED_TRACE(d.name);
    const int i = d.position(task);
    ASSERT_GE(i, 0);
    ASSERT_LT(i, static_cast<int>(task.size()));
    std::vector<double> damaged = task;
    damaged[i] = d.value;
    if (d.position2) damaged[d.position2(task)] = d.value2;
    ExpectRefused(testing::Bytes(damaged), d.name, d.says);
  }
  std::vector<double> longer = task;
  longer.push_back(0.0);
  ExpectRefused(testing::Bytes(longer), "a value after the last item");
}

// Every record's current electrodes must be in the list of the electrodes to solve for.
TEST(DamagedTask, ARecordsCurrentElectrodeMissingFromTheListIsRefused) {
  EngineState st;
  SetEngineDefaults(st);
  ReadCalcTask(st, testing::Bytes(SmallTask()));
  arofintM rest;
  for (int i = 1; i < st.CurrentElectrodes.Length(); ++i) rest.Append(st.CurrentElectrodes[i]);
  st.CurrentElectrodes = rest;
  try {
    CheckTask(st);
    ADD_FAILURE() << "not refused";
  } catch (const TaskError& e) {
    EXPECT_NE(std::string(e.what()).find("missing from the list of current electrodes"),
              std::string::npos)
        << e.what();
  }
}

// The undamaged task's items 2, 32, 44, 60, 67 and 70 are where the table puts them; and
// the same values are accepted where the run does not use them.
TEST(DamagedTask, TheCheckedRealsCountOnlyWhereTheRunUsesThem) {
  const std::vector<double> task = SmallTask();
  for (const Damage& d : Damages()) {
    const std::string name = d.name;
    if (name == "smoothing decrease 0 without its optimisation") {
      EXPECT_EQ(task[d.position(task)], 1.7) << "item 60";  // the fixture's decrease
    }
    if (name == "focusing parameter 0") {
      EXPECT_EQ(task[d.position(task)], 0.02) << "item 2";
    }
    if (name == "a resistivity of the IP task 0") {
      EXPECT_EQ(task[d.position(task)], 50.0) << "item 78";  // the fixture's first resistivity
    }
  }
  struct Case {
    const char* name;
    std::function<void(EngineState&)> change;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Case& c : std::vector<Case>{
           {"smoothing decrease 0 with its optimisation",
            [](EngineState& st) { st.SmoothingDecrease = 0.0; }},
           {"flatness ratio 0 without smoothness",
            [](EngineState& st) {
              st.InversionStyle = 2;
              st.FlatnessRatio = 0.0;
            }},
           {"focusing parameter 0 without focusing",
            [](EngineState& st) {
              st.InversionStyle = 1;
              st.IRLSEpsilon = 0.0;
            }},
           {"focusing parameter not a number without focusing",
            [nan](EngineState& st) {
              st.InversionStyle = 0;
              st.IRLSEpsilon = nan;
            }},
           {"inner iterations 0 in mode 0", [](EngineState& st) { st.InnerIterations = 0; }},
           {"a chargeability 0 (no resistivity)",
            [](EngineState& st) { st.ParamGrid[0][0] = 0.0; }}}) {
    EngineState st;
    SetEngineDefaults(st);
    ReadCalcTask(st, testing::Bytes(task));
    ASSERT_TRUE(st.OptimizeSmoothing);
    ASSERT_EQ(st.SolverMode, 0);
    c.change(st);
    EXPECT_NO_THROW(CheckTask(st)) << c.name;
  }
}

// The other parameter's grid is looked up by model cell in IP mode and for a focusing
// reference taken from it; there it must have the model's shape. Elsewhere it is not read.
TEST(DamagedTask, TheOtherParametersGridMustFitTheModelWhereItIsRead) {
  struct Case {
    const char* name;
    int ipMode, style, fromOther;
    int columns, rows;  // added to the model's
    bool refused;
  };
  const Case cases[] = {
      {"IP mode, one column fewer", 1, 1, 0, -1, 0, true},
      {"IP mode, one row fewer", 1, 4, 1, 0, -1, true},
      {"focused on it, one column fewer", 0, 4, 1, -1, 0, true},
      {"focused on it, one row more", 0, 4, 1, 0, 1, true},
      {"focused on the own model", 0, 4, 0, -1, 0, false},
      {"another style", 0, 1, 1, -1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineState st;
    SetEngineDefaults(st);
    ReadCalcTask(st, testing::Bytes(SmallTask()));
    st.IPMode = c.ipMode;
    st.InversionStyle = c.style;
    st.IRLSUseModel = c.fromOther;
    const int columns = st.ParamGrid.Length() + c.columns;
    const int rows = st.ParamGrid[0].Length() + c.rows;
    st.IPResistivity = MakeMatrix<arofdoubleM>(columns, rows);
    for (arofdoubleM& column : st.IPResistivity) std::fill(column.begin(), column.end(), 50.0);
    if (!c.refused) {
      EXPECT_NO_THROW(CheckTask(st));
      continue;
    }
    try {
      CheckTask(st);
      ADD_FAILURE() << "accepted";
    } catch (const TaskError& e) {
      EXPECT_NE(std::string(e.what()).find("the grid of the other parameter has"),
                std::string::npos)
          << e.what();
    }
  }
}

TEST(DamagedTask, TheEngineEndsNonZeroWithAMessageAndNoResult) {
  const std::vector<double> task = SmallTask();
  const std::vector<Damage> damages = Damages();
  std::vector<std::pair<std::string, std::string>> files{
      {"half the task",
       testing::Bytes(std::vector<double>(task.begin(), task.begin() + task.size() / 2))},
      {"one value short", testing::Bytes(std::vector<double>(task.begin(), task.end() - 1))}};
  for (const Damage& d : damages) {
    const std::string name = d.name;
    if (name != "model columns beyond the file" && name != "electrode A beyond the list" &&
        name != "distance class AM beyond the weight rows")
      continue;
    std::vector<double> damaged = task;
    damaged[d.position(task)] = d.value;
    files.emplace_back(name, testing::Bytes(damaged));
  }
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    testing::TempFolder exchange;
    std::ofstream(exchange.Path() + kTaskFileName, std::ios::binary) << bytes;
    const testing::ProcessRun run =
        testing::RunProgram(QV_ENGINE64, {exchange.Path()}, exchange.Path());
    EXPECT_EQ(run.status, ExitTaskRejected) << run.output;
    EXPECT_TRUE(run.Clean()) << run.output;
    EXPECT_NE(run.output.find("quarvelin64: The task"), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(exchange.Path() + kResultFileName));
  }
}

}  // namespace
}  // namespace qv::engine64
