/*
 * Opens the example surveys through OpenData and checks the data set that comes out against counts
 * worked out from the arrays. Reading and preparation are linked by the session, which refers to
 * the raw data of the state, the file dialog and the preparing context, so one call fills the
 * state the tests inspect.
 */
#include "platform/tests/test_paths.h"
#include <gtest/gtest.h>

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

// The example surveys opened the way the program opens them: OpenData reads the file
// and prepares the data set of the working state.
class ExampleSurveysTest : public ::testing::Test {
 protected:
  // The dialog is filled in as if the user had picked the file, since the session works with it as
  // well as with the path.
  int Open(const std::string& name) {
    const std::string path = std::string(QV_SOURCE_DIR) + "/examples/" + name;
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

  // Members are constructed in this order, and the scope, the context and the session hold on to
  // earlier ones, so keep each after what it uses.
  platform::ScriptedMessages messages_;
  platform::ScopedMessageHandler scope_{messages_};
  MainState st_;
  HeadlessPrepareHost host_;
  HeadlessPrepareContext context_{st_, host_};
  OpenFileList dialog_;
  ImportSession session_{st_.raw, dialog_, context_};
};

TEST_F(ExampleSurveysTest, WennerLine) {
  ASSERT_EQ(Open("wenner_ip_flat.qvd"), readresult::Data);
  EXPECT_TRUE(st_.flags.HasData);
  EXPECT_EQ(st_.data.Electrodes.Length(), 16);
  // With 16 electrodes the five spacings give 13 + 10 + 7 + 4 + 1 = 35 readings.
  EXPECT_EQ(DatumCount(st_.data.Sources), 35);
  EXPECT_EQ(st_.data.Sources.Length(), 35);  // one reading per current pair
  EXPECT_EQ(Kinds(), std::set<std::int32_t>{5});
  EXPECT_TRUE(st_.raw.HasIP);
  EXPECT_EQ(st_.lists.SpacingLevels.Length(), 5);  // a = 5 .. 25
  EXPECT_DOUBLE_EQ(st_.lists.ElectrodeSpacing, 5);
  EXPECT_EQ(context_.RecordCount(), 35);
}

TEST_F(ExampleSurveysTest, DipoleDipoleLine) {
  ASSERT_EQ(Open("dipole_dipole_topography.qvd"), readresult::Data);
  EXPECT_EQ(st_.data.Electrodes.Length(), 24);
  // Four separations on 24 electrodes give 21 + 20 + 19 + 18 = 78 readings, and the shortest one
  // uses all 21 current pairs.
  EXPECT_EQ(DatumCount(st_.data.Sources), 78);
  EXPECT_EQ(st_.data.Sources.Length(), 21);
  EXPECT_EQ(Kinds(), std::set<std::int32_t>{3});
  EXPECT_FALSE(st_.raw.HasIP);
  EXPECT_EQ(st_.lists.DipoleLengths.Length(), 1);
}

}  // namespace
}  // namespace qv
