#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "dataio/data_table_reader.h"
#include "dataio/open_data.h"
#include "dataio/reader_table.h"
#include "dataprep/data_quality.h"
#include "dataprep/prepare_context.h"
#include "dataprep/prepare_host.h"
#include "dataprep/record_geometry.h"
#include "dataprep/record_mask.h"
#include "platform/messages.h"
#include "state/main_state.h"

namespace qv {
namespace {

constexpr double kPi = std::numbers::pi;

// The window's part of the open: the data-quality text of status panel 3.
class QualityContext : public HeadlessPrepareContext {
 public:
  using HeadlessPrepareContext::HeadlessPrepareContext;
  double EstimateDataQuality() override { return qv::EstimateDataQuality(state_); }
  void ShowStatus(int panel, std::string_view text) override {
    if (panel == 3) quality = std::string(text);
  }
  std::string quality;
};

// Instrument files written from their formats' descriptions, opened the way the
// program opens them ("ABEM/AGI/SYSCAL text file"), and prepared into a data set.
// Apparent resistivities are checked against K x V / I with the geometric factor of
// each array on flat ground.
class InstrumentOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() / (std::string("qv_instr_") + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  int Open(const std::string& name, const std::string& bytes,
           int filter = openfilter::AbemAgiSyscal) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    dialog_.files = {path};
    dialog_.fileName = path;
    dialog_.filterIndex = filter;
    context_.quality.clear();
    return OpenData(session_, StandardReaders(), path);
  }

  const elecrec* ElectrodeAt(double x) const {
    for (const elecrec& e : st_.data.Electrodes)
      if (std::fabs(e.x - x) < 1e-9) return &e;
    return nullptr;
  }

  // The instrument named in the project information (its seventh text).
  std::string Instrument() const {
    return st_.ProjectInfo.Length() > 6 ? st_.ProjectInfo[6] : std::string();
  }

  std::set<std::int32_t> Kinds() const {
    std::set<std::int32_t> kinds;
    for (const source& s : st_.data.Sources)
      for (const grpar& g : s.receivers) kinds.insert(g.arrayKind);
    return kinds;
  }

  // The apparent resistivity of the reading with these electrode positions. Data
  // preparation exchanges M and N of a reading with a negative geometric factor (a
  // dipole-dipole written A B M N), so either order of M and N is the reading.
  double ApparentResistivity(double a, double b, double m, double n) const {
    const elecarray& el = st_.data.Electrodes;
    auto x = [&](int i) { return i >= 0 && i < el.Length() ? el[i].x : NoValue; };
    for (const source& s : st_.data.Sources) {
      if (x(s.aIndex) != a || x(s.bIndex) != b) continue;
      for (int r = 0; r < s.mIndex.Length(); ++r) {
        const double rm = x(s.mIndex[r]), rn = x(s.nIndex[r]);
        if ((rm == m && rn == n) || (rm == n && rn == m)) return s.appObs[r];
      }
    }
    ADD_FAILURE() << "no reading " << a << " " << b << " " << m << " " << n;
    return NoValue;
  }

