/*
 * Checks how the [common] section of the settings file is read into MainState and
 * CommonSettingsExtras and written back. The helpers write a small file, read it through the same
 * calls in the same order, and look at the raw text where order or absence matters. Service keys
 * are kept apart: they belong in a second, private file, so most tests pass two paths to
 * SaveCommonSettings. Reading must cope with missing files, values out of range and damaged lines
 * by falling back to defaults. The last test follows the monthly turn of the update check, which
 * is also kept in this section.
 */
#include "platform/tests/test_paths.h"
#include "mainwindow/common_settings.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "platform/settings_file.h"
#include "state/main_state.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string SettingsFile(const std::string& body,
                         const std::string& name = "common_settings_test.in") {
  // Tests that give no name share one file, which is truncated on each call. A test that needs its
  // file to stay apart passes its own name.
  const std::string file = std::string(QV_BINARY_DIR) + "/" + name;
  std::ofstream(file, std::ios::trunc) << body;
  return file;
}

std::string Text(const std::string& file) {
  // Binary mode keeps the bytes as they are, so searches for a line ending such as "alang=1\n" see
  // what was really written.
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The keys of a section in the order of the file.
std::vector<std::string> KeysOf(const std::string& file, const std::string& section) {
  std::ifstream in(file);
  std::vector<std::string> keys;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.front() == '[') {
      // Each line that starts with a bracket switches the flag, so keys of a later section are not
      // counted. The header has to match in full.
      inside = line == "[" + section + "]";
    } else if (inside && line.find('=') != std::string::npos) {
      // Cut at the first equals sign, so a value may hold further ones.
      keys.push_back(line.substr(0, line.find('=')));
    }
  }
  return keys;
}

void Read(const std::string& file, MainState& st, CommonSettingsExtras& extras,
          const std::string& privateFile = {}) {
  // The private path is empty by default, which lets tests without service keys leave it out.
  const platform::SettingsFile shared(file);
  ReadServerAddress(shared, st);
  ReadCommonSettings(shared, platform::SettingsFile(privateFile), st, extras);
}

// A path that cannot be opened must act like an empty file: no failure, and every checked field
// gets its default.
TEST(CommonSettings, MissingFileGivesTheDefaults) {
  MainState st;
  CommonSettingsExtras extras;
  Read("/nonexistent/Quarvelin.in", st, extras);
  EXPECT_EQ(st.services.ServerAddress, "");
  EXPECT_EQ(st.inversion.IterNumb, 10);
  EXPECT_TRUE(st.inversion.UseIterNumb);
  EXPECT_EQ(st.inversion.InversionStyle, 1);
  EXPECT_EQ(st.inversion.es, 0.01);
  EXPECT_EQ(st.inversion.esOther, 0.01);
  EXPECT_EQ(st.startModel.maxres0, 10000.0);
  EXPECT_TRUE(st.inversion.robustweights);
  EXPECT_TRUE(st.inversion.Groupcells1);
  EXPECT_EQ(extras.FilterIndex, 1);
  EXPECT_EQ(extras.facdec, 1.1);
  EXPECT_EQ(extras.l2smooth1, 2);
}

