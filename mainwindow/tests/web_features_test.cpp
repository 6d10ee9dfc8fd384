// The update check, the news and the messages to the developers against a local HTTPS
// server whose certificate only these clients trust.

#include "platform/tests/test_paths.h"
#include <ctime>
#include <filesystem>
#include <fstream>

#include "mainwindow/developer_message.h"
#include "mainwindow/news.h"
#include "mainwindow/update_check.h"
#include "mainwindow/web_server.h"
#include "platform/http_client.h"
#include "platform/messages.h"
#include "platform/settings_file.h"
#include "platform/sha256.h"
#include "platform/testing/tls_test_server.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

namespace fs = std::filesystem;
using platform::testing::TestCertificate;
using platform::testing::TestResponse;
using platform::testing::TlsTestServer;
using platform::testing::TrustOnly;

// The HTTP date of local noon of a calendar day.
std::string HttpDate(int year, int month, int day) {
  // Noon lies twelve hours from either midnight, so a clock shifted by an hour or so still reads
  // the same calendar day. In a zone three hours ahead of GMT, 4 March 2025 becomes 09:00 GMT of 4
  // March.
  std::tm local{};
  // The fields of std::tm count years from 1900 and months from 0, so 2025, 3, 4 is stored as 125,
  // 2, 4.
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = 12;
  // A negative value lets mktime work out whether daylight saving time holds on that day; a fixed
  // 0 would shift summer dates by an hour.
  local.tm_isdst = -1;
  const std::time_t t = std::mktime(&local);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char buffer[64];
  // The day and month names follow the C locale of the process. HTTP needs the English ones, which
  // the default "C" locale gives.
  std::strftime(buffer, sizeof buffer, "%a, %d %b %Y %H:%M:%S GMT", &utc);
  return buffer;
}

// GoogleTest builds a new fixture object for each test, so the server's request log, the scripted
// answers and the client start afresh. Only the files on disk could outlive a test, and SetUp
// clears those.
class WebFeatures : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder carries the name of the running test, so tests do not see each other's settings
    // or archives. It is emptied first because a former run may have left files there.
    dir_ = fs::path(QV_BINARY_DIR) /
           ("web_features_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Only the path is set here. The file does not exist until a test or the tested code writes
    // it, so a test begins without stored news numbers or dates.
    settings_ = (dir_ / "Quarvelin.in").string();
  }
  // Counts the requests whose target begins with `path`, since rfind from position 0 can match
  // only at the start. A request for "/vfiles/Quarvelin.zip.sha256" would therefore also count for
  // "/vfiles/Quarvelin.zip"; ask for the longer path to tell them apart.
  int Asked(const std::string& path) const {
    int n = 0;
    for (const auto& r : server.Requests()) n += r.target.rfind(path, 0) == 0;
    return n;
  }

  // The declaration order matters: members are built from top to bottom and destroyed in reverse.
  // The certificate must exist before the server and the client that take it, and `messages`
  // before the scoped handler that is given it.
  TestCertificate certificate;
  TlsTestServer server{certificate};
  platform::CurlHttpClient client{TrustOnly(certificate)};
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped{messages};
  fs::path dir_;
  std::string settings_;
};

// ---- Update check