  std::filesystem::path dir_;
  platform::ScriptedMessages messages_;
  platform::ScopedMessageHandler scope_{messages_};
  MainState st_;
  HeadlessPrepareHost host_;
  QualityContext context_{st_, host_};
  OpenFileList dialog_;
  ImportSession session_{st_.raw, dialog_, context_};
};

// Dipole-dipole a = 2: K = pi n (n + 1) (n + 2) a, so 12 pi for n = 1 and 48 pi for
// n = 2; Vp in mV over In in mA is the resistance in ohm.
TEST_F(InstrumentOpenTest, SyscalExport) {
  const std::string file =
      "Spa.1,Spa.2,Spa.3,Spa.4,Rho,Dev.,Vp,In\n"
      "0,2,4,6,75.4,0.2,100,50\n"
      "2,4,6,8,75.4,0.2,100,50\n"
      "0,2,6,8,75.4,0.2,25,50\n"
      "4,6,8,10,37.7,0.2,50,50\n";
  ASSERT_EQ(Open("line.csv", file), readresult::Data);
  EXPECT_EQ(st_.data.Electrodes.Length(), 6);
  EXPECT_EQ(DatumCount(st_.data.Sources), 4);
  EXPECT_EQ(Kinds(), std::set<std::int32_t>{arraykind::DipoleDipoleF});
  EXPECT_NEAR(ApparentResistivity(0, 2, 4, 6), 12 * kPi * 2.0, 1e-9);
  EXPECT_NEAR(ApparentResistivity(0, 2, 6, 8), 48 * kPi * 0.5, 1e-9);
  EXPECT_NEAR(ApparentResistivity(4, 6, 8, 10), 12 * kPi * 1.0, 1e-9);
  EXPECT_EQ(Instrument(), "Syscal IRIS");
  EXPECT_TRUE(messages_.Messages().empty());
}

// Wenner alpha a = 1: K = 2 pi a.
TEST_F(InstrumentOpenTest, TerrameterExport) {
  std::string file =
      "Time\tMeasID\tDPID\tA(x)\tB(x)\tM(x)\tN(x)\tApp.R(Ohmm)\tR(Ohm)\tVar(%)\tI(mA)"
      "\tSP(mV)\tIP#1(mV/V)\tLatitude\tLongitude\tComment\tChannel\n";
  const double r[] = {10, 12, 8};
  for (int a = 0; a < 3; ++a)
    file += "10:00\t" + std::to_string(a) + "\t1\t" + std::to_string(a) + "\t" +
            std::to_string(a + 3) + "\t" + std::to_string(a + 1) + "\t" + std::to_string(a + 2) +
            "\t0\t" + std::to_string(static_cast<int>(r[a])) + "\t0.1\t100\t1\t5\t0\t0\t\t1\n";
  ASSERT_EQ(Open("line.txt", file), readresult::Data);
  EXPECT_EQ(st_.data.Electrodes.Length(), 6);
  EXPECT_EQ(DatumCount(st_.data.Sources), 3);
  EXPECT_EQ(Kinds(), std::set<std::int32_t>{arraykind::Symmetric});
  for (int a = 0; a < 3; ++a)
    EXPECT_NEAR(ApparentResistivity(a, a + 3, a + 1, a + 2), 2 * kPi * r[a], 1e-9) << a;
  EXPECT_EQ(Instrument(), "Terrameter ABEM");
  EXPECT_TRUE(messages_.Messages().empty());
}

// Schlumberger A 0, B 10 with MN 4 .. 6 (K = pi AM AN / MN = 12 pi) and 3 .. 7
// (K = 21 pi / 4), and a dipole-dipole a = 2, n = 1 (K = 12 pi).
TEST_F(InstrumentOpenTest, SuperStingFile) {
  auto reading = [](int record, int a, int b, int m, int n, const char* r) {
    return std::to_string(record) + ",USER,20200101,10:00:00," + r + ",3,100,0,Ohm-m," +
           std::to_string(a) + ",0," + std::to_string(b) + ",0," + std::to_string(m) + ",0," +
           std::to_string(n) + ",0,cmd,HV\n";
  };
  const std::string file = "Advanced Geosciences Inc. Type: 2D\nFirmware\nRecords\n" +
                           reading(1, 0, 10, 4, 6, "2.5") + reading(2, 0, 10, 3, 7, "4") +
                           reading(3, 0, 2, 4, 6, "1");
  ASSERT_EQ(Open("line.stg", file), readresult::Data);
  EXPECT_EQ(st_.data.Electrodes.Length(), 7);
  EXPECT_EQ(DatumCount(st_.data.Sources), 3);
  EXPECT_EQ(Kinds(), (std::set<std::int32_t>{arraykind::DipoleDipoleF, arraykind::Symmetric}));
  EXPECT_NEAR(ApparentResistivity(0, 10, 4, 6), 12 * kPi * 2.5, 1e-9);
  EXPECT_NEAR(ApparentResistivity(0, 10, 3, 7), 21 * kPi / 4 * 4, 1e-9);
  EXPECT_NEAR(ApparentResistivity(0, 2, 4, 6), 12 * kPi, 1e-9);
  EXPECT_EQ(Instrument(), "Supersting AGI");
  EXPECT_TRUE(messages_.Messages().empty());
}

// Electrodes 1 .. 6 at 0 .. 5 m: a Wenner a = 1 (K = 2 pi) and a dipole-dipole a = 1,
// n = 1 (K = 6 pi).
TEST_F(InstrumentOpenTest, UrfFile) {
  std::string file = ":Geometry\n";
  for (int i = 1; i <= 6; ++i) file += std::to_string(i) + "," + std::to_string(i - 1) + ",0,0\n";
  file += ":Measurements\n1,4,2,3,5,100,1,20\n1,2,3,4,2,100,1,15\n";
  ASSERT_EQ(Open("line.urf", file), readresult::Data);
  EXPECT_EQ(st_.data.Electrodes.Length(), 4);
  EXPECT_EQ(DatumCount(st_.data.Sources), 2);
  EXPECT_EQ(Kinds(), (std::set<std::int32_t>{arraykind::DipoleDipoleF, arraykind::Symmetric}));
  EXPECT_NEAR(ApparentResistivity(0, 3, 1, 2), 2 * kPi * 5, 1e-9);
  EXPECT_NEAR(ApparentResistivity(0, 1, 2, 3), 6 * kPi * 2, 1e-9);
  EXPECT_TRUE(st_.raw.HasIP);
  EXPECT_EQ(Instrument(), "");
  EXPECT_TRUE(messages_.Messages().empty());
}

// A file no reader accepts keeps the data set that was loaded before.
TEST_F(InstrumentOpenTest, RefusedFileKeepsThePreviousDataSet) {
  ASSERT_EQ(
      Open("good.urf", ":Geometry\n1,0,0\n2,1,0\n3,2,0\n4,3,0\n:Measurements\n1,4,2,3,5,1,1\n"),
      readresult::Data);
  ASSERT_EQ(DatumCount(st_.data.Sources), 1);
  EXPECT_EQ(Open("bad.csv", "Spa.1,Spa.3\n0,1\n"), readresult::Failed);
  EXPECT_EQ(DatumCount(st_.data.Sources), 1);
  EXPECT_EQ(st_.raw.RawDataTable.Length(), 1);
  const std::vector<std::string> shown = messages_.Messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("Error in data file!\nbad.csv", 0), 0u) << shown[0];
  EXPECT_NE(shown[0].find("\nSyscal/Prosys reader: line 1: the header line has no column"),
            std::string::npos)
      << shown[0];
}

