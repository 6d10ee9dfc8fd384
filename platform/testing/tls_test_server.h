#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/http_client.h"

// A small HTTPS server on 127.0.0.1 for the tests of the network features: it listens on
// a port the system picks, answers each request from a table of routes, and records
// what it was asked. Its certificate is made when the test runs and trusted only by the
// clients the test points at the certificate's file.
namespace qv::platform::testing {

// A self-signed certificate (EC P-256) for 127.0.0.1, valid from an hour ago for a day,
// written as PEM into a file of its own (removed with the object).
class TestCertificate {
 public:
  TestCertificate();
  ~TestCertificate();
  TestCertificate(const TestCertificate&) = delete;
  TestCertificate& operator=(const TestCertificate&) = delete;

  const std::string& CertificatePem() const { return certificatePem_; }
  const std::string& KeyPem() const { return keyPem_; }
  // The certificate's PEM file: the trust anchor a client is given.
  const std::string& CertificateFile() const { return file_; }

 private:
  std::string certificatePem_;
  std::string keyPem_;
  std::string file_;
};

struct TestResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

struct RecordedRequest {
  std::string method;
  std::string target;                          // path with its query
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

class TlsTestServer {
 public:
  explicit TlsTestServer(const TestCertificate& certificate);
  ~TlsTestServer();
  TlsTestServer(const TlsTestServer&) = delete;
  TlsTestServer& operator=(const TlsTestServer&) = delete;

  // "https://127.0.0.1:<port>".
  std::string BaseUrl() const;
  // The answer for a path (without query); other paths get 404.
  void Route(const std::string& path, TestResponse response);
  // Answers every request it gives an answer for, before the routes: for answers that
  // depend on the query.
  void Handler(std::function<std::optional<TestResponse>(const RecordedRequest&)> handler);
  std::vector<RecordedRequest> Requests() const;
  // Connections whose TLS handshake failed.
  int FailedHandshakes() const { return failedHandshakes_.load(); }

 private:
  void Serve();
  void Handle(int connection);

  struct Tls;
  std::unique_ptr<Tls> tls_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> failedHandshakes_{0};
  mutable std::mutex mutex_;
  std::map<std::string, TestResponse> routes_;
  std::function<std::optional<TestResponse>(const RecordedRequest&)> handler_;
  std::vector<RecordedRequest> requests_;
  std::thread thread_;
};

// Client settings that trust only `certificate`, with the short time limits of local
// exchanges.
inline HttpClientSettings TrustOnly(const TestCertificate& certificate) {
  HttpClientSettings s;
  s.connectTimeoutMs = 2000;
  s.timeoutMs = 5000;
  s.caFile = certificate.CertificateFile();
  return s;
}

}  // namespace qv::platform::testing