TEST(CommonSettings, ValuesAndTheirClamps) {
  struct Case {
    const char* line;
    std::function<bool(const MainState&, const CommonSettingsExtras&)> holds;
  };
  using E = CommonSettingsExtras;
  // A value out of range gives the default and not the nearest limit: InversionStyle=7 gives 1,
  // and l2smooth1=7 gives 2. Text that is not a number does the same, as does an infinite facdec.
  // The single key es sets both es and esOther.
  const Case cases[] = {
      {"InversionStyle=7",
       [](const MainState& s, const E&) { return s.inversion.InversionStyle == 1; }},
      {"InversionStyle=-1",
       [](const MainState& s, const E&) { return s.inversion.InversionStyle == 1; }},
      {"InversionStyle=3",
       [](const MainState& s, const E&) { return s.inversion.InversionStyle == 3; }},
      {"DampingFac=0", [](const MainState& s, const E&) { return s.inversion.DampingFac == 0.1; }},
      {"DampingFac=0.25",
       [](const MainState& s, const E&) { return s.inversion.DampingFac == 0.25; }},
      {"es=-5", [](const MainState& s,
                   const E&) { return s.inversion.es == 0.01 && s.inversion.esOther == 0.01; }},
      {"es=0.2", [](const MainState& s,
                    const E&) { return s.inversion.es == 0.2 && s.inversion.esOther == 0.2; }},
      {"FlatnessRatio=0",
       [](const MainState& s, const E&) { return s.inversion.FlatnessRatio == 0.5; }},
      {"IterNumb=25", [](const MainState& s, const E&) { return s.inversion.IterNumb == 25; }},
      {"IterNumb=many", [](const MainState& s, const E&) { return s.inversion.IterNumb == 10; }},
      {"useRms=1", [](const MainState& s, const E&) { return s.inversion.useRms; }},
      {"correct=0", [](const MainState& s, const E&) { return !s.prep.CorrectPolarity; }},
      {"DataType=1", [](const MainState& s, const E&) { return s.display.DataType == 1; }},
      {"DataType=9", [](const MainState& s, const E&) { return s.display.DataType == 0; }},
      {"graphicstype=2", [](const MainState& s, const E&) { return s.view.GraphicsType == 2; }},
      {"facdec=0", [](const MainState&, const E& e) { return e.facdec == 1.1; }},
      {"facdec=inf", [](const MainState&, const E& e) { return e.facdec == 1.1; }},
      {"facdec=1.5", [](const MainState&, const E& e) { return e.facdec == 1.5; }},
      {"l2smooth1=7", [](const MainState&, const E& e) { return e.l2smooth1 == 2; }},
      {"FilterIndex=-3", [](const MainState&, const E& e) { return e.FilterIndex == 1; }},
      {"LastPath=/data/line 1.qvd",
       [](const MainState&, const E& e) { return e.LastPath == "/data/line 1.qvd"; }},
      // A key an older version left in the shared file is still taken (it moves to the
      // private file at the next close).
      {"apikey=abc", [](const MainState& s, const E&) { return s.services.MapApiKey == "abc"; }},
      {"minres0=0.5", [](const MainState& s, const E&) { return s.startModel.minres0 == 0.5; }},
  };
  for (const Case& c : cases) {
    MainState st;
    // Set to true beforehand, so that the row with correct=0 passes only if the key is really
    // read.
    st.prep.CorrectPolarity = true;
    CommonSettingsExtras extras;
    // The IterNumb=3 under [other] is a decoy. The row IterNumb=many has to give the default 10,
    // which shows that the reader does not pick up a key of the same name from another section.
    Read(SettingsFile(std::string("[other]\nIterNumb=3\n[common]\n") + c.line + "\n"), st, extras);
    EXPECT_TRUE(c.holds(st, extras)) << c.line;
  }
}

// A state in which every key of the section differs from its default.
void Unusual(MainState& st, CommonSettingsExtras& e) {
  st.services.ScripterPath = "/opt/scripter/run";
  st.services.MapServiceHost = "maps.example.net";
  st.services.ServerAddress = "https://updates.example.org";
  e.optimdf = true;
  e.facdec = 1.35;
  e.msolver = 1;
  // Letters outside ASCII and a space check that the path goes through the file byte for byte.
  e.LastPath = "/data/Профиль №1/línea 1.qvd";
  e.FilterIndex = 4;
  st.display.AddDataType = 2;
  st.display.DataType = 1;
  st.view.DataPlotType = 1;
  st.view.GraphicsType = 2;
  st.display.ModelType = 0;
  st.display.ParameterType = 1;
  st.inversion.minRMS = 0.7;
  st.inversion.useRms = true;
  st.inversion.RMSred = 2.5;
  st.inversion.UseRMSred = true;
  st.inversion.IterNumb = 17;
  st.inversion.UseIterNumb = false;
  st.startModel.minres0 = 0.3;
  st.startModel.maxres0 = 5000;
  st.startModel.minres1 = 0.1;
  st.startModel.maxres1 = 40;
  st.inversion.robustweights = false;
  st.inversion.StartModelAsApriori = 2;
  st.prep.CorrectPolarity = false;
  st.inversion.InversionStyle = 4;
  st.inversion.SecondaryPotential = true;
  st.inversion.DampingFac = 0.02;
  st.inversion.es = 0.035;
  // Kept equal to es, because both are read back from one key and different values could not
  // survive the round trip.
  st.inversion.esOther = 0.035;
  st.inversion.alfa = 0.4;
  // One third has no finite decimal form, so this value shows how many digits are written.
  st.inversion.FlatnessRatio = 1.0 / 3.0;
  st.services.MapApiKey = "k-123";
  st.inversion.NaturalSmoothness = true;
  e.l2smooth1 = 1;
  st.inversion.Groupcells1 = false;
}

