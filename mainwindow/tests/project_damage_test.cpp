// Damaged projects: every way this test cuts or corrupts a small valid project ends the
// load with a message, and the state loaded before, the window's hand-off and its other
// state stay exactly as they were. Run under AddressSanitizer by scripts/sanitize.sh.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "dataio/data_table_reader.h"
#include "dataio/headless_import_context.h"
#include "mainwindow/tests/project_old_layout.h"
#include "mainwindow/tests/project_test_support.h"

namespace qv {
namespace {

using testing::FilledState;
using testing::Project;
using testing::ToBytes;
using testing::ToReals;

// Counts the calls that would change the window's state.
class CountingHost : public HeadlessImportContext {
 public:
  int changes = 0;
  void ClearForNewLoad() override { ++changes; }
  void ResetViewsForNewData() override { ++changes; }
};

class ProjectDamage : public testing::ProjectFileTest {
 protected:
  ProjectDamage() : state_(FilledState("loaded before")) {
    state_.kept.UtmZone = 44;
    before_ = Project(state_);
  }

  // Opens the bytes; true when the load ended with -1 and one message, and nothing of
  // the state changed.
  ::testing::AssertionResult Refused(const std::vector<unsigned char>& bytes) {
    messages_.Reset();
    const int code = OpenProjectData(state_, session_, "damaged.qvd", bytes);
    if (code != readresult::Failed)
      return ::testing::AssertionFailure() << "the load gave " << code;
    if (messages_.Messages().size() != 1)
      return ::testing::AssertionFailure() << messages_.Messages().size() << " messages";
    if (host_.changes != 0) return ::testing::AssertionFailure() << "the window was cleared";
    if (Project(state_) != before_) return ::testing::AssertionFailure() << "the state changed";
    return ::testing::AssertionSuccess() << messages_.Messages()[0];
  }

  std::string Message() const { return messages_.Messages().at(0); }