TEST_F(WebFeatures, ANewerArchiveIsOfferedWhenItMatchesItsChecksum) {
  // A \x escape takes in every hex digit that follows it, so the space after \x04 also ends the
  // escape.
  const std::string archive = "PK\x03\x04 the new version";
  server.Route("/vfiles/Quarvelin.zip", {200, {{"Last-Modified", HttpDate(2025, 3, 4)}}, archive});
  // The checksum file has the layout of the sha256sum tool: the digest, two spaces, the file name.
  server.Route("/vfiles/Quarvelin.zip.sha256",
               {200, {}, platform::Sha256Hex(archive) + "  Quarvelin.zip\n"});
  std::string received;
  // The answer is queued before the call because the question is asked and answered inside
  // UpdateCheck.
  messages.AnswerNext(platform::Answer::Yes);
  const bool newer = UpdateCheck(client, UpdateArchiveAddress(server.BaseUrl()), {2025, 3, 1},
                                 [&](const std::string& a) {
                                   received = a;
                                   return true;
                                 });
  EXPECT_TRUE(newer);
  // An ASSERT leaves the test at once, so the next line cannot index an empty log.
  ASSERT_EQ(messages.Log().size(), 1u);
  EXPECT_EQ(messages.Log()[0].text, kDownloadQuestion);
  EXPECT_EQ(received, archive);
  // The date is asked with the agent of the check, every time from the server.
  const auto asked = server.Requests();
  ASSERT_FALSE(asked.empty());
  // HEAD brings the headers without the body, so the date is known before any archive is
  // downloaded.
  EXPECT_EQ(asked[0].method, "HEAD");
  EXPECT_EQ(asked[0].headers.at("user-agent"), "LastModifiedRss");

  // A "no" keeps nothing.
  received.clear();
  messages.Reset();
  messages.AnswerNext(platform::Answer::No);
  // The result says that a newer archive exists, not that it was taken, so it stays true after a
  // "no". The callback would fill `received` if it were called, which the next line rules out.
  EXPECT_TRUE(UpdateCheck(client, UpdateArchiveAddress(server.BaseUrl()), {2025, 3, 1},
                          [&](const std::string& a) { return !(received = a).empty(); }));
  EXPECT_TRUE(received.empty());
}

TEST_F(WebFeatures, AnArchiveThatDoesNotMatchItsChecksumIsNotOffered) {
  const std::string address = UpdateArchiveAddress(server.BaseUrl());
  server.Route("/vfiles/Quarvelin.zip",
               {200, {{"Last-Modified", HttpDate(2025, 3, 4)}}, "PK tampered"});
  // The three cases are a well-formed digest of other bytes, a text that is no digest, and a
  // checksum file the server does not have. All of them must end in the same message.
  const std::vector<TestResponse> checksums = {
      {200, {}, platform::Sha256Hex("PK original")},
      {200, {}, "not a checksum"},
      {404, {}, ""},
  };
  for (const TestResponse& checksum : checksums) {
    // A second Route for the same path takes the place of the first, so each round meets its own
    // checksum file.
    server.Route("/vfiles/Quarvelin.zip.sha256", checksum);
    messages.Reset();
    bool received = false;
    // The archive of 4 March is newer than 1 January, so the check still returns true although the
    // archive is withheld.
    EXPECT_TRUE(UpdateCheck(client, address, {2025, 1, 1},
                            [&](const std::string&) { return received = true; }));
    EXPECT_FALSE(received) << checksum.body;
    EXPECT_EQ(messages.Messages(), std::vector<std::string>{kUnverifiedArchive}) << checksum.body;
    // The checksum is verified before the user is asked, so a bad archive never leads to the
    // download question.
    EXPECT_EQ(messages.Count(kDownloadQuestion), 0);
  }
}

