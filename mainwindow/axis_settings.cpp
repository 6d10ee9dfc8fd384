/*
 * Keeps the axis and colour-scale strings usable when the data change, and writes them to the
 * settings file. NormalizeScaleTexts sends axis strings through the caller's automaticAxis and
 * colour scales through ReformatColorScaleText, rewriting both in place. WriteAxisSettings stores
 * the strings as they stand, so normalising has to come first.
 */
#include "mainwindow/axis_settings.h"

#include <algorithm>

#include "numeric/number_text.h"
#include "platform/settings_file.h"

namespace qv {

std::string ReformatColorScaleText(std::string_view text) {
  std::string result;
  size_t start = 0;
  while (start < text.size()) {
    // Without a further blank the search gives npos, which min turns into the text's end; start
    // then lies past the size and the loop stops.
    const size_t end = std::min(text.find_first_of(" \t", start), text.size());
    const std::string_view field = text.substr(start, end - start);
    start = end + 1;
    // Two blanks in a row give an empty field, which adds nothing to the result.
    if (field.empty()) continue;
    // "*" is the no-value mark as an older string may hold it.
    const arofdoubleM number = field == "*" ? arofdoubleM{NoValue} : SplitToDoubles(field, 0);
    if (number.Length() != 1) continue;
    if (!result.empty()) result += ' ';
    // The no-value mark stays a number: the colour-scale readers take numbers only, and
    // the string must come back the same from a second pass.
    result += number[0] == NoValue ? std::string("123456789") : FormatValue(number[0], 2, true);
  }
  return result;
}

void NormalizeScaleTexts(SectionScales& texts, const AutomaticAxisFunction& automaticAxis) {
  for (std::string* axis : {&texts.GraphAxis[0][0], &texts.GraphAxis[1][0], &texts.GraphAxis[1][1],
                            &texts.GraphAxis[0][1], &texts.PseudoAxis})
    *axis = automaticAxis(*axis);
  for (std::string* scale :
       {&texts.GraphColorBar[0][0], &texts.GraphColorBar[1][0], &texts.GraphColorBar[1][1],
        &texts.GraphColorBar[0][1], &texts.ModelColorBar[2], &texts.ModelColorBar[3]})
    *scale = ReformatColorScaleText(*scale);
}

std::string AxisSettingsSectionName(const std::string& section) {
  return section + "_difparams";
}

void WriteAxisSettings(platform::SettingsFile& file, const std::string& section,
                       const SectionScales& texts, const AutomaticAxisFunction& automaticAxis) {
  const std::string name = AxisSettingsSectionName(section);
  auto put = [&](const char* key, const std::string& value) { file.WriteString(name, key, value); };
  put("graphaxis00", texts.GraphAxis[0][0]);
  put("graphaxis01", texts.GraphAxis[0][1]);
  put("graphaxis10", texts.GraphAxis[1][0]);
  put("graphaxis11", texts.GraphAxis[1][1]);
  put("graphcb00", texts.GraphColorBar[0][0]);
  put("graphcb01", texts.GraphColorBar[0][1]);
  put("graphcb10", texts.GraphColorBar[1][0]);
  put("graphcb11", texts.GraphColorBar[1][1]);
  put("modelcb0", texts.ModelColorBar[0]);
  put("modelcb1", texts.ModelColorBar[1]);
  // The keys number the model scales differently from the array: "10" and "11" hold entries 2 and
  // 3.
  put("modelcb10", texts.ModelColorBar[2]);
  put("modelcb11", texts.ModelColorBar[3]);
  // Made automatic in the written value alone; texts is const and keeps its own string.
  put("pseudoaxis", automaticAxis(texts.PseudoAxis));
}

}  // namespace qv
