/*
 * Checks how packages are framed: a type byte, a three-byte length and a body. Most tests feed
 * bytes to a PackageReader in chosen pieces and record what its handler receives, because a TCP
 * stream may be cut anywhere. A shared stream of four packages serves for the splitting and
 * stopping tests, while the others build their own bytes to check body counting, empty packages
 * and refusal by header alone.
 */
#include "net/pomelo/PomeloPackage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZarnGamePlay::pomelo;
using zarn::io::ByteView;
using zarn::io::Bytes;

namespace {

// Copies the body into a string, so the record doesn't depend on the bytes the reader handed to
// the callback.
struct Seen {
  PackageType type;
  std::string body;
  friend bool operator==(const Seen&, const Seen&) = default;
};

// Lets googletest print a mismatch as type number and body instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << static_cast<int>(s.type) << ":" << s.body;
}

// 344 bytes in all: 16 for the handshake, 4 for the heartbeat, 304 for the data and 20 for the
// kick, headers included.
Bytes Stream() {
  Bytes out;
  AppendPackage(out, PackageType::Handshake, zarn::io::AsBytes(R"({"code":200})"));
  AppendPackage(out, PackageType::Heartbeat, {});
  AppendPackage(out, PackageType::Data, zarn::io::AsBytes(std::string(300, 'x')));
  AppendPackage(out, PackageType::Kick, zarn::io::AsBytes(R"({"reason":"bye"})"));
  return out;
}

const std::vector<Seen> kStreamPackages = {{PackageType::Handshake, R"({"code":200})"},
                                           {PackageType::Heartbeat, ""},
                                           {PackageType::Data, std::string(300, 'x')},
                                           {PackageType::Kick, R"({"reason":"bye"})"}};

// Feeds the stream in pieces of the given sizes (the last repeated).
std::vector<Seen> ReadInPieces(const Bytes& stream, const std::vector<std::size_t>& sizes) {
  PackageReader reader;
  std::vector<Seen> seen;
  std::size_t at = 0, piece = 0;
  while (at < stream.size()) {
    // The index stops at the last size, which then repeats, and the piece is cut to what is left
    // of the stream. A size of 0 at the end of the list would never finish.
    std::size_t n = std::min(sizes[std::min(piece++, sizes.size() - 1)], stream.size() - at);
    auto status = reader.Feed(ByteView(stream).subspan(at, n), [&](const PackageView& p) {
      seen.push_back({p.type, std::string(zarn::io::AsText(p.body))});
      return true;
    });
    EXPECT_TRUE(status.ok());
    at += n;
  }
  // Nothing may be left over once the last package has been handed on.
  EXPECT_EQ(reader.Pending(), 0u);
  EXPECT_EQ(reader.DataBodyBytes(), 300u);  // only the data package's body counts
  return seen;
}

}  // namespace

TEST(PomeloPackage, HeaderIsTypeAndThreeByteBigEndianLength) {
  // 0x012345 has three different bytes, so a wrong byte order or a dropped high byte shows in the
  // header.
  Bytes body(0x012345, 7);
  Bytes package = EncodePackage(PackageType::Data, body);
  ASSERT_EQ(package.size(), 4 + body.size());
  EXPECT_EQ((Bytes{package.begin(), package.begin() + 4}), (Bytes{4, 0x01, 0x23, 0x45}));
  EXPECT_EQ(EncodePackage(PackageType::Heartbeat), (Bytes{3, 0, 0, 0}));
  EXPECT_THROW((void)EncodePackage(PackageType::Data, Bytes(kMaxPackageBody + 1)), std::length_error);
}

TEST(PomeloPackage, AnySplitOfTheStreamGivesTheSamePackages) {
  const Bytes stream = Stream();
  // In {4, 12, 4, 1000} the cuts fall exactly between header and body: 4 and 12 are the handshake,
  // 4 is the heartbeat, and the last piece takes in the rest.
  const std::vector<std::vector<std::size_t>> splits = {
      {stream.size()},  // all four coalesced in one read
      {1},              // one byte at a time
      {2}, {3}, {5}, {4, 12, 4, 1000},
      {17, 4, 4, 1, 299},  // a heartbeat header alone in a read
  };
  for (const auto& sizes : splits) EXPECT_EQ(ReadInPieces(stream, sizes), kStreamPackages) << "first piece " << sizes[0];
}

