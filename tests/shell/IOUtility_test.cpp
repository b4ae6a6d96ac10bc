/*
 * Exercises the file helpers against real files: digests, reads and writes, folder walks, copies,
 * zip archives and downloads. Each test works in its own temporary folder and captures the log,
 * since several failures show only as a false result plus a log line while others throw. The exact
 * message texts and the split between false and exception are part of what is checked. The
 * download tests add a local HTTP server that their whole suite shares.
 */
#include "shell/IOUtility.h"

#include "../platform/io/TestSupport.h"
#include "platform/engine/Log.h"
#include "platform/io/Files.h"
#include "platform/io/ZipReader.h"
#include "platform/io/ZipWriter.h"
#include "shell/DoOnMainThread.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <stdexcept>

using AssetBundleManagement::IOUtility;
using zarn::engine::LogCapture;
using zarn::engine::LogLevel;
using namespace zarn::io::testing;

namespace {

struct IOUtilityTest : ::testing::Test {
  TempFolder folder;
  LogCapture log;
  std::string At(const std::string& name) const { return (folder / name).string(); }
  // The rename hook is static and would outlive the test that set it. Clearing it here also covers
  // a test that stops early at an ASSERT.
  void TearDown() override { zarn::io::Files::SetBeforeRenameHookForTesting({}); }
};

// Runs f and gives the message of the std::runtime_error it throws.
template <class F>
std::string ThrownMessage(F f) {
  // Only std::runtime_error is turned into text; an exception of another type escapes and fails
  // the test.
  try {
    f();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  // Returned as text, so a missing exception shows up in the comparison with the expected message.
  return "(nothing thrown)";
}

// Gives the names in the order they are stored, so callers check the writing order too. An archive
// that can't be opened yields one entry with the reason, which then appears in the failed
// comparison.
std::vector<std::string> Entries(const std::string& archive, const std::string& password = {}) {
  std::vector<std::string> names;
  auto reader = zarn::io::ZipReader::OpenFile(archive, password);
  if (!reader) return {"(cannot open: " + reader.error().message + ")"};
  for (std::uint64_t i = 0; i < reader->EntryCount(); ++i) names.push_back(reader->Entry(i)->name);
  return names;
}

}  // namespace

TEST_F(IOUtilityTest, DigestsAndHexText) {
  // A missing file gives an empty digest, not an exception; the digest of an empty file is a full
  // MD5 text.
  EXPECT_EQ(IOUtility::GetFileMD5(At("missing")), "");
  WriteText(folder / "empty", "");
  WriteText(folder / "abc", "abc");
  WriteText(folder / "abc2", "abc");
  EXPECT_EQ(IOUtility::GetFileMD5(At("empty")), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(IOUtility::GetFileMD5(At("abc")), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_TRUE(IOUtility::IsSameFile(At("abc"), At("abc2")));
  EXPECT_FALSE(IOUtility::IsSameFile(At("abc"), At("empty")));
  // Two missing files count as the same, so a true result does not prove that either exists.
  EXPECT_TRUE(IOUtility::IsSameFile(At("missing"), At("missing too")));
  const std::uint8_t bytes[] = {0x00, 0x0f, 0xa5, 0xff};
  // Each byte becomes two lower-case digits with the leading zero kept: 0x0f gives "0f", not "f".
  EXPECT_EQ(IOUtility::GetFormattedText(bytes), "000fa5ff");
}

TEST_F(IOUtilityTest, ReadingAMissingFileGivesNothingAndCreatesNothing) {
  EXPECT_TRUE(IOUtility::GetFileData(At("missing.bin")).empty());
  EXPECT_FALSE(std::filesystem::exists(folder / "missing.bin"));
  WriteText(folder / "data.bin", "data");
  EXPECT_EQ(IOUtility::GetFileData(At("data.bin")), zarn::io::ToBytes("data"));
  // A path that names a folder throws, unlike a missing file, which gives empty data.
  EXPECT_THROW((void)IOUtility::GetFileData(folder.Path().string()), std::runtime_error);
}

TEST_F(IOUtilityTest, WritesCreateTheFolderAndNeverReplaceWithoutRewrite) {
  EXPECT_TRUE(IOUtility::WriteTextFile(At("new/deeper/a.txt"), "text"));
  EXPECT_EQ(ReadText(folder / "new/deeper/a.txt"), "text");

  // The last argument turns replacing off: the call returns false, logs an error and leaves the
  // old text. Without that argument, as in the call further down, the file is replaced.
  EXPECT_FALSE(IOUtility::WriteBytesToFile(zarn::io::AsBytes("other"), At("new/deeper/a.txt"), false));
  EXPECT_TRUE(log.Contains(LogLevel::Error, fmt::format("file {} has exsited!!!", At("new/deeper/a.txt"))));
  EXPECT_EQ(ReadText(folder / "new/deeper/a.txt"), "text");
  EXPECT_TRUE(IOUtility::WriteBytesToFile(zarn::io::AsBytes("other"), At("new/deeper/a.txt")));
  EXPECT_EQ(ReadText(folder / "new/deeper/a.txt"), "other");
}

TEST_F(IOUtilityTest, ReplaceFileGoesThroughATemporaryFile) {
  // A missing source throws, while a rename that fails later returns false.
  EXPECT_EQ(ThrownMessage([&] { IOUtility::ReplaceFile(At("none"), At("t")); }),
            fmt::format("replace file exception : source file \"{}\" is not exsit", At("none")));
  WriteText(folder / "source", "new content");
  WriteText(folder / "target", "good old content");
  // The hook makes the step just before the rename fail. By then only the temporary file may have
  // been written, so the target must still hold its old content.
  zarn::io::Files::SetBeforeRenameHookForTesting([](auto&, auto&) { return false; });
  EXPECT_FALSE(IOUtility::ReplaceFile(At("source"), At("target")));
  EXPECT_EQ(ReadText(folder / "target"), "good old content");
  zarn::io::Files::SetBeforeRenameHookForTesting({});
  EXPECT_TRUE(IOUtility::ReplaceFile(At("source"), At("target")));
  EXPECT_EQ(ReadText(folder / "target"), "new content");
}

TEST_F(IOUtilityTest, FolderChecksAndDeletion) {
  // The result says whether the folder was there before the call. The first call gives false but
  // creates it, so the second gives true.
  EXPECT_FALSE(IOUtility::CheckDirectory(At("made")));
  EXPECT_TRUE(IOUtility::CheckDirectory(At("made")));

  WriteText(folder / "tree/a.txt", "a");
  WriteText(folder / "tree/sub/b.txt", "b");
  WriteText(folder / "tree/sub/deeper/c.txt", "c");
  // The whole content goes, nested folders included, but the named folder itself stays.
  EXPECT_TRUE(IOUtility::DeleteDiretory(At("tree")));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "tree"));
  EXPECT_TRUE(std::filesystem::is_empty(folder / "tree"));
  // With nothing to delete this still counts as success, whereas DeleteAllFiles reports false for
  // the same missing folder.
  EXPECT_TRUE(IOUtility::DeleteDiretory(At("missing")));
  EXPECT_FALSE(IOUtility::DeleteAllFiles(At("missing")));
}

TEST_F(IOUtilityTest, WalksAreInOrdinalOrder) {
  // Created out of order on purpose, so the walks can't pass by returning creation order.
  for (const char* f : {"r/b.txt", "r/a.meta", "r/B/x.txt", "r/a/z.txt", "r/a/y/w.meta", "r/a/y/v.txt"})
    WriteText(folder / f, "");
  auto root = At("r");
  // Ordinal order compares character codes, so "B" (0x42) comes before "a" (0x61). A folder is
  // followed by its own subfolders before its next sibling.
  EXPECT_EQ(IOUtility::GetAllDirectoryPaths(root),
            (std::vector<std::string>{root + "/B", root + "/a", root + "/a/y"}));
  // The files of a folder come before those of its subfolders, so "b.txt" precedes "B/x.txt"
  // although "B" sorts first.
  EXPECT_EQ(IOUtility::GetAllFilesInDirectory(root),
            (std::vector<std::string>{root + "/a.meta", root + "/b.txt", root + "/B/x.txt", root + "/a/z.txt",
                                      root + "/a/y/v.txt", root + "/a/y/w.meta"}));
  // The second argument names an ending to leave out, not one to select.
  EXPECT_EQ(IOUtility::GetAllFilesInDirectory(root, ".meta"),
            (std::vector<std::string>{root + "/b.txt", root + "/B/x.txt", root + "/a/z.txt", root + "/a/y/v.txt"}));
  EXPECT_EQ(ThrownMessage([&] { (void)IOUtility::GetAllFilesInDirectory(At("none")); }),
            fmt::format("Directory \"{}\" is not exist", At("none")));
  // The result is what follows the length of the base path. "/data/bundles" has 13 characters, so
  // "/a.ab" remains here, and "/a", being shorter than that, gives an empty text.
  EXPECT_EQ(IOUtility::GetRelativePath("/data/bundles/a.ab", "/data/bundles"), "/a.ab");
  EXPECT_EQ(IOUtility::GetRelativePath("/data/bundles2/a.ab", "/data/bundles"), "2/a.ab");  // prefix not checked
  EXPECT_EQ(IOUtility::GetRelativePath("/a", "/data/bundles"), "");
}

TEST_F(IOUtilityTest, CopiesAndMoves) {
  WriteText(folder / "src/top.txt", "top");
  WriteText(folder / "src/sub/inner.txt", "inner");

  // Only the files directly in the source are copied; "sub" is not even created.
  IOUtility::CopyDirectory(At("src"), At("flat"));
  EXPECT_EQ(Tree(folder / "flat"), (std::vector<std::string>{"top.txt"}));
  EXPECT_EQ(ThrownMessage([&] { IOUtility::CopyDirectory(At("none"), At("flat")); }),
            fmt::format("CopyDirectory exception : \"{}\" is not exsit", At("none")));

  WriteText(folder / "copy/top.txt", "existing top");
  WriteText(folder / "copy/sub/inner.txt", "existing inner");
  // Without overwriting, an existing top.txt at the first level makes the copy throw, and its
  // content stays.
  EXPECT_THROW(IOUtility::DirectoryCopy(At("src"), At("copy"), false), std::runtime_error);
  EXPECT_EQ(ReadText(folder / "copy/top.txt"), "existing top");
  // Removing the first-level clash is enough for the same call to succeed, even though
  // sub/inner.txt still exists in the target.
  std::filesystem::remove(folder / "copy/top.txt");
  IOUtility::DirectoryCopy(At("src"), At("copy"), false);
  EXPECT_EQ(ReadText(folder / "copy/top.txt"), "top");
  EXPECT_EQ(ReadText(folder / "copy/sub/inner.txt"), "inner");  // replaced below the first level
  EXPECT_THROW(IOUtility::DirectoryCopy(At("none"), At("copy2")), std::runtime_error);

  WriteText(folder / "moved/top.txt", "to be replaced");
  // First-level files are moved and replace those in the target. Subfolders are only copied, so
  // src keeps sub/inner.txt afterwards.
  IOUtility::DirectoryMove(At("src"), At("moved"));
  EXPECT_EQ(Tree(folder / "src"), (std::vector<std::string>{"sub", "sub/inner.txt"}));
  EXPECT_EQ(Tree(folder / "moved"), (std::vector<std::string>{"sub", "sub/inner.txt", "top.txt"}));
  EXPECT_EQ(ReadText(folder / "moved/top.txt"), "top");
}

TEST_F(IOUtilityTest, ArchivesAreWrittenWithTheJpgNameAndReadBack) {
  WriteText(folder / "in/dir/a.txt", "a");
  WriteText(folder / "in/dir/sub/b.txt", "b");
  WriteText(folder / "in/single.txt", "single");
  // The path "in/neither" does not exist; it is skipped and the call still succeeds.
  ASSERT_TRUE(IOUtility::CompressZip(At("out.zip"), {At("in/dir"), At("in/single.txt"), At("in/neither")}));
  EXPECT_TRUE(std::filesystem::exists(folder / "out.zip.jpg"));
  // Entries from a folder start with that folder's own name, while a single file is stored under
  // its bare name.
  EXPECT_EQ(Entries(At("out.zip.jpg")), (std::vector<std::string>{"dir/a.txt", "dir/sub/b.txt", "single.txt"}));
  // A name that already ends in ".jpg" gets no second ending.
  ASSERT_TRUE(IOUtility::CompressZip(At("kept.jpg"), {At("in/single.txt")}));
  EXPECT_TRUE(std::filesystem::exists(folder / "kept.jpg"));

  ASSERT_TRUE(IOUtility::ExtractZipFile(At("out.zip.jpg"), At("unpacked")));
  EXPECT_EQ(ReadText(folder / "unpacked/dir/sub/b.txt"), "b");
  EXPECT_TRUE(log.Contains(LogLevel::Message, "extract to"));

  ASSERT_TRUE(IOUtility::CompressDiretoryIntoZip(At("stored"), At("in"), 0, "pass"));
  // Here the names are relative to the given folder, without "in/" in front, and its own files
  // come before those of its subfolders.
  EXPECT_EQ(Entries(At("stored.jpg"), "pass"), (std::vector<std::string>{"single.txt", "dir/a.txt", "dir/sub/b.txt"}));
  auto reader = zarn::io::ZipReader::OpenFile(At("stored.jpg"), "pass");
  EXPECT_TRUE(reader->Entry(0)->isEncrypted);
  // A wrong password gives false rather than an exception.
  EXPECT_FALSE(IOUtility::ExtractZipFile(At("stored.jpg"), At("wrong"), true, "not the password"));
  ASSERT_TRUE(IOUtility::ExtractZipFile(At("stored.jpg"), At("right"), true, "pass"));
  EXPECT_EQ(ReadText(folder / "right/dir/a.txt"), "a");

  // The target name is already taken by the encrypted archive, which is deleted with a warning
  // first. The new list therefore holds none of the earlier entries, and it opens without a
  // password.
  ASSERT_TRUE(IOUtility::CompressDiretoryIntoZip(At("stored"), At("in/dir"), 9));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "has been delete"));
  EXPECT_EQ(Entries(At("stored.jpg")), (std::vector<std::string>{"a.txt", "sub/b.txt"}));
  EXPECT_EQ(ThrownMessage([&] { IOUtility::CompressDiretoryIntoZip(At("x"), At("none")); }),
            fmt::format("Zip Exeption : source directory \"{}\" is not exist !!!", At("none")));
}

