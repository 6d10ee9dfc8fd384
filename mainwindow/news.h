#pragma once

#include <string>
#include <string_view>

#include "mainwindow/web_server.h"

// The news of the web server: at most every few days a small tagged text is fetched
// and, when it carries a news number not shown before and is meant for this program,
// its text is shown (as plain text) in a message box. The state lives in section "news"
// of the settings file: "show" (the "Show news" switch), "date1" (day number of the
// last fetch) and "number" (the last news number shown).

namespace qv {

namespace platform {
class HttpClient;
}

// The largest news text taken (longer answers are refused whole).
inline constexpr std::size_t kMostNewsBytes = 10001;

// The value of a tagged field: the characters after `tag` up to the first "<<", at most
// 2000, never the last character of `text`; empty when the tag does not occur.
std::string NewsField(std::string_view text, std::string_view tag);

// "show" of section "news" (the current value when the key is missing) / written.
bool LoadNewsFlag(const std::string& settingsFileName, bool current);
bool SaveNewsFlag(const std::string& settingsFileName, bool enabled);

struct NewsRequest {
  std::string serverAddress;
  CalendarDate today;
  std::string programFileName;  // the program's file name, to tell news for other programs
};

// The news fetch of the start. Day numbers are year·365 + month·30 + day: within two
// days of "date1" nothing happens; otherwise "date1" becomes today and the news text is
// downloaded (kConnectionProblem once per run without a connection). The text is shown
// when its "software>>" value does not name another program and the first number of its
// "number>>" value is above the stored "number", which it then becomes. True when news
// were shown.
bool FetchNews(platform::HttpClient& client, const std::string& settingsFileName,
               const NewsRequest& request, bool& connectionWarning);

}  // namespace qv
