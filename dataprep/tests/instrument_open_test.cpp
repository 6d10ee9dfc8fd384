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
#include "dataprep/prepare_context.h"
#include "dataprep/prepare_host.h"
#include "dataprep/record_geometry.h"
#include "platform/messages.h"
#include "state/main_state.h"

namespace qv {
namespace {

constexpr double kPi = std::numbers::pi;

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

  int Open(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    dialog_.files = {path};
    dialog_.fileName = path;
    dialog_.filterIndex = openfilter::AbemAgiSyscal;
    return OpenData(session_, StandardReaders(), path);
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
  PrepareHost host_;
  PrepareDataContext context_{st_, host_};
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
  EXPECT_EQ(messages_.Count("Error in data file!"), 1);
  EXPECT_EQ(DatumCount(st_.data.Sources), 1);
  EXPECT_EQ(st_.raw.RawDataTable.Length(), 1);
  const std::vector<std::string> shown = messages_.Messages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].rfind("bad.csv: line 1: the header line has no column", 0), 0u) << shown[0];
}

}  // namespace
}  // namespace qv