TEST_F(IOUtilityTest, ExtractionConvertsBackslashesAndRefusesEscapes) {
  {
    // The inner block ends the writer's life before the archive is read again below.
    auto writer = zarn::io::ZipWriter::Create(At("win.zip"));
    ASSERT_TRUE(writer->AddBytes("a\\b\\c.txt", zarn::io::AsBytes("c")));
    ASSERT_TRUE(writer->Close());
  }
  ASSERT_TRUE(IOUtility::ExtractZipFile(At("win.zip"), At("t")));
  EXPECT_EQ(ReadText(folder / "t/a/b/c.txt"), "c");
  // From bytes, a backslash is not a separator and is refused.
  auto bytes = zarn::io::ToBytes(ReadText(folder / "win.zip"));
  EXPECT_THROW(IOUtility::ExtractZipFile(bytes, At("b")), std::runtime_error);

  {
    auto writer = zarn::io::ZipWriter::Create(At("evil.zip"));
    ASSERT_TRUE(writer->AddBytes("fine.txt", zarn::io::AsBytes("f")));
    // After conversion this name climbs two levels from the target folder "e", to the parent of
    // the test folder. The checks below look at one level up and at two.
    ASSERT_TRUE(writer->AddBytes("..\\..\\evil.txt", zarn::io::AsBytes("e")));
    ASSERT_TRUE(writer->Close());
  }
  EXPECT_FALSE(IOUtility::ExtractZipFile(At("evil.zip"), At("e")));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "refused"));
  EXPECT_FALSE(std::filesystem::exists(folder / "evil.txt"));
  EXPECT_FALSE(std::filesystem::exists(folder.Path().parent_path() / "evil.txt"));
  // The entry stored before the refused one must not appear either: one bad name stops the
  // extraction before anything is written.
  EXPECT_FALSE(std::filesystem::exists(folder / "e/fine.txt"));

  EXPECT_EQ(ThrownMessage([&] { IOUtility::ExtractZipFile(At("none.zip"), At("t")); }),
            fmt::format("zip file : {} is not exsit!!!", At("none.zip")));
  // Empty data gives false, while data that is present but not a zip throws.
  EXPECT_FALSE(IOUtility::ExtractZipFile(IOUtility::ByteView{}, At("t")));
  EXPECT_THROW(IOUtility::ExtractZipFile(zarn::io::ToBytes("not a zip"), At("t")), std::runtime_error);

  // The same tree is taken through bytes this time. Its entries start with "t/", which is why the
  // folder name appears again below "from-bytes".
  ASSERT_TRUE(IOUtility::CompressZip(At("ok"), {At("t")}));
  ASSERT_TRUE(IOUtility::ExtractZipFile(zarn::io::ToBytes(ReadText(folder / "ok.jpg")), At("from-bytes")));
  EXPECT_EQ(ReadText(folder / "from-bytes/t/a/b/c.txt"), "c");
}

