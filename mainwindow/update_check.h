#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "mainwindow/web_server.h"

// The update check: the modification date of the update archive on the web server
// against the date of the program file. A newer archive is offered only after it was
// downloaded and matched its published SHA-256 checksum (the archive's address +
// ".sha256": 64 hexadecimal digits, optionally followed by blanks and a file name).

namespace qv {

namespace platform {
class HttpClient;
}

inline constexpr const char* kDownloadQuestion = "Would you like to download lastest version?";
inline constexpr const char* kUnverifiedArchive =
    "The update archive on the server does not match its published checksum; it is not "
    "offered.";
// The largest archive the program downloads.
inline constexpr std::size_t kMostArchiveBytes = std::size_t{512} << 20;

// The digest of a published checksum file, in lower case; nothing when the file holds
// none.
std::optional<std::string> ParsePublishedChecksum(std::string_view text);

// Takes a verified archive the user wants; true when it was kept.
using ArchiveReceiver = std::function<bool(const std::string& archive)>;

// Asks for the archive's Last-Modified header (silently false without a connection, an
// answer of 200 or the header). Server date not newer (day numbers year·360 + month·30 +
// day): "Last version : " and the server's year, month and day. Newer: the archive and
// its checksum are downloaded; when they match, kDownloadQuestion is asked and a yes
// hands the archive to `receive`; when they do not, kUnverifiedArchive is shown. True
// when the server's archive is newer.
bool UpdateCheck(platform::HttpClient& client, const std::string& archiveAddress,
                 const CalendarDate& programDate, const ArchiveReceiver& receive);

// Writes an archive into `folder` as "Quarvelin.zip", or "Quarvelin (2).zip" and so on
// when the name is taken (never over an existing file or through a link). The full name,
// or empty when it could not be written.
std::string SaveUpdateArchive(const std::string& folder, const std::string& archive);

}  // namespace qv