// A Syscal pole-dipole export writes its remote B at 9999999 m and mixes in readings
// of four electrodes: the far electrode is at infinity, every other stays where it is.
// Pole-dipole: K = 2 pi AM AN / MN; Wenner a = 10: K = 20 pi.
TEST_F(InstrumentOpenTest, SyscalRemoteElectrodeIsTheFarOne) {
  const std::string file =
      "Array: Pole Dipole\n"
      "Spa.1,Spa.2,Spa.3,Spa.4,Rho,Dev.,Vp,In\n"
      "0,9999999.00,10,20,1,0,100,10\n"
      "10,9999999.00,20,30,1,0,50,10\n"
      "20,9999999.00,30,40,1,0,20,10\n"
      "0,30,10,20,1,0,40,10\n";
  ASSERT_EQ(Open("pd.csv", file), readresult::Data);
  EXPECT_EQ(st_.data.Electrodes.Length(), 5);
  for (double x : {0.0, 10.0, 20.0, 30.0, 40.0}) EXPECT_NE(ElectrodeAt(x), nullptr) << x;
  for (const elecrec& e : st_.data.Electrodes) EXPECT_NE(e.kind, RemoteElectrodeKind) << e.x;
  EXPECT_EQ(DatumCount(st_.data.Sources), 4);
  EXPECT_NEAR(ApparentResistivity(0, NoValue, 10, 20), 2 * kPi * 10 * 20 / 10 * 10, 1e-9);
  EXPECT_NEAR(ApparentResistivity(10, NoValue, 20, 30), 2 * kPi * 10 * 20 / 10 * 5, 1e-9);
  EXPECT_NEAR(ApparentResistivity(20, NoValue, 30, 40), 2 * kPi * 10 * 20 / 10 * 2, 1e-9);
  EXPECT_NEAR(ApparentResistivity(0, 30, 10, 20), 20 * kPi * 4, 1e-9);
}

