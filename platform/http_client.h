#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The program's one HTTP client (update check, news, messages, and the map, elevation
// and field services): HTTPS only, the server's certificate and name always checked,
// redirects only to HTTPS, time limits on connecting and on the whole exchange, and a
// bound on the size of an answer. Addresses may carry keys in their query: neither
// addresses nor answers are ever logged.
namespace qv::platform {

enum class HttpOutcome {
  Answered,      // the server answered (any status)
  NoConnection,  // no connection, a certificate that does not check out, or a time-out
  TooLarge,      // the answer grew beyond the request's bound; its body is dropped
  Refused,       // the address is not an HTTPS address
};

struct HttpRequest {
  std::string url;
  std::string agent;
  bool headOnly = false;  // HEAD: the headers without the body
  bool post = false;      // POST `body` as `contentType`
  std::string body;
  std::string contentType = "application/x-www-form-urlencoded";
  // Ask every cache on the way for a fresh copy from the server.
  bool reload = true;
  std::size_t maxBodyBytes = std::size_t{1} << 20;
};

struct HttpResponse {
  HttpOutcome outcome = HttpOutcome::NoConnection;
  long status = 0;
  std::string body;
  // The Last-Modified header as seconds since 1970 (UTC), when the answer had one.
  std::optional<std::int64_t> lastModified;

  bool Answered() const { return outcome == HttpOutcome::Answered; }
  // Answered with status 200.
  bool Ok() const { return Answered() && status == 200; }
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual HttpResponse Fetch(const HttpRequest& request) = 0;
};

struct HttpClientSettings {
  long connectTimeoutMs = 10000;
  long timeoutMs = 120000;
  // Trust anchors (PEM file) used instead of the system's; empty: the system's.
  std::string caFile;
};

// The client over libcurl.
class CurlHttpClient : public HttpClient {
 public:
  explicit CurlHttpClient(HttpClientSettings settings = {});
  HttpResponse Fetch(const HttpRequest& request) override;

 private:
  HttpClientSettings settings_;
};

// The client the program uses: a CurlHttpClient with the default settings unless
// another is installed (not owned; nullptr restores the default). Returns the previous.
HttpClient& CurrentHttpClient();
HttpClient* InstallHttpClient(HttpClient* client);

// True for an address "https://" + host ...
bool IsHttpsUrl(std::string_view url);

// Percent-encoding of a form field or query value (RFC 3986 unreserved characters kept).
std::string UrlEncode(std::string_view text);

}  // namespace qv::platform
