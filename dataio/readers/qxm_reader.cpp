/*
 * Turns a file of soundings into a table of four-electrode readings with the extension ".qvd".
 * ReadContent gathers the spacings and the sounding blocks into one QxmContent, three questions
 * fix the scale and the range of spacings, Text builds the whole output in memory, and WriteBeside
 * puts it on disk. Nothing is written until the questions are answered and at least one reading
 * has been counted.
 */
#include "dataio/readers/qxm_reader.h"

#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

#include "dataio/data_table_reader.h"
#include "dataio/readers/reader_fields.h"
#include "dataio/readers/reader_log.h"
#include "dataio/readers/res2dinv_lines.h"
#include "dataio/readers/text_lines.h"
#include "dataio/text_filters.h"
#include "numeric/file_table.h"
#include "numeric/number_text.h"
#include "platform/messages.h"

namespace qv {

namespace {

// The converted file is written through this entry of the file table.
constexpr int kOutputEntry = 2;
constexpr double kSmallestScale = 0.001;
constexpr double kLargestScale = 10000;

// Entry j of both lists belongs to spacing j of QxmContent. The values stay text, so a resistivity
// reaches the output just as it was read.
struct Sounding {
  double position = 0.0;
  double elevation = 0.0;
  std::vector<std::string> resistivities;
  std::vector<std::string> chargeabilities;
};

// ab and mn have the same length once ReadContent succeeds; Text relies on this when it indexes
// both with one j.
struct QxmContent {
  bool ip = false;
  std::vector<double> ab;  // AB/2 per spacing
  std::vector<double> mn;  // MN per spacing
  std::vector<Sounding> soundings;
};

// The fields of a line after its label.
std::vector<std::string> ValuesAfterLabel(const std::string& line) {
  const arofstrM fields = SplitToStrings(line, 0);
  return fields.Length() > 1 ? std::vector<std::string>(fields.begin() + 1, fields.end())
                             : std::vector<std::string>();
}

bool ReadContent(const std::vector<std::string>& lines, QxmContent& content, ReaderLog& log) {
  for (const std::string& line : lines)
    if (Contains(LowerCaseAscii(line), "eta_a")) content.ip = true;
  std::size_t i = 0;
  while (i < lines.size() && SplitToDoubles(lines[i], 0).Length() < 4) ++i;
  if (i == lines.size()) {
    log.Fail("no line lists the spacings AB/2 (four numbers or more)");
    return false;
  }
  // At least four spacings from here: the first may be chosen from 1 to the count - 2.
  for (double v : SplitToDoubles(lines[i], 0)) content.ab.push_back(v);
  // The MN line counts only when it has one number per AB/2. Otherwise every spacing gets a third
  // of the first AB/2: with 1.5 as the first, MN is 0.5 throughout.
  const arofdoubleM mn = i + 1 < lines.size() ? SplitToDoubles(lines[i + 1], 0) : arofdoubleM();
  if (mn.Length() == static_cast<int>(content.ab.size())) {
    for (double v : mn) content.mn.push_back(v);
  } else {
    content.mn.assign(content.ab.size(), content.ab[0] / 3.0);
  }
  for (i += 2; i < lines.size(); ++i) {
    if (!Contains(lines[i], "{")) continue;
    const int opened = static_cast<int>(i) + 1;
    i += 2;
    if (i >= lines.size()) break;
    const arofdoubleM place = SplitToDoubles(lines[i], 0);
    Sounding s;
    const bool placed = !place.IsEmpty();
    if (placed) {
      s.position = place[0];
      s.elevation = place.Length() > 1 ? place[1] : 0.0;
    }
    // A block without a position is read through as well, so that the outer search resumes after
    // its "}". The end of the file also ends an open block.
    for (++i; i < lines.size() && !Contains(lines[i], "}"); ++i) {
      const std::string lower = LowerCaseAscii(lines[i]);
      // This test comes first, so a line with "_w" is passed over even if it also holds "ro_a" or
      // "eta_a".
      if (Contains(lower, "_w")) continue;
      if (Contains(lower, "ro_a"))
        s.resistivities = ValuesAfterLabel(lines[i]);
      else if (Contains(lower, "eta_a"))
        s.chargeabilities = ValuesAfterLabel(lines[i]);
    }
    if (placed)
      content.soundings.push_back(std::move(s));
    else
      log.Note(opened + 2, "the sounding has no position; left out");
  }
  return true;
}

// Asks until the answer is a number from lo to hi; nothing when the user cancels (or
// insists on a default that is out of range).
std::optional<double> AskInRange(const std::string& caption, const std::string& prompt,
                                 const std::string& defaultText, double lo, double hi) {
  for (;;) {
    const auto answer = platform::InputBox(caption, prompt, defaultText);
    if (!answer) return std::nullopt;
    const double v = StrToValue(*answer, 0, 0, false);
    if (std::isfinite(v) && v != NoValue && v >= lo && v <= hi) return v;
    if (*answer == defaultText) return std::nullopt;
  }
}

std::string Position(double v) {
  return FormatValue(v, 1, true);
}

// The readings of the chosen spacings; `readings` counts them.
std::string Text(const QxmContent& c, double scale, int first, int last, int& readings) {
  readings = 0;
  std::string out = c.ip ? "c1 c2 p1 p2 ro_a eta_a\n" : "c1 c2 p1 p2 ro_a\n";
  for (const Sounding& s : c.soundings) {
    const double u = scale * s.position;
    // Chargeabilities are paired with resistivities by index, so a list of another length cannot
    // be matched and the whole sounding gets "*".
    const bool withIp = s.chargeabilities.size() == s.resistivities.size();
    // first must be at least 1 and last at most the number of spacings, or ab and mn are indexed
    // out of range. A sounding may hold fewer resistivities than there are spacings, hence the
    // second limit.
    for (int j = first - 1; j < last && j < static_cast<int>(s.resistivities.size()); ++j) {
      const std::string& rho = s.resistivities[static_cast<std::size_t>(j)];
      if (FieldNumber(rho) == NoValue) continue;
      const double ab = c.ab[static_cast<std::size_t>(j)];
      const double mn = c.mn[static_cast<std::size_t>(j)];
      // The current electrodes are the inner pair (reciprocity).
      ++readings;
      // With u = 10, AB/2 = 3 and MN = 1, the row places c1 at 9.5, c2 at 10.5, p1 at 7 and p2 at
      // 13.
      out += Position(u - mn / 2) + " " + Position(u + mn / 2) + " " + Position(u - ab) + " " +
             Position(u + ab) + " " + rho;
      // A reading without its chargeability keeps its place under "eta_a".
      if (c.ip) out += " " + (withIp ? s.chargeabilities[static_cast<std::size_t>(j)] : "*");
      out += "\n";
    }
  }
  out += "topo\n";
  // Every sounding gives a point, even one without a reading in the chosen range. The scale
  // applies to the position, not to the elevation.
  for (const Sounding& s : c.soundings)
    out += Position(scale * s.position) + " " + Position(s.elevation) + "\n";
  return out;
}

// Writes beside the target first: a write that fails leaves a file of that name as it was.
bool WriteBeside(const std::string& target, const std::string& text, std::string& error) {
  const std::string part = target + ".part";
  TextFile file;
  AssignTextFileW(file, part, kOutputEntry);
  RewriteTextW(file, kOutputEntry);
  if (file.IsOpen()) file.Write(text);
  const bool written = file.IsOpen() && file.IOResult() == 0;
  CloseTextW(file, kOutputEntry);
  std::error_code ec;
  // The state is asked again after the close, and the rename waits for it, so a text whose writing
  // failed does not take the target's name.
  if (written && file.IOResult() == 0) {
    std::filesystem::rename(part, target, ec);
    if (!ec) return true;
  }
  // The message is taken before remove overwrites ec. An empty ec means that the writing failed,
  // not the rename.
  error = ec ? ec.message() : "it cannot be written";
  std::filesystem::remove(part, ec);
  return false;
}

}  // namespace

int ReadQxmFile(ImportSession& session, const std::string& fileName) {
  ImportContext& host = session.host;
  ReaderLog log(fileName);
  const auto lines = ReadTextLines(fileName);
  QxmContent content;
  if (!lines) log.Fail("the file cannot be opened");
  // Failed() is tested first, because lines holds nothing to dereference when the file did not
  // open.
  if (log.Failed() || !ReadContent(*lines, content, log)) {
    log.Show();
    return readresult::Failed;
  }
  if (content.soundings.empty()) {
    log.Fail(
        "the file holds no sounding (a block between \"{\" and \"}\" with its position); "
        "nothing was converted");
    log.Show();
    return readresult::Failed;
  }
  const int count = static_cast<int>(content.ab.size());
  const std::string caption = NameWithoutFolder(fileName);
  const auto scale = AskInRange(caption, host.LocalText("IDS_84", "Set horisontal scale"), "1",
                                kSmallestScale, kLargestScale);
  if (!scale) return readresult::Failed;
  const auto first = AskInRange(caption, host.LocalText("IDS_87", "Set minimal spacing number"),
                                "1", 1, count - 2);
  if (!first) return readresult::Failed;
  // A fractional answer passes the range check, and 2.4 becomes 2. The bounds are whole numbers,
  // so rounding cannot leave the range. The rounded value is the lower bound of the next question.
  const int from = RoundedInt(*first);
  const auto last = AskInRange(caption, host.LocalText("IDS_88", "Set maximal spacing number"),
                               std::to_string(count), from, count);
  if (!last) return readresult::Failed;

  const std::string target = ChangeExtension(fileName, ".qvd");
  int readings = 0;
  const std::string text = Text(content, *scale, from, RoundedInt(*last), readings);
  if (readings == 0) {
    log.Fail("no sounding holds a reading at spacing numbers " + std::to_string(from) + " to " +
             std::to_string(RoundedInt(*last)) + "; " + NameWithoutFolder(target) +
             " was not written");
    log.Show();
    return readresult::Failed;
  }
  std::string error;
  if (!WriteBeside(target, text, error)) {
    log.Fail(NameWithoutFolder(target) + " cannot be written (" + error + ")");
    log.Show();
    return readresult::Failed;
  }
  log.Show();
  platform::ShowMessage(host.LocalText("IDS_94", "Convertation to Vesk format complete"));
  return readresult::Failed;
}

}  // namespace qv
