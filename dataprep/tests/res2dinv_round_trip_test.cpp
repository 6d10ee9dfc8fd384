#include "platform/tests/test_paths.h"
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "dataio/data_table_reader.h"
#include "dataio/open_data.h"
#include "dataio/reader_table.h"
#include "dataio/res2dinv_writer.h"
#include "dataprep/prepare_context.h"
#include "dataprep/prepare_host.h"
#include "platform/messages.h"
#include "state/main_state.h"

namespace qv {
namespace {

// A reading by its electrodes, each named by the nearest electrode of the reference
// line (the file holds positions to the millimetre; M and N in either order, as
// preparation may exchange them), and its resistance.
using ReadingKey = std::tuple<int, int, int, int>;

std::map<ReadingKey, double> Resistances(const MainState& st, const elecarray& reference) {
  const elecarray& el = st.data.Electrodes;
  auto named = [&](std::int32_t e) {
    if (e < 0 || e >= el.Length()) return -1;
    int nearest = -1;
    for (int k = 0; k < reference.Length(); ++k)
      if (std::fabs(reference[k].x - el[e].x) < 0.01) nearest = k;
    EXPECT_GE(nearest, 0) << "no electrode at " << el[e].x;
    return nearest;
  };
  std::map<ReadingKey, double> readings;
  for (const source& s : st.data.Sources)
    for (int r = 0; r < ReceiverCount(s); ++r) {
      const int m = named(s.mIndex[r]), n = named(s.nIndex[r]);
      readings[{named(s.aIndex), named(s.bIndex), std::min(m, n), std::max(m, n)}] = s.resObs[r];
    }
  return readings;
}

class Res2dInvRoundTripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / "qv_res2dinv_round_trip";
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  int Open(MainState& st, const std::string& path, int filter) {
    HeadlessPrepareContext context(st, host_);
    OpenFileList dialog;
    dialog.files = {path};
    dialog.fileName = path;
    dialog.filterIndex = filter;
    ImportSession session{st.raw, dialog, context};
    return OpenData(session, StandardReaders(), path);
  }

  std::filesystem::path dir_;
  platform::ScriptedMessages messages_;
  platform::ScopedMessageHandler scope_{messages_};
  HeadlessPrepareHost host_;
};

// The example line over a hill written for Res2dInv and read back three times: every
// reading keeps its resistance within 0.1 % of the first, and nothing drifts.
TEST_F(Res2dInvRoundTripTest, ResistancesOfALineOverAHillSurviveThreeCycles) {
  // The states one after the other: the example, then each file read back.
  std::vector<std::unique_ptr<MainState>> states;
  states.push_back(std::make_unique<MainState>());
  const MainState& original = *states.front();
  ASSERT_EQ(
      Open(*states.back(), std::string(QV_SOURCE_DIR) + "/examples/dipole_dipole_topography.qvd",
           openfilter::OwnData),
      readresult::Data);
  ASSERT_GE(original.raw.TopoPoints.Length(), 3);
  const elecarray& line = original.data.Electrodes;
  const std::map<ReadingKey, double> first = Resistances(original, line);
  ASSERT_EQ(first.size(), 78u);

  for (int cycle = 1; cycle <= 3; ++cycle) {
    SCOPED_TRACE(cycle);
    const MainState& current = *states.back();
    const std::string path = (dir_ / ("cycle" + std::to_string(cycle) + ".dat")).string();
    std::ofstream(path, std::ios::binary) << Res2dInvText(
        {current.data.Sources, current.data.Electrodes, current.raw.TopoPoints, current.raw.HasIP},
        true);
    states.push_back(std::make_unique<MainState>());
    ASSERT_EQ(Open(*states.back(), path, openfilter::Res2dInv), readresult::Data);
    const std::map<ReadingKey, double> read = Resistances(*states.back(), line);
    ASSERT_EQ(read.size(), first.size());
    for (const auto& [key, r] : first) {
      const auto it = read.find(key);
      ASSERT_NE(it, read.end());
      EXPECT_NEAR(it->second, r, 1e-3 * std::fabs(r));
    }
  }
  EXPECT_TRUE(messages_.Messages().empty());
}

}  // namespace
}  // namespace qv