TEST_F(WebFeatures, NoNewerArchiveAndNoDateAreToldAndSilentRespectively) {
  const std::string address = UpdateArchiveAddress(server.BaseUrl());
  auto noArchive = [](const std::string&) { return false; };
  server.Route("/vfiles/Quarvelin.zip", {200, {{"Last-Modified", HttpDate(2024, 11, 20)}}, "PK"});
  // The same day counts as not newer.
  EXPECT_FALSE(UpdateCheck(client, address, {2024, 11, 20}, noArchive));
  // The date shown went from local noon to GMT and back, and must come out as the same day.
  EXPECT_EQ(messages.Messages(), std::vector<std::string>{"Last version : 2024 11 20"});
  // Without a newer date there is nothing to verify, so the checksum is not even requested.
  EXPECT_EQ(Asked("/vfiles/Quarvelin.zip.sha256"), 0);

  // A missing header, a failing server or a wrong certificate: false, nothing shown.
  messages.Reset();
  server.Route("/vfiles/Quarvelin.zip", {200, {}, "PK"});
  EXPECT_FALSE(UpdateCheck(client, address, {2024, 1, 1}, noArchive));
  // The date of 2030 alone would count as newer, so here only the status 500 can make the result
  // false.
  server.Route("/vfiles/Quarvelin.zip", {500, {{"Last-Modified", HttpDate(2030, 1, 1)}}, ""});
  EXPECT_FALSE(UpdateCheck(client, address, {2024, 1, 1}, noArchive));
  TestCertificate other;
  platform::CurlHttpClient wrongTrust(TrustOnly(other));
  server.Route("/vfiles/Quarvelin.zip", {200, {{"Last-Modified", HttpDate(2030, 1, 1)}}, "PK"});
  // The TLS handshake fails before any HTTP request is sent, so the server's log must not grow.
  // The count is compared with its earlier value because the calls above already left entries.
  const size_t before = server.Requests().size();
  EXPECT_FALSE(UpdateCheck(wrongTrust, address, {2024, 1, 1}, noArchive));
  EXPECT_EQ(server.Requests().size(), before);
  EXPECT_TRUE(messages.Log().empty());
}

TEST_F(WebFeatures, ChecksumFilesAndKeptArchives) {
  // A SHA-256 digest has 256 bits, which makes 64 hex digits of four bits each.
  const std::string digest(64, 'a');
  EXPECT_EQ(ParsePublishedChecksum(digest), digest);
  // Leading white space is skipped, the file name is ignored and capitals are turned into small
  // letters, so both spellings compare equal.
  EXPECT_EQ(ParsePublishedChecksum("\n" + std::string(64, 'A') + "  Quarvelin.zip\n"), digest);
  EXPECT_FALSE(ParsePublishedChecksum(std::string(63, 'a')));
  // One digit too many is refused rather than cut down to 64.
  EXPECT_FALSE(ParsePublishedChecksum(std::string(65, 'a')));
  EXPECT_FALSE(ParsePublishedChecksum(std::string(63, 'a') + "g"));

  // The second archive must not replace the first: a taken name leads to the next number, starting
  // with (2). Reading the first file back afterwards confirms that it still holds "one".
  const std::string first = SaveUpdateArchive(dir_.string(), "one");
  const std::string second = SaveUpdateArchive(dir_.string(), "two");
  EXPECT_EQ(first, (dir_ / "Quarvelin.zip").string());
  EXPECT_EQ(second, (dir_ / "Quarvelin (2).zip").string());
  std::ifstream in(first);
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "one");
  // A link planted under the next name is not written through.
  fs::create_symlink(dir_ / "elsewhere", dir_ / "Quarvelin (3).zip");
  // The link points at a file that does not exist, so a test that follows links would call the
  // name free. Here (3) counts as taken and the archive goes to (4).
  EXPECT_EQ(SaveUpdateArchive(dir_.string(), "three"), (dir_ / "Quarvelin (4).zip").string());
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));
  // A folder that does not exist is not created; the empty path reports the failure.
  EXPECT_EQ(SaveUpdateArchive((dir_ / "missing").string(), "x"), "");
}

// ---- News

constexpr CalendarDate kDay{2025, 6, 10};