TEST(CommonSettings, WrittenInTheOrderOfThePartAndReadBackAsTheyWere) {
  // The file starts with a section of its own, which the save has to leave in place.
  const std::string file = SettingsFile("[FileOpen]\n1=/data/a.qvd\n", "common_write.in");
  const std::string privateFile = std::string(QV_BINARY_DIR) + "/common_write_private.in";
  // A private file left from an earlier run could supply the key and hide a failed write.
  fs::remove(privateFile);
  MainState st;
  CommonSettingsExtras extras;
  Unusual(st, extras);
  // The last argument is the language number, found below as alang=1.
  ASSERT_TRUE(SaveCommonSettings(file, privateFile, st, extras, 1));

  std::vector<std::string> order;
  // The write order lists apikey too, but with a separate private file it must not appear in the
  // shared one, so it is left out of the expected keys.
  for (const char* key : kCommonWriteOrder)
    if (std::string(key) != "apikey") order.push_back(key);
  EXPECT_EQ(KeysOf(file, "common"), order);
  EXPECT_EQ(KeysOf(file, "FileOpen"), std::vector<std::string>{"1"});
  EXPECT_NE(Text(file).find("alang=1\n"), std::string::npos);
  EXPECT_NE(Text(file).find("LastPath=/data/Профиль №1/línea 1.qvd\n"), std::string::npos);

  // Fresh objects, so a value that matches can only have come from the files.
  MainState back;
  CommonSettingsExtras backExtras;
  Read(file, back, backExtras, privateFile);
  EXPECT_EQ(back.services.ScripterPath, st.services.ScripterPath);
  EXPECT_EQ(back.services.MapServiceHost, st.services.MapServiceHost);
  EXPECT_EQ(back.services.ServerAddress, st.services.ServerAddress);
  EXPECT_EQ(backExtras.optimdf, true);
  EXPECT_EQ(backExtras.facdec, 1.35);
  EXPECT_EQ(backExtras.msolver, 1);
  EXPECT_EQ(backExtras.LastPath, extras.LastPath);
  EXPECT_EQ(backExtras.FilterIndex, 4);
  EXPECT_EQ(back.display.AddDataType, 2);
  EXPECT_EQ(back.display.DataType, 1);
  EXPECT_EQ(back.view.DataPlotType, 1);
  EXPECT_EQ(back.view.GraphicsType, 2);
  EXPECT_EQ(back.display.ModelType, 0);
  EXPECT_EQ(back.display.ParameterType, 1);
  EXPECT_EQ(back.inversion.minRMS, 0.7);
  EXPECT_TRUE(back.inversion.useRms);
  EXPECT_EQ(back.inversion.RMSred, 2.5);
  EXPECT_TRUE(back.inversion.UseRMSred);
  EXPECT_EQ(back.inversion.IterNumb, 17);
  EXPECT_FALSE(back.inversion.UseIterNumb);
  EXPECT_EQ(back.startModel.minres0, 0.3);
  EXPECT_EQ(back.startModel.maxres0, 5000);
  EXPECT_EQ(back.startModel.minres1, 0.1);
  EXPECT_EQ(back.startModel.maxres1, 40);
  EXPECT_FALSE(back.inversion.robustweights);
  EXPECT_EQ(back.inversion.StartModelAsApriori, 2);
  EXPECT_FALSE(back.prep.CorrectPolarity);
  EXPECT_EQ(back.inversion.InversionStyle, 4);
  EXPECT_TRUE(back.inversion.SecondaryPotential);
  EXPECT_EQ(back.inversion.DampingFac, 0.02);
  EXPECT_EQ(back.inversion.es, 0.035);
  EXPECT_EQ(back.inversion.esOther, 0.035);
  EXPECT_EQ(back.inversion.alfa, 0.4);
  // Written with 15 digits, 0.333333333333333 is about 3.3e-16 away from the double, within the
  // tolerance. The other fractions here have few decimals and come back exactly.
  EXPECT_NEAR(back.inversion.FlatnessRatio, 1.0 / 3.0, 1e-15);  // 15 digits
  EXPECT_EQ(back.services.MapApiKey, "k-123");
  EXPECT_TRUE(back.inversion.NaturalSmoothness);
  EXPECT_EQ(backExtras.l2smooth1, 1);
  EXPECT_FALSE(back.inversion.Groupcells1);
}

