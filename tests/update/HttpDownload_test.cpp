/*
 * Runs the downloader against test servers, over HTTP and HTTPS, whose replies can be made faulty
 * on request. The tests set the events gathered in a record against the files on the disk and the
 * requests the server logged. A download probes the length with HEAD, then fetches the bytes with
 * GET into a ".part" file beside the target; the target itself appears only after a complete
 * transfer. Start works on a thread of its own and hands its completion to an executor, mostly
 * queue_, so a waiting test has to run that queue.
 */
#include "DownloadFixture.h"

#include "platform/engine/Log.h"

#include <filesystem>
#include <thread>

using namespace zarn::update::testing;
namespace fs = std::filesystem;
using zarn::engine::LogCapture;
using zarn::engine::LogLevel;

namespace {

// Not a multiple of the 8192-byte buffer: twelve full chunks make 98304 bytes and 1696 remain, so
// a short last piece is tested too.
constexpr std::size_t kSize = 100'000;

// Does not follow links, so a link whose destination is missing still counts as something left on
// the disk.
bool Exists(const fs::path& path) { return fs::exists(fs::symlink_status(path)); }

}  // namespace

TEST_F(DownloadPeers, DownloadsOverHttpAndHttpsInChunksOfAtMost8192Bytes) {
  for (UpdatePeer* peer : {http_, https_}) {
    // A new downloader for each server: the byte count in the progress events runs on across
    // downloads of one object, and the shares below are worked out from a count that starts at 0.
    HttpDownload download(Settings());
    DownloadRecord record;
    record.Attach(download);
    const auto target = folder_ / "sub" / "folder" / "file.bin";  // folders made on the way
    download.Start(peer->Url(fmt::format("/bytes/{}", kSize)), target.string());
    ASSERT_TRUE(WaitForCompletions(record, 1));

    ASSERT_EQ(record.completions[0].Result, DownloadResult::Done) << record.completions[0].Error;
    EXPECT_EQ(record.completions[0].Error, "");
    EXPECT_EQ(ReadText(target), Pattern(0, kSize));
    EXPECT_FALSE(Exists(target.string() + ".part"));
    EXPECT_TRUE(download.isDone());
    EXPECT_EQ(download.progress(), 1.0f);
    EXPECT_EQ(download.TotaltLength(), static_cast<std::int64_t>(kSize));

    // One event per written chunk: every chunk counts, none is above 8192 bytes,
    // and the share is the bytes in the file over the reported length.
    const auto progress = record.ProgressSeen();
    // Integer division gives 12. It is a lower bound only, since the network may deliver smaller
    // pieces and so cause more events.
    ASSERT_GE(progress.size(), kSize / HttpDownload::bufferSize);
    std::int64_t before = 0;
    for (const auto& p : progress) {
      EXPECT_GT(p.bytes - before, 0);
      EXPECT_LE(p.bytes - before, static_cast<std::int64_t>(HttpDownload::bufferSize));
      EXPECT_FLOAT_EQ(p.share, static_cast<float>(p.bytes) / static_cast<float>(kSize));
      before = p.bytes;
    }
    EXPECT_EQ(before, static_cast<std::int64_t>(kSize));

    // A length probe, then the bytes from the local file's length on, over one connection.
    const auto log = peer->Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].method, "HEAD");
    EXPECT_EQ(log[0].range, "");
    EXPECT_EQ(log[1].method, "GET");
    EXPECT_EQ(log[1].range, "bytes=0-");
    EXPECT_EQ(log[0].connection, log[1].connection);
  }
}