namespace {

// The server process is started once for the suite and shared through a static pointer, which the
// suite's teardown deletes. Each test still gets its own folder and log from the base fixture.
struct IOUtilityDownloads : IOUtilityTest {
  static void SetUpTestSuite() {
    // Keeps requests to the loopback address from going through a proxy set in the environment.
    setenv("no_proxy", "127.0.0.1", 1);
    peer_ = new PeerProcess({"python3", PeersDir() + "/http_test_server.py"});
  }
  static void TearDownTestSuite() { delete peer_; }
  static std::string Url(const std::string& path) { return fmt::format("http://127.0.0.1:{}{}", peer_->Port(), path); }
  static inline PeerProcess* peer_ = nullptr;
};

// Must match what the test server sends for /bytes/n: byte i is i % 251, so byte 250 is 250 and
// byte 251 is 0 again. Since 251 is prime, a lost or doubled block of 256 or 1024 bytes shifts the
// pattern and is noticed.
std::string Pattern(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += static_cast<char>(i % 251);
  return out;
}

}  // namespace

TEST_F(IOUtilityDownloads, SynchronousDownloads) {
  // Without a port no URL below can work, so the test stops here.
  ASSERT_GT(peer_->Port(), 0);
  EXPECT_EQ(IOUtility::DownloadData(Url("/bytes/1000")), zarn::io::ToBytes(Pattern(1000)));
  EXPECT_THROW((void)IOUtility::DownloadData(Url("/status/404")), std::runtime_error);

  EXPECT_TRUE(IOUtility::DownloadFile(Url("/bytes/5000"), At("dl/file.bin")));
  EXPECT_EQ(ReadText(folder / "dl/file.bin"), Pattern(5000));
  EXPECT_TRUE(log.Contains(LogLevel::Message, fmt::format("file : {} has been download to {}", Url("/bytes/5000"), At("dl/file.bin"))));

  // An error status gives false and a log entry here, while DownloadData throws on one.
  EXPECT_FALSE(IOUtility::DownloadFile(Url("/status/500"), At("dl/file.bin")));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "status 500"));
  EXPECT_EQ(ReadText(folder / "dl/file.bin"), Pattern(5000));  // the good file stays
  // The failed attempt must leave no partial file beside the good one.
  EXPECT_EQ(Tree(folder / "dl"), (std::vector<std::string>{"file.bin"}));
}