// Topography given as distances along the ground (kind 2): an electrode at distance 6
// on the line 0 10, 1 9.5, ..., 6 7 stands on the point 6 7. Wenner a = 2 from 0, the
// first electrode on the list's first point.
TEST_F(InstrumentOpenTest, Res2dInvTopographyOfDistancesAlongTheGround) {
  std::string file = "Hill\n1\n1\n1\n0\n0\n0 2 100\nTopography in separate list\n2\n7\n";
  for (int s = 0; s <= 6; ++s)
    file += std::to_string(s) + " " + std::to_string(10 - 0.5 * s) + "\n";
  file += "1\n0\n0\n0\n";
  ASSERT_EQ(Open("hill.dat", file, openfilter::Res2dInv), readresult::Data);
  ASSERT_EQ(st_.data.Electrodes.Length(), 4);
  // 1 m along the ground is sqrt(1 - 0.5^2) m across.
  const double step = std::sqrt(1 - 0.25);
  for (int k = 0; k < 4; ++k) {
    const elecrec& e = st_.data.Electrodes[k];
    EXPECT_NEAR(e.x, 2 * k * step, 1e-6) << k;
    EXPECT_NEAR(e.surfaceZ, 10 - 0.5 * 2 * k, 1e-6) << k;
  }
}

// The remote C2 of a pole-dipole file stands 80 m off the line: the apparent
// resistivity shown is the file's, 10.00, whose factor holds that place.
TEST_F(InstrumentOpenTest, Res2dInvRemoteElectrodeOffTheLineKeepsTheFilesValues) {
  const std::string file =
      "Pole-dipole\n1\n6\nRemote electrodes included\nRemote C2 electrode location\n"
      "-100, 80, 0\nExact Geometric factor used\n3\n0\n0\n0 1 1 10\n0 1 2 10\n1 1 2 10\n"
      "0\n0\n0\n";
  ASSERT_EQ(Open("remote.dat", file, openfilter::Res2dInv), readresult::Data);
  ASSERT_EQ(DatumCount(st_.data.Sources), 3);
  for (const source& s : st_.data.Sources)
    for (int r = 0; r < ReceiverCount(s); ++r) EXPECT_NEAR(s.appObs[r], 10.0, 1e-9);
}

// One negative reading in each reader's file: none turns positive, each is counted in
// the data-quality text; a negative resistance explained by a negative factor (M and
// N in the other order) keeps its sign until preparation orders M and N.
TEST_F(InstrumentOpenTest, NegativeReadingsAreLeftOutAndCountedByEveryReader) {
  auto user = [](int record, int a, int b, int m, int n, const char* r) {
    return std::to_string(record) + ",USER,20200101,10:00:00," + r + ",3,100,0,Ohm-m," +
           std::to_string(a) + ",0," + std::to_string(b) + ",0," + std::to_string(m) + ",0," +
           std::to_string(n) + ",0,cmd,HV\n";
  };
  struct Case {
    const char* name;
    std::string bytes;
    int filter;
    int readings;
  };
  const Case cases[] = {
      {"syscal.csv",
       "Spa.1,Spa.2,Spa.3,Spa.4,Rho,Dev.,Vp,In\n0,3,1,2,62.8,0,100,10\n"
       "1,4,2,3,-62.8,0,-100,10\n2,5,4,3,62.8,0,-100,10\n3,6,4,5,62.8,0,100,10\n",
       openfilter::AbemAgiSyscal, 3},
      {"sting.stg",
       "Advanced Geosciences Inc. Type: 2D\nFirmware\nRecords\n" + user(1, 0, 3, 1, 2, "10") +
           user(2, 1, 4, 2, 3, "-10") + user(3, 2, 5, 4, 3, "-10") + user(4, 3, 6, 4, 5, "10"),
       openfilter::AbemAgiSyscal, 3},
      {"ares.dat",
       "ARES\nElectrode distance: 1 m\nC1 C2 P1 P2 I [mA] Result\n1 4 2 3 10 100\n"
       "2 5 3 4 10 -100\n3 6 5 4 10 -100\n4 7 5 6 10 100\n",
       openfilter::Res2dInv, 3},
      {"res2dinv.dat",
       "Wenner\n1\n1\n4\n0\n0\n0 1 62.83185307179586\n1 1 -62.83185307179586\n"
       "2 1 62.83185307179586\n3 1 62.83185307179586\n0\n0\n",
       openfilter::Res2dInv, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Open(c.name, c.bytes, c.filter), readresult::Data) << c.name;
    EXPECT_EQ(DatumCount(st_.data.Sources), c.readings);
    for (const source& s : st_.data.Sources)
      for (int r = 0; r < ReceiverCount(s); ++r) EXPECT_NEAR(s.appObs[r], 20 * kPi, 1e-6);
    EXPECT_EQ(st_.raw.LeftOut.unexplainedSign, 1);
    EXPECT_NE(context_.quality.find("1 negative reading left out"), std::string::npos)
        << context_.quality;
  }
}

