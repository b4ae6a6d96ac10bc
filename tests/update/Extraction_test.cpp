/*
 * Unpacks real zip files into target_ and compares the resulting tree, messages and progress with
 * what each archive should give. Archives come from the fixture or are patched byte by byte where
 * libzip would refuse to write them. Start works in the background, while ExtractZipFile returns
 * its outcome directly and queues a completion besides. Completions travel through queue_, so a
 * test has to run that queue (WaitForCompletions, RunUntil, RunPending) before it looks at the
 * record. The old keep.txt, holding "kept", shows whether a failed or cancelled run touched
 * existing files.
 */
#include "ExtractFixture.h"

#include <filesystem>
#include <optional>
#include <thread>

using namespace zarn::update::testing;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Bytes that deflate poorly, so that compressed entries keep their size.
std::string Noise(std::size_t size, unsigned seed = 1) {
  // The same seed gives the same bytes on each run, since unsigned arithmetic wraps by definition.
  // Bits 16 to 23 are used because the low bits of such a generator repeat in short cycles, which
  // deflate would shrink.
  std::string out(size, '\0');
  for (auto& c : out) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  return out;
}

// Rewrites every occurrence of marker in the archive's bytes (names in the
// local and the central headers), for names libzip will not write.
void RewriteName(const std::string& path, const std::string& marker, const std::string& replacement) {
  // The headers store the name's length and the archive stores offsets, so another size would
  // break the file instead of renaming the entry. ASSERT_EQ leaves only this helper; the calling
  // test goes on.
  ASSERT_EQ(marker.size(), replacement.size());
  std::string bytes = ReadText(path);
  std::size_t found = 0;
  for (auto at = bytes.find(marker); at != std::string::npos; at = bytes.find(marker, at + 1), ++found)
    bytes.replace(at, marker.size(), replacement);
  // One hit per header. A marker that also occurs in some content or in a second name raises the
  // count, and the archive then stays unpatched because WriteText is not reached.
  ASSERT_EQ(found, 2u);
  WriteText(path, bytes);
}

// Sets the uncompressed size that both headers of the named entry declare.
void DeclareSize(const std::string& path, const std::string& name, std::uint32_t size) {
  std::string bytes = ReadText(path);
  auto put = [&](std::size_t at) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(size >> (8 * i));
  };
  int patched = 0;
  for (auto at = bytes.find("PK\x03\x04"); at != std::string::npos; at = bytes.find("PK\x03\x04", at + 1)) {
    // A local header has the uncompressed size at offset 22 and the name at 30. Comparing the name
    // skips other entries and chance signatures in packed data, but it is a prefix match: an entry
    // whose longer name begins with this one would be patched too.
    if (bytes.compare(at + 30, name.size(), name) == 0) put(at + 22), ++patched;
  }
  for (auto at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 1)) {
    // The central header has more fields ahead of the name, which moves the size to 24 and the
    // name to 46.
    if (bytes.compare(at + 46, name.size(), name) == 0) put(at + 24), ++patched;
  }
  ASSERT_EQ(patched, 2);
  WriteText(path, bytes);
}

}  // namespace

