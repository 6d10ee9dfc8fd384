/*
 * Carries section "common" between the settings file and the program's state, which is split
 * between MainState and CommonSettingsExtras. Reading passes a target's present value as the
 * default, so the targets must hold their defaults before the call. SaveCommonSettings has
 * WriteCommonSettings fill the settings file first and then puts the two service keys into the
 * private file. Whether a file is marked private decides if those keys are written to it or
 * deleted from it. A new setting needs a line in both the reading and the writing function.
 */
#include "mainwindow/common_settings.h"

#include <cmath>
#include <string_view>

#include "mainwindow/program_files.h"
#include "platform/settings_file.h"
#include "state/main_state.h"

namespace qv {

namespace {

constexpr const char* kSection = "common";
constexpr const char* kApiKey = "apikey";
// The geomagnetic field calculator's key: like the web-map key, only in the private file.
constexpr const char* kGeomagKey = "geomagkey";

// Fills in the section name for one settings file. The target's type picks the overload; a
// non-const reference does not convert, so a field of another type does not compile. The file is
// held by reference and must outlive the reader.
class CommonReader {
 public:
  explicit CommonReader(const platform::SettingsFile& file) : file_(file) {}

  void Read(const char* key, std::string& target) const {
    target = file_.ReadString(kSection, key, target);
  }
  void Read(const char* key, std::int32_t& target) const {
    target = file_.ReadInteger(kSection, key, target);
  }
  // An integer that selects one of lowest .. highest.
  void ReadChoice(const char* key, std::int32_t& target, int lowest, int highest) const {
    // An out-of-range value is dropped and the target keeps what it held: a stored msolver of 7
    // leaves the default 0.
    const std::int32_t value = file_.ReadInteger(kSection, key, target);
    if (value >= lowest && value <= highest) target = value;
  }
  void Read(const char* key, bool& target) const { target = file_.ReadBool(kSection, key, target); }
  void Read(const char* key, double& target) const {
    target = file_.ReadReal(kSection, key, target);
  }

