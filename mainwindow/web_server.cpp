/*
 * Supplies the calendar dates and file contents for the checks against the web server. Both date
 * functions go through LocalDate, so their results share one local calendar, and a failure shows
 * as the all-zero date that Valid() rejects. HttpDownload adjusts the address, asks the client
 * once and returns the body or nothing.
 */
#include "mainwindow/web_server.h"

#include <sys/stat.h>

#include "platform/http_client.h"
#include "platform/messages.h"

namespace qv {

namespace {

// The address with the extension of its last path element changed to ".txt" when that
// extension contains "dat".
std::string DataAddressAsText(const std::string& address) {
  // The query is cut off first so that its dots and slashes are not taken for the path's:
  // "a/b.dat?v=1.2" becomes "a/b.txt?v=1.2".
  const size_t query = address.find_first_of("?#");
  const std::string path = address.substr(0, query);
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return address;
  if (path.find("dat", dot) == std::string::npos) return address;
  return path.substr(0, dot) + ".txt" + (query == std::string::npos ? "" : address.substr(query));
}

}  // namespace

CalendarDate LocalDate(std::int64_t utcSeconds) {
  const std::time_t t = static_cast<std::time_t>(utcSeconds);
  std::tm local{};
  if (!localtime_r(&t, &local)) return {};
  // std::tm counts years from 1900 and months from 0.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

CalendarDate Today() {
  return LocalDate(static_cast<std::int64_t>(std::time(nullptr)));
}

CalendarDate FileDate(const std::string& fileName) {
  struct stat info {};
  if (::stat(fileName.c_str(), &info) != 0) return {};
  return LocalDate(static_cast<std::int64_t>(info.st_mtime));
}

std::optional<std::string> HttpDownload(platform::HttpClient& client, const std::string& address,
                                        bool cached, std::size_t maxBytes,
                                        bool& connectionWarning) {
  platform::HttpRequest request;
  request.url = DataAddressAsText(address);
  request.agent = "Quarvelin";
  request.reload = !cached;
  request.maxBodyBytes = maxBytes;
  platform::HttpResponse response = client.Fetch(request);
  if (response.outcome == platform::HttpOutcome::NoConnection ||
      response.outcome == platform::HttpOutcome::Refused) {
    if (connectionWarning) platform::ShowMessage(kConnectionProblem);
    // Cleared in the caller's variable, which silences later calls that share it; a bad status
    // below leaves it as it is.
    connectionWarning = false;
    return std::nullopt;
  }
  if (!response.Ok()) return std::nullopt;
  return std::move(response.body);
}

}  // namespace qv