  MainState state_;
  std::vector<unsigned char> before_;
  CountingHost host_;
  OpenFileList dialog_;
  RawImport handOff_;
  ImportSession session_{handOff_, dialog_, host_};
};

TEST_F(ProjectDamage, EveryTruncationEndsTheLoad) {
  const std::vector<unsigned char> file = Project(FilledState("small"));
  // Anything shorter than one real is handed to the text reader instead.
  for (std::size_t length = 8; length < file.size(); ++length) {
    const std::vector<unsigned char> cut(file.begin(),
                                         file.begin() + static_cast<std::ptrdiff_t>(length));
    ASSERT_TRUE(Refused(cut)) << "cut after " << length << " of " << file.size() << " bytes";
  }
  EXPECT_NE(Message().find("could not be read, because it is damaged: the file ends inside"),
            std::string::npos)
      << Message();
  // The whole file reads.
  EXPECT_EQ(OpenProjectData(state_, session_, "whole.qvd", file), readresult::Project);
  EXPECT_EQ(host_.changes, 2);
  EXPECT_EQ(handOff_.DataFileName, "whole.qvd");
}

// The place of a value in the file, found by the values around it.
std::size_t Find(const std::vector<double>& reals, std::initializer_list<double> around,
                 long offset) {
  const auto it = std::search(reals.begin(), reals.end(), around.begin(), around.end());
  EXPECT_NE(it, reals.end());
  return static_cast<std::size_t>((it - reals.begin()) + offset);
}

TEST_F(ProjectDamage, WrongCountsEndTheLoad) {
  const MainState small = FilledState("small");
  const std::vector<double> file = ToReals(Project(small));
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const testing::BlockStarts blocks = testing::BlocksOf(small);
  const std::size_t boreholes = blocks.dataSet;
  ASSERT_EQ(file[boreholes], 2.0);
  const std::size_t meshText = 3002 + 3;  // after the header, the unit, the tag and the strike
  ASSERT_EQ(file[meshText], 10.0);
  const std::size_t model = blocks.model;
  ASSERT_EQ(file[model + 4], 2.0);  // the polygon chart's groups

  const std::size_t electrodes = Find(file, {6.0, 3.0, 2.0}, 0);
  const std::size_t channels = Find(file, {2.0, 0.25, 1.5, -1.5}, 0);
  const std::size_t sources = Find(file, {2.0, 0.0, 0.0, 5.0, 3.0}, 0);
  const std::size_t boundary = Find(file, {2.0, 9.0, 99.0, 111.0}, 0);
  struct Place {
    const char* what;
    std::size_t at;
  };
  const Place places[] = {
      // Settings block
      {"geographic coordinates", Find(file, {500000.5}, -1)},
      {"text of the mesh settings", meshText},
      {"rows of the wavenumber weights", Find(file, {2.0, 2.0, 0.3, 0.2}, 0)},
      // Model block
      {"polygon groups", model + 4},
      {"polygons of a group", model + 5},
      {"ring of a polygon", model + 6},
      {"polygon nodes", Find(file, {3.0, -10.5, -0.75, 1.0, 7.0}, 0)},
      {"geological lines", Find(file, {2.0, 1.5, 2.5, 3.5, 4.5}, -1)},
      {"rows of a model slot's grid", Find(file, {2.0, 2.0, 101.5}, 0)},
      {"values of a model slot's grid row", Find(file, {2.0, 2.0, 101.5}, 1)},
      {"layers of a model slot", Find(file, {1.0, 3.0, 2.0, 0.5, 41.75}, 0)},
      {"layers of the model section", Find(file, {2.0, 3.0, 2.0, 0.5, 61.75}, 0)},
      {"values of a layer", Find(file, {1.0, 60.0625}, 0)},
      {"x nodes of the model section", Find(file, {3.0, 0.0, 7.5, 15.0, 3.0, 0.0, 1.25}, 0)},
      {"fixed cells of the model section", Find(file, {2.0, 2.0, 1.0, 0.0, 2.0, 0.0, 0.0}, 0)},
      {"channel grids", Find(file, {2.0, 1.0, 2.0, 1.375}, 0)},
      // Data set block
      {"boreholes", boreholes},
      {"caption of a borehole", boreholes + 1},
      {"boundary lines", boundary - 1},
      {"points of a boundary line", boundary},
      {"series text of a boundary line", boundary + 1},
      {"electrodes", electrodes},
      {"node weights of an electrode", electrodes + 10},
      {"channels", channels},
      {"name of a channel", channels + 4},
      {"records", sources},
      {"potential electrodes of a record", sources + 4},
      {"receivers of a record", Find(file, {3.0, 1.0, 0.5, 0.25, 3.0}, 4)},
      {"values of a receiver's channels", Find(file, {1110.25, NoValue}, -1)},
      // Methods block
      {"gravity points", Find(file, {2.0, 5.125, 6.125}, 0)},
      {"text of a gravity point", Find(file, {2.0, 103.0, 49.0}, 0)},
      {"self-potential points", Find(file, {1.0, 2.0, 1.5, 2.5, -0.0115}, 0)},
      {"MT frequencies", Find(file, {3.0, 1.0, 10.0, 100.0}, 0)},
      {"MT stations", Find(file, {1.0, 12.5, 0.25}, 0)},
      {"tipper of an MT station", Find(file, {3.0, 0.1, 0.2, 0.3, 0.4}, 0)},
      {"stored settings record", Find(file, {200.0, NoValue}, 0)},
      {"refraction records", Find(file, {1.0, 4.25}, 0)},
      {"TDEM stations", Find(file, {1.0, 9.125, 4.0}, 0)},
      {"TDEM receiver items", Find(file, {2.0, 50.5, 2.0, 1.0}, 0)},
      {"TDEM waveforms", Find(file, {25.0, 0.0, 1.0, 1.0, 0.5, 1.5}, 2)},
      // Display block
      {"name of the background picture", blocks.display + 2},
      {"toolbox elements", Find(file, {1.0, 2.0, 4.0, 119.0}, 0)},
      {"ranges of the 3D viewer", Find(file, {1.0, 1.0, 1000.0}, 0)},
      {"axis settings string", Find(file, {4.0, 103.0, 97.0, 48.0, 48.0}, 0)},
      {"user cutting polygon", Find(file, {3.0, 10.0, 0.5, 20.0}, 0)},
  };
  for (const Place& place : places) {
    const double rest = static_cast<double>(file.size() - place.at - 1);
    for (const double count : {-1.0, rest + 1.0, 2147483648.0, 1e300, kNaN, -2147483648.0}) {
      std::vector<double> damaged = file;
      damaged[place.at] = count;
      EXPECT_TRUE(Refused(ToBytes(damaged))) << place.what << " = " << count;
    }
  }
  // A list written as its highest index takes -1 for empty, but nothing below.
  const std::size_t points = Find(file, {1.0, 0.25, 0.5, 3.0, 0.75}, 0);
  const double rest = static_cast<double>(file.size() - points - 1);
  for (const double index : {-2.0, rest, 2147483647.0, kNaN}) {
    std::vector<double> damaged = file;
    damaged[points] = index;
    EXPECT_TRUE(Refused(ToBytes(damaged))) << "TDEM time gates = " << index;
  }
}

// Indexes that point outside their lists end the load too.
TEST_F(ProjectDamage, IndexesOutsideTheirListsEndTheLoad) {
  const std::vector<double> file = ToReals(Project(FilledState("small")));
  const std::size_t record = Find(file, {2.0, 0.0, 0.0, 5.0, 3.0}, 1);  // firstDatum
  const std::size_t recordIndex = Find(file, {6.0, 0.0, 0.0, 0.0, 1.0, 0.0, 2.0, 1.0, 0.0}, 0);
  const std::size_t currents = Find(file, {3.0, 0.0, 1.0, 4.0, 2.0, 3.0, 6.0}, 0);
  const std::size_t weights = Find(file, {3.0, 1.0, 0.5, 0.25, 3.0}, 0);
  const std::size_t electrode = Find(file, {6.0, 3.0, 2.0}, 1);  // the first electrode
  // The first node of the polygon chart's frame ring.
  const std::size_t ring = testing::BlocksOf(FilledState("small")).model + 7;
  struct Case {
    const char* what;
    std::size_t at;
    double value;
    const char* message;
  };
  const Case cases[] = {
      {"A electrode", record + 1, 6.0, "record 1 uses electrode 6, but the file lists 6"},
      {"B electrode", record + 2, -2.0, "record 1 uses electrode -2"},
      {"M electrode", record + 4, 99.0, "uses electrode 99"},
      {"N electrode", record + 8, 1e9, "uses electrode 1000000000"},
      {"receiver count", weights + 4, 2.0, "has 2 receivers but 3 potential electrodes"},
      {"weights per receiver", weights, 2.0, "one of its receiver lists has another length"},
      {"datum to record", recordIndex + 7, 2.0, "points to record 3"},
      {"datum to receiver", recordIndex + 6, 3.0, "receiver 4"},
      {"datum to the largest record", recordIndex + 7, 2147483647.0, "record 2147483648,"},
      {"datum to the largest receiver", recordIndex + 6, 2147483647.0, "receiver 2147483648,"},
      {"current electrode", currents + 3, 6.0, "names electrode 6"},
      {"nearest mesh node", electrode + 8, -2.0, "electrode 1 names a mesh node"},
      {"node of a weight", electrode + 10, -1.0, "names a mesh node"},
      {"fractional node", electrode + 10, 40.5, "names a mesh node"},
      {"node not a number", electrode + 10, std::numeric_limits<double>::quiet_NaN(),
       "names a mesh node"},
      {"weight not a number", electrode + 11, std::numeric_limits<double>::infinity(),
       "names a mesh node"},
      {"node of a polygon", ring, 3.0, "polygon 1 of group 1 of the polygon chart names node 3"},
      {"negative node of a polygon", ring + 1, -1.0, "names node -1, but the file lists 3"},
  };
  ASSERT_EQ(file[ring], 0.0);
  ASSERT_EQ(file[electrode + 8], 40.0);   // nearest node
  ASSERT_EQ(file[electrode + 10], 40.0);  // node of the first weight
  ASSERT_EQ(file[electrode + 11], 0.75);
  ASSERT_EQ(file[recordIndex + 7], 1.0);
  ASSERT_EQ(file[recordIndex + 6], 2.0);
  ASSERT_EQ(file[currents + 3], 4.0);
  for (const Case& c : cases) {
    std::vector<double> damaged = file;
    damaged[c.at] = c.value;
    ASSERT_TRUE(Refused(ToBytes(damaged))) << c.what;
    EXPECT_NE(Message().find(c.message), std::string::npos) << c.what << ": " << Message();
  }
}

// The distance table feeds the wavenumber fit of the forward solution: entries that are
// zero, negative or not numbers are left out with a warning, and the offsets of the data
// set loaded before (which the file does not carry) are not paired with the rest.
TEST_F(ProjectDamage, UnusableDistancesAreLeftOut) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  MainState saved = FilledState("distances");
  saved.crossline.PairDistances = arofdoubleM{0.0, 3.0, -2.0, nan, 6.0, inf, -0.0};
  state_.crossline.PairOffsets = arofdoubleM{0.5, 0.5};
  const arofdoubleM shared = state_.crossline.PairDistances;