TEST_F(WebFeatures, NewsAreShownOnceAndFetchedAtMostEveryThreeDays) {
  // The number field holds "3 17", of which 3 is stored, and the bar in the text becomes a line
  // break in the message.
  server.Route("/vfiles/raznoe/news.txt",
               {200, {}, "number>>3 17<<software>>all<<text>>New release|See the site<<\n"});
  bool warning = true;
  NewsRequest request{server.BaseUrl(), kDay, "/opt/quarvelin/Quarvelin"};
  EXPECT_TRUE(FetchNews(client, settings_, request, warning));
  EXPECT_EQ(messages.Messages(), std::vector<std::string>{"New release\nSee the site"});
  const platform::SettingsFile s(settings_);
  EXPECT_EQ(s.ReadInteger("news", "number", 0), 3);
  // Months count as 30 days and years as 365, which gives 739315 for 10 June 2025. The 12th is
  // 739317, two days on and too early; the 13th is 739318 and is asked again.
  EXPECT_EQ(s.ReadInteger("news", "date1", 0), 2025 * 365 + 6 * 30 + 10);

  // Two days later nothing is asked; three days later the same news is not shown again.
  messages.Reset();
  request.today = {2025, 6, 12};
  EXPECT_FALSE(FetchNews(client, settings_, request, warning));
  EXPECT_EQ(Asked("/vfiles/raznoe/news.txt"), 1);
  request.today = {2025, 6, 13};
  EXPECT_FALSE(FetchNews(client, settings_, request, warning));
  EXPECT_EQ(Asked("/vfiles/raznoe/news.txt"), 2);
  EXPECT_TRUE(messages.Log().empty());
  // The stored date moves on although nothing was shown, so the next wait runs from this request.
  EXPECT_EQ(platform::SettingsFile(settings_).ReadInteger("news", "date1", 0),
            2025 * 365 + 6 * 30 + 13);
  EXPECT_TRUE(warning);
}

TEST_F(WebFeatures, NewsForOtherProgramsOrWithoutANumberAreNotShown) {
  // The software field has to match as a whole: a text that merely contains the program's name, or
  // only a part of it, is not enough. Case does not matter, as the last row shows. A number must
  // be readable and greater than the stored one.
  const std::pair<const char*, bool> cases[] = {
      {"number>>5<<software>>vesk2dip<<text>>for another program<<\n", false},
      {"number>>5<<software>>Quarvelin vesk<<text>>names another<<\n", false},
      {"number>>5<<software>>vesk<<text>>any vesk program<<\n", false},
      {"number>>five<<text>>no number<<\n", false},
      {"text>>no number at all<<\n", false},
      {"number>>0<<text>>not above the stored 0<<\n", false},
      {"number>>5<<software>>QUARVELIN<<text>>for all<<\n", true},
  };
  for (const auto& [body, shown] : cases) {
    // Without this the date stored by one case would hold back the request of the next, and its
    // stored number could hide the news.
    fs::remove(settings_);
    messages.Reset();
    server.Route("/vfiles/raznoe/news.txt", {200, {}, body});
    bool warning = true;
    EXPECT_EQ(FetchNews(client, settings_, {server.BaseUrl(), kDay, "/opt/q/Quarvelin"}, warning),
              shown)
        << body;
    EXPECT_EQ(messages.Log().size(), shown ? 1u : 0u) << body;
  }
}

