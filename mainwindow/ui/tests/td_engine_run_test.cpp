#include "platform/tests/test_paths.h"
#include "mainwindow/ui/td_engine_run.h"

#include <QtGlobal>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/exchange_codec.h"
#include "platform/private_folder.h"

#include <gtest/gtest.h>

// The full-waveform inversion run in the engine, against the fake engine: the task goes
// into the private folder, updates come back into the grids and the data set, a second
// press reaches the engine as "stop.tmp", and a run that fails says so.
namespace qv {
namespace {

namespace fs = std::filesystem;

// Two records of one and two receivers with three windows each, a 2 x 2 model.
void Prepared(ResForwardInversTD& td, Asource& main) {
  td.Data = td::Asource(2);
  main = Asource(2);
  for (int i = 0; i < 2; ++i) {
    const int receivers = i + 1;
    td::source& s = td.Data[i];
    s.AIndex = 0;
    s.MIndexes = arofintM(receivers, 1);
    s.NIndexes = arofintM(receivers, -1);
    s.DCObs = arofdoubleM(receivers, 1.0);
    s.DCCalc = arofdoubleM(receivers, 1.0);
    s.Weights = arofdoubleM(receivers, 1.0);
    s.Active = arofboolM(receivers, true);
    s.Receivers = DynArray<td::grpar>(receivers);
    s.ChannelObs = ararofdoubleM(receivers);
    s.ChannelCalc = ararofdoubleM(receivers);
    main[i].receivers = DynArray<grpar>(receivers);
    for (int j = 0; j < receivers; ++j) {
      s.ChannelObs[j] = arofdoubleM{0.02, 0.01, 0.005};
      s.ChannelCalc[j] = arofdoubleM(3, NoValue);
      main[i].receivers[j].channelsCalc = arofdoubleM(4, NoValue);
    }
  }
  td.ResGrid = ararofdoubleM{arofdoubleM{100, 100}, arofdoubleM{100, 100}};
  td.DataKind = 0;
  td.DataLogCoeff = 0.001;
  td.MaxIterations = 1;
  td.InvertIP = false;
}

// A result of the engine for that data set: resistivity 7 everywhere, DC values 2.
std::string RespFile() {
  ExchangeWriter w;
  const ararofdoubleM g{arofdoubleM{7, 7}, arofdoubleM{7, 7}};
  for (int k = 0; k < 4; ++k) w.RealGrid(g);
  for (int i = 0; i < 2; ++i) {
    w.Reals(arofdoubleM(i + 1, 2.0));
    for (int j = 0; j <= i; ++j) w.Reals(arofdoubleM{0.2, 0.1, 0.05});
  }
  const std::string path = fs::temp_directory_path() / ("td_resp_" + std::to_string(::getpid()));
  std::ofstream(path, std::ios::binary) << w.Bytes();
  return path;
}

class TDEngineRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(platform::PrivateFolder().empty());
    Prepared(td, main);
    grids.ModelRes = ararofdoubleM{arofdoubleM{100, 100}, arofdoubleM{100, 100}};
    hooks.gauge = [this](int p) { gauge.push_back(p); };
  }
  void TearDown() override {
    qunsetenv("QV_FAKE_ENGINE_MODE");
    qunsetenv("QV_FAKE_ENGINE_RESP");
  }
  std::string Run(const std::string& program = QV_FAKE_ENGINE) {
    return run.Run(td, settings, main, grids, program, hooks);
  }

  ResForwardInversTD td{1};
  Asource main;
  TDModelGrids grids;
  TDTaskSettings settings;
  TDEngineRun run;
  TDEngineRun::Hooks hooks;
  std::vector<int> gauge;
};

TEST_F(TDEngineRunTest, EveryUpdateIsTakenIntoTheGridsAndTheDataSet) {
  const std::string resp = RespFile();
  qputenv("QV_FAKE_ENGINE_MODE", "ok");
  qputenv("QV_FAKE_ENGINE_RESP", resp.c_str());
  int updates = 0;
  hooks.modelUpdated = [&](bool) { ++updates; };
  settings.WavenumberCount = 1;  // 1 x (1 + 2) steps, the fake sends 12
  const std::string message = Run();
  EXPECT_EQ(message, "");
  EXPECT_EQ(updates, 4);
  EXPECT_EQ(grids.ModelRes[1][1], 7.0);
  EXPECT_DOUBLE_EQ(grids.ModelCharge[0][0], 700.0);  // a fraction in the file
  EXPECT_DOUBLE_EQ(main[1].receivers[1].channelsCalc[1], 0.2 / 2.0 * 100.0);
  for (int p : gauge) EXPECT_LE(p, 100);
  EXPECT_FALSE(td.Inverting);
  EXPECT_TRUE(fs::exists(platform::PrivateFolder() + "calc64.bin"));
  EXPECT_FALSE(fs::exists(platform::PrivateFolder() + "resp.bin"));
  fs::remove(resp);
}

