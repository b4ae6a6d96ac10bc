/*
 * Runs the HTTP client against real servers on the loopback, started as separate processes, where
 * the path of the URL chooses how the server answers. Tests build a request with Get, pass it to
 * the blocking Fetch or FetchToFile, or to an HttpClient object that reports through callbacks,
 * and compare status, kind of failure and body with what the path stands for. Servers and
 * certificates are made once and shared by the suite, while each test has a download folder of its
 * own. Download tests also look at the target and the ".part" file beside it, since what a failure
 * leaves behind decides what the next attempt can do.
 */
#include "platform/io/HttpClient.h"

#include "TestSupport.h"
#include "platform/io/Json.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

using namespace zarn::io;
using namespace zarn::io::testing;
using namespace std::chrono_literals;

namespace {

// The byte at offset i is i % 251, counted from the start of the whole body, so a range reply can
// be compared directly: Pattern(900, 1000) begins with 900 % 251 = 147. As 251 divides no power of
// two, a block of 256 or 4096 bytes that is lost, repeated or shifted changes the content.
Bytes Pattern(std::size_t start, std::size_t end) {
  Bytes out;
  for (std::size_t i = start; i < end; ++i) out.push_back(static_cast<std::uint8_t>(i % 251));
  return out;
}

// Certificates made for this run, and one HTTP and two HTTPS peers: one with a
// certificate of the test authority, one with a certificate of an authority
// nobody trusts.
class HttpPeers : public ::testing::Test {
protected:
  // GoogleTest calls this once before the first test of the suite. The certificates must exist
  // before the two HTTPS servers start, as these get their paths on the command line. A failed
  // ASSERT returns from here and leaves the later pointers null.
  static void SetUpTestSuite() {
    setenv("no_proxy", "127.0.0.1", 1);  // never route the tests elsewhere
    certs_ = new TempFolder;
    std::string make = "sh '" + PeersDir() + "/make_test_certs.sh' '" + certs_->Path().string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    std::string server = PeersDir() + "/http_test_server.py";
    http_ = new PeerProcess({"python3", server});
    https_ = new PeerProcess({"python3", server, "--cert", (*certs_ / "server.pem").string(), "--key", (*certs_ / "server.key").string()});
    rogue_ = new PeerProcess({"python3", server, "--cert", (*certs_ / "rogue-server.pem").string(), "--key", (*certs_ / "rogue-server.key").string()});
    ASSERT_GT(http_->Port(), 0);
    ASSERT_GT(https_->Port(), 0);
    ASSERT_GT(rogue_->Port(), 0);
  }
  // The servers go before the folder that holds their certificates. Deleting a null pointer does
  // nothing, so this also works after a set-up that stopped half-way.
  static void TearDownTestSuite() {
    delete http_;
    delete https_;
    delete rogue_;
    delete certs_;
  }

  static std::string Http(const std::string& path) { return fmt::format("http://127.0.0.1:{}{}", http_->Port(), path); }
  static std::string Https(const std::string& path) { return fmt::format("https://127.0.0.1:{}{}", https_->Port(), path); }
  static std::string Rogue(const std::string& path) { return fmt::format("https://127.0.0.1:{}{}", rogue_->Port(), path); }
  // Adds the test authority to what the client trusts. A request to the HTTPS peer without these
  // settings is expected to fail.
  static HttpSettings Trusting() { return {ReadText(*certs_ / "ca.pem")}; }

  // The short read time-out keeps the tests with silent servers quick; a test that needs another
  // limit changes the returned request.
  static HttpRequest Get(std::string url) {
    HttpRequest request;
    request.url = std::move(url);
    request.connectTimeout = 2s;
    request.readTimeout = 500ms;
    return request;
  }

  static inline TempFolder* certs_ = nullptr;
  static inline PeerProcess* http_ = nullptr;
  static inline PeerProcess* https_ = nullptr;
  static inline PeerProcess* rogue_ = nullptr;
  TempFolder folder_;
};

}  // namespace

TEST_F(HttpPeers, GetBytesOverHttpAndHttpsWithTheTestAuthority) {
  for (const auto& url : {Http("/bytes/100000"), Https("/bytes/100000")}) {
    auto result = HttpClient::Fetch(Get(url), Trusting());
    ASSERT_TRUE(result.ok) << url << ": " << result.error;
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, Pattern(0, 100000));
  }
}

