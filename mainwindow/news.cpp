/*
 * Downloads a small tagged text, decides whether it is new and meant for this program, and shows
 * it. FetchNews drives the path: a day check against the settings file, the download, then
 * NewsField to cut out one field at a time. The settings file carries the state from one run to
 * the next. FetchNews does not read the "show" switch itself.
 */
#include "mainwindow/news.h"

#include <algorithm>

#include "numeric/number_text.h"
#include "platform/http_client.h"
#include "platform/messages.h"
#include "platform/settings_file.h"

namespace qv {

namespace {

constexpr const char* kSection = "news";
constexpr size_t kMostFieldChars = 2000;

// Month lengths are approximated, so this serves for rough gaps only: 31 January and 1 February
// both add 61 to the year's part.
int NewsDayNumber(const CalendarDate& d) {
  return d.year * 365 + d.month * 30 + d.day;
}

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// The file name of a path, in lower case.
std::string LowerFileName(const std::string& path) {
  return LowerAscii(path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1));
}

}  // namespace

std::string NewsField(std::string_view text, std::string_view tag) {
  const size_t at = text.find(tag);
  // The test for an empty text keeps size() - 1 below from wrapping around when the tag is empty
  // too.
  if (at == std::string_view::npos || text.empty()) return {};
  const size_t start = at + tag.size();
  // The last character of the text never belongs to a value.
  const size_t limit = std::min({text.size() - 1, start + kMostFieldChars, text.find("<<", start)});
  if (start >= limit) return {};
  return std::string(text.substr(start, limit - start));
}

bool LoadNewsFlag(const std::string& settingsFileName, bool current) {
  return platform::SettingsFile(settingsFileName).ReadBool(kSection, "show", current);
}

bool SaveNewsFlag(const std::string& settingsFileName, bool enabled) {
  platform::SettingsFile file(settingsFileName);
  file.WriteBool(kSection, "show", enabled);
  return file.Save();
}

bool FetchNews(platform::HttpClient& client, const std::string& settingsFileName,
               const NewsRequest& request, bool& connectionWarning) {
  if (request.serverAddress.empty()) return false;
  platform::SettingsFile file(settingsFileName);
  const std::int32_t lastFetch = file.ReadInteger(kSection, "date1", 0);
  const std::int32_t lastNumber = file.ReadInteger(kSection, "number", 0);
  const int today = NewsDayNumber(request.today);
  // The subtraction is done in long long so that an odd stored number cannot overflow it. A stored
  // day later than today gives a negative gap and also stops here.
  if (static_cast<long long>(today) - lastFetch <= 2) return false;
  // The day is saved before the download, so a failed attempt also waits for the next interval.
  file.WriteInteger(kSection, "date1", today);
  file.Save();

  const auto body = HttpDownload(client, NewsAddress(request.serverAddress), false, kMostNewsBytes,
                                 connectionWarning);
  if (!body || body->empty()) return false;
  const std::string_view text(body->data(), body->size() - 1);
  const std::string software = LowerAscii(NewsField(text, "software>>"));
  // News are dropped only when the field contains "vesk" and is not part of the program's file
  // name. An empty or unrelated field lets them through.
  if (software.find("vesk") != std::string::npos &&
      LowerFileName(request.programFileName).find(software) == std::string::npos)
    return false;
  const arofintM numbers = SplitToInts(NewsField(text, "number>>"), 0);
  if (numbers.Length() == 0 || lastNumber >= numbers[0]) return false;

  std::string news = NewsField(text, "text>>");
  std::replace(news.begin(), news.end(), '|', '\n');
  // The number is saved before the message box opens, so the same news do not come again if the
  // program ends there.
  file.WriteInteger(kSection, "number", numbers[0]);
  file.Save();
  platform::ShowMessage(news);
  return true;
}

}  // namespace qv