TEST_F(ExtractTest, UnpacksEveryEntryAndReportsProgressPerKilobyte) {
  // Sizes around the 1024-byte chunk: 3000 takes three chunks, 1500 two, 4 one and 2048 exactly
  // two, so eight events are expected.
  const std::vector<RawEntry> entries{
      {"a.txt", Noise(3000)}, {"dir\\b.txt", Noise(1500, 2)}, {"x/y/z.txt", "tiny"}, {"keep.txt", Noise(2048, 3)}};
  MakeArchive(Archive("good.zip"), entries);
  WriteText(target_ / "other.txt", "not in the archive");
  Extraction extraction(queue_.AsExecutor());
  ExtractRecord record;
  record.Attach(extraction);
  extraction.Start(Archive("good.zip"), target_.string());
  ASSERT_TRUE(WaitForCompletions(record, 1));

  ASSERT_EQ(record.completions.size(), 1u);
  EXPECT_EQ(record.completions[0].Result, ExtractResult::Done) << record.completions[0].Message;
  EXPECT_EQ(record.completions[0].Message, "");
  EXPECT_EQ(ReadText(target_ / "a.txt"), entries[0].content);
  EXPECT_EQ(ReadText(target_ / "dir" / "b.txt"), entries[1].content);  // "\" separates folders
  EXPECT_EQ(ReadText(target_ / "x" / "y" / "z.txt"), "tiny");         // folders made without folder entries
  EXPECT_EQ(ReadText(target_ / "keep.txt"), entries[3].content);       // replaced
  EXPECT_EQ(ReadText(target_ / "other.txt"), "not in the archive");    // left alone
  EXPECT_EQ(Tree(target_), (std::vector<std::string>{"a.txt", "dir", "dir/b.txt", "keep.txt", "other.txt", "x", "x/y", "x/y/z.txt"}));

  // One event per chunk of at most 1024 bytes; the share is of the unpacked bytes.
  std::vector<float> expected;
  // The shares are compared for exact equality, so the sum stays in double and is narrowed to
  // float last. The first event is 1024 / 6552, about 0.156. Chunks do not span entries: the third
  // ends a.txt with 952 bytes.
  const double total = 3000 + 1500 + 4 + 2048;
  double done = 0;
  for (std::size_t size : {3000u, 1500u, 4u, 2048u}) {
    for (std::size_t at = 0; at < size; at += Extraction::kBufferSize) {
      done += static_cast<double>(std::min(Extraction::kBufferSize, size - at));
      expected.push_back(static_cast<float>(done / total));
    }
  }
  EXPECT_EQ(record.progress, expected);
  EXPECT_EQ(record.progress.back(), 1.0f);
}

// Archives of our own that try to write outside the folder or to confuse
// it: each fails whole, before anything is written.
TEST_F(ExtractTest, HostileArchivesFailAndWriteNothing) {
  // An entry's third value marks a symbolic link, whose content is its destination, and the fourth
  // a folder entry. "d/x.txt" and "d\x.txt" are two names to libzip but one path on the disk.
  struct Case {
    const char* label;
    // The harmless entry comes first, so an extractor that checked and wrote entry by entry would
    // already have left fine.txt behind when it reached the bad one.
    std::vector<RawEntry> entries;  // after a harmless "fine.txt"
    const char* why;                // in the completion's message
    // Both must have the same length for RewriteName. The NUL case passes the length 5 explicitly,
    // because without it the string would end at the NUL with four characters. Duplicates are made
    // here since libzip refuses to add a name twice.
    std::string marker = {}, replacement = {};  // a name rewritten in the bytes afterwards
  } cases[] = {
      {"zip slip: parent", {{"../evil.txt", "x"}}, "refused: \"..\" in the path"},
      {"zip slip: absolute", {{"/tmp/zarn-evil.txt", "x"}}, "refused: absolute path"},
      {"zip slip: climbs after a folder", {{"a/../../evil.txt", "x"}}, "refused: \"..\" in the path"},
      {"zip slip: backslashes", {{"..\\..\\evil.txt", "x"}}, "refused: \"..\" in the path"},
      {"drive prefix", {{"C:\\evil.txt", "x"}}, "refused: drive prefix"},
      {"symbolic link", {{"link", "../outside.txt", true}}, "refused: symbolic link"},
      // libzip reads the NUL as a space, so only the stored name shows it.
      {"NUL in the name", {{"evilQ../x", "x"}}, "refused: NUL in the name", "evilQ", std::string("evil\0", 5)},
      {"bomb", {{"zeros.bin", std::string(20u << 20, '\0')}}, "refused: compressed"},
      {"duplicate name", {{"dupA.txt", "1"}, {"dupB.txt", "2"}}, "File already exists", "dupB.txt", "dupA.txt"},
      {"duplicate name spelt two ways", {{"d/x.txt", "1"}, {"d\\x.txt", "2"}}, "refused: two entries have this name"},
      {"a file and a folder of one name", {{"same", "file"}, {"same/inner.txt", "x"}}, "refused: it is both a file and a folder"},
      {"a file and a folder entry of one name", {{"same", "file"}, {"same/", "", false, true}}, "refused: it is both a file and a folder"},
  };
  // Covers the whole folder_, so a file that escapes from target_ into its parent shows as well.
  // The snapshot precedes the archive, which is why that is removed before comparing.
  const auto before = Tree(folder_.Path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<RawEntry> entries{{"fine.txt", "fine"}};
    entries.insert(entries.end(), c.entries.begin(), c.entries.end());
    const auto path = Archive("hostile.zip");
    MakeArchive(path, entries);
    if (!c.marker.empty()) RewriteName(path, c.marker, c.replacement);
    Extraction extraction(queue_.AsExecutor());
    ExtractRecord record;
    record.Attach(extraction);
    extraction.Start(path, target_.string());
    ASSERT_TRUE(WaitForCompletions(record, 1));
    EXPECT_EQ(record.completions[0].Result, ExtractResult::Failed);
    EXPECT_NE(record.completions[0].Message.find(c.why), std::string::npos) << record.completions[0].Message;
    fs::remove(path);
    EXPECT_EQ(Tree(folder_.Path()), before);
    EXPECT_EQ(ReadText(target_ / "keep.txt"), "kept");
    EXPECT_EQ(ReadText(folder_ / "outside.txt"), "outside");
    EXPECT_FALSE(fs::exists("/tmp/zarn-evil.txt"));
    EXPECT_EQ(record.ProgressEvents(), 0u);
  }
}