 private:
  const platform::SettingsFile& file_;
};

}  // namespace

void ReadServerAddress(const platform::SettingsFile& file, MainState& state) {
  CommonReader(file).Read("server", state.services.ServerAddress);
}

void ReadCommonSettings(const platform::SettingsFile& file,
                        const platform::SettingsFile& privateFile, MainState& state,
                        CommonSettingsExtras& extras) {
  const CommonReader in(file);
  DisplayModes& display = state.display;
  InversionSettings& inv = state.inversion;

  in.Read("LastPath", extras.LastPath);
  in.Read("spath", state.services.ScripterPath);
  in.Read("maphost", state.services.MapServiceHost);
  in.Read("geomaghost", state.services.GeomagServiceHost);
  // The outside profiling program is set by hand in the file; nothing writes it.
  in.Read("profilerpath", state.services.ProfilerPath);
  in.Read("optimdf", extras.optimdf);
  // The check below is a negated > 0 so that NaN is caught along with zero and negatives; infinity
  // needs the separate test. Each of them gives 1.1.
  in.Read("facdec", extras.facdec);
  // The working smoothing factor is divided by it after every iteration.
  if (!(extras.facdec > 0.0) || !std::isfinite(extras.facdec)) extras.facdec = 1.1;
  in.ReadChoice("msolver", extras.msolver, 0, 1);
  in.Read("FilterIndex", extras.FilterIndex);
  if (extras.FilterIndex < 1) extras.FilterIndex = 1;
  in.ReadChoice("AddDataType", display.AddDataType, 0, 2);
  in.ReadChoice("DataType", display.DataType, 0, 1);
  in.ReadChoice("DataPlotType", state.view.DataPlotType, 0, 1);
  in.ReadChoice("graphicstype", state.view.GraphicsType, 0, 2);
  in.ReadChoice("ModelType", display.ModelType, 0, 1);
  in.ReadChoice("ParameterType", display.ParameterType, 0, 1);
  in.Read("minRMS", inv.minRMS);
  in.Read("useRms", inv.useRms);
  in.Read("RMSred", inv.RMSred);
  in.Read("UseRMSred", inv.UseRMSred);
  in.Read("IterNumb", inv.IterNumb);
  in.Read("UseIterNumb", inv.UseIterNumb);
  in.Read("minres0", state.startModel.minres0);
  in.Read("maxres0", state.startModel.maxres0);
  in.Read("minres1", state.startModel.minres1);
  in.Read("maxres1", state.startModel.maxres1);
  in.Read("robustweights", inv.robustweights);
  in.ReadChoice("startmodelasapriory", inv.StartModelAsApriori, 0, 2);
  in.Read("correct", state.prep.CorrectPolarity);
  // Unlike the ReadChoice keys, a style outside 0 to 5 becomes 1 whatever the target held before.
  in.Read("InversionStyle", inv.InversionStyle);
  if (inv.InversionStyle < 0 || inv.InversionStyle > 5) inv.InversionStyle = 1;
  in.Read("SecondaryPotential", inv.SecondaryPotential);
  in.Read("DampingFac", inv.DampingFac);
  if (inv.DampingFac == 0.0) inv.DampingFac = 0.1;
  in.Read("es", inv.es);
  if (!(inv.es > 0.0)) inv.es = 0.01;
  // Only es is kept in the file; esOther is set after the clamp so that both start from the same
  // positive value.
  inv.esOther = inv.es;
  in.Read("alfa", inv.alfa);
  in.Read("FlatnessRatio", inv.FlatnessRatio);
  if (!(inv.FlatnessRatio > 0.0)) inv.FlatnessRatio = 0.5;
  in.Read("newsm", inv.NaturalSmoothness);
  in.ReadChoice("l2smooth1", extras.l2smooth1, 0, 2);
  in.Read("Groupcells1", inv.Groupcells1);
  // The private file wins, even when the shared file holds a different key. If neither has one,
  // Read leaves MapApiKey as it was.
  if (auto key = privateFile.Value(kSection, kApiKey)) {
    state.services.MapApiKey = std::move(*key);
  } else {
    in.Read(kApiKey, state.services.MapApiKey);
  }
  if (auto key = privateFile.Value(kSection, kGeomagKey))
    state.services.GeomagApiKey = std::move(*key);
}

bool TakeUpdateCheckTurn(platform::SettingsFile& file, int dayOfMonth) {
  // 5 means the check is armed, 0 that it has been used. The first start on the 2nd finds 5,
  // writes 0 and returns true; a second start that day finds 0 and returns false. Only a call on
  // another day arms it again.
  const std::int32_t turn = file.ReadInteger(kSection, "checkupd", 5);
  if (dayOfMonth == 2) {
    if (turn != 5) return false;
    file.WriteInteger(kSection, "checkupd", 0);
    return true;
  }
  file.WriteInteger(kSection, "checkupd", 5);
  return false;
}

void WriteCommonSettings(platform::SettingsFile& file, const MainState& state,
                         const CommonSettingsExtras& extras, std::int32_t language) {
  const DisplayModes& display = state.display;
  const InversionSettings& inv = state.inversion;
  // One helper for each value type. The calls below follow the order of kCommonWriteOrder, so a
  // key is added or moved in both places.
  auto text = [&](const char* key, std::string_view v) { file.WriteString(kSection, key, v); };
  auto integer = [&](const char* key, std::int32_t v) { file.WriteInteger(kSection, key, v); };
  auto flag = [&](const char* key, bool v) { file.WriteBool(kSection, key, v); };
  auto real = [&](const char* key, double v) { file.WriteReal(kSection, key, v); };

  // A name with a line break cannot stand on one line of the file: it is kept nowhere
  // rather than written as another name.
  auto path = [&](const char* key, const std::string& v) {
    text(key, v.find_first_of("\r\n") == std::string::npos ? std::string_view(v) : "");
  };

  path("spath", state.services.ScripterPath);
  text("server", state.services.ServerAddress);
  flag("optimdf", extras.optimdf);
  real("facdec", extras.facdec);
  integer("msolver", extras.msolver);
  path("LastPath", extras.LastPath);
  integer("alang", language);
  integer("FilterIndex", extras.FilterIndex);
  integer("AddDataType", display.AddDataType);
  integer("DataType", display.DataType);
  integer("DataPlotType", state.view.DataPlotType);
  integer("graphicstype", state.view.GraphicsType);
  integer("ModelType", display.ModelType);
  integer("ParameterType", display.ParameterType);
  real("minRMS", inv.minRMS);
  flag("useRms", inv.useRms);
  real("RMSred", inv.RMSred);
  flag("UseRMSred", inv.UseRMSred);
  integer("IterNumb", inv.IterNumb);
  flag("UseIterNumb", inv.UseIterNumb);
  real("minres0", state.startModel.minres0);
  real("maxres0", state.startModel.maxres0);
  real("minres1", state.startModel.minres1);
  real("maxres1", state.startModel.maxres1);
  flag("robustweights", inv.robustweights);
  integer("startmodelasapriory", inv.StartModelAsApriori);
  flag("correct", state.prep.CorrectPolarity);
  integer("InversionStyle", inv.InversionStyle);
  flag("SecondaryPotential", inv.SecondaryPotential);
  real("DampingFac", inv.DampingFac);
  real("es", inv.es);
  real("alfa", inv.alfa);
  real("FlatnessRatio", inv.FlatnessRatio);
  // Deleting, rather than just not writing, also clears a key that already stands in this file.
  if (file.Private()) {
    text(kApiKey, state.services.MapApiKey);
  } else {
    file.DeleteKey(kSection, kApiKey);
  }
  flag("newsm", inv.NaturalSmoothness);
  integer("l2smooth1", extras.l2smooth1);
  flag("Groupcells1", inv.Groupcells1);
  // The web-map service's host; empty unless the installation sets one.
  text("maphost", state.services.MapServiceHost);
  // The geomagnetic field calculator's host; empty unless the user sets one.
  text("geomaghost", state.services.GeomagServiceHost);
  if (file.Private()) {
    text(kGeomagKey, state.services.GeomagApiKey);
  } else {
    file.DeleteKey(kSection, kGeomagKey);
  }
}

bool SaveCommonSettings(const std::string& fileName, const std::string& privateFileName,
                        const MainState& state, const CommonSettingsExtras& extras,
                        std::int32_t language) {
  const std::string& key = state.services.MapApiKey;
  // An empty private name does not count as the same file, so the keys are then deleted from the
  // settings file and stored nowhere.
  const bool sameFile = !privateFileName.empty() && privateFileName == fileName;
  platform::SettingsFile file(fileName);
  // Must come before WriteCommonSettings, which asks Private() to choose between writing and
  // deleting the keys.
  file.SetPrivate(sameFile);
  WriteCommonSettings(file, state, extras, language);
  bool ok = file.Save();
  if (sameFile || privateFileName.empty()) return ok;

  platform::SettingsFile privateFile(privateFileName);
  privateFile.SetPrivate(true);
  const std::string& geomagKey = state.services.GeomagApiKey;
  // With no key to keep and none stored, neither file nor folder is made. If a key is stored but
  // has been emptied in the state, the code goes on, so that the old key is overwritten.
  if (key.empty() && geomagKey.empty() && !privateFile.HasKey(kSection, kApiKey) &&
      !privateFile.HasKey(kSection, kGeomagKey))
    return ok;
  privateFile.WriteString(kSection, kApiKey, key);
  privateFile.WriteString(kSection, kGeomagKey, geomagKey);
  // The folder has to be ready before the file is saved. ok stands last so that a failed save of
  // the settings file does not stop the keys from being written, yet still gives false.
  return PreparePrivateSettingsFolder(privateFileName) && privateFile.Save() && ok;
}

}  // namespace qv