  ASSERT_EQ(OpenProjectData(state_, session_, "/data/line 7.qvd", Project(saved)),
            readresult::Project);
  EXPECT_EQ(state_.crossline.PairDistances.ToVector(), (std::vector<double>{3.0, 6.0}));
  EXPECT_TRUE(state_.crossline.PairOffsets.IsEmpty());
  EXPECT_EQ(shared.ToVector(), (std::vector<double>{3.0, 6.0, 9.0}));  // not written into
  ASSERT_EQ(messages_.Log().size(), 1u);
  EXPECT_EQ(messages_.Log()[0].messageKind, platform::MessageKind::Warning);
  EXPECT_EQ(messages_.Log()[0].text,
            "The project line 7.qvd held 5 unusable distances (zero, negative or not numbers) "
            "in its distance table; they were left out.");

  // A table with nothing usable is empty: the calculation then takes its default.
  arofdoubleM bad{nan, 0.0};
  EXPECT_EQ(DropUnusableDistances(bad), 2);
  EXPECT_TRUE(bad.IsEmpty());
}

// A project is read to its last byte: a tail after it, or a tail of zeros in place of
// its last blocks (which would read as an empty project), ends the load. The tags that
// the version carries tell where the zeros begin.
TEST_F(ProjectDamage, ATailAfterTheProjectOrOfZerosEndsTheLoad) {
  const MainState small = FilledState("small");
  const std::vector<unsigned char> file = Project(small);
  const testing::BlockStarts blocks = testing::BlocksOf(small);
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    const char* message;
  };
  std::vector<Case> cases;
  auto appended = [&](std::vector<unsigned char> tail) {
    std::vector<unsigned char> longer = file;
    longer.insert(longer.end(), tail.begin(), tail.end());
    return longer;
  };
  auto zeroedFrom = [&](std::size_t real) {
    std::vector<unsigned char> zeroed = file;
    std::fill(zeroed.begin() + static_cast<std::ptrdiff_t>(8 * real), zeroed.end(), 0);
    return zeroed;
  };
  cases.push_back({"one real more", appended(std::vector<unsigned char>(8, 0)),
                   "the project ends here, but the file holds 8 bytes more"});
  cases.push_back({"part of a real more", appended({1, 2, 3}), "holds 3 bytes more"});
  cases.push_back({"a copy of itself more", appended(file), "bytes more"});
  cases.push_back({"zeros after the header", zeroedFrom(blocks.settings), "the tag 555"});
  cases.push_back({"zeros from the methods block", zeroedFrom(blocks.methods), "the tag 999"});
  cases.push_back({"zeros in the display block", zeroedFrom(blocks.display), "bytes more"});
  for (const Case& c : cases) {
    ASSERT_TRUE(Refused(c.bytes)) << c.what;
    EXPECT_NE(Message().find(c.message), std::string::npos) << c.what << ": " << Message();
  }
  // Through the open path the loaded work stays too.
  const std::string path = Write("tail.qvd", cases.front().bytes);
  EXPECT_EQ(OpenProjectB(state_, session_, path), readresult::Failed);
  EXPECT_EQ(Project(state_), before_);
  EXPECT_EQ(host_.changes, 0);
}