TEST_F(WebFeatures, FailedNewsDownloadsAreFailuresAndTheConnectionWarningComesOnce) {
  bool warning = true;
  // A server error is no news and no connection problem.
  server.Route("/vfiles/raznoe/news.txt", {500, {}, "number>>9<<text>>error page<<\n"});
  // The body would be valid news with a new number, so only the status keeps it from being shown.
  EXPECT_FALSE(FetchNews(client, settings_, {server.BaseUrl(), kDay, "Quarvelin"}, warning));
  EXPECT_TRUE(messages.Log().empty());
  EXPECT_TRUE(warning);
  // Longer than 10,001 bytes: refused whole.
  fs::remove(settings_);
  // The tags and the ending add 20 bytes to the limit, so this body is too long by 20.
  server.Route("/vfiles/raznoe/news.txt",
               {200, {}, "number>>9<<text>>" + std::string(kMostNewsBytes, 'a') + "<<\n"});
  EXPECT_FALSE(FetchNews(client, settings_, {server.BaseUrl(), kDay, "Quarvelin"}, warning));
  EXPECT_TRUE(messages.Log().empty());
  // Exactly 10,001 bytes: read.
  fs::remove(settings_);
  std::string body = "number>>9<<text>>";
  // The 3 stands for the closing "<<\n". With 17 bytes of tags and a limit of 10,001, 9,981
  // letters fill the body exactly.
  body += std::string(kMostNewsBytes - body.size() - 3, 'b') + "<<\n";
  ASSERT_EQ(body.size(), kMostNewsBytes);
  server.Route("/vfiles/raznoe/news.txt", {200, {}, body});
  EXPECT_TRUE(FetchNews(client, settings_, {server.BaseUrl(), kDay, "Quarvelin"}, warning));
  ASSERT_EQ(messages.Log().size(), 1u);
  EXPECT_EQ(messages.Log()[0].text.size(), 2000u);  // a field holds at most 2000 characters

  // A certificate the client does not trust: nothing is fetched, the warning comes once.
  TestCertificate other;
  platform::CurlHttpClient wrongTrust(TrustOnly(other));
  const size_t before = server.Requests().size();
  // `warning` is passed by reference: the first failed connection shows the message and clears it,
  // and the second finds it cleared and stays silent.
  for (int i = 0; i < 2; ++i) {
    // The successful download above stored today's date, which would otherwise stop the request
    // before it reached the connection.
    fs::remove(settings_);
    messages.Reset();
    EXPECT_FALSE(FetchNews(wrongTrust, settings_, {server.BaseUrl(), kDay, "Quarvelin"}, warning));
    EXPECT_EQ(messages.Messages(),
              i == 0 ? std::vector<std::string>{kConnectionProblem} : std::vector<std::string>{});
  }
  EXPECT_FALSE(warning);
  EXPECT_EQ(server.Requests().size(), before);
  // No server address: nothing is asked and nothing written.
  fs::remove(settings_);
  EXPECT_FALSE(FetchNews(client, settings_, {"", kDay, "Quarvelin"}, warning));
  EXPECT_FALSE(fs::exists(settings_));
}

TEST(News, TaggedFields) {
  EXPECT_EQ(NewsField("number>>12 3<<rest", "number>>"), "12 3");
  EXPECT_EQ(NewsField("software>>x", "text>>"), "");
  // A value running to the end loses the last character of the text.
  EXPECT_EQ(NewsField("text>>abc", "text>>"), "ab");
  // With nothing after the tag there is no last character to drop, and the result is simply empty.
  EXPECT_EQ(NewsField("text>>", "text>>"), "");
  EXPECT_EQ(NewsField("", "text>>"), "");
  EXPECT_EQ(NewsField("text>>" + std::string(3000, 'z') + "<<", "text>>").size(), 2000u);
}

TEST(News, ShowNewsFlag) {
  const std::string file = std::string(QV_BINARY_DIR) + "/news_flag_test.in";
  // This path is the same in every run, so the file is emptied first; a flag kept from an earlier
  // run would override the defaults tested next.
  std::ofstream(file, std::ios::trunc) << "";
  EXPECT_TRUE(LoadNewsFlag(file, true));
  EXPECT_FALSE(LoadNewsFlag(file, false));
  ASSERT_TRUE(SaveNewsFlag(file, false));
  // The stored value wins over the default passed in, which counts only while nothing is stored.
  EXPECT_FALSE(LoadNewsFlag(file, true));
  EXPECT_EQ(platform::ReadSettingsValue(file, "news", "show"), "0");
}

// ---- Messages to the developers

