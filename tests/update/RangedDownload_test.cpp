/*
 * Runs single transfers against a local HTTP peer and checks the outcome, the files left on disk
 * and the requests the peer logged. Bytes go to a partial file, which takes the target's name only
 * when it is complete; an earlier partial file is what lets a transfer resume.
 */
#include "DownloadFixture.h"

#include "update/RangedDownload.h"

#include <filesystem>

using namespace zarn::update::testing;
using HttpDownloadManagement::RangedDownload;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kSize = 100'000;

struct Fetched {
  RangedDownload::Outcome outcome;
  std::uint64_t chunkBytes = 0;  // the bytes the chunk reports added up
};

// Adds up the chunks of this run only, so resuming at 40,000 of 100,000 bytes gives 60,000.
Fetched Fetch(RangedDownload& transfer, const std::string& url, const fs::path& partial, const fs::path& target) {
  Fetched fetched;
  RangedDownload::Observer observer;
  observer.chunk = [&](std::uint64_t, std::size_t chunk) { fetched.chunkBytes += chunk; };
  fetched.outcome = transfer.Run(url, partial, target, observer);
  return fetched;
}

}  // namespace

// What an earlier attempt left decides where the transfer starts.
TEST_F(DownloadPeers, TransferContinuesFromThePartialFilesLength) {
  // Partial content of 40,000 bytes is continued if the server sends a range and written anew if
  // it sends the whole body. One of 100,005 bytes cannot be the start of the resource, so the
  // request begins at 0. A complete one needs no GET.
  struct Case {
    const char* label;
    std::string partial;    // left by an earlier attempt
    bool ranges;            // the server answers ranges with 206
    const char* range;      // the GET's Range header; null: no GET
    std::uint64_t fetched;  // bytes the transfer wrote
  } cases[] = {
      {"continues after 40000 bytes", Pattern(0, 40'000), true, "bytes=40000-", kSize - 40'000},
      {"starts over when the server answers the range with the whole body", Pattern(0, 40'000), false, "bytes=40000-", kSize},
      {"starts over after a partial file longer than the resource", std::string(kSize + 5, 'x'), true, "bytes=0-", kSize},
      {"renames a partial file that is complete already", Pattern(0, kSize), true, nullptr, 0},
      {"starts at 0 without a partial file", "", true, "bytes=0-", kSize},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    http_->Reset();
    http_->Control("/_peer/faults", c.ranges ? R"({"ranges": true})" : R"({"ranges": false})");
    const auto partial = folder_ / "file.bin.part";
    const auto target = folder_ / "file.bin";
    // Removes the target of the case before. No partial file is left over, since each case checks
    // that it is gone.
    fs::remove(target);
    if (!c.partial.empty()) WriteText(partial, c.partial);
    RangedDownload transfer(Settings());
    auto fetched = Fetch(transfer, http_->Url(fmt::format("/bytes/{}", kSize)), partial, target);
    ASSERT_EQ(fetched.outcome.result, DownloadResult::Done) << fetched.outcome.error;
    EXPECT_EQ(ReadText(target), Pattern(0, kSize));
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_EQ(fetched.chunkBytes, c.fetched);
    const auto log = http_->Log();
    // The HEAD comes first in each case, and for a complete partial file it is the only request.
    ASSERT_EQ(log.size(), c.range ? 2u : 1u);
    EXPECT_EQ(log[0].method, "HEAD");
    if (c.range) {
      EXPECT_EQ(log[1].range, c.range);
    }
  }
}

TEST_F(DownloadPeers, ErrorAnswerToAResumedTransferKeepsThePartialFile) {
  for (int status : {404, 416, 500}) {
    SCOPED_TRACE(status);
    http_->Reset();
    // The fault is set for GET only, so the transfer gets past its HEAD and fails on the resumed
    // request.
    http_->Fault("status", "get", status);
    const auto partial = folder_ / "file.bin.part";
    WriteText(partial, Pattern(0, 40'000));
    RangedDownload transfer(Settings());
    auto fetched = Fetch(transfer, http_->Url(fmt::format("/bytes/{}", kSize)), partial, folder_ / "file.bin");
    EXPECT_EQ(fetched.outcome.result, DownloadResult::Failed);
    EXPECT_NE(fetched.outcome.error.find(fmt::format("status {}", status)), std::string::npos) << fetched.outcome.error;
    // Tells a refusal by the server from a failure to write the file.
    EXPECT_FALSE(fetched.outcome.fileError);
    // The body of the error answer must not end up in the partial file, or the next attempt would
    // resume from damaged content.
    EXPECT_EQ(ReadText(partial), Pattern(0, 40'000));
    EXPECT_FALSE(fs::exists(folder_ / "file.bin"));
  }
}