TEST(PomeloPackage, TheBodyOfADataPackageCountsAsItArrives) {
  PackageReader reader;
  const Bytes data = EncodePackage(PackageType::Data, Bytes(1000, 'x'));
  const auto none = [](const PackageView&) { return true; };
  ASSERT_TRUE(reader.Feed(ByteView(data).first(4 + 100), none).ok());
  EXPECT_EQ(reader.DataBodyBytes(), 100u);  // a reply under way
  ASSERT_TRUE(reader.Feed(EncodePackage(PackageType::Heartbeat), none).ok());
  EXPECT_EQ(reader.DataBodyBytes(), 100u + 4u);  // inside the body, those are body bytes
  // 100 bytes of the body came first, then the 4 heartbeat bytes, which the reader took as body
  // too. Resuming at body offset 104 supplies the remaining 896 and completes the 1000.
  ASSERT_TRUE(reader.Feed(ByteView(data).subspan(4 + 104), none).ok());
  EXPECT_EQ(reader.DataBodyBytes(), 1000u);
  ASSERT_TRUE(reader.Feed(EncodePackage(PackageType::Heartbeat), none).ok());
  EXPECT_EQ(reader.DataBodyBytes(), 1000u);  // a heartbeat between packages is not
}

TEST(PomeloPackage, ZeroLengthPackageIsHandedOverWithItsHeader) {
  PackageReader reader;
  int heartbeats = 0;
  auto count = [&](const PackageView& p) { heartbeats += p.type == PackageType::Heartbeat; return true; };
  const Bytes heartbeat = EncodePackage(PackageType::Heartbeat);
  // Three of the four header bytes: the type is known but the length isn't complete, so nothing
  // may be handed over yet.
  ASSERT_TRUE(reader.Feed(ByteView(heartbeat).first(3), count).ok());
  EXPECT_EQ(heartbeats, 0);
  ASSERT_TRUE(reader.Feed(ByteView(heartbeat).subspan(3), count).ok());
  EXPECT_EQ(heartbeats, 1);  // not held back until more bytes come
}

TEST(PomeloPackage, UnknownTypesAndOverLongPackagesAreRefusedBeforeTheirBody) {
  // Several rows hold a header and no body, so the refusal can't depend on body bytes arriving.
  // The last declares 0x000401, which is 1025 against a limit of 1024.
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"type 0", {0, 0, 0, 1, 'x'}},
      {"type 6", {6, 0, 0, 0}},
      {"type 255", {255, 0, 0, 0}},
      {"one byte over the limit", {4, 0, 0x04, 0x01}},  // limit 1024 below
  };
  for (const auto& c : cases) {
    PackageReader reader(1024);
    int handed = 0;
    auto status = reader.Feed(c.bytes, [&](const PackageView&) { return ++handed, true; });
    EXPECT_FALSE(status.ok()) << c.what;
    EXPECT_EQ(handed, 0) << c.what;
    EXPECT_EQ(reader.Pending(), 0u) << c.what;
    // Spent: good bytes afterwards are not read either.
    EXPECT_FALSE(reader.Feed(EncodePackage(PackageType::Heartbeat), [&](const PackageView&) { return ++handed, true; }).ok());
    EXPECT_EQ(handed, 0) << c.what;
  }
  // A body of exactly the limit is still accepted, so the bound is inclusive.
  PackageReader atLimit(1024);
  int handed = 0;
  EXPECT_TRUE(atLimit.Feed(EncodePackage(PackageType::Data, Bytes(1024)), [&](const PackageView&) { return ++handed, true; }).ok());
  EXPECT_EQ(handed, 1);
}

TEST(PomeloPackage, HandlerCanStopTheReading) {
  const Bytes stream = Stream();
  PackageReader reader;
  std::vector<PackageType> seen;
  // Returning false after the heartbeat leaves the data and kick packages unread, though they were
  // in the same call. Feed still reports success: stopping is the handler's choice, not an error
  // in the stream.
  ASSERT_TRUE(reader.Feed(stream, [&](const PackageView& p) {
    seen.push_back(p.type);
    return p.type != PackageType::Heartbeat;
  }).ok());
  EXPECT_EQ(seen, (std::vector{PackageType::Handshake, PackageType::Heartbeat}));
}