TEST_F(WebFeatures, AMessageIsPostedToTheServersOwnEndpoint) {
  server.Route("/messages", {200, {}, "thanks"});
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is read.
  std::ofstream(settings_) << "[messaging]\nendpoint=/messages\ned1=Ann\ned3=ann@example.org\n";
  const std::string endpoint = MessageEndpointAddress(settings_, server.BaseUrl());
  EXPECT_EQ(endpoint, server.BaseUrl() + "/messages");
  DeveloperMessage m = LoadMessageFields(settings_);
  EXPECT_EQ(m.name, "Ann");
  EXPECT_EQ(m.email, "ann@example.org");
  m.company = "Geo & Co";
  // The line ends become single line feeds and lines that are empty or hold only spaces are
  // dropped, so one %0A is left between the two lines in the body below.
  m.text = "First line\r\n\r\n  \nSecond line";
  EXPECT_TRUE(SendMessageToDevelopers(client, endpoint, "Quarvelin", m));
  const auto asked = server.Requests();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].method, "POST");
  EXPECT_EQ(asked[0].target, "/messages");
  // The ampersand in the company has to be sent as %26, or it would end the field. Spaces are sent
  // as %20, not as a plus sign.
  EXPECT_EQ(asked[0].body,
            "program=Quarvelin&name=Ann&company=Geo%20%26%20Co&email=ann%40example.org"
            "&text=First%20line%0ASecond%20line");
  EXPECT_TRUE(messages.Log().empty());

  server.Route("/messages", {500, {}, ""});
  EXPECT_FALSE(SendMessageToDevelopers(client, endpoint, "Quarvelin", m));
}

TEST_F(WebFeatures, NoUsableEmailOrNoEndpointSendsNothing) {
  DeveloperMessage m;
  m.text = "hello";
  // These are the untouched default, a domain without a dot, an address without "@", and an empty
  // one.
  for (const char* email : {"@", "ann@example", "ann.example.org", ""}) {
    m.email = email;
    messages.Reset();
    EXPECT_FALSE(SendMessageToDevelopers(client, server.BaseUrl() + "/messages", "Quarvelin", m));
    EXPECT_EQ(messages.Messages(), std::vector<std::string>{kNoEmail}) << email;
  }
  EXPECT_TRUE(server.Requests().empty());

  // The endpoint needs both the server address and its path.
  std::ofstream(settings_) << "[messaging]\ned1=x\n";
  EXPECT_EQ(MessageEndpointAddress(settings_, server.BaseUrl()), "");
  std::ofstream(settings_) << "[messaging]\nendpoint=feedback\n";
  EXPECT_EQ(MessageEndpointAddress(settings_, ""), "");
  // A path stored without a leading slash gets one, while "/messages" in the test above is joined
  // without doubling it.
  EXPECT_EQ(MessageEndpointAddress(settings_, "https://example.org"),
            "https://example.org/feedback");

  // The fields are remembered; the e-mail starts as "@".
  EXPECT_EQ(LoadMessageFields(settings_).email, "@");
  DeveloperMessage kept;
  kept.name = "Bo";
  kept.company = "Survey Ltd";
  kept.email = "bo@survey.example";
  ASSERT_TRUE(SaveMessageFields(settings_, kept));
  const DeveloperMessage back = LoadMessageFields(settings_);
  EXPECT_EQ(back.name, "Bo");
  EXPECT_EQ(back.company, "Survey Ltd");
  EXPECT_EQ(back.email, "bo@survey.example");
}

TEST(WebServer, DataAddressesAreAskedAsText) {
  // A recording client: what would be asked.
  struct Recorder : platform::HttpClient {
    std::vector<std::string> urls;
    platform::HttpResponse Fetch(const platform::HttpRequest& r) override {
      urls.push_back(r.url);
      platform::HttpResponse a;
      a.outcome = platform::HttpOutcome::Answered;
      a.status = 200;
      a.body = "x";
      return a;
    }
  } recorder;
  bool warning = true;
  // Only the ending of the file name changes: both .dat and .data become .txt and the query is
  // kept. A .dat in a folder name and a name without an ending stay as they are.
  for (const char* address : {"https://h/v/news.dat", "https://h/v/file.data?k=1",
                              "https://h/v.dat/news.txt", "https://h/v/news"})
    EXPECT_TRUE(HttpDownload(recorder, address, false, 100, warning));
  EXPECT_EQ(recorder.urls,
            (std::vector<std::string>{"https://h/v/news.txt", "https://h/v/file.txt?k=1",
                                      "https://h/v.dat/news.txt", "https://h/v/news"}));
}

}  // namespace
}  // namespace qv
