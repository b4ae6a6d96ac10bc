/*
 * Drives ZipWriter, ZipReader and ExtractZip over real archives in a temporary folder. Ordinary
 * archives come from ZipWriter, while those with odd names, links or counts come from
 * MakeRawArchive, which goes straight to libzip. Tests on the fixture extract into a target folder
 * that already holds a file, with a second file beside it. They then compare file contents or
 * folder listings, so a refusal has to show on disk as well as in the result. The tests at the end
 * need no target set up beforehand: they check the name rules, archives opened from memory and
 * names that hold NUL.
 */
#include "platform/io/ZipExtraction.h"
#include "platform/io/ZipReader.h"
#include "platform/io/ZipWriter.h"

#include "TestSupport.h"

#include <fmt/core.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

using namespace zarn::io;
using namespace zarn::io::testing;

namespace {

struct RawEntry {
  std::string name;
  std::string content;
  bool symlink = false;
};

// Writes entries exactly as named (libzip does not check names), so that
// hostile archives can be made.
void MakeRawArchive(const Path& path, const std::vector<RawEntry>& entries) {
  // The ASSERT macros here return from this helper alone, not from the test that called it. After
  // a failure the test goes on and meets a missing or incomplete archive.
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr);
  for (const auto& e : entries) {
    // The final 0 leaves the buffer owned by the caller. libzip reads it during zip_close, so the
    // entries must stay alive and unmoved until then, which is why the loop takes them by
    // reference and not as copies.
    zip_source_t* source = zip_source_buffer(archive, e.content.data(), e.content.size(), 0);
    // Without an overwrite flag libzip refuses a name that is already in the archive and gives -1,
    // so the entries of one call need distinct names.
    zip_int64_t index = zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_RAW);
    ASSERT_GE(index, 0) << e.name;
    // For Unix entries the file mode sits in the upper 16 bits of the external attributes, hence
    // the shift. The content of a link entry is the path it points to.
    if (e.symlink)
      zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
  }
  // The archive is written to disk here, so a bad source shows up at this call and not when the
  // entry was added.
  ASSERT_EQ(zip_close(archive), 0);
}

struct ZipTest : ::testing::Test {
  TempFolder folder;
  // Built from folder, so it must stay declared after it: members are initialised in order of
  // declaration.
  Path target = folder / "target";

  void SetUp() override {
    // One file inside the target and one outside it: the first shows whether extraction disturbs
    // existing files, the second whether anything climbs out.
    WriteText(target / "keep.txt", "kept");
    WriteText(folder / "outside.txt", "outside");
  }
};

}  // namespace