// A settings value ends with its line, so a path holding a line break would come back cut, for
// example as "/data/two", and name a different file. The save still succeeds, and both paths read
// back as empty.
TEST(CommonSettings, PathsWithALineBreakAreNotWrittenAsAnotherName) {
  const std::string file = SettingsFile("", "common_line_break.in");
  const std::string privateFile = std::string(QV_BINARY_DIR) + "/common_line_break_private.in";
  fs::remove(privateFile);
  for (const char* name : {"/data/two\nlines.qvd", "/data/carriage\rreturn.qvd"}) {
    SCOPED_TRACE(name);
    MainState st;
    CommonSettingsExtras extras;
    st.services.ScripterPath = name;
    extras.LastPath = name;
    ASSERT_TRUE(SaveCommonSettings(file, privateFile, st, extras, 0));
    MainState back;
    CommonSettingsExtras backExtras;
    Read(file, back, backExtras, privateFile);
    EXPECT_EQ(back.services.ScripterPath, "");
    EXPECT_EQ(backExtras.LastPath, "");
  }
}

TEST(CommonSettings, TheMapKeyLivesOnlyInThePrivateFile) {
  const std::string shared =
      SettingsFile("[common]\napikey=old-key\nIterNumb=3\n", "key_shared.in");
  // The private file lies two folders deep and the upper one is removed first, so the save has to
  // create the folders itself.
  const fs::path folder = fs::path(QV_BINARY_DIR) / "key_private" / "quarvelin";
  fs::remove_all(folder.parent_path());
  const std::string privateFile = (folder / "Quarvelin.in").string();

  // The key of an older shared file is read and moves to the private file, made 0600 in
  // a folder of mode 0700.
  MainState st;
  CommonSettingsExtras extras;
  // The private file does not exist yet, so the key can only come from the shared one. The save
  // that follows writes it to the private file and takes it out of the shared one.
  Read(shared, st, extras, privateFile);
  EXPECT_EQ(st.services.MapApiKey, "old-key");
  ASSERT_TRUE(SaveCommonSettings(shared, privateFile, st, extras, 0));
  EXPECT_EQ(Text(shared).find("apikey"), std::string::npos);
  EXPECT_EQ(platform::SettingsFile(privateFile).ReadString("common", "apikey"), "old-key");
  struct stat info {};
  ASSERT_EQ(::stat(privateFile.c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also carries and leaves the permissions.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // The private file wins over a shared one; an emptied key is emptied there too.
  platform::WriteSettingsValue(shared, "common", "apikey", "stale");
  MainState again;
  // Both files now hold a key, "stale" in the shared one and "old-key" in the private one.
  Read(shared, again, extras, privateFile);
  EXPECT_EQ(again.services.MapApiKey, "old-key");
  again.services.MapApiKey.clear();
  ASSERT_TRUE(SaveCommonSettings(shared, privateFile, again, extras, 0));
  // The fallback "x" tells an empty key from a missing one: the result is empty only if the key is
  // still there without a value.
  EXPECT_EQ(platform::SettingsFile(privateFile).ReadString("common", "apikey", "x"), "");

  // Without a key and without a private file nothing private is made.
  fs::remove_all(folder.parent_path());
  // A new state has no key, so there is nothing to store and the folder must not appear.
  MainState none;
  ASSERT_TRUE(SaveCommonSettings(shared, privateFile, none, extras, 0));
  EXPECT_FALSE(fs::exists(folder));
  // No private file at all: the key is kept nowhere rather than in the shared file.
  none.services.MapApiKey = "k";
  ASSERT_TRUE(SaveCommonSettings(shared, "", none, extras, 0));
  // The search covers the name of the key, so the "stale" entry put in earlier has to be gone as
  // well.
  EXPECT_EQ(Text(shared).find("apikey"), std::string::npos);
  // The settings file is itself the private one: the key stays in it, and it is 0600.
  ASSERT_TRUE(SaveCommonSettings(shared, shared, none, extras, 0));
  // With the same path given twice, the step that clears the key from the shared file must not
  // wipe what was just stored.
  EXPECT_EQ(platform::SettingsFile(shared).ReadString("common", "apikey"), "k");
  ASSERT_EQ(::stat(shared.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Unlike the map key, this one has no move from an older shared file: a geomagkey found there is
// ignored. The host beside it is an ordinary setting, read from and kept in the shared file.
TEST(CommonSettings, TheFieldCalculatorKeyLivesOnlyInThePrivateFile) {
  const std::string shared =
      SettingsFile("[common]\ngeomagkey=planted\ngeomaghost=field.example\n", "geomag_shared.in");
  const std::string privateFile = std::string(QV_BINARY_DIR) + "/geomag_private.in";
  // Without this, a key saved by an earlier run would be read and the check for an empty key would
  // fail.
  fs::remove(privateFile);
  MainState st;
  CommonSettingsExtras extras;
  Read(shared, st, extras, privateFile);
  EXPECT_EQ(st.services.GeomagServiceHost, "field.example");
  EXPECT_EQ(st.services.GeomagApiKey, "");  // never taken from the shared file
  st.services.GeomagApiKey = "g-42";
  ASSERT_TRUE(SaveCommonSettings(shared, privateFile, st, extras, 0));
  EXPECT_EQ(Text(shared).find("geomagkey"), std::string::npos);
  // Searching for the value as well as the name catches a key that was written under some other
  // name.
  EXPECT_EQ(Text(shared).find("g-42"), std::string::npos);
  MainState back;
  Read(shared, back, extras, privateFile);
  EXPECT_EQ(back.services.GeomagApiKey, "g-42");
  EXPECT_EQ(back.services.GeomagServiceHost, "field.example");
}

TEST(CommonSettings, ADamagedLineChangesNothingElse) {
  // The damage covers control bytes, a number with trailing text, a key without an equals sign and
  // a lone bracket. The bracket must not end the section, since FlatnessRatio and minRMS come
  // after it and still have to be read.
  const std::string file = SettingsFile(
      "[common]\nIterNumb=17\n\x01\x02 garbage without equals\nDampingFac=0,2x\n"
      "es\n[\nFlatnessRatio=0.25\nminRMS=0.7\n",
      "common_damaged.in");
  MainState st;
  CommonSettingsExtras extras;
  Read(file, st, extras);
  EXPECT_EQ(st.inversion.IterNumb, 17);
  EXPECT_EQ(st.inversion.DampingFac, 0.1);  // not a number: the default
  EXPECT_EQ(st.inversion.es, 0.01);
  EXPECT_EQ(st.inversion.FlatnessRatio, 0.25);
  EXPECT_EQ(st.inversion.minRMS, 0.7);
}

TEST(CommonSettings, UpdateCheckTurnByDayOfTheMonth) {
  const std::string file = SettingsFile("[common]\nIterNumb=4\n", "checkupd.in");
  // Each call stands for one program start: it opens the file anew and saves it, so the turn
  // passes from one start to the next only through the file.
  auto start = [&](int day) {
    platform::SettingsFile s(file);
    const bool due = TakeUpdateCheckTurn(s, day);
    s.Save();
    return due;
  };
  // The fallback -1 is a value the test never expects, so a missing key cannot pass for 0 or 5.
  auto turn = [&] { return platform::SettingsFile(file).ReadInteger("common", "checkupd", -1); };
  // The 2nd with the default 5: the check runs, 0 is written.
  EXPECT_TRUE(start(2));
  EXPECT_EQ(turn(), 0);
  // A second start the same day: no check, nothing changes.
  EXPECT_FALSE(start(2));
  EXPECT_EQ(turn(), 0);
  // The 3rd: 5 again, and the next month's 2nd checks once more.
  EXPECT_FALSE(start(3));
  EXPECT_EQ(turn(), 5);
  // The stored 5 alone does not make a check due; the day has to be the 2nd as well.
  EXPECT_FALSE(start(1));
  EXPECT_TRUE(start(2));
  // The saves in between must leave the other keys of the section alone.
  EXPECT_EQ(platform::SettingsFile(file).ReadInteger("common", "IterNumb", 0), 4);
}

}  // namespace
}  // namespace qv
