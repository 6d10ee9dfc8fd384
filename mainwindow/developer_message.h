#pragma once

#include <string>

// "Send message to us": the user's name, company, e-mail and message, posted as one
// form to the web server's own message endpoint (the server address + a path that is a
// setting, both empty by default; the command is off while either is empty). No access
// token of any outside service is kept in the program. Section "messaging" of the
// settings file keeps "ed1" (name), "ed2" (company), "ed3" (e-mail, "@" by default)
// between uses, and "endpoint" (the path).

namespace qv {

namespace platform {
class HttpClient;
}

struct DeveloperMessage {
  std::string name;
  std::string company;
  std::string email = "@";
  std::string text;  // the message, lines separated by line breaks
};

inline constexpr const char* kNoEmail = "No email!";

// The fields remembered in section "messaging", and their write-back.
DeveloperMessage LoadMessageFields(const std::string& settingsFileName);
bool SaveMessageFields(const std::string& settingsFileName, const DeveloperMessage& message);

// The address messages go to: the server address + the "endpoint" path of section
// "messaging"; empty (the command is off) unless both are set.
std::string MessageEndpointAddress(const std::string& settingsFileName,
                                   const std::string& serverAddress);

// An e-mail address the developers can answer: it holds "@" and ".".
bool UsableEmail(const std::string& email);

// The form that is posted: program, name, company, email and text (the non-empty lines
// of the message), each percent-encoded.
std::string MessageForm(const std::string& programName, const DeveloperMessage& message);

// Sends the message: refused with kNoEmail when the e-mail is not usable; otherwise one
// POST of MessageForm. True when the server accepted it (a 2xx status).
bool SendMessageToDevelopers(platform::HttpClient& client, const std::string& endpointAddress,
                             const std::string& programName, const DeveloperMessage& message);

}  // namespace qv