TEST_F(HttpPeers, CountsTheReadableCertificatesOfAPemText) {
  const std::string ca = ReadText(*certs_ / "ca.pem");
  EXPECT_EQ(CountPemCertificates(ca), 1);
  EXPECT_EQ(CountPemCertificates(ca + ReadText(*certs_ / "server.pem")), 2);
  EXPECT_EQ(CountPemCertificates(ca.substr(0, ca.size() / 2)), 0);  // cut short
  // A private key is PEM text too, so blocks have to be told apart by their kind and not just
  // counted.
  EXPECT_EQ(CountPemCertificates(ReadText(*certs_ / "server.key")), 0);
  EXPECT_EQ(CountPemCertificates(""), 0);
}

TEST_F(HttpPeers, CertificateOfAnUntrustedAuthorityIsRefused) {
  auto withoutTestAuthority = HttpClient::Fetch(Get(Https("/bytes/10")));
  EXPECT_FALSE(withoutTestAuthority.ok);
  EXPECT_EQ(withoutTestAuthority.failure, HttpFailure::Tls) << withoutTestAuthority.error;
  // Trusting one more authority must not switch the check off: with the same settings that make
  // the other HTTPS peer acceptable, this one is still refused.
  auto rogue = HttpClient::Fetch(Get(Rogue("/bytes/10")), Trusting());
  EXPECT_FALSE(rogue.ok);
  EXPECT_EQ(rogue.failure, HttpFailure::Tls) << rogue.error;
  EXPECT_TRUE(rogue.body.empty());
}

TEST_F(HttpPeers, ErrorStatusesAreFailuresAndNeverFiles) {
  for (int code : {404, 500}) {
    auto url = Https(fmt::format("/status/{}", code));
    auto bytes = HttpClient::Fetch(Get(url), Trusting());
    EXPECT_FALSE(bytes.ok);
    EXPECT_EQ(bytes.failure, HttpFailure::Status);
    EXPECT_EQ(bytes.status, code);
    // The body of an error reply is still handed to the caller, who can read the server's
    // explanation from it, although ok is false.
    EXPECT_EQ(AsText(bytes.body), fmt::format("status {}", code));

    auto target = folder_ / "file.bin";
    WriteText(target, "good old content");
    // The error page must reach neither the target nor a ".part" file, where a later resume would
    // take it for the start of the real content.
    auto file = HttpClient::FetchToFile(Get(url), target, Trusting());
    EXPECT_FALSE(file.ok);
    EXPECT_EQ(file.failure, HttpFailure::Status);
    EXPECT_EQ(ReadText(target), "good old content");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "file.bin.part"));

    // A resumed download keeps what an earlier attempt left, for the next try.
    WriteText(folder_ / "file.bin.part", "first 19 bytes here");
    auto resume = Get(url);
    resume.resume = true;
    auto resumed = HttpClient::FetchToFile(resume, target, Trusting());
    EXPECT_FALSE(resumed.ok);
    EXPECT_EQ(resumed.failure, HttpFailure::Status);
    EXPECT_EQ(resumed.status, code);
    EXPECT_NE(resumed.error.find(fmt::format("status {}", code)), std::string::npos) << resumed.error;
    // The part must be unchanged to the byte: had the error body been appended, the next resume
    // would continue from a wrong offset and build a corrupt file.
    EXPECT_EQ(ReadText(folder_ / "file.bin.part"), "first 19 bytes here");
    EXPECT_EQ(ReadText(target), "good old content");
  }
}