// Values no instrument gives (a logger's 1e300) are left out and counted; the data set
// holds only readings of ground.
TEST_F(InstrumentOpenTest, ImpossibleValuesAreLeftOutAndCounted) {
  const std::string file =
      "c1 c2 p1 p2 ro_a\n0 3 1 2 100\n1 4 2 3 1e300\n2 5 3 4 120\n3 6 4 5 -1e300\n";
  ASSERT_EQ(Open("wild.qvd", file, openfilter::OwnData), readresult::Data);
  EXPECT_EQ(DatumCount(st_.data.Sources), 2);
  for (const source& s : st_.data.Sources)
    for (int r = 0; r < ReceiverCount(s); ++r) {
      EXPECT_TRUE(std::isfinite(s.resObs[r]));
      EXPECT_LT(s.appObs[r], 1000);
    }
  EXPECT_NE(context_.quality.find("2 readings with an impossible value left out"),
            std::string::npos)
      << context_.quality;
}

// Readings whose two potential electrodes (or two current electrodes) are one have no
// geometric factor and no potential any ground gives: they stay in the data set as
// read, the data-quality text counts them, and no inversion takes them.
TEST_F(InstrumentOpenTest, CoincidentElectrodeReadingsAreKeptCountedAndNotInverted) {
  const std::string file = "c1 c2 p1 p2 ro_a\n0 3 1 2 100\n1 4 2 2 120\n5 5 6 7 90\n2 5 3 4 110\n";
  ASSERT_EQ(Open("same.qvd", file, openfilter::OwnData), readresult::Data);
  EXPECT_EQ(DatumCount(st_.data.Sources), 4);
  EXPECT_NE(context_.quality.find("2 readings with coincident electrodes kept but not inverted"),
            std::string::npos)
      << context_.quality;
  const arofboolM inverted = GetArrayofHidden(st_, {});
  ASSERT_EQ(inverted.Length(), 4);
  int q = 0, coincident = 0;
  for (const source& s : st_.data.Sources)
    for (int r = 0; r < ReceiverCount(s); ++r, ++q) {
      const bool same = HasCoincidentElectrodes(s, r);
      coincident += same;
      EXPECT_EQ(inverted[q], !same) << q;
      EXPECT_EQ(s.receivers[r].activeRes, !same) << q;
    }
  EXPECT_EQ(coincident, 2);
  // Ticked again by hand, they still stay out of the inversion.
  for (source& s : st_.data.Sources)
    for (grpar& g : s.receivers) g.activeRes = true;
  int taken = 0;
  for (bool b : GetArrayofHidden(st_, {})) taken += b;
  EXPECT_EQ(taken, 2);
}

}  // namespace
}  // namespace qv
