/*
 * Sends an engine result through the file format and checks what arrives in the main program's
 * data set and model grid. A fixture encodes a task, reads it into an engine state and fills in
 * recognisable results; the writer turns that state into bytes or a file. ParseEngineResult only
 * decodes and checks against the data set and grid, while ReadEngineResult also stores the values
 * in them. The tests hold the reader to all or nothing: a result that is refused or has no model
 * leaves the old values in place.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engines64/calc_file_reader.h"
#include "engines64/resp_file_writer.h"
#include "engines64/tests/engine_process.h"
#include "engines64/tests/task_fixture.h"
#include "mainwindow/engine_result.h"
#include "numeric/exchange_codec.h"

// "resp.bin" from the engine's writer to the main program's reader.
namespace qv::engine64 {
namespace {

// The engine's state read from the fixture's task, with a result: a grid of the model's
// shape and new calculated values in every record.
struct ResultFixture {
  // Holds the main program's side, both the data set and the calculation object; `st` is the
  // engine's side and is filled from its encoded form.
  testing::TaskFixture task;
  EngineState st;

  ResultFixture() {
    ReadCalcTask(st, task.Encode());
    // The row count comes from column 0, so the task's model must be rectangular and have at least
    // one column.
    st.ResultGrid = MakeMatrix<arofdoubleM>(st.ParamGrid.Length(), st.ParamGrid[0].Length());
    for (int c = 0; c < st.ResultGrid.Length(); ++c)
      for (int r = 0; r < st.ResultGrid[c].Length(); ++r) st.ResultGrid[c][r] = 300.0 + c + 0.5 * r;
    for (Source& s : st.SourceList)
      for (int j = 0; j < ReceiverCount(s); ++j) {
        // The thousands name the array and the rest the receiver, so swapped arrays show up: 3002
        // can only be receiver 2 of CalcApparentDC, which the reader must put in appCalcAlt.
        s.CalcPotentialDC[j] = 1000.0 + j;
        s.CalcPotential[j] = 2000.0 + j;
        s.CalcApparentDC[j] = 3000.0 + j;
        s.CalcApparent[j] = 4000.0 + j;
      }
  }

  // The main program's grid of the model section (the model's shape).
  ararofdoubleM SectionGrid() const { return CopyGrid(task.calc.model); }

  // Each column is cloned so that storing a result in the copy leaves the task's model intact; the
  // tests compare against that model afterwards.
  static ararofdoubleM CopyGrid(const ararofdoubleM& g) {
    ararofdoubleM out(g.Length());
    for (int c = 0; c < g.Length(); ++c) out[c] = g[c].Clone();
    return out;
  }
};

// The calculated values of the main program's data set, flattened.
std::vector<double> CalculatedValues(const qv::Asource& data) {
  std::vector<double> v;
  for (const qv::source& s : data)
    for (const arofdoubleM* a : {&s.dvCalcAlt, &s.dvCalc, &s.appCalcAlt, &s.appCalc})
      v.insert(v.end(), a->begin(), a->end());
  return v;
}

TEST(ResultFile, FourArraysPerRecordReplaceTheCalculatedArrays) {
  ResultFixture f;
  testing::TempFolder exchange;
  const std::string path = exchange.Path() + "resp.bin";
  std::string error;
  ASSERT_TRUE(WriteRespFile(f.st, path, &error)) << error;

  qv::Asource& data = f.task.state.data.Sources;  // shared with the calculation object's
  ararofdoubleM grid = f.SectionGrid();
  ASSERT_EQ(ReadEngineResult(path, data, grid, &error), EngineResultRead::Updated) << error;
  for (int c = 0; c < grid.Length(); ++c)
    for (int r = 0; r < grid[c].Length(); ++r) EXPECT_EQ(grid[c][r], 300.0 + c + 0.5 * r);
  for (int i = 0; i < data.Length(); ++i) {
    const qv::source& s = data[i];
    // Stops the test before the loop below could index past a short array.
    ASSERT_EQ(s.dvCalc.Length(), ReceiverCount(s));
    for (int j = 0; j < ReceiverCount(s); ++j) {
      EXPECT_EQ(s.dvCalcAlt[j], 1000.0 + j);
      EXPECT_EQ(s.dvCalc[j], 2000.0 + j);
      EXPECT_EQ(s.appCalcAlt[j], 3000.0 + j);
      EXPECT_EQ(s.appCalc[j], 4000.0 + j);
    }
    // The calculation object's records are the same records.
    EXPECT_TRUE(SameValues(f.task.calc.data[i].appCalc, s.appCalc));
  }
}

TEST(ResultFile, AGridWithoutColumnsChangesNothing) {
  ResultFixture f;
  f.st.ResultGrid = ararofdoubleM();
  qv::Asource& data = f.task.state.data.Sources;
  const std::vector<double> before = CalculatedValues(data);
  ararofdoubleM grid = f.SectionGrid();
  std::string error;
  // Parsing succeeds because a result with an empty grid is well formed; it is ReadEngineResult
  // that then declines to store it.
  ASSERT_TRUE(ParseEngineResult(EncodeRespFile(f.st), data, grid, &error)) << error;

  testing::TempFolder exchange;
  const std::string path = exchange.Path() + "resp.bin";
  ASSERT_TRUE(WriteRespFile(f.st, path, &error));
  // NoModel is kept apart from Refused, and the records' new values are dropped too, although they
  // fit the data set.
  EXPECT_EQ(ReadEngineResult(path, data, grid, &error), EngineResultRead::NoModel);
  EXPECT_EQ(CalculatedValues(data), before);
  EXPECT_TRUE(SameValues(grid[0], f.task.calc.model[0]));
}

TEST(ResultFile, AResultOfAnotherDataSetIsRefusedAndChangesNothing) {
  struct Case {
    const char* name;
    void (*damage)(EngineState&);
    const char* message;
  };
  // The damage is done before writing, so each file is complete but describes another data set or
  // model. Two whole columns are still rectangular and fail on shape; shortening column 1 alone
  // fails the earlier requirement that columns be equally long.
  const Case cases[] = {
      {"one record more", [](EngineState& st) { st.SourceList.Append(st.SourceList[0]); },
       "records, the data set"},
      {"one record less", [](EngineState& st) { st.SourceList.SetLength(st.SourceList.High()); },
       "records, the data set"},
      {"a receiver more", [](EngineState& st) { st.SourceList[1].CalcPotential.Append(1.0); },
       "receivers"},
      {"the other parameter's values one more",
       [](EngineState& st) {
         arofdoubleM& a = st.SourceList[2].CalcApparentDC;
         a.SetLength(a.Length() + 1);
       },
       "receivers"},
      {"a grid of another shape", [](EngineState& st) { st.ResultGrid.SetLength(2); },
       "is not that of the model"},
      {"a grid that is not rectangular", [](EngineState& st) { st.ResultGrid[1].SetLength(1); },
       "not rectangular"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case, since the damage changes the state for good.
    ResultFixture f;
    c.damage(f.st);
    testing::TempFolder exchange;
    const std::string path = exchange.Path() + "resp.bin";
    std::string error;
    // The writer accepts mismatched shapes, so the refusal has to come from the reader.
    ASSERT_TRUE(WriteRespFile(f.st, path, &error));
    qv::Asource& data = f.task.state.data.Sources;
    const std::vector<double> before = CalculatedValues(data);
    ararofdoubleM grid = f.SectionGrid();
    EXPECT_EQ(ReadEngineResult(path, data, grid, &error), EngineResultRead::Refused);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // One case damages only record 2, so records 0 and 1 must not have been stored by the time the
    // mismatch is found.
    EXPECT_EQ(CalculatedValues(data), before);
    EXPECT_TRUE(SameValues(grid[0], f.task.calc.model[0]));
  }
}

TEST(ResultFile, EveryTruncationIsRefused) {
  ResultFixture f;
  const std::string bytes = EncodeRespFile(f.st);
  const qv::Asource& data = f.task.state.data.Sources;
  const ararofdoubleM grid = f.SectionGrid();
  // Any cut but a cut right after an empty grid's count (there is none here) fails.
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    // Declared inside the loop so that every cut has to set a message of its own.
    std::string error;
    EXPECT_FALSE(ParseEngineResult(bytes.substr(0, size), data, grid, &error)) << size;
    EXPECT_FALSE(error.empty());
  }
  // Eight zero bytes are the size of one double, hence the "1 more values" expected below.
  std::string longer = bytes + std::string(8, '\0');
  std::string error;
  EXPECT_FALSE(ParseEngineResult(longer, data, grid, &error));
  EXPECT_NE(error.find("goes on for 1 more values"), std::string::npos) << error;
}

TEST(ResultFile, WithoutIPTheOtherParametersArraysMayBeEmpty) {
  ResultFixture f;
  qv::Asource& data = f.task.state.data.Sources;
  // Both arrays of the other parameter are emptied in every record. Their length may be zero or
  // the receiver count; one value too many is refused, as tested above.
  for (Source& s : f.st.SourceList) {
    s.CalcPotentialDC = arofdoubleM();
    s.CalcApparentDC = arofdoubleM();
  }
  const ararofdoubleM grid = f.SectionGrid();
  std::string error;
  const auto result = ParseEngineResult(EncodeRespFile(f.st), data, grid, &error);
  ASSERT_TRUE(result) << error;
  // The empty array comes back empty rather than padded with zeros, so code using the result must
  // check its length before indexing.
  EXPECT_TRUE(result->records[0].appCalcAlt.IsEmpty());
  EXPECT_EQ(result->records[0].appCalc.Length(), ReceiverCount(data[0]));
}

}  // namespace
}  // namespace qv::engine64