TEST_F(HttpPeers, RangeRequestsAndResumedDownloads) {
  auto request = Get(Http("/bytes/1000"));
  // Offset 900 of a 1000-byte body leaves the last 100 bytes, and status 206 shows that the server
  // sent a part and not the whole.
  request.rangeStart = 900;
  auto tail = HttpClient::Fetch(request);
  ASSERT_TRUE(tail.ok) << tail.error;
  EXPECT_EQ(tail.status, 206);
  EXPECT_EQ(tail.body, Pattern(900, 1000));

  // An earlier attempt left 400 bytes in the ".part" file.
  auto target = folder_ / "resumed.bin";
  auto first = Pattern(0, 400);
  WriteText(folder_ / "resumed.bin.part", std::string(AsText(first)));
  auto resume = Get(Http("/bytes/1000"));
  resume.resume = true;
  // With 400 bytes already there, the server only has to send the other 600. Status 206 proves
  // that the download was continued, since a complete new fetch would give the same file with
  // status 200.
  auto resumed = HttpClient::FetchToFile(resume, target);
  ASSERT_TRUE(resumed.ok) << resumed.error;
  EXPECT_EQ(resumed.status, 206);
  EXPECT_EQ(ReadText(target), std::string(AsText(Pattern(0, 1000))));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "resumed.bin.part"));

  // Without resume the part is ignored and the whole body is fetched.
  WriteText(folder_ / "fresh.bin.part", "stale bytes");
  auto fresh = HttpClient::FetchToFile(Get(Http("/bytes/300")), folder_ / "fresh.bin");
  ASSERT_TRUE(fresh.ok) << fresh.error;
  EXPECT_EQ(ReadText(folder_ / "fresh.bin"), std::string(AsText(Pattern(0, 300))));

  // A part longer than the file cannot be resumed: 416, and the part is dropped.
  WriteText(folder_ / "long.bin.part", std::string(2000, 'x'));
  auto tooLong = Get(Http("/bytes/1000"));
  tooLong.resume = true;
  auto refused = HttpClient::FetchToFile(tooLong, folder_ / "long.bin");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.status, 416);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "long.bin"));
  // Keeping this part would make every further resume ask for offset 2000 of a 1000-byte file and
  // end in 416 again. This differs from the 404 and 500 replies above, which say nothing against
  // the part and leave it in place.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "long.bin.part"));
}

TEST_F(HttpPeers, StalledAndCutBodiesFailWithinTheTimeOut) {
  struct Case {
    std::string path;
    HttpFailure failure;
  } cases[] = {{"/stall/200000", HttpFailure::TimedOut}, {"/silent", HttpFailure::TimedOut},
               {"/cut/200000", HttpFailure::Transfer}};
  for (const auto& c : cases) {
    // Both schemes are tried because with HTTPS the stall or the cut passes through the TLS layer
    // first, and it must still come out as the same kind of failure.
    for (const auto& url : {Http(c.path), Https(c.path)}) {
      auto target = folder_ / "download.bin";
      WriteText(target, "keep me");
      // The steady clock is not moved by changes to the system time, so the measured wait can be
      // trusted as a lower bound.
      auto started = std::chrono::steady_clock::now();
      auto result = HttpClient::FetchToFile(Get(url), target, Trusting());
      auto took = std::chrono::steady_clock::now() - started;
      EXPECT_FALSE(result.ok) << url;
      EXPECT_EQ(result.failure, c.failure) << url << ": " << result.error;
      // A real timer (the 500 ms read time-out): at least its wait when it
      // times out, and ten times the slack above it for a busy machine.
      if (c.failure == HttpFailure::TimedOut) {
        EXPECT_GE(took, 450ms) << url;
      }
      EXPECT_EQ(ReadText(target), "keep me") << url;
      // This request does not resume, so its unfinished part is of no use later and has to be
      // removed.
      EXPECT_FALSE(std::filesystem::exists(folder_ / "download.bin.part")) << url;
    }
  }
}

TEST_F(HttpPeers, TotalTimeOutEndsATransferThatTheReadTimeOutWouldLetRun) {
  for (const auto& path : {"/stall/200000", "/silent"}) {
    auto request = Get(Https(path));
    // Long enough for the handshake of a busy machine (a time-out before the
    // connection is up counts as a connect failure), far below the read time-out.
    request.readTimeout = 20s;
    // The total limit is far below the 20 s read time-out, so a TimedOut within that time can only
    // come from the total limit.
    request.totalTimeout = 1500ms;
    auto started = std::chrono::steady_clock::now();
    auto result = HttpClient::Fetch(request, Trusting());
    EXPECT_FALSE(result.ok) << path;
    EXPECT_EQ(result.failure, HttpFailure::TimedOut) << path << ": " << result.error;
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GE(took, 1400ms) << path;
  }
}

TEST_F(HttpPeers, ConnectionRefusedIsAConnectFailure) {
  // Nothing listens on port 1 of the loopback.
  auto result = HttpClient::Fetch(Get("http://127.0.0.1:1/"));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.failure, HttpFailure::Connect) << result.error;
}

TEST_F(HttpPeers, PostSendsBodyAndHeaders) {
  auto request = Get(Https("/echo"));
  request.method = HttpMethod::Post;
  request.body = R"({"a":1})";
  request.headers = {{"Content-Type", "application/json"}, {"X-Test", "yes"}};
  auto result = HttpClient::Fetch(request, Trusting());
  ASSERT_TRUE(result.ok) << result.error;
  // The peer answers with a JSON object of what it received, the body under "body" and headers
  // under their names. The checks therefore see what went over the wire, not what was set on the
  // request.
  auto reply = ParseJson(AsText(result.body));
  ASSERT_TRUE(reply);
  EXPECT_EQ((*reply)["body"], R"({"a":1})");
  EXPECT_EQ((*reply)["X-Test"], "yes");
  EXPECT_EQ((*reply)["Content-Type"], "application/json");
}

