/*
 * Turns the inversion settings into a text of one value per line and saves it beside a data file
 * or under a given name. The text is complete in memory before any file is touched, and both ways
 * of saving end in SaveConfiguration. No line carries a label, so the order of the calls in
 * ConfigurationText is the file format.
 */
#include "mainwindow/config_file.h"

#include <filesystem>

#include "numeric/number_text.h"
#include "platform/file_replace.h"
#include "state/main_state.h"

namespace qv {

namespace {

const char* BoolText(bool value) {
  return value ? "TRUE" : "FALSE";
}

std::string ConfigurationText(const MainState& state) {
  const InversionSettings& inv = state.inversion;
  const StartModelSettings& limits = state.startModel;
  std::string text;
  auto line = [&text](const std::string& value) { text += value + "\r\n"; };
  auto integer = [&line](long long value) { line(std::to_string(value)); };
  auto flag = [&line](bool value) { line(BoolText(value)); };
  auto real = [&line](double value) { line(DefaultRealText(value)); };

  line(kConfigurationHeader);
  real(inv.minRMS);
  flag(inv.useRms);
  real(inv.RMSred);
  flag(inv.UseRMSred);
  integer(inv.IterNumb);
  // A constant fills this position, so the values after it keep their line numbers.
  integer(1);
  flag(inv.UseIterNumb);
  real(limits.minres0);
  real(limits.maxres0);
  real(limits.minres1);
  real(limits.maxres1);
  flag(inv.robustweights);
  integer(inv.StartModelAsApriori);
  flag(state.prep.CorrectPolarity);
  integer(inv.InversionStyle);
  flag(inv.SecondaryPotential);
  real(inv.DampingFac);
  real(inv.es);
  real(inv.alfa);
  flag(inv.StoredSwitch);
  real(inv.FlatnessRatio);
  integer(inv.FlatnessFilterSource);
  real(state.cut.CuttingAngle);
  flag(inv.GroupCells);
  real(inv.esOther);
  integer(1);
  integer(1);
  // The count comes before its pairs; an empty list gives "0" and no further line.
  integer(inv.LayerGroups.Length());
  for (const IntPoint& group : inv.LayerGroups)
    line(std::to_string(group.x) + " " + std::to_string(group.y));
  return text;
}

}  // namespace

bool SaveConfiguration(const std::string& fileName, const MainState& state) {
  // Beside the target first, then renamed over it: a failed write leaves the old file.
  return platform::ReplaceFileContents(fileName, ConfigurationText(state)).empty();
}

std::string ConfigurationFileNameFor(const std::string& dataFileName) {
  // Only the last extension is exchanged: "a.b.dat" gives "a.b.cfg", and a name without one gains
  // ".cfg".
  return std::filesystem::path(dataFileName).replace_extension(".cfg").string();
}

bool SaveConfigurationBeside(const std::string& dataFileName, const MainState& state) {
  return SaveConfiguration(ConfigurationFileNameFor(dataFileName), state);
}

std::string ConfigurationSaveName(const std::string& chosenName) {
  // "model" becomes "model.cfg", while "model.txt" and even "line.2" count as having an extension
  // and stay.
  return std::filesystem::path(chosenName).has_extension() ? chosenName : chosenName + ".cfg";
}

}  // namespace qv