TEST_F(IOUtilityDownloads, AsynchronousDownloadsCompleteOnTheMainThread) {
  ZarnDaemon::DoOnMainThread::ClearThread();
  auto mainThread = std::this_thread::get_id();
  // Empty means that the callback has not run yet, which a plain bool could not tell apart from a
  // reported failure.
  std::optional<bool> ok, failed;
  bool onMainThread = false;
  EXPECT_TRUE(IOUtility::DownloadFileAsync(Url("/bytes/3000"), At("async/a.bin"), [&](bool success, const std::string&) {
    ok = success;
    onMainThread = std::this_thread::get_id() == mainThread;
  }));
  EXPECT_TRUE(IOUtility::DownloadFileAsync(Url("/status/404"), At("async/b.bin"), [&](bool success, const std::string& error) {
    failed = success;
    EXPECT_NE(error.find("404"), std::string::npos);
  }));
  // Without a callback, the log line is the only sign of completion, so the loop below waits for
  // it.
  EXPECT_TRUE(IOUtility::DownloadFileAsync(Url("/bytes/10"), At("async/c.bin")));
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Completions are queued for the main thread, and this thread is it, so they run only while the
  // loop drains the queue. The five-second limit turns a lost completion into a failed check
  // instead of a hang.
  while ((!ok || !failed || !log.Contains("c.bin\"")) && std::chrono::steady_clock::now() < end) {
    ZarnDaemon::DoOnMainThread::RunQueuedActions();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(ok, true);
  EXPECT_TRUE(onMainThread);
  EXPECT_EQ(failed, false);
  EXPECT_EQ(ReadText(folder / "async/a.bin"), Pattern(3000));
  EXPECT_FALSE(std::filesystem::exists(folder / "async/b.bin"));
  EXPECT_TRUE(log.Contains(LogLevel::Message, fmt::format("\"{}\" download to \"{}\"", Url("/bytes/10"), At("async/c.bin"))));
}