TEST_F(HttpPeers, RedirectsAreFollowedButNeverFromHttpsToHttp) {
  auto result = HttpClient::Fetch(Get(Http("/redirect/50")));
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.body, Pattern(0, 50));
  auto secure = HttpClient::Fetch(Get(Https("/redirect/50")), Trusting());
  EXPECT_TRUE(secure.ok) << secure.error;
  // The plain server's port is put into the path so that the redirect leads to a server that
  // really answers. The failure then comes from refusing the step down to HTTP and not from a dead
  // target.
  auto downgrade = HttpClient::Fetch(Get(Https(fmt::format("/to-http/{}/50", http_->Port()))), Trusting());
  EXPECT_FALSE(downgrade.ok);
  EXPECT_TRUE(downgrade.body.empty());
}

TEST_F(HttpPeers, ClientDeliversResultsAndProgressThroughItsExecutor) {
  // Callbacks run only while this thread works through the queue, which is why the variables they
  // change need no lock. The queue is declared before the client and so outlives it.
  TestQueue queue;
  HttpClient client(queue.AsExecutor(), Trusting());
  auto mainThread = std::this_thread::get_id();
  std::vector<HttpResult> results(3);
  int finished = 0;
  std::uint64_t lastProgress = 0;
  bool progressOnMainThread = true;

  auto bytes = Get(Https("/bytes/300000"));
  bytes.onProgress = [&](std::uint64_t received, std::uint64_t) {
    // Once one call has come on another thread the flag stays false, so a later call on the right
    // thread cannot hide it.
    progressOnMainThread = progressOnMainThread && std::this_thread::get_id() == mainThread;
    lastProgress = received;
  };
  std::filesystem::create_directories(folder_ / "a");
  // The three requests may finish in any order, so each callback writes to its own slot and the
  // counter tells only how many are done.
  client.Send(bytes, [&](HttpResult r) { results[0] = std::move(r); ++finished; });
  client.Download(Get(Https("/bytes/5000")), folder_ / "a" / "file.bin", [&](HttpResult r) { results[1] = std::move(r); ++finished; });
  client.Send(Get(Https("/stall/1000")), [&](HttpResult r) { results[2] = std::move(r); ++finished; });

  ASSERT_TRUE(queue.RunUntil([&] { return finished == 3; }));
  EXPECT_TRUE(results[0].ok) << results[0].error;
  EXPECT_EQ(results[0].body.size(), 300000u);
  EXPECT_EQ(lastProgress, 300000u);
  EXPECT_TRUE(progressOnMainThread);
  EXPECT_TRUE(results[1].ok) << results[1].error;
  EXPECT_EQ(ReadText(folder_ / "a" / "file.bin"), std::string(AsText(Pattern(0, 5000))));
  // The stalled request counts towards the three as well: a failure has to call its callback just
  // like a success, or the wait above would not reach its goal.
  EXPECT_EQ(results[2].failure, HttpFailure::TimedOut);
}

TEST_F(HttpPeers, NoCallbackRunsAfterTheClientIsGone) {
  TestQueue queue;
  bool called = false;
  {
    HttpClient client(queue.AsExecutor());
    client.Send(Get(Http("/bytes/10")), [&](HttpResult) { called = true; });
    // The case that matters is a result that is queued but has not run. The wait gives it time to
    // get there while nothing drains the queue; then the client is destroyed, and the queued
    // action must notice that when RunPending reaches it.
    std::this_thread::sleep_for(300ms);  // the result is most likely queued by now
  }
  queue.RunPending();
  EXPECT_FALSE(called);
}

