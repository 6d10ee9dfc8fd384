#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

// The program's web server (updates and news) as the main window reaches it: its
// addresses, the calendar dates the checks compare, and the download of one file.
// The server's base address is a setting ("server" of section "common", without a
// trailing "/"); it is empty by default, and with an empty address nothing is asked.

namespace qv {

namespace platform {
class HttpClient;
}

struct CalendarDate {
  int year = 0;
  int month = 0;  // 1 .. 12
  int day = 0;    // 1 .. 31
  bool Valid() const { return year != 0 && month != 0 && day != 0; }
};

// The local calendar date of a time (seconds since 1970, UTC).
CalendarDate LocalDate(std::int64_t utcSeconds);
CalendarDate Today();
// The local modification date of a file; an invalid date when it cannot be read.
CalendarDate FileDate(const std::string& fileName);

inline std::string UpdateArchiveAddress(const std::string& server) {
  return server + "/vfiles/Quarvelin.zip";
}
inline std::string NewsAddress(const std::string& server) {
  return server + "/vfiles/raznoe/news.txt";
}

// The message of a download without a connection, shown once per run.
inline constexpr const char* kConnectionProblem = "Problem with connection to server";

// Downloads one file with the program's name as agent: an address whose extension
// contains "dat" is asked for with the extension ".txt" instead; without `cached` every
// cache on the way must revalidate its copy. No connection: kConnectionProblem is shown
// when `connectionWarning` is set, which is then cleared. Nothing for a status other than
// 200 or an answer larger than `maxBytes`.
std::optional<std::string> HttpDownload(platform::HttpClient& client, const std::string& address,
                                        bool cached, std::size_t maxBytes, bool& connectionWarning);

}  // namespace qv
