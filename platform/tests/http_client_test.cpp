/*
 * Sends requests through CurlHttpClient to a TLS server that the test owns and compares both ends:
 * the response the client returns and the requests the server recorded. Each fixture test
 * registers its routes first, then fetches. The last two tests do without that server: one asks a
 * port where nobody listens, the other checks URL encoding, the https check and SHA-256 digests.
 */
#include "platform/http_client.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/sha256.h"
#include "platform/testing/tls_test_server.h"

#include <gtest/gtest.h>

namespace qv::platform {
namespace {

using testing::RecordedRequest;
using testing::TestCertificate;
using testing::TestResponse;
using testing::TlsTestServer;
using testing::TrustOnly;

HttpRequest Get(const std::string& url) {
  HttpRequest r;
  r.url = url;
  r.agent = "QuarvelinTest";
  return r;
}

class HttpClientTest : public ::testing::Test {
 protected:
  // Must stay the first member: members are built in the order they are declared, and both the
  // server and the client are initialised from the certificate.
  TestCertificate certificate;
  TlsTestServer server{certificate};
  CurlHttpClient client{TrustOnly(certificate)};
};

TEST_F(HttpClientTest, AnswersWithStatusBodyAndLastModified) {
  server.Route("/vfiles/news.txt",
               {200, {{"Last-Modified", "Wed, 02 Oct 2024 07:28:00 GMT"}}, "number>>7<<"});
  server.Route("/fail", {500, {}, "server error"});
  server.Route("/plain", {200, {}, "x"});

  HttpResponse r = client.Fetch(Get(server.BaseUrl() + "/vfiles/news.txt?x=1"));
  ASSERT_EQ(r.outcome, HttpOutcome::Answered);
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.body, "number>>7<<");
  ASSERT_TRUE(r.lastModified.has_value());
  EXPECT_EQ(*r.lastModified, 1727854080);  // 2024-10-02 07:28:00 UTC

  r = client.Fetch(Get(server.BaseUrl() + "/fail"));
  // A 500 is still an answer: Answered() tells that a reply came, while Ok() also depends on the
  // status.
  EXPECT_TRUE(r.Answered());
  EXPECT_EQ(r.status, 500);
  EXPECT_FALSE(r.Ok());

  r = client.Fetch(Get(server.BaseUrl() + "/plain"));
  EXPECT_TRUE(r.Ok());
  EXPECT_FALSE(r.lastModified.has_value());

  const std::vector<RecordedRequest> asked = server.Requests();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].method, "GET");
  // The route was registered without a query and still matched; the recorded target keeps the
  // "?x=1" that the client sent.
  EXPECT_EQ(asked[0].target, "/vfiles/news.txt?x=1");
  EXPECT_EQ(asked[0].headers.at("user-agent"), "QuarvelinTest");
  EXPECT_EQ(asked[0].headers.at("cache-control"), "no-cache");
}

TEST_F(HttpClientTest, HeadAndPost) {
  server.Route("/archive.zip", {200, {{"Last-Modified", "Mon, 03 Feb 2025 10:00:00 GMT"}}, "ZIP"});
  server.Route("/messages", {204, {}, ""});
  HttpRequest head = Get(server.BaseUrl() + "/archive.zip");
  head.headOnly = true;
  HttpResponse r = client.Fetch(head);
  EXPECT_TRUE(r.Ok());
  // The route holds the body "ZIP", but a HEAD reply carries headers only, so the date arrives and
  // the body stays empty.
  EXPECT_TRUE(r.body.empty());
  EXPECT_TRUE(r.lastModified.has_value());

  HttpRequest post = Get(server.BaseUrl() + "/messages");
  post.post = true;
  // Each value is encoded by itself, the separators are not: the "&" inside "Ann & Bo" becomes %26
  // and cannot be taken for the one that starts the text field.
  post.body = "name=" + UrlEncode("Ann & Bo") + "&text=" + UrlEncode("line 1\nline 2");
  r = client.Fetch(post);
  EXPECT_EQ(r.status, 204);
  const std::vector<RecordedRequest> asked = server.Requests();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].method, "HEAD");
  EXPECT_EQ(asked[1].method, "POST");
  EXPECT_EQ(asked[1].body, "name=Ann%20%26%20Bo&text=line%201%0Aline%202");
  EXPECT_EQ(asked[1].headers.at("content-type"), "application/x-www-form-urlencoded");
}

