/*
 * Carries out the underwater commands: a new water level, a vertical shift of level and
 * topography, and a resistivity profile loaded from a text file. The first two ask for a number,
 * change the state and finish through RebuildWaterGeometry, so their changes must be complete
 * before that call. The profile takes another path and rebuilds no geometry: ReadWaterProfile gets
 * the bytes, ParseWaterProfile picks out the pairs and LoadWaterProfile stores them.
 */
#include "mainwindow/water_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include "dataprep/data_edit_host.h"
#include "dataprep/geometry_rebuild.h"
#include "numeric/number_text.h"
#include "platform/messages.h"
#include "state/main_state.h"

namespace qv {

namespace {

// An electrode floats when it lies this close to the water surface.
constexpr double kFloatingTolerance = 0.05;

std::optional<double> AskNumber(std::string_view caption, std::string_view prompt,
                                const std::string& shown) {
  const std::optional<std::string> answer = platform::InputBox(caption, prompt, shown);
  // Compared as text, not as numbers: "5" typed over a shown "5.0" counts as a new answer.
  if (!answer || *answer == shown) return std::nullopt;
  const double value = StrToValue(*answer);
  if (value == NoValue) return std::nullopt;
  return value;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// A field that reads as a number which no double holds: NaN, an infinity, or one beyond
// the range of doubles. The number splitter would drop it and take the next field in
// its place.
bool NotFinite(std::string_view field) {
  std::string text(field);
  // from_chars takes neither a leading plus nor a decimal comma, so both are changed first; "+1,5"
  // is read as 1.5.
  if (!text.empty() && text[0] == '+') text.erase(0, 1);
  std::replace(text.begin(), text.end(), ',', '.');
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole field must be the number: "12abc" stops early and is left to the splitter, while
  // "1e999" is used up and reported as out of range.
  if (end != text.data() + text.size()) return false;
  return ec == std::errc::result_out_of_range || (ec == std::errc() && !std::isfinite(value));
}

bool HasNotFiniteField(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    std::size_t j = i;
    while (j < line.size() && !IsBlank(line[j])) ++j;
    // Blanks at the end of the line leave an empty field with j == i, which is passed over.
    if (j > i && NotFinite(line.substr(i, j - i))) return true;
    i = j;
  }
  return false;
}

}  // namespace

void RebuildWaterGeometry(MainState& st, DataEditHost& host) {
  RebuildGeometryOnly(st, host);
  host.RefreshModelView();
}

void Waterlevel1Click(MainState& st, DataEditHost& host) {
  const std::optional<double> level =
      AskNumber("Set water level", "m", FormatValue(st.raw.WaterLevel, 1, true));
  if (!level) return;
  if (st.raw.WaterLevel != NoValue) {
    // Taken from the old level, which is therefore overwritten only after the loop. Going from 10
    // to 12 gives a rise of 2, and a floating electrode's depth drops from 3 to 1.
    const double rise = *level - st.raw.WaterLevel;
    for (elecrec& e : st.data.Electrodes)
      if (std::abs(e.zModel - st.frame.WaterSurfaceDepth) < kFloatingTolerance) e.depth -= rise;
  }
  st.raw.WaterLevel = *level;
  RebuildWaterGeometry(st, host);
}

void tidecorrection1Click(MainState& st, DataEditHost& host) {
  const std::optional<std::string> answer = platform::InputBox("Correct to", "m", "0");
  if (!answer || *answer == "0") return;
  const double shift = StrToValue(*answer);
  if (shift == NoValue) return;
  // Without water there is no level to correct: only the ground moves.
  if (st.raw.WaterLevel != NoValue) st.raw.WaterLevel += shift;
  for (complex& p : st.raw.TopoPoints) p.im += shift;
  RebuildWaterGeometry(st, host);
}

arofcomplexM ParseWaterProfile(std::string_view text) {
  std::vector<complex> pairs;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Steps over the line break; after the last line this lies beyond the text and ends the loop.
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Must come before the split: "5 nan 20" would otherwise pass as the pair (5, 20).
    if (HasNotFiniteField(line)) continue;
    const arofdoubleM numbers = SplitToDoubles(line, 0);
    // Written as a negation so that a NaN fails too. LoadWaterProfile takes the logarithm of this
    // value and relies on it being above 0.
    if (numbers.Length() < 2 || !(numbers[1] > 0)) continue;
    if (numbers[0] == NoValue || numbers[1] == NoValue) continue;
    pairs.push_back({numbers[0], numbers[1]});
  }
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const complex& a, const complex& b) { return a.re < b.re; });
  arofcomplexM result(static_cast<int>(pairs.size()));
  std::copy(pairs.begin(), pairs.end(), result.begin());
  return result;
}

WaterProfile ReadWaterProfile(const std::string& fileName) {
  WaterProfile profile;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(fileName, ec);
  if (ec) {
    profile.error = "Cannot read the water resistivity profile " + fileName;
    return profile;
  }
  // Tested before a buffer of that size is allocated.
  if (size > MaxWaterProfileBytes) {
    profile.error = "The water resistivity profile " + fileName + " is larger than " +
                    std::to_string(MaxWaterProfileBytes >> 20) + " MB and was not read";
    return profile;
  }
  // Binary mode keeps the number of bytes read equal to the file size. A file that has become
  // shorter in the meantime fails the read and is reported.
  std::ifstream in(fileName, std::ios::binary);
  std::string text(static_cast<std::size_t>(size), '\0');
  if (!in || !in.read(text.data(), static_cast<std::streamsize>(size))) {
    profile.error = "Cannot read the water resistivity profile " + fileName;
    return profile;
  }
  profile.pairs = ParseWaterProfile(text);
  return profile;
}

bool LoadWaterProfile(MainState& st, const std::string& fileName) {
  const WaterProfile profile = ReadWaterProfile(fileName);
  if (!profile.error.empty()) {
    platform::ShowMessage(profile.error, platform::MessageKind::Warning);
    return false;
  }
  WaterSettings& water = st.water;
  water.WaterResistivityProfile = profile.pairs;
  water.ResistivityProfileLoaded = !profile.pairs.IsEmpty();
  // The file was read, so the answer is true, but there is nothing to average: WaterResistivity
  // and InvertWater keep their values and no division by 0 takes place.
  if (profile.pairs.IsEmpty()) return true;
  double logSum = 0.0;
  for (const complex& p : profile.pairs) logSum += std::log(p.im);
  // The mean is formed on logarithms: 10 and 1000 give 100, where the arithmetic mean would give
  // 505.
  water.WaterResistivity = std::exp(logSum / profile.pairs.Length());
  water.InvertWater = false;
  return true;
}

}  // namespace qv
