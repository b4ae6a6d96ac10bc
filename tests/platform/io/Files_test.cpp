/*
 * Runs the file functions against real files in a temporary folder and judges them by what is on
 * disk afterwards. Most tests write a starting state, make a call and then read the folder back,
 * because a result that reports success proves little alone. Failures arrive as values whose error
 * has a code, a message and NotFound(), and the tests pin down which of these a caller can rely
 * on. The hook before the rename is set on Files itself, so the fixture has to take it out again
 * after each test.
 */
#include "platform/io/Files.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

using namespace zarn::io;
using namespace zarn::io::testing;

namespace {

struct FilesTest : ::testing::Test {
  TempFolder folder;
  // GoogleTest calls this even when an ASSERT has ended the test early, so a hook that refuses
  // renames cannot leak into the next test and make its replaces fail.
  void TearDown() override { Files::SetBeforeRenameHookForTesting({}); }
};

// Keeps the order of the paths, so comparing the result checks the sorting as well as the names.
std::vector<std::string> Names(const std::vector<Path>& paths) {
  std::vector<std::string> out;
  for (const auto& p : paths) out.push_back(p.filename().string());
  return out;
}

}  // namespace

TEST_F(FilesTest, ReadTellsMissingFromOtherFailures) {
  auto missing = Files::ReadBytes(folder / "none");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().NotFound());
  EXPECT_FALSE(std::filesystem::exists(folder / "none"));  // reading never creates

  // A folder is there but cannot be read as text. The error must not say NotFound, or a caller
  // that starts afresh on a missing file would do so over something that exists.
  auto aFolder = Files::ReadText(folder.Path());
  ASSERT_FALSE(aFolder);
  EXPECT_FALSE(aFolder.error().NotFound());

  WriteText(folder / "lines.txt", "a\r\nb\n");
  EXPECT_EQ(*Files::ReadText(folder / "lines.txt"), "a\r\nb\n");
}

TEST_F(FilesTest, ListingsAreSortedByOrdinalName) {
  // Ordinal order compares unsigned bytes: digits (0x30 on), capitals (0x41 on), "_" (0x5F), small
  // letters (0x61 on), then the UTF-8 lead byte 0xC3. "10" comes before "9" because '1' is less
  // than '9'; numbers inside names have no meaning here.
  for (const char* name : {"b", "a", "B", "_x", "10", "9", "\xc3\xa9"}) WriteText(folder / name, "");
  for (const char* name : {"sub2", "Sub1", "sub10"}) std::filesystem::create_directory(folder / name);
  EXPECT_EQ(Names(*Files::ListFiles(folder.Path())),
            (std::vector<std::string>{"10", "9", "B", "_x", "a", "b", "\xc3\xa9"}));
  EXPECT_EQ(Names(*Files::ListFolders(folder.Path())), (std::vector<std::string>{"Sub1", "sub10", "sub2"}));
  EXPECT_FALSE(Files::ListFiles(folder / "missing"));
}

TEST_F(FilesTest, AtomicReplaceLeavesNoTemporaryAndInterruptedReplaceKeepsTheOldFile) {
  auto target = folder / "settings.json";
  ASSERT_TRUE(Files::ReplaceAtomically(target, AsBytes("old")));
  ASSERT_TRUE(Files::ReplaceAtomically(target, AsBytes("new")));
  EXPECT_EQ(ReadText(target), "new");
  EXPECT_EQ(Tree(folder.Path()), (std::vector<std::string>{"settings.json"}));

  Path leftOver;
  // The hook runs when the temporary is fully written but not yet renamed. Returning false stops
  // there, so the target still holds its old bytes and the temporary keeps the new ones.
  Files::SetBeforeRenameHookForTesting([&](const Path& temporary, const Path&) {
    leftOver = temporary;
    return false;  // the "crash"
  });
  auto interrupted = Files::ReplaceAtomically(target, AsBytes("half-done"));
  EXPECT_FALSE(interrupted);
  EXPECT_EQ(ReadText(target), "new");
  EXPECT_EQ(ReadText(leftOver), "half-done");  // as a crash would leave it

  Files::SetBeforeRenameHookForTesting({});
  // The temporary left by the interrupted replace is still in the folder and must not get in the
  // way of the next one.
  EXPECT_TRUE(Files::ReplaceAtomically(target, AsBytes("after")));
  EXPECT_EQ(ReadText(target), "after");
  EXPECT_FALSE(Files::ReplaceAtomically(folder / "no-folder" / "x", AsBytes("x")));
}