TEST_F(HttpClientTest, AnAnswerBeyondTheBoundIsDroppedWhole) {
  server.Route("/big", {200, {}, std::string(20000, 'a')});
  HttpRequest r = Get(server.BaseUrl() + "/big");
  // The 20000 bytes of the route exceed this bound, and the caller gets an empty body, not the
  // first 10001 bytes. The bound itself is allowed: with 20000 below, the same answer comes
  // through complete.
  r.maxBodyBytes = 10001;
  const HttpResponse big = client.Fetch(r);
  EXPECT_EQ(big.outcome, HttpOutcome::TooLarge);
  EXPECT_TRUE(big.body.empty());
  r.maxBodyBytes = 20000;
  EXPECT_EQ(client.Fetch(r).body.size(), 20000u);
}

TEST_F(HttpClientTest, OnlyHttpsAndOnlyTrustedCertificates) {
  server.Route("/news", {200, {}, "secret"});
  // Another certificate than the server's: the handshake fails, nothing is asked.
  TestCertificate other;
  CurlHttpClient wrongTrust(TrustOnly(other));
  HttpResponse r = wrongTrust.Fetch(Get(server.BaseUrl() + "/news"));
  EXPECT_EQ(r.outcome, HttpOutcome::NoConnection);
  EXPECT_TRUE(r.body.empty());
  // The system's trust anchors do not know a certificate made a moment ago either.
  HttpClientSettings system;
  system.connectTimeoutMs = 2000;
  system.timeoutMs = 5000;
  EXPECT_EQ(CurlHttpClient(system).Fetch(Get(server.BaseUrl() + "/news")).outcome,
            HttpOutcome::NoConnection);
  // Has to be checked before the "/moved" request below, which comes from the client that trusts
  // this server and reaches it.
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_GE(server.FailedHandshakes(), 1);

  // Plain HTTP is refused before any connection, also behind a redirect.
  for (const char* url : {"http://127.0.0.1:1/x", "ftp://127.0.0.1/x", "", "https://"})
    EXPECT_EQ(client.Fetch(Get(url)).outcome, HttpOutcome::Refused) << url;
  // Cuts the five letters of "https" and puts "http" before the rest, so the redirect names the
  // same server without TLS.
  const std::string plain = "http" + server.BaseUrl().substr(5) + "/news";
  server.Route("/moved", {302, {{"Location", plain}}, ""});
  r = client.Fetch(Get(server.BaseUrl() + "/moved"));
  EXPECT_NE(r.outcome, HttpOutcome::Answered);
  EXPECT_TRUE(r.body.empty());
}

TEST(HttpClient, NoServerIsNoConnection) {
  // A port that was free a moment ago.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0 from this initialisation, so bind lets the kernel pick a free one and
  // getsockname reports which. The socket never listens and is closed before the fetch.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  const int port = ntohs(a.sin_port);
  ::close(s);
  HttpClientSettings settings;
  settings.connectTimeoutMs = 2000;
  settings.timeoutMs = 3000;
  const HttpResponse r =
      CurlHttpClient(settings).Fetch(Get("https://127.0.0.1:" + std::to_string(port) + "/x"));
  EXPECT_EQ(r.outcome, HttpOutcome::NoConnection);
}

TEST(HttpClient, UrlEncodingAndDigests) {
  EXPECT_EQ(UrlEncode("AZaz09-._~"), "AZaz09-._~");
  EXPECT_EQ(UrlEncode("a b/c?d=e&f"), "a%20b%2Fc%3Fd%3De%26f");
  // Encoding works on bytes, not characters: é is the two UTF-8 bytes C3 A9 and gives two escapes.
  EXPECT_EQ(UrlEncode("é"), "%C3%A9");
  EXPECT_TRUE(IsHttpsUrl("HTTPS://example.org"));
  EXPECT_FALSE(IsHttpsUrl("https:/example.org"));
  // FIPS 180-2 examples.
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace qv::platform