TEST_F(ExtractTest, UnreadableOrCorruptArchivesFailOnceAndKeepTheOldFile) {
  // A stored entry, so that a flipped byte fails the checksum, not the inflater.
  const auto good = Archive("good.zip");
  {
    int error = 0;
    zip_t* archive = zip_open(good.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // With 0 as its last argument zip_source_buffer does not take over the buffer, so content has
    // to live until zip_close, which reads it and writes the archive.
    const std::string content = "the new content of keep.txt, long enough to flip a byte in";
    zip_int64_t index = zip_file_add(archive, "keep.txt", zip_source_buffer(archive, content.data(), content.size(), 0), 0);
    zip_set_file_compression(archive, index, ZIP_CM_STORE, 0);
    ASSERT_EQ(zip_close(archive), 0);
  }
  const std::string bytes = ReadText(good);
  std::string flipped = bytes;
  // Turns 'l' (0x6C) into 'L' (0x4C). The text is found because the entry is stored uncompressed,
  // and as its length stays right, only the checksum can notice.
  flipped[flipped.find("long enough")] ^= 0x20;
  const auto locked = Archive("locked.zip");
  MakeArchive(locked, {{"keep.txt", "secret content"}}, "right password");

  // An entry that unpacks to more than its headers declare.
  const auto liar = Archive("liar.zip");
  MakeArchive(liar, {{"keep.txt", std::string(20'000, 'x')}});
  DeclareSize(liar, "keep.txt", 100);

  struct Case {
    const char* label;
    std::optional<std::string> bytes;  // of the archive; none: there is no file
    std::string password;
    // Left empty for the two cut archives: find returns 0 for an empty string, so any message
    // passes. Cutting 30 bytes removes the 22-byte end record and 8 bytes of the central
    // directory.
    const char* why = "";              // in the message
  } cases[] = {
      {"missing", std::nullopt, {}, "No such file"},
      {"empty file", "", {}, "is empty"},
      {"not a zip", "just some text, not an archive", {}, "Not a zip archive"},
      {"truncated", bytes.substr(0, bytes.size() - 30), {}},
      {"cut in half", bytes.substr(0, bytes.size() / 2), {}},
      {"bad checksum", flipped, {}, "CRC error"},
      {"wrong password", ReadText(locked), "wrong password", "Wrong password"},
      {"more bytes than declared", ReadText(liar), {}, "unpacks to more bytes than it declares"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto path = Archive("case.zip");
    fs::remove(path);
    if (c.bytes) WriteText(path, *c.bytes);
    Extraction extraction(queue_.AsExecutor());
    ExtractRecord record;
    record.Attach(extraction);
    // Replacing is asked for (true), so a surviving keep.txt is owed to the failure and not to the
    // setting. The completion waits in the queue until RunPending.
    auto outcome = extraction.ExtractZipFile(path, target_.string(), true, c.password);
    EXPECT_EQ(outcome.Result, ExtractResult::Failed);
    EXPECT_NE(outcome.Message, "");
    EXPECT_NE(outcome.Message.find(c.why), std::string::npos) << outcome.Message;
    queue_.RunPending();
    ASSERT_EQ(record.completions.size(), 1u);
    EXPECT_EQ(record.completions[0].Result, ExtractResult::Failed);
    EXPECT_EQ(ReadText(target_ / "keep.txt"), "kept");
    EXPECT_EQ(Tree(target_), (std::vector<std::string>{"keep.txt"}));
  }
}

TEST_F(ExtractTest, DirectCallKeepsExistingFilesWhenAskedAndReadsWithThePassword) {
  MakeArchive(Archive("locked.zip"), {{"keep.txt", "from the archive"}, {"new.txt", "new"}}, "right password");
  Extraction extraction(queue_.AsExecutor());
  ExtractRecord record;
  record.Attach(extraction);
  auto kept = extraction.ExtractZipFile(Archive("locked.zip"), target_.string(), false, "right password");
  EXPECT_EQ(kept.Result, ExtractResult::Done) << kept.Message;
  EXPECT_EQ(ReadText(target_ / "keep.txt"), "kept");
  EXPECT_EQ(ReadText(target_ / "new.txt"), "new");
  auto replaced = extraction.ExtractZipFile(Archive("locked.zip"), target_.string(), true, "right password");
  EXPECT_EQ(replaced.Result, ExtractResult::Done) << replaced.Message;
  EXPECT_EQ(ReadText(target_ / "keep.txt"), "from the archive");
  queue_.RunPending();
  EXPECT_EQ(record.completions.size(), 2u);

  // An archive without entries (only its end record) unpacks nothing, and makes the folder.
  WriteText(Archive("empty.zip"), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  auto nothing = extraction.ExtractZipFile(Archive("empty.zip"), (folder_ / "fresh").string(), true, "");
  EXPECT_EQ(nothing.Result, ExtractResult::Done) << nothing.Message;
  EXPECT_TRUE(fs::is_directory(folder_ / "fresh"));
}

TEST_F(ExtractTest, PauseWaitsAfterTheEntryBeingWrittenAndCancelReleasesIt) {
  const auto first = Noise(100'000);
  MakeArchive(Archive("two.zip"), {{"first.bin", first}, {"second.bin", "second"}});
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled while paused" : "resumed");
    // Without this the second pass would find first.bin from the first one, and the wait below
    // would end before this run had written anything.
    fs::remove_all(target_);
    Extraction extraction(queue_.AsExecutor());
    ExtractRecord record;
    record.Attach(extraction);
    // 100000 bytes are 98 chunks, so the pause is requested early inside first.bin. It takes hold
    // only between entries: first.bin is finished, second.bin must wait.
    PauseAtTheFirstChunk(extraction);
    extraction.Start(Archive("two.zip"), target_.string());
    ASSERT_TRUE(queue_.RunUntil([&] { return fs::exists(target_ / "first.bin"); }));
    std::this_thread::sleep_for(200ms);  // time enough to go on, were it not paused
    queue_.RunPending();
    EXPECT_EQ(ReadText(target_ / "first.bin"), first);
    EXPECT_FALSE(fs::exists(target_ / "second.bin"));
    EXPECT_EQ(record.Completions(), 0u);
    // Cancelling has to wake the waiting extraction as well. If it were noticed only at the next
    // chunk, no completion would come and the wait below would fail.
    if (cancel) extraction.CancelExtract();
    else extraction.Resume();
    ASSERT_TRUE(WaitForCompletions(record, 1));
    std::this_thread::sleep_for(50ms);
    queue_.RunPending();
    ASSERT_EQ(record.completions.size(), 1u);
    EXPECT_EQ(record.completions[0].Result, cancel ? ExtractResult::Cancelled : ExtractResult::Done);
    EXPECT_EQ(fs::exists(target_ / "second.bin"), !cancel);
  }
}

TEST_F(ExtractTest, CancelDuringAnEntryKeepsTheOldFileAndLeavesNoTemporary) {
  MakeArchive(Archive("big.zip"), {{"keep.txt", Noise(2'000'000)}, {"after.txt", "after"}});
  Extraction extraction(queue_.AsExecutor());
  ExtractRecord record;
  record.Attach(extraction);
  int events = 0;
  extraction.ExtractProgressChanged.Add([&](Extraction& sender, const ExtractEventArg&) {
    // The tenth event comes after 10 * 1024 = 10240 of 2000000 bytes, in the middle of keep.txt.
    // The old content must survive, so it cannot be overwritten in place.
    if (++events == 10) sender.CancelExtract();
  });
  extraction.Start(Archive("big.zip"), target_.string());
  ASSERT_TRUE(WaitForCompletions(record, 1));
  EXPECT_EQ(record.completions[0].Result, ExtractResult::Cancelled);
  EXPECT_EQ(events, 10);  // the chunk being handled is the last
  EXPECT_EQ(ReadText(target_ / "keep.txt"), "kept");
  EXPECT_EQ(Tree(target_), (std::vector<std::string>{"keep.txt"}));
}

TEST_F(ExtractTest, StartWhileRunningCancelsTheRunningExtractionFirst) {
  MakeArchive(Archive("a.zip"), {{"a1.bin", Noise(50'000)}, {"a2.bin", "a2"}});
  MakeArchive(Archive("b.zip"), {{"b.txt", "b"}});
  Extraction extraction(queue_.AsExecutor());
  ExtractRecord record;
  record.Attach(extraction);
  // Holds a.zip after a1.bin, so that it is surely still running at the second Start. Unpaused, it
  // might already have finished and reported Done.
  PauseAtTheFirstChunk(extraction);
  extraction.Start(Archive("a.zip"), target_.string());
  ASSERT_TRUE(queue_.RunUntil([&] { return fs::exists(target_ / "a1.bin"); }));
  extraction.Start(Archive("b.zip"), target_.string());  // the paused one is released and ends
  ASSERT_TRUE(WaitForCompletions(record, 2));
  EXPECT_EQ(record.completions[0].Result, ExtractResult::Cancelled);
  EXPECT_EQ(record.completions[1].Result, ExtractResult::Done);
  EXPECT_FALSE(fs::exists(target_ / "a2.bin"));
  EXPECT_EQ(ReadText(target_ / "b.txt"), "b");
}

TEST_F(ExtractTest, NextExtractionStartedFromTheCompletionAndQueuedCompletionsOfADestroyedExtractor) {
  for (int i = 0; i < 3; ++i) MakeArchive(Archive(fmt::format("{}.zip", i)), {{fmt::format("f{}.txt", i), "x"}});
  {
    Extraction extraction(queue_.AsExecutor());
    ExtractRecord record;
    record.Attach(extraction);
    // 0.zip is started by hand, so the handler begins with 1 and stops at 3: three completions.
    // The extractor must accept a new Start while it is still raising the completion.
    int next = 1;
    extraction.ExtractComplete.Add([&](Extraction& sender, const ExtractOutcome&) {
      if (next < 3) sender.Start(Archive(fmt::format("{}.zip", next++)), target_.string());
    });
    extraction.Start(Archive("0.zip"), target_.string());
    ASSERT_TRUE(WaitForCompletions(record, 3));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(record.completions[static_cast<std::size_t>(i)].Result, ExtractResult::Done);
    EXPECT_EQ(Tree(target_), (std::vector<std::string>{"f0.txt", "f1.txt", "f2.txt", "keep.txt"}));
  }
  int completions = 0;
  {
    Extraction extraction(queue_.AsExecutor());
    extraction.ExtractComplete.Add([&](Extraction&, const ExtractOutcome&) { ++completions; });
    extraction.ExtractZipFile(Archive("0.zip"), target_.string(), true, "");  // its completion is queued
  }
  queue_.RunPending();
  EXPECT_EQ(completions, 0);
}

TEST_F(ExtractTest, DiskThatFillsFailsTheEntryAndKeepsTheOldFile) {
  MakeArchive(Archive("big.zip"), {{"small.txt", "small"}, {"keep.txt", Noise(200'000)}});
  Extraction extraction(queue_.AsExecutor());
  ExtractRecord record;
  record.Attach(extraction);
  {
    // Set after the archive is written, since noise hardly shrinks and the archive itself exceeds
    // the cap. It lasts until the completion, so it covers the background writing: small.txt fits,
    // keep.txt does not.
    FileSizeCap cap(50'000);
    extraction.Start(Archive("big.zip"), target_.string());
    ASSERT_TRUE(WaitForCompletions(record, 1));
  }
  EXPECT_EQ(record.completions[0].Result, ExtractResult::Failed);
  EXPECT_NE(record.completions[0].Message.find("File too large"), std::string::npos) << record.completions[0].Message;
  EXPECT_EQ(ReadText(target_ / "keep.txt"), "kept");
  EXPECT_EQ(ReadText(target_ / "small.txt"), "small");  // unpacked before the failure
  EXPECT_EQ(Tree(target_), (std::vector<std::string>{"keep.txt", "small.txt"}));
}