TEST_F(FilesTest, CopyAndMove) {
  WriteText(folder / "src.txt", "source");
  WriteText(folder / "existing.txt", "existing");

  auto refused = Files::Copy(folder / "src.txt", folder / "existing.txt", false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, std::errc::file_exists);
  EXPECT_EQ(ReadText(folder / "existing.txt"), "existing");

  EXPECT_TRUE(Files::Copy(folder / "src.txt", folder / "existing.txt", true));
  EXPECT_EQ(ReadText(folder / "existing.txt"), "source");
  EXPECT_TRUE(Files::Copy(folder / "src.txt", folder / "fresh.txt", false));
  // Overwriting is allowed here, so only the missing source can make the copy fail. It must do so
  // before the existing target is emptied, as the next check shows.
  EXPECT_FALSE(Files::Copy(folder / "missing.txt", folder / "fresh.txt", true));
  EXPECT_EQ(ReadText(folder / "fresh.txt"), "source");

  WriteText(folder / "moved.txt", "to be replaced");
  EXPECT_TRUE(Files::Move(folder / "src.txt", folder / "moved.txt"));
  EXPECT_EQ(ReadText(folder / "moved.txt"), "source");
  EXPECT_FALSE(std::filesystem::exists(folder / "src.txt"));
  EXPECT_EQ(Tree(folder.Path()), (std::vector<std::string>{"existing.txt", "fresh.txt", "moved.txt"}));
}

TEST_F(FilesTest, TreesAreCreatedAndRemoved) {
  EXPECT_TRUE(Files::CreateFolders(folder / "a" / "b" / "c"));
  WriteText(folder / "a" / "b" / "c" / "f.txt", "x");
  EXPECT_TRUE(Files::IsFolder(folder / "a" / "b"));
  EXPECT_TRUE(Files::IsFile(folder / "a" / "b" / "c" / "f.txt"));
  WriteText(folder / "file", "x");
  // Something that exists under the name counts as success only if it is a folder.
  EXPECT_FALSE(Files::CreateFolders(folder / "file"));
  EXPECT_FALSE(Files::CreateFolders(folder / "file" / "below"));

  EXPECT_TRUE(Files::RemoveTree(folder / "a"));
  EXPECT_FALSE(std::filesystem::exists(folder / "a"));
  EXPECT_TRUE(Files::RemoveTree(folder / "a"));  // missing is fine
  errno = EACCES;  // a removal that succeeds is a success whatever errno held before
  EXPECT_TRUE(Files::RemoveFile(folder / "file"));
  EXPECT_FALSE(std::filesystem::exists(folder / "file"));
  EXPECT_TRUE(Files::RemoveFile(folder / "file"));  // missing is fine
}

TEST_F(FilesTest, AtomicWriterDiscardsItsTemporaryWithoutCommit) {
  {
    // The writer lives only in this inner block. Leaving it without Commit must delete the
    // temporary, and since the target is made by the commit, the folder ends up empty.
    auto writer = AtomicFileWriter::Create(folder / "out.bin");
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->Write(AsBytes("partial")));
  }
  EXPECT_TRUE(Tree(folder.Path()).empty());
}