// Deflated zeros in slices: a stream of `size` zero bytes that never lies in memory whole.
std::vector<unsigned char> DeflatedZeros(std::size_t size) {
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, Z_BEST_COMPRESSION), Z_OK);
  std::vector<unsigned char> zeros(1 << 20, 0), out;
  unsigned char chunk[1 << 16];
  for (std::size_t done = 0; done < size;) {
    const std::size_t slice = std::min(zeros.size(), size - done);
    done += slice;
    z.next_in = zeros.data();
    z.avail_in = static_cast<unsigned int>(slice);
    const int flush = done == size ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = chunk;
      z.avail_out = sizeof chunk;
      deflate(&z, flush);
      out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

// A compressed project that inflates far beyond its size is refused once it passes the
// limit for its size, not after it filled memory; the loaded work stays.
TEST_F(ProjectDamage, CompressedProjectInflatingFarBeyondItsSizeIsRefused) {
  EXPECT_EQ(InflatedProjectLimit(1000), std::size_t{64} << 20);
  EXPECT_EQ(InflatedProjectLimit(std::size_t{10} << 20), std::size_t{1000} << 20);
  EXPECT_EQ(InflatedProjectLimit(std::size_t{1} << 30), kMaxProjectBytes);

  // Deflate stops near 1000:1, so 128 MiB of zeros are about 130 kB here: the limit is
  // the floor of 64 MiB.
  const std::vector<unsigned char> bomb = DeflatedZeros(std::size_t{128} << 20);
  ASSERT_LT(bomb.size(), (std::size_t{64} << 20) / 100);
  const std::string path = Write("bomb.qqvd", bomb);
  EXPECT_EQ(OpenProjectB(state_, session_, path), readresult::Failed);
  ASSERT_EQ(messages_.Messages().size(), 1u);
  EXPECT_NE(Message().find("it inflates to more than 67108864 bytes"), std::string::npos)
      << Message();
  EXPECT_EQ(Project(state_), before_);
  EXPECT_EQ(host_.changes, 0);
}

// Compressed files: a bomb beyond the size of a project and a stream of garbage.
TEST_F(ProjectDamage, CompressedFilesAreBounded) {
  std::vector<unsigned char> zeros(1 << 20, 0);
  std::vector<unsigned char> inflated;
  std::string reason;
  const std::vector<unsigned char> bomb = DeflateBytes(zeros);
  EXPECT_FALSE(InflateBytes(bomb.data(), bomb.size(), 1 << 16, inflated, reason));
  EXPECT_EQ(reason,
            "it inflates to more than 65536 bytes, more than a project of its size can hold");
  std::vector<unsigned char> garbage = bomb;
  for (std::size_t i = 2; i < garbage.size(); i += 3) garbage[i] ^= 0x5A;
  EXPECT_FALSE(InflateBytes(garbage.data(), garbage.size(), kMaxProjectBytes, inflated, reason));

  const std::string path = Write("g.qqvd", garbage);
  EXPECT_EQ(OpenProjectB(state_, session_, path), readresult::Failed);
  EXPECT_EQ(messages_.Messages().size(), 1u);
  EXPECT_EQ(Project(state_), before_);
  EXPECT_EQ(host_.changes, 0);
}

}  // namespace
}  // namespace qv
