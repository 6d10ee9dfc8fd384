/*
 * Makes a short-lived certificate and runs a small HTTPS server with it on the loopback address.
 * The server's constructor prepares TLS and the listening socket and then starts one thread, which
 * takes connections one after another: handshake, one request, one answer, close. Routes, handler
 * and recorded requests are shared with the test's threads under mutex_, while the stop flag and
 * the handshake counter are atomic.
 */
#include "platform/testing/tls_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace qv::platform::testing {
namespace {

// The bytes belong to the BIO, so they are copied before the caller frees it.
std::string BioText(BIO* bio) {
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<size_t>(n));
}

void Require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

std::string Trim(const std::string& s) {
  const auto a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  const auto b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

}  // namespace

TestCertificate::TestCertificate() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  Require(key != nullptr, "key");
  X509* x = X509_new();
  Require(x != nullptr, "certificate");
  // Versions count from zero, so 2 means X.509 version 3, which the extensions below need.
  X509_set_version(x, 2);
  unsigned char serial[8];
  RAND_bytes(serial, sizeof serial);
  BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(number, X509_get_serialNumber(x));
  BN_free(number);
  X509_gmtime_adj(X509_getm_notBefore(x), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), 86400);
  X509_set_pubkey(x, key);
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Subject and issuer are the same, as the certificate is self-signed. The name is copied, so its
  // entry must be added first.
  X509_set_issuer_name(x, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The certificate is both issuer and subject here. The "hash" extension is computed from its
  // public key, which must therefore be set by now.
  X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
  // CA:TRUE lets the certificate serve as its own trust anchor, and the alternative name is what a
  // client matches against the address 127.0.0.1.
  const std::pair<int, const char*> extensions[] = {
      {NID_basic_constraints, "critical,CA:TRUE"},
      {NID_key_usage, "critical,digitalSignature,keyCertSign"},
      {NID_subject_key_identifier, "hash"},
      {NID_subject_alt_name, "IP:127.0.0.1"},
  };
  for (const auto& [nid, value] : extensions) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    Require(ext != nullptr, "extension");
    // Adds a copy, so the extension is still ours to free.
    X509_add_ext(x, ext, -1);
    X509_EXTENSION_free(ext);
  }
  // Comes last because the signature covers all the fields set above.
  Require(X509_sign(x, key, EVP_sha256()) > 0, "signature");

  BIO* certBio = BIO_new(BIO_s_mem());
  BIO* keyBio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(certBio, x);
  PEM_write_bio_PrivateKey(keyBio, key, nullptr, nullptr, 0, nullptr, nullptr);
  certificatePem_ = BioText(certBio);
  keyPem_ = BioText(keyBio);
  BIO_free(certBio);
  BIO_free(keyBio);
  X509_free(x);
  EVP_PKEY_free(key);

  std::string pattern =
      (std::filesystem::temp_directory_path() / "qv_test_certificate_XXXXXX").string();
  // Creates the file and puts its final name into pattern in place of the X characters. Only the
  // certificate is written there; the key stays in memory.
  const int fd = ::mkstemp(pattern.data());
  Require(fd >= 0, "file");
  ::close(fd);
  file_ = pattern;
  std::ofstream(file_, std::ios::binary | std::ios::trunc) << certificatePem_;
}

TestCertificate::~TestCertificate() {
  std::error_code ec;
  // The overload with an error code doesn't throw if the file is already gone.
  std::filesystem::remove(file_, ec);
}

// Defined here so that the header needs no OpenSSL. As a member it also frees the context when the
// server's constructor throws.
struct TlsTestServer::Tls {
  SSL_CTX* context = nullptr;
  ~Tls() { SSL_CTX_free(context); }
};

TlsTestServer::TlsTestServer(const TestCertificate& certificate) : tls_(std::make_unique<Tls>()) {
  tls_->context = SSL_CTX_new(TLS_server_method());
  Require(tls_->context != nullptr, "server context");
  // The BIOs read the strings in place without copying them. Once both are parsed, the server no
  // longer needs the certificate object.
  BIO* certBio = BIO_new_mem_buf(certificate.CertificatePem().data(),
                                 static_cast<int>(certificate.CertificatePem().size()));
  BIO* keyBio =
      BIO_new_mem_buf(certificate.KeyPem().data(), static_cast<int>(certificate.KeyPem().size()));
  X509* x = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
  EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
  Require(x && key && SSL_CTX_use_certificate(tls_->context, x) == 1 &&
              SSL_CTX_use_PrivateKey(tls_->context, key) == 1,
          "server key");
  // The context holds its own references to certificate and key.
  X509_free(x);
  EVP_PKEY_free(key);
  BIO_free(certBio);
  BIO_free(keyBio);

  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  Require(listener_ >= 0, "socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose; getsockname below tells which port it was.
  address.sin_port = 0;
  Require(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0, "bind");
  Require(::listen(listener_, 8) == 0, "listen");
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  // Started last, since the thread uses the context and the listener at once.
  thread_ = std::thread([this] { Serve(); });
}

TlsTestServer::~TlsTestServer() {
  // The order matters: the thread must have ended before the listener it polls is closed. An idle
  // thread sees the flag within about 20 ms; a connection in progress is finished first.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) ::close(listener_);
}

std::string TlsTestServer::BaseUrl() const {
  return "https://127.0.0.1:" + std::to_string(port_);
}

void TlsTestServer::Handler(
    std::function<std::optional<TestResponse>(const RecordedRequest&)> handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

void TlsTestServer::Route(const std::string& path, TestResponse response) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(response);
}

// Returns a copy, so the test can go through it while the server records more.
std::vector<RecordedRequest> TlsTestServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void TlsTestServer::Serve() {
  while (!stop_) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    Handle(connection);
    ::close(connection);
  }
}

