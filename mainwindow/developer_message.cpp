/*
 * Keeps the sender's fields in the settings file and posts a message with them to a configured
 * address. The caller builds that address with MessageEndpointAddress and passes it to
 * SendMessageToDevelopers, which checks the e-mail, encodes the form and makes one request.
 * Loading and saving cover name, company and e-mail; the message text is not stored.
 */
#include "mainwindow/developer_message.h"

#include "platform/http_client.h"
#include "platform/messages.h"
#include "platform/settings_file.h"

namespace qv {

namespace {

constexpr const char* kSection = "messaging";

// The non-empty lines of a text, joined by line feeds.
std::string NonEmptyLines(const std::string& text) {
  std::string result;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // The CR goes before the blank test, so "a\r\n\r\nb" gives "a\nb".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") != std::string::npos) {
      if (!result.empty()) result += '\n';
      result += line;
    }
    // Steps past the line feed; at the end of the text this exceeds its size and ends the loop.
    start = end + 1;
  }
  return result;
}

}  // namespace

DeveloperMessage LoadMessageFields(const std::string& settingsFileName) {
  const platform::SettingsFile file(settingsFileName);
  DeveloperMessage m;
  m.name = file.ReadString(kSection, "ed1");
  m.company = file.ReadString(kSection, "ed2");
  // The default "@" has no dot, so UsableEmail refuses it until the user completes the field.
  m.email = file.ReadString(kSection, "ed3", "@");
  return m;
}

bool SaveMessageFields(const std::string& settingsFileName, const DeveloperMessage& message) {
  platform::SettingsFile file(settingsFileName);
  file.WriteString(kSection, "ed1", message.name);
  file.WriteString(kSection, "ed2", message.company);
  file.WriteString(kSection, "ed3", message.email);
  return file.Save();
}

std::string MessageEndpointAddress(const std::string& settingsFileName,
                                   const std::string& serverAddress) {
  const std::string path =
      platform::SettingsFile(settingsFileName).ReadString(kSection, "endpoint");
  if (serverAddress.empty() || path.empty()) return {};
  // Adds the slash only when the path lacks one: "send" and "/send" give the same address.
  return serverAddress + (path.front() == '/' ? "" : "/") + path;
}

bool UsableEmail(const std::string& email) {
  return email.find('@') != std::string::npos && email.find('.') != std::string::npos;
}

std::string MessageForm(const std::string& programName, const DeveloperMessage& message) {
  using platform::UrlEncode;
  // Encoding each value keeps an "&" or "=" typed by the user from splitting the form into wrong
  // fields.
  return "program=" + UrlEncode(programName) + "&name=" + UrlEncode(message.name) +
         "&company=" + UrlEncode(message.company) + "&email=" + UrlEncode(message.email) +
         "&text=" + UrlEncode(NonEmptyLines(message.text));
}

bool SendMessageToDevelopers(platform::HttpClient& client, const std::string& endpointAddress,
                             const std::string& programName, const DeveloperMessage& message) {
  // Checked before the address, so the user hears about a bad e-mail even when no endpoint is set.
  // An empty address returns false without a message.
  if (!UsableEmail(message.email)) {
    platform::ShowMessage(kNoEmail);
    return false;
  }
  if (endpointAddress.empty()) return false;
  platform::HttpRequest request;
  request.url = endpointAddress;
  request.agent = programName;
  request.post = true;
  request.body = MessageForm(programName, message);
  request.maxBodyBytes = 65536;
  const platform::HttpResponse response = client.Fetch(request);
  // The status counts only once there was an answer; 204 is a success, 404 is not.
  return response.Answered() && response.status >= 200 && response.status < 300;
}

}  // namespace qv