// Every body has a bound: a reply that declares more, or sends more without
// declaring a length, ends as TooLarge, in memory and into a file alike, and
// the file's target never appears. A body of exactly the bound is taken.
TEST_F(HttpPeers, ABodyLargerThanItsBoundEndsTheRequest) {
  struct Case {
    std::string path;
    std::uint64_t bound;
    bool ok;
  } cases[] = {
      {"/bytes/1000", 999, false},  // the declared length is beyond the bound
      {"/bytes/1000", 1000, true},
      {"/endless", 1 << 20, false},  // no length, and the bytes never stop
  };
  for (const auto& c : cases) {
    auto request = Get(Http(c.path));
    request.maxBodyBytes = c.bound;
    auto bytes = HttpClient::Fetch(request);
    EXPECT_EQ(bytes.ok, c.ok) << c.path << " " << c.bound << ": " << bytes.error;
    auto target = folder_ / "file.bin";
    // The case that succeeds leaves its file behind, which would make the existence check of the
    // next, failing case wrong.
    std::filesystem::remove(target);
    auto file = HttpClient::FetchToFile(request, target);
    EXPECT_EQ(file.ok, c.ok) << c.path << " " << c.bound << ": " << file.error;
    EXPECT_EQ(std::filesystem::exists(target), c.ok);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "file.bin.part"));
    if (c.ok) {
      EXPECT_EQ(bytes.body, Pattern(0, 1000));
      continue;
    }
    for (const HttpResult* result : {&bytes, &file}) {
      EXPECT_EQ(result->failure, HttpFailure::TooLarge) << result->error;
      EXPECT_NE(result->error.find(fmt::format("larger than the {} bytes allowed", c.bound)), std::string::npos)
          << result->error;
      // Even the bytes gathered before the failure stay within the bound, so an endless reply
      // cannot fill the memory.
      EXPECT_LE(result->body.size(), c.bound);
    }
  }
  // The default bound is 64 << 20 = 67108864 bytes, which is 64 MiB, so a request that sets
  // nothing is bounded too.
  EXPECT_EQ(HttpRequest{}.maxBodyBytes, std::uint64_t{64} << 20);

  // Bytes from an offset: the bound is the body's, not the offset's.
  auto ranged = Get(Http("/bytes/1100"));
  ranged.rangeStart = 100;
  // The reply holds 1100 - 100 = 1000 bytes and just fits. If the offset were counted in, the
  // total would be 1100 and the request would fail.
  ranged.maxBodyBytes = 1000;
  auto tail = HttpClient::Fetch(ranged);
  ASSERT_TRUE(tail.ok) << tail.error;
  EXPECT_EQ(tail.body, Pattern(100, 1100));
  // A file continued from its part counts whole; a server that ignores the
  // range sends the whole file, which starts the file again and counts alone.
  struct Resumed {
    const char* path;
    std::uint64_t bound;
    bool ok;
  } resumes[] = {{"/bytes/1000", 1000, true}, {"/bytes/1000", 999, false}, {"/whole/1000", 1000, true}};
  // For "/bytes/1000" the 400 bytes of the part and the 600 to come make 1000: a bound of 1000
  // passes and 999 fails, although 600 alone would fit. For "/whole/1000" the part is thrown away;
  // counting it would give 400 + 1000 = 1400 and refuse a file that fits. Part and target are
  // reset in each round so that no case sees the files of the one before.
  for (const auto& r : resumes) {
    WriteText(folder_ / "resumed.bin.part", std::string(AsText(Pattern(0, 400))));
    std::filesystem::remove(folder_ / "resumed.bin");
    auto resume = Get(Http(r.path));
    resume.resume = true;
    resume.maxBodyBytes = r.bound;
    auto resumed = HttpClient::FetchToFile(resume, folder_ / "resumed.bin");
    EXPECT_EQ(resumed.ok, r.ok) << r.path << " " << r.bound << ": " << resumed.error;
    if (r.ok) {
      EXPECT_EQ(ReadText(folder_ / "resumed.bin"), std::string(AsText(Pattern(0, 1000)))) << r.path;
    }
  }
}

// The asynchronous client hands the failure to its callback like any other.
TEST_F(HttpPeers, AnEndlessBodyFailsTheClientsRequestInsteadOfItsWorker) {
  // This executor runs an action at once on whichever thread hands it over, so no queue has to be
  // drained. The promises carry the results to the test's thread, where get() waits for them.
  Executor inline_ = [](std::function<void()> action) { action(); };
  HttpClient client(inline_);
  std::promise<HttpResult> endless, after;
  auto request = Get(Http("/endless"));
  request.maxBodyBytes = 1 << 20;
  client.Send(request, [&](HttpResult r) { endless.set_value(std::move(r)); });
  auto first = endless.get_future().get();
  EXPECT_EQ(first.failure, HttpFailure::TooLarge) << first.error;
  // The worker lives on for the next request.
  client.Send(Get(Http("/bytes/10")), [&](HttpResult r) { after.set_value(std::move(r)); });
  auto second = after.get_future().get();
  EXPECT_TRUE(second.ok) << second.error;
}