void TlsTestServer::Handle(int connection) {
  // Three seconds for each receive or send, so a silent client can't hold up the only thread, and
  // with it the destructor, forever.
  timeval limit{3, 0};
  ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  SSL* ssl = SSL_new(tls_->context);
  SSL_set_fd(ssl, connection);
  if (SSL_accept(ssl) <= 0) {
    ++failedHandshakes_;
    // OpenSSL's error queue belongs to the thread, so leftovers would carry over to the next
    // connection.
    ERR_clear_error();
    SSL_free(ssl);
    return;
  }
  std::string data;
  char buffer[4096];
  size_t headerEnd = std::string::npos;
  while (headerEnd == std::string::npos && data.size() < 65536) {
    const int n = SSL_read(ssl, buffer, sizeof buffer);
    if (n <= 0) break;
    data.append(buffer, static_cast<size_t>(n));
    // Searches from the start each time, because the blank line may be split between two reads.
    headerEnd = data.find("\r\n\r\n");
  }
  if (headerEnd == std::string::npos) {
    ERR_clear_error();
    SSL_free(ssl);
    return;
  }
  RecordedRequest request;
  const std::string head = data.substr(0, headerEnd);
  size_t lineEnd = head.find("\r\n");
  const std::string requestLine = head.substr(0, lineEnd);
  const size_t firstBlank = requestLine.find(' ');
  const size_t secondBlank = requestLine.find(' ', firstBlank + 1);
  request.method = requestLine.substr(0, firstBlank);
  // In "GET /a?x=1 HTTP/1.1" the blanks are at 3 and 10, so the target is the 6 characters from
  // position 4.
  request.target = requestLine.substr(firstBlank + 1, secondBlank - firstBlank - 1);
  // lineEnd is the line break before the header line to be read; the last line has none after it
  // and runs to the end of head.
  while (lineEnd != std::string::npos) {
    const size_t next = head.find("\r\n", lineEnd + 2);
    const std::string line = head.substr(
        lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
    const size_t colon = line.find(':');
    if (colon != std::string::npos)
      request.headers[Lower(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
    lineEnd = next;
  }
  // The reads for the header may already have brought in part of the body; the loop below fetches
  // the rest, up to the announced length or about 1 MiB.
  request.body = data.substr(headerEnd + 4);
  const size_t bodyLength =
      request.headers.count("content-length")
          ? std::strtoul(request.headers["content-length"].c_str(), nullptr, 10)
          : 0;
  while (request.body.size() < bodyLength && request.body.size() < (1u << 20)) {
    const int n = SSL_read(ssl, buffer, sizeof buffer);
    if (n <= 0) break;
    request.body.append(buffer, static_cast<size_t>(n));
  }

  TestResponse response{404, {}, "not found"};
  {
    std::lock_guard lock(mutex_);
    const std::string path = request.target.substr(0, request.target.find('?'));
    if (auto it = routes_.find(path); it != routes_.end()) response = it->second;
    // An answer from the handler replaces that of the route. The handler runs with mutex_ held, so
    // it must not call Route, Handler or Requests of this server, which would lock it again.
    if (handler_)
      if (auto answer = handler_(request)) response = std::move(*answer);
    // Recorded before the answer goes out, so a client that has its answer finds its request in
    // the list.
    requests_.push_back(request);
  }
  std::string answer = "HTTP/1.1 " + std::to_string(response.status) +
                       (response.status == 200 ? " OK" : " Status") + "\r\n";
  for (const auto& [name, value] : response.headers) answer += name + ": " + value + "\r\n";
  // A HEAD request also gets the length of the body, though the body itself is left out.
  answer += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  answer += "Connection: close\r\n\r\n";
  if (request.method != "HEAD") answer += response.body;
  size_t sent = 0;
  while (sent < answer.size()) {
    const int n = SSL_write(ssl, answer.data() + sent, static_cast<int>(answer.size() - sent));
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  // Sends the TLS closing message, by which the client can tell a finished answer from a broken
  // connection.
  SSL_shutdown(ssl);
  ERR_clear_error();
  SSL_free(ssl);
}

}  // namespace qv::platform::testing