TEST_F(TDEngineRunTest, AFailingEngineOrAForeignResultIsReportedAndTheGridsStay) {
  qputenv("QV_FAKE_ENGINE_MODE", "fail");
  std::string message = Run();
  EXPECT_NE(message.find("exit code 3"), std::string::npos) << message;
  EXPECT_EQ(grids.ModelRes[0][0], 100.0);

  // The fake's own text result does not fit the data set: refused, nothing taken.
  qputenv("QV_FAKE_ENGINE_MODE", "ok");
  message = Run();
  EXPECT_NE(message.find("was not taken"), std::string::npos) << message;
  EXPECT_EQ(grids.ModelRes[0][0], 100.0);
  EXPECT_EQ(main[0].receivers[0].channelsCalc[1], NoValue);

  message = Run("/nonexistent/quarvelintd64");
  EXPECT_NE(message.find("could not be started"), std::string::npos) << message;

  td.DataKind = 2;  // the engine cannot fit differential polarizabilities
  message = Run();
  EXPECT_NE(message.find("64 bit version"), std::string::npos) << message;
}

TEST_F(TDEngineRunTest, ASecondPressWritesStopForTheEngine) {
  qputenv("QV_FAKE_ENGINE_MODE", "wait");
  bool pressed = false;
  // The press arrives while the runner processes the engine's output.
  hooks.gauge = [&](int) {
    if (pressed || !td.Inverting) return;
    pressed = true;
    std::string error;
    EXPECT_TRUE(TDEngineRun::RequestStop(td, &error)) << error;
  };
  settings.WavenumberCount = 100;
  td.MaxIterations = 10;
  Run();
  EXPECT_TRUE(pressed);
  std::ifstream seen(platform::PrivateFolder() + "stop_seen.txt");
  std::stringstream text;
  text << seen.rdbuf();
  EXPECT_EQ(text.str().substr(0, 4), "stop");
  EXPECT_FALSE(td.StopRequest);  // cleared when the run ends
}

TEST(TDStartStopButton, APressStartsARunOrAsksTheRunningOneToStop) {
  ResForwardInversTD td(1);
  std::int32_t style = 5;
  std::vector<std::string> said;
  std::vector<std::string> calls;
  TDEngineRun::Button b;
  b.InversionStyle = &style;
  b.message = [&](const std::string& m) { said.push_back(m); };
  b.readGrid = [&] { calls.push_back("grid"); };
  b.prepare = [&] {
    calls.push_back("prepare");
    return true;
  };
  b.invertInProcess = [&] { calls.push_back("in process, style " + std::to_string(style)); };
  b.run64 = [&] {
    calls.push_back("engine");
    return std::string("quarvelintd64 ended with exit code 3.");
  };
  TDEngineRun::Press(td, b);
  EXPECT_EQ(said, std::vector<std::string>{"ProfileR no supported time domain inversion"});
  EXPECT_TRUE(calls.empty());

  style = 1;
  b.PolygonChartVisible = true;
  TDEngineRun::Press(td, b);
  EXPECT_EQ(calls, (std::vector<std::string>{"grid", "prepare", "in process, style 3"}));
  EXPECT_EQ(style, 1);  // restored

  calls.clear();
  b.Use64Bit = true;
  TDEngineRun::Press(td, b);
  EXPECT_EQ(calls, (std::vector<std::string>{"grid", "prepare", "engine"}));
  EXPECT_EQ(said.back(), "quarvelintd64 ended with exit code 3.");  // never silent

  // A press while the engine runs: the stop file, nothing started.
  calls.clear();
  fs::remove(platform::PrivateFolder() + "stop.tmp");
  td.Inverting = true;
  TDEngineRun::Press(td, b);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(td.StopRequest);
  std::ifstream stop(platform::PrivateFolder() + "stop.tmp");
  std::string line;
  std::getline(stop, line);
  EXPECT_EQ(line, "stop");
  fs::remove(platform::PrivateFolder() + "stop.tmp");
}

}  // namespace
}  // namespace qv
