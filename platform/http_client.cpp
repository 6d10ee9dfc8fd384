/*
 * Carries out HTTPS requests through libcurl and keeps track of which client the program uses.
 * Fetch turns away other addresses, sets up a fresh curl handle, and blocks until the transfer
 * ends. Meanwhile curl hands the answer piece by piece to CollectBody, which fills the response
 * through a shared Transfer. Fetch then translates curl's result into an outcome. Callers reach a
 * client through CurrentHttpClient, which prefers an installed one to the built-in default.
 */
#include "platform/http_client.h"

#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace qv::platform {
namespace {

struct Transfer {
  std::string* body = nullptr;
  std::size_t limit = 0;
  // Set by CollectBody so that Fetch can tell its own stop from other failed writes, which curl
  // reports with the same code.
  bool tooLarge = false;
};

size_t CollectBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // Checked before appending, so the body never exceeds the limit: with a limit of 1000 and 900
  // bytes held, 100 more fit and 101 end the transfer.
  if (t->body->size() + n > t->limit) {
    t->tooLarge = true;
    return 0;  // ends the transfer
  }
  t->body->append(data, n);
  return n;
}

void InitialiseCurlOnce() {
  // Fetch may be called from several threads, and curl's global set-up should run once, before any
  // handle is made.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Not owned: whoever replaces a client must keep the old one alive until its running Fetch calls
// have returned.
std::atomic<HttpClient*> installed{nullptr};

}  // namespace

bool IsHttpsUrl(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  // The bare scheme without a host is refused too.
  if (url.size() <= scheme.size()) return false;
  for (size_t i = 0; i < scheme.size(); ++i) {
    char c = url[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != scheme[i]) return false;
  }
  return true;
}

std::string UrlEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Works on unsigned bytes, as a negative char would index outside kHex. A blank becomes %20, and
  // each byte of a UTF-8 character is encoded separately.
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

CurlHttpClient::CurlHttpClient(HttpClientSettings settings) : settings_(std::move(settings)) {}

HttpResponse CurlHttpClient::Fetch(const HttpRequest& request) {
  HttpResponse response;
  if (!IsHttpsUrl(request.url)) {
    response.outcome = HttpOutcome::Refused;
    return response;
  }
  InitialiseCurlOnce();
  std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
  // The outcome is still NoConnection, its default.
  if (!curl) return response;
  CURL* c = curl.get();

  Transfer transfer{&response.body, request.maxBodyBytes};
  std::unique_ptr<curl_slist, ListDeleter> headers;
  auto addHeader = [&headers](const char* line) {
    // Append returns the list's head, usually the one already held, so the pointer is released
    // before the reset, which would otherwise free the list. On failure it returns null and the
    // old list stays valid.
    curl_slist* grown = curl_slist_append(headers.get(), line);
    if (grown) {
      (void)headers.release();
      headers.reset(grown);
    }
  };
  if (request.reload) {
    addHeader("Cache-Control: no-cache");
    addHeader("Pragma: no-cache");
  }
  std::string contentType;
  if (request.post) {
    contentType = "Content-Type: " + request.contentType;
    addHeader(contentType.c_str());
  }

  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  // Only HTTPS, also after a redirect; the certificate and the host name are checked.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings_.caFile.empty()) {
    curl_easy_setopt(c, CURLOPT_CAINFO, settings_.caFile.c_str());
    // Drops the default certificate folder, so that only caFile counts.
    curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
  }
  // Keeps curl from using signals for time-outs, which is unsuitable with several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, settings_.connectTimeoutMs);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, settings_.timeoutMs);
  // Stops early when the server announces too large a size; CollectBody catches sizes not
  // announced.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
  curl_easy_setopt(c, CURLOPT_USERAGENT, request.agent.c_str());
  curl_easy_setopt(c, CURLOPT_FILETIME, 1L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &CollectBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  if (request.headOnly) curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  if (request.post) {
    // The explicit size lets a body contain zero bytes. Curl does not copy the body, so the
    // request must stay unchanged until the transfer ends.
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.c_str());
  }

  const CURLcode result = curl_easy_perform(c);
  if (result == CURLE_OK) {
    response.outcome = HttpOutcome::Answered;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    // Stays -1 when the server sent no date, and lastModified is then left empty.
    curl_off_t time = -1;
    if (curl_easy_getinfo(c, CURLINFO_FILETIME_T, &time) == CURLE_OK && time >= 0)
      response.lastModified = static_cast<std::int64_t>(time);
    return response;
  }
  // Discards whatever part arrived before the failure.
  response.body.clear();
  if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
    response.outcome = HttpOutcome::TooLarge;
  } else if (result == CURLE_UNSUPPORTED_PROTOCOL) {
    // The first address passed the check above, so this is typically a redirect away from HTTPS.
    response.outcome = HttpOutcome::Refused;
  } else {
    response.outcome = HttpOutcome::NoConnection;
  }
  return response;
}

HttpClient& CurrentHttpClient() {
  static CurlHttpClient standard;
  HttpClient* client = installed.load();
  return client ? *client : standard;
}

// Returns nullptr if the default was in use; passing the result back in restores the earlier
// state.
HttpClient* InstallHttpClient(HttpClient* client) {
  return installed.exchange(client);
}

}  // namespace qv::platform
