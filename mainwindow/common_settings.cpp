#include "mainwindow/common_settings.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "mainwindow/main_state.h"
#include "numeric/number_text.h"
#include "sections/settings_file.h"

namespace qv {

namespace {

constexpr const char* kSection = "common";

std::string_view Trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

class CommonReader {
 public:
  explicit CommonReader(const std::string& fileName) : fileName_(fileName) {}

  std::optional<std::string> Text(const char* key) const {
    std::string value = ReadSettingsValue(fileName_, kSection, key);
    if (value.empty()) return std::nullopt;
    return value;
  }
  void Read(const char* key, std::string& target) const {
    if (auto value = Text(key)) target = *value;
  }
  void Read(const char* key, std::int32_t& target) const {
    if (auto value = Integer(key)) target = *value;
  }
  // An integer that selects one of lowest .. highest.
  void ReadChoice(const char* key, std::int32_t& target, int lowest, int highest) const {
    if (auto value = Integer(key); value && *value >= lowest && *value <= highest) target = *value;
  }
  void Read(const char* key, bool& target) const {
    if (auto value = Integer(key)) target = *value != 0;
  }
  void Read(const char* key, double& target) const {
    if (auto value = Text(key)) {
      const double number = StrToValue(Trimmed(*value));
      if (number != NoValue) target = number;
    }
  }

 private:
  std::optional<std::int32_t> Integer(const char* key) const {
    const auto value = Text(key);
    if (!value) return std::nullopt;
    const std::string_view digits = Trimmed(*value);
    std::int32_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return number;
  }

  const std::string& fileName_;
};

}  // namespace

void ReadServerAddress(const std::string& fileName, MainState& state) {
  CommonReader(fileName).Read("server", state.services.ServerAddress);
}

void ReadCommonSettings(const std::string& fileName, MainState& state,
                        CommonSettingsExtras& extras) {
  const CommonReader in(fileName);
  DisplayModes& display = state.display;
  InversionSettings& inv = state.inversion;

  in.Read("LastPath", extras.LastPath);
  in.Read("spath", state.services.ScripterPath);
  // The outside profiling program is set by hand in the file; nothing writes it.
  in.Read("profilerpath", state.services.ProfilerPath);
  in.Read("optimdf", extras.optimdf);
  in.Read("facdec", extras.facdec);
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
  in.Read("InversionStyle", inv.InversionStyle);
  if (inv.InversionStyle < 0 || inv.InversionStyle > 5) inv.InversionStyle = 1;
  in.Read("SecondaryPotential", inv.SecondaryPotential);
  in.Read("DampingFac", inv.DampingFac);
  if (inv.DampingFac == 0.0) inv.DampingFac = 0.1;
  in.Read("es", inv.es);
  if (!(inv.es > 0.0)) inv.es = 0.01;
  inv.esOther = inv.es;
  in.Read("alfa", inv.alfa);
  in.Read("FlatnessRatio", inv.FlatnessRatio);
  if (!(inv.FlatnessRatio > 0.0)) inv.FlatnessRatio = 0.5;
  in.Read("newsm", inv.NaturalSmoothness);
  in.ReadChoice("l2smooth1", extras.l2smooth1, 0, 2);
  in.Read("Groupcells1", inv.Groupcells1);
  in.Read("apikey", state.services.MapApiKey);
}

}  // namespace qv