// Only regular files are read, and a bound holds before a byte is read: a
// FIFO without a writer, a device and a folder are refused by name at once.
TEST_F(FilesTest, ReadsTakeRegularFilesWithinTheirBound) {
  // A plain open of a FIFO for reading waits until a writer appears, so a reader that opened first
  // and checked the type later would hang here instead of failing.
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  WriteText(folder / "ten.txt", "0123456789");
  struct Case {
    Path path;
    std::uint64_t bound;
    const char* says;  // nullptr: read whole
  } cases[] = {
      {folder / "fifo", Files::kNoLimit, "\": it is a FIFO, not a regular file"},
      {"/dev/zero", Files::kNoLimit, "\"/dev/zero\": it is a character device, not a regular file"},
      {folder.Path(), Files::kNoLimit, "Is a directory"},
      {folder / "ten.txt", 9, "ten.txt\": it holds more than the 9 bytes allowed"},
      {folder / "ten.txt", 10, nullptr},
  };
  for (const auto& c : cases) {
    auto read = Files::ReadText(c.path, c.bound);
    if (!c.says) {
      ASSERT_TRUE(read) << read.error().message;
      EXPECT_EQ(*read, "0123456789");
      continue;
    }
    ASSERT_FALSE(read) << c.path;
    EXPECT_FALSE(read.error().NotFound());
    EXPECT_NE(read.error().message.find(c.says), std::string::npos) << read.error().message;
  }
}

TEST_F(FilesTest, TemporaryNamesAreTheAtomicWritersOwn) {
  // A temporary is named "." + target name + "." + process id + "-" + number + ".tmp":
  // ".a.1-17.tmp" belongs to target "a", process 1, number 17. Each refused case breaks one part:
  // no leading dot, no number, letters or a sign in the process id, an empty target name, another
  // ending, or an id too large for an integer type.
  struct Case {
    const char* name;
    bool temporary;
  } cases[] = {
      {".TemporaryData.json.1234-0.tmp", true}, {".a.1-17.tmp", true},   {"TemporaryData.json.1234-0.tmp", false},
      {".a.1234.tmp", false},                    {".a.x1-0.tmp", false}, {".a.1-0.temp", false},
      {"..1-0.tmp", false},                      {"notes.tmp", false},   {".a.1-.tmp", false},
      {".a.-1-0.tmp", false},                    {".a.99999999999999999999-0.tmp", false},  // no process id
  };
  for (const auto& c : cases) EXPECT_EQ(Files::IsTemporaryName(c.name), c.temporary) << c.name;
  // What the writer makes is such a name.
  auto writer = AtomicFileWriter::Create(folder / "target.json");
  ASSERT_TRUE(writer);
  const auto made = Tree(folder.Path());
  ASSERT_EQ(made.size(), 1u);
  EXPECT_TRUE(Files::IsTemporaryName(Path(made.front()).filename().string())) << made.front();
}

// What killed writers left goes at any depth; this process's own temporaries,
// other files named ".tmp" and resumable ".part" downloads stay.
TEST_F(FilesTest, AbandonedTemporariesOfOtherProcessesAreRemoved) {
  const std::string own = ".b.json." + std::to_string(::getpid()) + "-0.tmp";
  // Process 1 normally exists, yet its temporary is expected to go as well: what spares a file is
  // carrying this process's own id, not that its writer is still running.
  for (const char* name : {".a.json.999999999-0.tmp", "deep/er/.main_map.1-3.tmp", "notes.tmp", "picture.png.part"})
    WriteText(folder / name, "half");
  WriteText(folder / own, "mine");
  auto removed = Files::RemoveAbandonedTemporaries(folder.Path());
  ASSERT_TRUE(removed) << removed.error().message;
  EXPECT_EQ(*removed, 2);
  // The folder "deep/er" stays although its only file was removed; the clean-up takes files and
  // leaves folders.
  EXPECT_EQ(Tree(folder.Path()), (std::vector<std::string>{own, "deep", "deep/er", "notes.tmp", "picture.png.part"}));
  EXPECT_FALSE(Files::RemoveAbandonedTemporaries(folder / "missing"));
}

// A failed write names the file it was for, not its temporary.
TEST_F(FilesTest, AFailedWriteNamesItsTarget) {
  auto writer = AtomicFileWriter::Create(folder / "target.json");
  ASSERT_TRUE(writer);
  Files::SetBeforeRenameHookForTesting([](const Path&, const Path&) { return false; });
  auto committed = writer->Commit();
  ASSERT_FALSE(committed);
  // The closing quote matters: a temporary's name goes on after "target.json" with the process id,
  // so only the target's own path has the quote right behind it.
  EXPECT_NE(committed.error().message.find("target.json\""), std::string::npos) << committed.error().message;
}
