#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <set>
#include <string>

#include "dataio/data_table_reader.h"
#include "dataio/open_data.h"
#include "dataio/reader_table.h"
#include "dataprep/prepare_context.h"
#include "dataprep/prepare_host.h"
#include "platform/messages.h"
#include "state/main_state.h"

namespace qv {
namespace {

constexpr double kPi = std::numbers::pi;

// Small files of the own format, written by the test and opened the way the program
// opens them: OpenData reads the file and prepares the data set of the working state.
class OwnFormatOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() / (std::string("qv_open_") + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  int Open(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    dialog_.files = {path};
    dialog_.filterIndex = openfilter::OwnData;
    return OpenData(session_, StandardReaders(), path);
  }

  std::set<std::int32_t> Kinds() const {
    std::set<std::int32_t> kinds;
    for (const source& s : st_.data.Sources)
      for (const grpar& g : s.receivers) kinds.insert(g.arrayKind);
    return kinds;
  }

  std::filesystem::path dir_;
  platform::ScriptedMessages messages_;
  platform::ScopedMessageHandler scope_{messages_};
  MainState st_;
  HeadlessPrepareHost host_;
  HeadlessPrepareContext context_{st_, host_};
  OpenFileList dialog_;
  ImportSession session_{st_.raw, dialog_, context_};
};

// Wenner a = 5 along a flat line, one reading per current pair, every value `value`
// in the column named `valueHeader`.
std::string WennerLine(const std::string& valueHeader, const std::string& value) {
  std::string text = "c1 c2 p1 p2 " + valueHeader + "\n";
  for (int i = 0; i < 6; ++i)
    text += std::to_string(5 * i) + " " + std::to_string(5 * i + 15) + " " +
            std::to_string(5 * i + 5) + " " + std::to_string(5 * i + 10) + " " + value + "\n";
  return text;
}

TEST_F(OwnFormatOpenTest, ArrayReassignmentIsAutomaticAfterEveryOpen) {
  for (std::int32_t left : {arrayreassign::DipoleDipole, arrayreassign::Gradient}) {
    SCOPED_TRACE(left);
    st_.prep.ArrayReassign = left;
    ASSERT_EQ(Open("wenner.qvd", WennerLine("ro_a", "100")), readresult::Data);
    EXPECT_EQ(st_.prep.ArrayReassign, arrayreassign::Automatic);
    EXPECT_EQ(Kinds(), std::set<std::int32_t>{5});
  }
}

// A water resistivity profile belongs to the line it was loaded for; a file that brings
// its own replaces it.
TEST_F(OwnFormatOpenTest, OpeningAFileForgetsThePreviousWaterProfile) {
  st_.water.WaterResistivityProfile = arofcomplexM{{0, 0.3}, {50, 0.4}};
  st_.water.ResistivityProfileLoaded = true;
  ASSERT_EQ(Open("wenner.qvd", WennerLine("ro_a", "100")), readresult::Data);
  EXPECT_TRUE(st_.water.WaterResistivityProfile.IsEmpty());
  EXPECT_FALSE(st_.water.ResistivityProfileLoaded);

  context_.SetWaterResistivityProfile(arofcomplexM{{0, 2}, {10, 3}});
  ASSERT_EQ(st_.water.WaterResistivityProfile.Length(), 2);
  EXPECT_EQ(st_.water.WaterResistivityProfile[1].im, 3);
}

// "app.res" is the apparent resistivity: Wenner K = 2 pi a gives the resistance.
TEST_F(OwnFormatOpenTest, AppResColumnIsTheApparentResistivity) {
  ASSERT_EQ(Open("appres.qvd", WennerLine("app.res", "100")), readresult::Data);
  const double k = 2 * kPi * 5;
  ASSERT_EQ(DatumCount(st_.data.Sources), 6);
  for (const source& s : st_.data.Sources) {
    EXPECT_NEAR(s.receivers[0].geomFactor, k, 1e-9);
    EXPECT_NEAR(s.appObs[0], 100, 1e-9);
    EXPECT_NEAR(s.resObs[0], 100 / k, 1e-12);
  }
}

// One survey with topography, written with LF, CR LF and lone CR line ends.
TEST_F(OwnFormatOpenTest, LineEndsGiveIdenticalDataSets) {
  const std::string survey = "Profile 2\n" + WennerLine("ro_a res", "120 3.5") +
                             "topo\n0 100\n10 101.5\n20 103\n30 102\n40 101\n";
  auto withLineEnds = [&](const std::string& end) {
    std::string out;
    for (char ch : survey) out += ch == '\n' ? end : std::string(1, ch);
    return out;
  };

  ASSERT_EQ(Open("lf.qvd", survey), readresult::Data);
  const Asource lf = st_.data.Sources;
  const elecarray lfElectrodes = st_.data.Electrodes;
  ASSERT_EQ(DatumCount(lf), 6);
  std::vector<double> lfValues;
  for (const source& s : lf)
    lfValues.insert(lfValues.end(), {s.appObs[0], s.resObs[0], s.receivers[0].geomFactor});

  for (const std::string end : {"\r\n", "\r"}) {
    SCOPED_TRACE(end == "\r" ? "CR" : "CR LF");
    ASSERT_EQ(Open("ends.qvd", withLineEnds(end)), readresult::Data);
    ASSERT_EQ(st_.data.Sources.Length(), lf.Length());
    ASSERT_EQ(st_.data.Electrodes.Length(), lfElectrodes.Length());
    for (int e = 0; e < lfElectrodes.Length(); ++e) {
      EXPECT_EQ(st_.data.Electrodes[e].x, lfElectrodes[e].x);
      EXPECT_EQ(st_.data.Electrodes[e].zModel, lfElectrodes[e].zModel);
    }
    std::vector<double> values;
    for (const source& s : st_.data.Sources)
      values.insert(values.end(), {s.appObs[0], s.resObs[0], s.receivers[0].geomFactor});
    EXPECT_EQ(values, lfValues);
  }
}

// All electrodes in one borehole: the spacing is the one along the hole.
TEST_F(OwnFormatOpenTest, SingleBoreholeGetsTheSpacingAlongTheHole) {
  std::string text = "c1 c2 p1 p2 c1z c2z p1z p2z ro_a\n";
  for (int i = 0; i < 5; ++i) {
    text += "0 0 0 0";
    for (int k = 1; k <= 4; ++k) text += " " + std::to_string(-2 * (i + k));
    text += " 50\n";
  }
  messages_.AnswerNext(platform::Answer::Yes);  // it is a borehole survey
  ASSERT_EQ(Open("borehole.qvd", text), readresult::Data);
  EXPECT_TRUE(st_.flags.BoreholeSurvey);

  EXPECT_DOUBLE_EQ(st_.lists.ElectrodeSpacing, 2.0);
  ASSERT_EQ(st_.lists.MeshElectrodePositions.Length(), 1);
  EXPECT_EQ(st_.lists.MeshElectrodePositions[0], 0.0);
  ASSERT_EQ(st_.data.Electrodes.Length(), 8);
  for (const elecrec& e : st_.data.Electrodes) {
    EXPECT_EQ(e.x, 0.0);
    EXPECT_NE(e.depth, NoValue);
    EXPECT_NE(e.zModel, NoValue);
  }
  for (const source& s : st_.data.Sources)
    for (const grpar& g : s.receivers) EXPECT_TRUE(std::isfinite(g.geomFactor));
}

}  // namespace
}  // namespace qv