TEST_F(DownloadPeers, CertificateOfAnAuthorityNotTrustedFailsTheProbe) {
  auto settings = Settings();
  // The same server is accepted with the unchanged settings in the test above, so emptying this
  // part is what makes its certificate fail.
  settings.http = {};
  HttpDownload download(settings);
  DownloadRecord record;
  record.Attach(download);
  const auto target = folder_ / "file.bin";
  download.Start(https_->Url("/bytes/1000"), target.string());
  ASSERT_TRUE(WaitForCompletions(record, 1));
  EXPECT_EQ(record.completions[0].Result, DownloadResult::Failed);
  EXPECT_NE(record.completions[0].Error.find("certificate"), std::string::npos) << record.completions[0].Error;
  EXPECT_FALSE(Exists(target));
  EXPECT_TRUE(https_->Log().empty());  // refused before any request was sent
}

// Each fault of the update server, at the probe or at the transfer: how the
// download ends and what is left on the disk.
TEST_F(DownloadPeers, FailureTableSwitchBySwitch) {
  // A body counts as complete when its size equals the probed length. With the probe at 99900 all
  // 100000 bytes arrive and the download still fails; with the GET announcing 99900 reading stops
  // there, 100 short of the probed 100000. Without a probed length there is nothing to compare,
  // and the end of the reply decides.
  struct Case {
    const char* label;
    const char* fault;
    const char* at;
    long long value;
    DownloadResult result;
    // The partial file is not removed between rows, so this also tests a fresh start: "stalled
    // probe" follows a row that leaves 30000 bytes and yet expects 0. Old bytes must go even when
    // the probe fails.
    long long partial;        // bytes left in the partial file; -1 when done
    const char* message;      // part of the completion's message
    // What the probe reported: 0 when it failed, -1 when it answered without a length. The length
    // announced by the GET does not change it, so the rows with a wrong length at "get" still
    // expect 100000.
    std::int64_t totalLength; // TotaltLength afterwards
    std::size_t requests;     // that reached the server
  } cases[] = {
      {"404 at the probe", "status", "probe", 404, DownloadResult::Failed, 0, "status 404", 0, 1},
      {"500 at the probe", "status", "probe", 500, DownloadResult::Failed, 0, "status 500", 0, 1},
      {"404 at the transfer", "status", "get", 404, DownloadResult::Failed, 0, "status 404", kSize, 2},
      {"500 at the transfer", "status", "get", 500, DownloadResult::Failed, 0, "status 500", kSize, 2},
      {"closed after 20000 bytes", "close-after", "get", 20'000, DownloadResult::Failed, 20'000, "ended after 20000", kSize, 2},
      {"stalled after 30000 bytes", "stall", "get", 30'000, DownloadResult::Failed, 30'000, "nothing received for 400 ms", kSize, 2},
      {"stalled probe", "stall", "probe", 0, DownloadResult::Failed, 0, "did not answer the length probe within 400 ms", 0, 1},
      {"connection reset at the probe", "refuse", "probe", 0, DownloadResult::Failed, 0, "failed", 0, 1},
      // libcurl asks once more on a new connection when a reused one is reset.
      {"connection reset at the transfer", "refuse", "get", 0, DownloadResult::Failed, 0, "failed", kSize, 3},
      {"probe reports 100 bytes more", "wrong-length", "probe", 100, DownloadResult::Failed, kSize, "the server reported 100100", kSize + 100, 2},
      {"probe reports 100 bytes fewer", "wrong-length", "probe", -100, DownloadResult::Failed, kSize, "the server reported 99900", kSize - 100, 2},
      {"transfer announces 100 bytes more", "wrong-length", "get", 100, DownloadResult::Failed, kSize, "ended after 100000", kSize, 2},
      {"transfer announces 100 bytes fewer", "wrong-length", "get", -100, DownloadResult::Failed, kSize - 100, "the server reported 100000", kSize, 2},
      // A reply without a length is read to its end.
      {"no length at the probe", "no-length", "probe", 0, DownloadResult::Done, -1, "", -1, 2},
      {"no length in the transfer", "no-length", "get", 0, DownloadResult::Done, -1, "", kSize, 2},
      {"no length anywhere", "no-length", "any", 0, DownloadResult::Done, -1, "", -1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The request count at the end of the row is exact, so neither requests nor faults of the
    // previous row may carry over.
    http_->Reset();
    http_->Fault(c.fault, c.at, c.value);
    LogCapture log;
    HttpDownload download(Settings());
    DownloadRecord record;
    record.Attach(download);
    const auto target = folder_ / "file.bin";
    download.Start(http_->Url(fmt::format("/bytes/{}", kSize)), target.string());
    ASSERT_TRUE(WaitForCompletions(record, 1));
    const auto& end = record.completions[0];
    EXPECT_EQ(end.Result, c.result) << end.Error;
    EXPECT_NE(end.Error.find(c.message), std::string::npos) << end.Error;
    EXPECT_EQ(download.TotaltLength(), c.totalLength);
    EXPECT_EQ(download.isDone(), c.result == DownloadResult::Done);
    if (c.result == DownloadResult::Done) {
      EXPECT_EQ(ReadText(target), Pattern(0, kSize));
      EXPECT_EQ(download.progress(), 1.0f);
    } else {
      EXPECT_FALSE(Exists(target));
      EXPECT_EQ(ReadText(target.string() + ".part"), Pattern(0, static_cast<std::size_t>(c.partial)));
      // A length of 0 or -1 gives a share of 0 instead of a division. With 99900 reported and
      // 100000 received the quotient is about 1.001, which the comparison caps at 1.
      const float share = c.totalLength > 0 ? static_cast<float>(c.partial) / static_cast<float>(c.totalLength) : 0;
      EXPECT_FLOAT_EQ(download.progress(), std::min(share, 1.0f));
    }
    EXPECT_EQ(http_->Log().size(), c.requests);
    EXPECT_FALSE(log.Contains("Http download error : "));  // the prefix of the disk's failures
    if (c.result == DownloadResult::Failed) {
      EXPECT_TRUE(log.Contains(LogLevel::Error, end.Error));
    }
  }
}

TEST_F(DownloadPeers, ServerThatIgnoresRangesOrIsGoneOrSendsNothing) {
  // The two rows for "/bytes/0" differ only in what the server says: a stated length of 0 makes an
  // empty file the right result, whereas no data and no length cannot be told from a reply that
  // got lost, and fails.
  struct Case {
    const char* label;
    const char* path;
    const char* fault;  // at every request
    bool ranges;
    bool stopServer;
    DownloadResult result;
    std::size_t bytes;  // of the target when done
  } cases[] = {
      {"answers the range with 200 and the whole body", "/bytes/5000", "none", false, false, DownloadResult::Done, 5000},
      {"an empty resource with its length", "/bytes/0", "none", true, false, DownloadResult::Done, 0},
      {"no data and no length", "/bytes/0", "no-length", false, false, DownloadResult::Failed, 0},
      {"nothing listens on the port", "/bytes/5000", "none", true, true, DownloadResult::Failed, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each row has its own server, because the last one stops it and the shared http_ is needed by
    // the fixture's other users.
    UpdatePeer peer;
    ASSERT_GT(peer.Port(), 0);
    peer.Fault(c.fault);
    peer.Control("/_peer/faults", c.ranges ? R"({"ranges": true})" : R"({"ranges": false})");
    // Built while the server still runs, so that the address holds the port it really listened on.
    const std::string url = peer.Url(c.path);
    if (c.stopServer) peer.Stop();
    HttpDownload download(Settings());
    DownloadRecord record;
    record.Attach(download);
    const auto target = folder_ / "file.bin";
    download.Start(url, target.string());
    ASSERT_TRUE(WaitForCompletions(record, 1));
    EXPECT_EQ(record.completions[0].Result, c.result) << record.completions[0].Error;
    if (c.result == DownloadResult::Done) {
      EXPECT_EQ(ReadText(target), Pattern(0, c.bytes));
      EXPECT_TRUE(download.isDone());
    } else {
      // The target is not removed between rows. The second row leaves an empty file.bin and the
      // third fails, so a failed download must also take away a target that was there before it.
      EXPECT_FALSE(Exists(target));
      EXPECT_FALSE(download.isDone());
    }
  }
}

TEST_F(DownloadPeers, ReplacesAnExistingTargetAndCountsBytesAcrossDownloads) {
  HttpDownload download(Settings());
  DownloadRecord record;
  record.Attach(download);
  const auto first = folder_ / "first.bin";
  const auto second = folder_ / "second.bin";
  WriteText(first, std::string(3000, 'o'));                // longer than the new file: never appended to
  WriteText(first.string() + ".part", std::string(10, 'p'));  // an earlier attempt's bytes: never continued
  download.Start(http_->Url("/bytes/1000"), first.string());
  ASSERT_TRUE(WaitForCompletions(record, 1));
  EXPECT_EQ(ReadText(first), Pattern(0, 1000));
  // Remembered as the base for the second download: its 50000 bytes are counted on top of these
  // 1000, which gives 51000 below.
  const auto afterFirst = record.ProgressSeen().back().bytes;
  EXPECT_EQ(afterFirst, 1000);

  download.Start(http_->Url("/bytes/50000"), second.string());
  ASSERT_TRUE(WaitForCompletions(record, 2));
  EXPECT_EQ(record.completions[1].Result, DownloadResult::Done);
  EXPECT_EQ(ReadText(second), Pattern(0, 50'000));
  const auto progress = record.ProgressSeen();
  EXPECT_EQ(progress.back().bytes, 51'000);  // the second's count starts where the first's ended
  EXPECT_EQ(http_->Log().front().range, "");
  for (const auto& request : http_->Log()) {
    if (request.method == "GET") {
      EXPECT_EQ(request.range, "bytes=0-");  // both start at byte 0
    }
  }
}

TEST_F(DownloadPeers, CloseEndsTheTransferAsCancelled) {
  // While the server is silent in the middle of the body.
  {
    auto settings = Settings();
    // The read time-out has to stay out of the way. With the 400 ms of the usual settings the
    // silence itself could end the download as Failed before Close is called.
    settings.readTimeout = 60s;
    HttpDownload download(settings);
    DownloadRecord record;
    record.Attach(download);
    // Three full chunks of 8192 bytes, after which the server falls silent; the wait below looks
    // for exactly this count.
    http_->Fault("stall", "get", 24'576);
    const auto target = folder_ / "stalled.bin";
    download.Start(http_->Url(fmt::format("/bytes/{}", kSize)), target.string());
    ASSERT_TRUE(queue_.RunUntil([&] { auto p = record.ProgressSeen(); return !p.empty() && p.back().bytes == 24'576; }));
    download.Close();
    ASSERT_TRUE(WaitForCompletions(record, 1));
    EXPECT_EQ(record.completions[0].Result, DownloadResult::Cancelled);
    EXPECT_NE(record.completions[0].Error, "");
    EXPECT_FALSE(download.isDone());
    EXPECT_FALSE(Exists(target));
    EXPECT_EQ(ReadText(target.string() + ".part"), Pattern(0, 24'576));
  }
  // From a progress handler: the chunk being handled is the last.
  {
    http_->Reset();
    HttpDownload download(Settings());
    DownloadRecord record;
    record.Attach(download);
    // Added after the record's own handler, and the resource has 10000000 bytes, so the transfer
    // is far from its end when the first chunk closes it. A second progress event would mean that
    // reading went on.
    download.DownloadProgressChanged.Add([](HttpDownload& sender, const HttpDownloadEventArg&) { sender.Close(); });
    const auto target = folder_ / "closed.bin";
    download.Start(http_->Url("/bytes/10000000"), target.string());
    ASSERT_TRUE(WaitForCompletions(record, 1));
    EXPECT_EQ(record.completions[0].Result, DownloadResult::Cancelled);
    EXPECT_EQ(record.ProgressSeen().size(), 1u);
    EXPECT_FALSE(Exists(target));
  }
  // Right after Start, before the download thread has begun.
  {
    HttpDownload download(Settings());
    DownloadRecord record;
    record.Attach(download);
    download.Close();  // nothing runs yet: no effect
    download.Start(http_->Url("/bytes/1000"), (folder_ / "early.bin").string());
    // Has to hold although the thread may not have begun, whereas the Close before Start must
    // leave no trace. A flag cleared by the thread itself when it begins would lose this call.
    download.Close();
    ASSERT_TRUE(WaitForCompletions(record, 1));
    EXPECT_EQ(record.completions[0].Result, DownloadResult::Cancelled);
    EXPECT_FALSE(Exists(folder_ / "early.bin"));
  }
}

TEST_F(DownloadPeers, NextDownloadStartedFromTheCompletionReusesTheConnection) {
  HttpDownload download(Settings());
  DownloadRecord record;
  record.Attach(download);
  // f0.bin is started by hand and the handler adds f1.bin to f4.bin, so five downloads complete.
  // Each makes one HEAD and one GET, hence the ten requests expected in the log.
  int started = 1;
  download.DownloadComplete.Add([&](HttpDownload& sender, const HttpCompleteEventArg&) {
    if (started < 5) sender.Start(http_->Url("/bytes/3000"), (folder_ / fmt::format("f{}.bin", started++)).string());
  });
  download.Start(http_->Url("/bytes/3000"), (folder_ / "f0.bin").string());
  ASSERT_TRUE(WaitForCompletions(record, 5));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(record.completions[static_cast<std::size_t>(i)].Result, DownloadResult::Done);
    EXPECT_EQ(ReadText(folder_ / fmt::format("f{}.bin", i)), Pattern(0, 3000));
  }
  const auto log = http_->Log();
  ASSERT_EQ(log.size(), 10u);
  for (const auto& request : log) EXPECT_EQ(request.connection, log[0].connection);
}

TEST_F(DownloadPeers, StartWhileRunningCancelsTheRunningDownloadFirst) {
  auto settings = Settings();
  settings.readTimeout = 60s;
  HttpDownload download(settings);
  DownloadRecord record;
  record.Attach(download);
  // "times": 1 limits the stall to the first GET. Otherwise the second download would hang as well
  // after 8192 bytes, if its body were longer, and the test would depend on sizes.
  http_->Control("/_peer/faults", R"({"fault": "stall", "at": "get", "value": 8192, "times": 1})");
  download.Start(http_->Url(fmt::format("/bytes/{}", kSize)), (folder_ / "first.bin").string());
  ASSERT_TRUE(queue_.RunUntil([&] { return !record.ProgressSeen().empty(); }));
  download.Start(http_->Url("/bytes/2000"), (folder_ / "second.bin").string());
  ASSERT_TRUE(WaitForCompletions(record, 2));
  EXPECT_EQ(record.completions[0].Result, DownloadResult::Cancelled);
  EXPECT_EQ(record.completions[1].Result, DownloadResult::Done);
  EXPECT_EQ(ReadText(folder_ / "second.bin"), Pattern(0, 2000));
  EXPECT_FALSE(Exists(folder_ / "first.bin"));
}

TEST_F(DownloadPeers, CompletionQueuedWhenTheDownloaderIsDestroyedIsDropped) {
  // The executor is called from the download thread while the test thread polls the list, hence
  // the lock. Both variables are declared before the downloader so that they outlive it.
  std::mutex lock;
  std::vector<std::function<void()>> queued;
  auto settings = Settings();
  settings.deliver = [&](std::function<void()> action) {
    std::lock_guard guard(lock);
    queued.push_back(std::move(action));
  };
  int completions = 0;
  {
    HttpDownload download(settings);
    download.DownloadComplete.Add([&](HttpDownload&, const HttpCompleteEventArg&) { ++completions; });
    download.Start(http_->Url("/bytes/1000"), (folder_ / "file.bin").string());
    // queue_ serves only as a waiting loop here. The completion sits in the local list and is not
    // run until the downloader is gone.
    ASSERT_TRUE(queue_.RunUntil([&] { std::lock_guard guard(lock); return !queued.empty(); }));
  }
  for (auto& action : queued) action();
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(ReadText(folder_ / "file.bin"), Pattern(0, 1000));
}

TEST_F(DownloadPeers, DiskThatFillsFailsTheDownloadAndKeepsNoTarget) {
  LogCapture log;
  HttpDownload download(Settings());
  DownloadRecord record;
  record.Attach(download);
  const auto target = folder_ / "big.bin";
  {
    // Lies below the 100000 bytes of the body, so the probe succeeds and the write fails midway;
    // the total length is therefore known afterwards. The wait is inside the block because the cap
    // must last while the thread writes.
    FileSizeCap cap(40'000);
    download.Start(http_->Url(fmt::format("/bytes/{}", kSize)), target.string());
    ASSERT_TRUE(WaitForCompletions(record, 1));
  }
  EXPECT_EQ(record.completions[0].Result, DownloadResult::Failed);
  EXPECT_NE(record.completions[0].Error.find("File too large"), std::string::npos) << record.completions[0].Error;
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Http download error : "));
  EXPECT_FALSE(download.isDone());
  EXPECT_FALSE(Exists(target));
  EXPECT_EQ(download.TotaltLength(), static_cast<std::int64_t>(kSize));

  // A folder that cannot be made (a file holds its name) fails before any request.
  log.Clear();
  WriteText(folder_ / "taken", "a file");
  download.Start(http_->Url("/bytes/10"), (folder_ / "taken" / "file.bin").string());
  // The record still holds the first completion, so two are awaited and the new one is at index 1.
  ASSERT_TRUE(WaitForCompletions(record, 2));
  EXPECT_EQ(record.completions[1].Result, DownloadResult::Failed);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Http download error : "));
  EXPECT_EQ(http_->Log().size(), 2u);  // the two of the first download
}

TEST_F(DownloadPeers, TimeOutsAreFiveSecondsUnlessSet) {
  const HttpDownloadSettings defaults;
  EXPECT_EQ(defaults.probeTimeout, 5000ms);
  EXPECT_EQ(defaults.connectTimeout, 5000ms);
  EXPECT_EQ(defaults.readTimeout, 5000ms);
  // A silent server ends the download no sooner than that.
  for (const char* at : {"probe", "get"}) {
    http_->Reset();
    http_->Fault("stall", at, 1000);
    // Starts from the defaults and sets only the executor, so the time-outs in force are the ones
    // just checked.
    auto settings = defaults;
    settings.deliver = queue_.AsExecutor();
    HttpDownload download(settings);
    DownloadRecord record;
    record.Attach(download);
    const auto began = std::chrono::steady_clock::now();
    download.Start(http_->Url(fmt::format("/bytes/{}", kSize)), (folder_ / "slow.bin").string());
    ASSERT_TRUE(WaitForCompletions(record, 1));
    // Only a lower bound, since a loaded machine may take longer. The clock is read before Start,
    // so the measured time includes the whole wait; the two passes need at least ten seconds
    // together.
    EXPECT_GE(std::chrono::steady_clock::now() - began, 5000ms) << at;
    EXPECT_EQ(record.completions[0].Result, DownloadResult::Failed) << at;
  }
}

TEST_F(DownloadPeers, ConnectSucceedsOnAnyReplyAndLogsWhenNoneComes) {
  HttpDownload download(Settings());
  EXPECT_TRUE(download.Connect(http_->Url("/bytes/10")));
  EXPECT_TRUE(download.Connect(https_->Url("/no/such/file")));  // a 404 is a reply
  UpdatePeer gone;
  // Taken before Stop, so the address is one that was served a moment ago and now refuses.
  const auto url = gone.Url("/bytes/10");
  gone.Stop();
  LogCapture log;
  auto refused = download.Connect(url);
  ASSERT_FALSE(refused);
  // The caller's error and the logged line must carry the same message.
  EXPECT_TRUE(log.Contains(LogLevel::Error, refused.error().message));
}
