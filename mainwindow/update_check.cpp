/*
 * Compares the program's date with the archive's modification date on the server, and for a newer
 * archive downloads it, checks its SHA-256 digest and offers it to the receiver. The digest is
 * fetched and parsed first, because the archive is not requested without one. SaveUpdateArchive is
 * a separate step that writes the bytes under a name not yet taken.
 */
#include "mainwindow/update_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_replace.h"
#include "platform/http_client.h"
#include "platform/messages.h"
#include "platform/sha256.h"

namespace qv {

namespace {

int DayNumber(const CalendarDate& d) {
  return d.year * 360 + d.month * 30 + d.day;
}

// A file the check needs; a failure is silent.
std::optional<std::string> Download(platform::HttpClient& client, const std::string& address,
                                    std::size_t maxBytes) {
  bool quiet = false;
  return HttpDownload(client, address, false, maxBytes, quiet);
}

}  // namespace

// Accepts 64 hex digits after optional white space. Capitals are lowered because UpdateCheck
// compares the digests as plain text.
std::optional<std::string> ParsePublishedChecksum(std::string_view text) {
  const size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos || text.size() - start < 64) return std::nullopt;
  std::string digest;
  for (size_t i = start; i < start + 64; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'F') c = char(c - 'A' + 'a');
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    digest += c;
  }
  const size_t end = start + 64;
  // The digest must end here or be followed by white space, so a file name may come after it,
  // while a 65th hex digit rejects the text.
  if (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\r' &&
      text[end] != '\n')
    return std::nullopt;
  return digest;
}

// Returns true once a newer archive was found, even if its check failed or the user declined;
// false means no usable date or nothing newer.
bool UpdateCheck(platform::HttpClient& client, const std::string& archiveAddress,
                 const CalendarDate& programDate, const ArchiveReceiver& receive) {
  platform::HttpRequest request;
  request.url = archiveAddress;
  request.agent = "LastModifiedRss";
  request.headOnly = true;
  request.reload = true;
  const platform::HttpResponse head = client.Fetch(request);
  if (!head.Ok() || !head.lastModified) return false;
  const CalendarDate server = LocalDate(*head.lastModified);
  if (!server.Valid()) return false;

  if (DayNumber(programDate) >= DayNumber(server)) {
    platform::ShowMessage("Last version : " + std::to_string(server.year) + " " +
                          std::to_string(server.month) + " " + std::to_string(server.day));
    return false;
  }
  const auto published = Download(client, archiveAddress + ".sha256", 4096);
  const auto digest = published ? ParsePublishedChecksum(*published) : std::nullopt;
  const auto archive = digest ? Download(client, archiveAddress, kMostArchiveBytes) : std::nullopt;
  // A missing digest leaves the archive empty as well, so the first test also protects the reading
  // of digest.
  if (!archive || platform::Sha256Hex(*archive) != *digest) {
    platform::ShowMessage(kUnverifiedArchive, platform::MessageKind::Warning);
    return true;
  }
  // The archive is already in memory when the question is asked; a yes only hands it over.
  if (platform::AskYesNo(kDownloadQuestion) && receive) receive(*archive);
  return true;
}

std::string SaveUpdateArchive(const std::string& folder, const std::string& archive) {
  if (folder.empty()) return {};
  const std::string base = folder.back() == '/' ? folder : folder + "/";
  for (int n = 1; n <= 100; ++n) {
    const std::string name = base + (n == 1 ? std::string("Quarvelin.zip")
                                            : "Quarvelin (" + std::to_string(n) + ").zip");
    // O_EXCL makes creation fail if the name exists, so no earlier file is overwritten. The loop
    // then tries "(2)" up to "(100)"; any other error ends it with an empty result.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return {};
    }
    const bool ok = platform::WriteAllBytes(fd, archive);
    // A write error may show only at close, so both results count, and a file that failed is
    // removed.
    if (::close(fd) != 0 || !ok) {
      ::unlink(name.c_str());
      return {};
    }
    return name;
  }
  return {};
}

}  // namespace qv
