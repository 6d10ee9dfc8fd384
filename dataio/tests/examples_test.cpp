/*
 * Opens example surveys of the source tree through OpenData with the standard readers, the path a
 * user's file takes, and checks row counts, channels, topography and, for the Wenner line, the
 * geometry of each row.
 */
#include "platform/tests/test_paths.h"
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dataio/data_table_reader.h"
#include "dataio/open_data.h"
#include "dataio/tests/test_support.h"

namespace qv {
namespace {

class ExamplesTest : public testing::DataFileTest {
 protected:
  int Open(const std::string& name) {
    // The path goes in twice, through the dialog of the session and as the argument, and both must
    // agree.
    const std::string path = std::string(QV_SOURCE_DIR) + "/examples/" + name;
    dialog_.files = {path};
    dialog_.filterIndex = openfilter::OwnData;
    return OpenData(session_, StandardReaders(), path);
  }
  RawImport raw_;
  OpenFileList dialog_;
  testing::RecordingHost host_;
  ImportSession session_{raw_, dialog_, host_};
};

TEST_F(ExamplesTest, WennerLineWithIP) {
  ASSERT_EQ(Open("wenner_ip_flat.qvd"), readresult::Data);
  ASSERT_EQ(raw_.RawDataTable.Length(), 35);
  EXPECT_TRUE(raw_.HasIP);
  ASSERT_EQ(raw_.ChannelList.Length(), 4);
  EXPECT_EQ(raw_.ChannelList[3].Time, 0.48);
  EXPECT_TRUE(raw_.TopoPoints.IsEmpty());
  for (const arofdoubleM& r : raw_.RawDataTable) {
    // Wenner geometry and the flat-ground geometric factor 2 pi a.
    const double a = r[rawcol::P1] - r[rawcol::C1];
    EXPECT_DOUBLE_EQ(r[rawcol::C2] - r[rawcol::P2], a);
    // A relative tolerance of 0.1 percent: for a = 5 m the ratio must lie within 0.031 of 31.416.
    EXPECT_NEAR(r[rawcol::ApparentResistivity] / r[rawcol::Resistance], 2 * M_PI * a,
                1e-3 * 2 * M_PI * a);
    EXPECT_GT(r[rawcol::Chargeability], 5);
    EXPECT_LT(r[rawcol::Chargeability], 20);
  }
}

TEST_F(ExamplesTest, DipoleDipoleLineWithTopography) {
  ASSERT_EQ(Open("dipole_dipole_topography.qvd"), readresult::Data);
  EXPECT_EQ(raw_.RawDataTable.Length(), 78);
  EXPECT_FALSE(raw_.HasIP);
  EXPECT_EQ(raw_.TopoPoints.Length(), 24);
  EXPECT_EQ(raw_.GeoCoords.Length(), 2);
  // Without IP channels a row has the base columns and nothing after them.
  EXPECT_EQ(raw_.RawDataTable[0].Length(), RawRowBaseWidth);
}

}  // namespace
}  // namespace qv