TEST_F(ZipTest, WriteAndReadBackAtEveryLevelAndEncryption) {
  // One character repeated 50,000 times deflates to far less than a tenth, which the size check
  // below relies on.
  std::string text(50'000, 'z');
  struct Case {
    int level;
    ZipEncryption encryption;
  } cases[] = {{0, ZipEncryption::None}, {1, ZipEncryption::None}, {9, ZipEncryption::None},
               {9, ZipEncryption::Traditional}, {6, ZipEncryption::Aes256}, {0, ZipEncryption::Aes256}};
  for (const auto& c : cases) {
    auto path = folder / "out.zip";
    auto writer = ZipWriter::Create(path);
    ASSERT_TRUE(writer);
    // The password stays empty for unencrypted entries, and the reader below opens the archive
    // with this same value.
    ZipEntryOptions options{c.level, c.encryption, c.encryption == ZipEncryption::None ? "" : "secret"};
    ASSERT_TRUE(writer->AddBytes("dir/a.txt", AsBytes(text), options));
    ASSERT_TRUE(writer->AddFolder("empty/"));
    ASSERT_TRUE(writer->Close());

    auto reader = ZipReader::OpenFile(path, options.password);
    ASSERT_TRUE(reader) << reader.error().message;
    ASSERT_EQ(reader->EntryCount(), 2u);
    auto info = *reader->Entry(0);
    EXPECT_EQ(info.name, "dir/a.txt");
    EXPECT_EQ(info.size, text.size());
    EXPECT_EQ(info.isEncrypted, c.encryption != ZipEncryption::None);
    // Level 0 without encryption stores the bytes as they are, so both sizes match. Level 0 with
    // AES meets neither branch, because AES adds bytes of its own to the stored data.
    if (c.level == 0 && c.encryption == ZipEncryption::None) {
      EXPECT_EQ(info.compressedSize, text.size());
    } else if (c.level > 0) {
      EXPECT_LT(info.compressedSize, text.size() / 10);
    }
    EXPECT_TRUE(reader->Entry(1)->isDirectory);

    std::size_t chunks = 0;
    std::string back;
    // Asks for the entry in pieces of 4096 bytes and joins them again, so a lost, repeated or
    // reordered piece would show in the comparison.
    ASSERT_TRUE(reader->Read(0, [&](ByteView chunk) {
      ++chunks;
      back += AsText(chunk);
      return true;
    }, 4096));
    EXPECT_EQ(back, text);
    // Integer division makes this a lower bound: 50,000 / 4096 gives 12, while pieces of at most
    // 4096 bytes need 13.
    EXPECT_GE(chunks, text.size() / 4096);

    if (c.encryption != ZipEncryption::None) {
      // Opening works even with a wrong password, since the zip directory is not encrypted. The
      // password matters once the data of an entry is read.
      auto wrong = ZipReader::OpenFile(path, "wrong");
      ASSERT_TRUE(wrong);
      EXPECT_FALSE(wrong->ReadAll(0)) << "level " << c.level;
      auto none = ZipReader::OpenFile(path);
      EXPECT_FALSE(none->ReadAll(0));
    }
  }
  ZipEntryOptions badLevel;
  // One above 9, the highest level used in the cases, and refused when the entry is added.
  badLevel.level = 10;
  EXPECT_FALSE(ZipWriter::Create(folder / "x.zip")->AddBytes("a", AsBytes("b"), badLevel));
}

TEST_F(ZipTest, ExtractsNestedFilesAndFolderEntries) {
  auto path = folder / "good.zip";
  // The folder a/b has no entry of its own and must be made for c.txt. The name ./d//e.txt has to
  // lose its dot and its empty part and land as d/e.txt.
  MakeRawArchive(path, {{"x/", ""}, {"x/y.txt", "y"}, {"a/b/c.txt", "c"}, {"./d//e.txt", "e"}});
  auto reader = ZipReader::OpenFile(path);
  ASSERT_TRUE(reader);
  ASSERT_TRUE(ExtractZip(*reader, target));
  EXPECT_EQ(ReadText(target / "x" / "y.txt"), "y");
  EXPECT_EQ(ReadText(target / "a" / "b" / "c.txt"), "c");
  EXPECT_EQ(ReadText(target / "d" / "e.txt"), "e");
  // Compares the whole listing, so a leftover temporary file or a lost keep.txt would fail here
  // too.
  EXPECT_EQ(Tree(target), (std::vector<std::string>{"a", "a/b", "a/b/c.txt", "d", "d/e.txt", "keep.txt", "x", "x/y.txt"}));
}

TEST_F(ZipTest, ReplaceFalseKeepsExistingFilesWhole) {
  auto path = folder / "over.zip";
  MakeRawArchive(path, {{"keep.txt", "from the archive"}, {"new.txt", "new"}});
  ZipExtractOptions options;
  options.replaceExisting = false;
  // A name that already exists is no error with replaceExisting off: the call succeeds, passes
  // over keep.txt and still writes new.txt.
  ASSERT_TRUE(ExtractZip(*ZipReader::OpenFile(path), target, options));
  EXPECT_EQ(ReadText(target / "keep.txt"), "kept");
  EXPECT_EQ(ReadText(target / "new.txt"), "new");
  // The default options do replace, so the same archive now overwrites keep.txt.
  ASSERT_TRUE(ExtractZip(*ZipReader::OpenFile(path), target));
  EXPECT_EQ(ReadText(target / "keep.txt"), "from the archive");
}

TEST_F(ZipTest, HostileOrDamagedArchivesAreRefusedAndWriteNothing) {
  // A good archive, to damage below.
  auto good = folder / "good.zip";
  MakeRawArchive(good, {{"a.txt", std::string(20'000, 'a') + "unique tail"}, {"b.txt", "b"}});
  auto goodBytes = ReadText(good);

  auto bomb = folder / "bomb.zip";
  {
    auto writer = ZipWriter::Create(bomb);
    // 20u << 20 is 20 MiB of zeros, which deflate packs into roughly 20 KB.
    ASSERT_TRUE(writer->AddBytes("zeros.bin", Bytes(20u << 20, 0)));  // about 1000:1
    ASSERT_TRUE(writer->Close());
  }

  // The cases made from entries put a harmless fine.txt first. Since the folder must be unchanged
  // afterwards, the bad second entry has to be found before the first one is written. In
  // "truncated", 30 bytes are cut: the 22-byte end record and the last 8 bytes of the directory
  // before it.
  struct Case {
    std::string label;
    std::vector<RawEntry> entries;  // empty: use bytes
    std::string bytes;
  } cases[] = {
      {"parent", {{"fine.txt", "f"}, {"../x", "x"}}, {}},
      {"absolute", {{"fine.txt", "f"}, {"/abs", "x"}}, {}},
      {"climbs after a folder", {{"fine.txt", "f"}, {"a/../../x", "x"}}, {}},
      {"drive prefix", {{"fine.txt", "f"}, {"C:/x", "x"}}, {}},
      {"backslash escape", {{"fine.txt", "f"}, {"..\\x", "x"}}, {}},
      {"symbolic link", {{"fine.txt", "f"}, {"link", "../outside.txt", true}}, {}},
      {"truncated", {}, goodBytes.substr(0, goodBytes.size() - 30)},
      {"cut in half", {}, goodBytes.substr(0, goodBytes.size() / 2)},
      {"not an archive", {}, "just some text, not a zip"},
      {"bomb", {}, ReadText(bomb)},
  };
  // Taken after good.zip and bomb.zip are made, so that they count as part of the expected
  // listing.
  auto before = Tree(folder.Path());
  for (const auto& c : cases) {
    auto path = folder / "case.zip";
    if (c.entries.empty()) WriteText(path, c.bytes);
    else MakeRawArchive(path, c.entries);
    auto reader = ZipReader::OpenFile(path);
    // A refusal may come from opening or from extracting. The short circuit keeps a failed reader
    // from being dereferenced.
    bool refused = !reader || !ExtractZip(*reader, target);
    EXPECT_TRUE(refused) << c.label;
    // The case archive lies in the folder that is listed next, so it must go before the
    // comparison.
    std::filesystem::remove(path);
    EXPECT_EQ(Tree(folder.Path()), before) << c.label;
    EXPECT_EQ(ReadText(target / "keep.txt"), "kept") << c.label;
    EXPECT_EQ(ReadText(folder / "outside.txt"), "outside") << c.label;
    // An absolute name would land outside the temporary folder, where the listing cannot see it.
    EXPECT_FALSE(std::filesystem::exists("/abs")) << c.label;
  }
}

TEST_F(ZipTest, CorruptEntryFailsItsChecksumAndLeavesNoHalfFile) {
  auto path = folder / "corrupt.zip";
  std::string content;
  // Irregular numbers keep the compressed data long, so that a third of the way into the file
  // falls inside it and not in a header.
  for (int i = 0; i < 5000; ++i) content += std::to_string(i * 7919 % 10007) + ",";
  MakeRawArchive(path, {{"data.txt", content}});
  std::string bytes = ReadText(path);
  // XOR with a nonzero value is sure to change the byte, and the file keeps its length. The
  // directory stays intact, so the archive still opens and the damage shows during extraction.
  bytes[bytes.size() / 3] ^= 0x55;  // inside the compressed data
  WriteText(path, bytes);
  WriteText(target / "data.txt", "old data");

  auto reader = ZipReader::OpenFile(path);
  ASSERT_TRUE(reader);
  EXPECT_FALSE(ExtractZip(*reader, target));
  // The default options would replace this file, yet the old text must survive when the new data
  // turns out bad.
  EXPECT_EQ(ReadText(target / "data.txt"), "old data");
  EXPECT_EQ(Tree(target), (std::vector<std::string>{"data.txt", "keep.txt"}));
}

TEST_F(ZipTest, SymbolicLinkInTheTargetCannotLeadOut) {
  std::filesystem::create_directory(folder / "elsewhere");
  std::filesystem::create_directory_symlink(folder / "elsewhere", target / "link");
  auto path = folder / "through-link.zip";
  // The name link/evil.txt is harmless as text, so a check of names alone would let it pass. The
  // folder on disk has to be looked at as well.
  MakeRawArchive(path, {{"link/evil.txt", "evil"}});
  EXPECT_FALSE(ExtractZip(*ZipReader::OpenFile(path), target));
  EXPECT_TRUE(std::filesystem::is_empty(folder / "elsewhere"));
}

TEST_F(ZipTest, BackslashesAreSeparatorsOnlyWhenAskedAndStillChecked) {
  auto path = folder / "windows.zip";
  MakeRawArchive(path, {{"dir\\file.txt", "w"}});
  // By default a backslash gets the archive refused; it is not written as a file with a backslash
  // in its name.
  EXPECT_FALSE(ExtractZip(*ZipReader::OpenFile(path), target));
  ZipExtractOptions windows;
  windows.backslashIsSeparator = true;
  ASSERT_TRUE(ExtractZip(*ZipReader::OpenFile(path), target, windows));
  EXPECT_EQ(ReadText(target / "dir" / "file.txt"), "w");

  // Written over the same path, which ZIP_TRUNCATE empties first. With backslashes as separators
  // the name reads dir/../../x, which climbs out of the target.
  MakeRawArchive(path, {{"dir\\..\\..\\x", "x"}});
  EXPECT_FALSE(ExtractZip(*ZipReader::OpenFile(path), target, windows));
}

TEST_F(ZipTest, EntryCountAndTotalSizeAreCapped) {
  auto path = folder / "many.zip";
  MakeRawArchive(path, {{"a", "1234"}, {"b", "5678"}, {"c", "9"}});
  ZipExtractOptions few;
  few.maxEntries = 2;
  EXPECT_FALSE(ExtractZip(*ZipReader::OpenFile(path), target, few));
  ZipExtractOptions small;
  // The contents add up to 4 + 4 + 1 = 9 bytes, one more than this cap.
  small.maxTotalBytes = 8;
  EXPECT_FALSE(ExtractZip(*ZipReader::OpenFile(path), target, small));
  // Entries a and b would have fitted both caps, but neither may be written once the whole is
  // refused.
  EXPECT_EQ(Tree(target), (std::vector<std::string>{"keep.txt"}));
}

TEST(ZipEntryRelativePath, NamesAreNormalisedOrRefused) {
  // Only a part that is exactly ".." is refused, so "a..b" and "..." pass, while "a/../x" fails
  // although it would stay inside. A drive prefix counts in the first part left after "./" is
  // dropped: "./C:x" fails and "a/C:x" passes. Names with no part left, such as "./", are refused.
  struct Case {
    const char* name;
    const char* expected;  // null: refused
  } cases[] = {
      {"a.txt", "a.txt"}, {"a/b/c.txt", "a/b/c.txt"}, {"dir/", "dir"}, {"./a//b", "a/b"},
      {"a..b/c", "a..b/c"}, {"...", "..."}, {"", nullptr}, {"/", nullptr}, {"/abs", nullptr},
      {"..", nullptr}, {"../x", nullptr}, {"a/../x", nullptr}, {"a/..", nullptr}, {"C:x", nullptr},
      {"c:/x", nullptr}, {"./C:x", nullptr}, {"a/C:x", "a/C:x"}, {"a\\b", nullptr}, {".", nullptr}, {"./", nullptr},
  };
  for (const auto& c : cases) {
    auto result = ZipEntryRelativePath(c.name, false);
    if (c.expected) {
      ASSERT_TRUE(result) << c.name << ": " << result.error().message;
      EXPECT_EQ(*result, c.expected);
    } else {
      EXPECT_FALSE(result) << c.name;
    }
  }
  EXPECT_EQ(*ZipEntryRelativePath("a\\b\\c", true), "a/b/c");
  // Once the backslash is a separator this name is absolute, and is refused like "/abs".
  EXPECT_FALSE(ZipEntryRelativePath("\\abs", true));
}

TEST(ZipReader, OpensArchivesHeldInMemory) {
  TempFolder folder;
  auto path = folder / "m.zip";
  MakeRawArchive(path, {{"m.txt", "memory"}});
  auto bytes = ToBytes(ReadText(path));
  auto reader = ZipReader::OpenBytes(std::move(bytes));
  ASSERT_TRUE(reader);
  EXPECT_EQ(AsText(*reader->ReadAll(0)), "memory");
  // Begins with the signature of a local file header but has no directory behind it, so the
  // signature alone must not be enough.
  EXPECT_FALSE(ZipReader::OpenBytes(ToBytes("PK\x03\x04 nonsense")));
  EXPECT_FALSE(ZipReader::OpenBytes({}));
}

// libzip reads a NUL inside a stored name as a space; the reader flags such
// names from the central directory, also behind zip64 end records.
TEST(ZipReader, FlagsStoredNamesThatHoldNul) {
  TempFolder folder;
  // Patches the finished file in place. The replacement must be as long as the marker, or the
  // offsets stored in the archive would no longer fit. It loops because a zip holds each name
  // twice, in the local header and in the central directory.
  auto rewrite = [](const Path& path, const std::string& marker, const std::string& replacement) {
    std::string bytes = ReadText(path);
    for (auto at = bytes.find(marker); at != std::string::npos; at = bytes.find(marker, at + 1))
      bytes.replace(at, marker.size(), replacement);
    WriteText(path, bytes);
  };
  // The explicit length keeps the NUL: built from the literal alone, the string would end after
  // "evil".
  const std::string nul("evil\0", 5);
  // With the extra entry added below, the counts are 2 and 65,537. The second does not fit the
  // 16-bit count of the plain end record, so libzip must write the zip64 records.
  for (std::size_t count : {std::size_t{1}, std::size_t{0x10000}}) {
    SCOPED_TRACE(count);
    auto path = folder / "names.zip";
    std::vector<RawEntry> entries;
    for (std::size_t i = 0; i < count; ++i) entries.push_back({fmt::format("e{}", i), ""});
    // Placed last, at index count, so that the whole directory has to be walked correctly for the
    // flag to land on the right entry.
    entries.push_back({"evilQ/x.txt", "x"});
    MakeRawArchive(path, entries);
    rewrite(path, "evilQ", nul);
    EXPECT_EQ(ReadText(path).find("PK\x06\x06") != std::string::npos, count > 0xFFFF);  // zip64 end record
    for (bool inMemory : {false, true}) {
      auto reader = inMemory ? ZipReader::OpenBytes(ToBytes(ReadText(path))) : ZipReader::OpenFile(path);
      ASSERT_TRUE(reader) << reader.error().message;
      ASSERT_EQ(reader->EntryCount(), count + 1);
      auto evil = reader->Entry(count);
      EXPECT_TRUE(evil->nameHasNul);
      EXPECT_EQ(evil->name, "evil /x.txt");
      EXPECT_FALSE(reader->Entry(0)->nameHasNul);
      EXPECT_FALSE(reader->Entry(count - 1)->nameHasNul);
      EXPECT_FALSE(ExtractZip(*reader, folder / "target"));
    }
  }
}
