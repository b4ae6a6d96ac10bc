#include "net/pomelo/PomeloProtobuf.h"

#include <fmt/core.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

using namespace ZarnGamePlay::pomelo;
using zarn::io::ByteView;
using zarn::io::Bytes;
using zarn::io::Json;

namespace {

// One schema in the servers' source form and, as they send it in the
// handshake, in their parsed form.
const Json kSource = Json::parse(R"({"onX": {
  "required uInt32 id": 1, "optional sInt32 delta": 2, "repeated uInt32 items": 3, "optional string name": 4,
  "repeated Sub subs": 5, "message Sub": {"required int32 v": 1}, "repeated double ws": 6, "optional float f": 7},
  "onTop": {"optional Shared s": 1}, "message Shared": {"required string t": 1},
  "onDeep": {"optional Deep d": 1}, "message Deep": {"optional Deep d": 1},
  "onWide": {"optional uInt64 big": 1}})");
const Json kParsed = Json::parse(R"({"onX":{"id":{"option":"required","type":"uInt32","tag":1},
  "delta":{"option":"optional","type":"sInt32","tag":2},"items":{"option":"repeated","type":"uInt32","tag":3},
  "name":{"option":"optional","type":"string","tag":4},"subs":{"option":"repeated","type":"Sub","tag":5},
  "ws":{"option":"repeated","type":"double","tag":6},"f":{"option":"optional","type":"float","tag":7},
  "__messages":{"Sub":{"v":{"option":"required","type":"int32","tag":1},"__messages":{},"__tags":{"1":"v"}}},
  "__tags":{"1":"id","2":"delta","3":"items","4":"name","5":"subs","6":"ws","7":"f"}}})");

const Json kMessage = Json::parse(R"({"id": 300, "delta": -3, "items": [1, 2], "name": "hi",
  "subs": [{"v": 1}, {"v": -1}], "ws": [0.5], "f": 1.5})");
// What the npm codec (pomelo-protobuf 0.4.0) writes for kMessage.
const Bytes kWire = {0x08, 0xac, 0x02, 0x10, 0x05, 0x18, 0x02, 0x01, 0x02, 0x22, 0x02, 0x68, 0x69, 0x2a, 0x02, 0x08,
                     0x02, 0x2a, 0x02, 0x08, 0x01, 0x31, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xe0, 0x3f,
                     0x3d, 0x00, 0x00, 0xc0, 0x3f};

// Both decoders on the same bytes: the value and the player data store's
// nodes must agree (the same tree, or both refusing).
zarn::io::Result<Json> Decode(const ProtobufSchemas& schemas, std::string_view route, ByteView wire) {
  auto value = schemas.Decode(route, wire);
  auto node = schemas.DecodeNode(route, wire);
  EXPECT_EQ(value.ok(), node.ok()) << route;
  if (value.ok() && node.ok()) {
    EXPECT_EQ(node->ToJson().dump(), value->dump()) << route;
  }
  return value;
}

Bytes Encoded(const ProtobufSchemas& schemas, std::string_view route, const Json& message) {
  Bytes out;
  auto status = schemas.Encode(route, message, out);
  EXPECT_TRUE(status.ok()) << (status.ok() ? "" : status.error().message);
  return out;
}

}  // namespace

TEST(PomeloProtobuf, BothSchemaFormsWriteAndReadTheServersBytes) {
  for (const Json* form : {&kSource, &kParsed}) {
    auto schemas = ProtobufSchemas::FromJson(*form);
    EXPECT_EQ(Encoded(schemas, "onX", kMessage), kWire);
    auto decoded = Decode(schemas, "onX", kWire);
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    EXPECT_EQ(*decoded, kMessage);
    EXPECT_EQ(decoded->dump(), kMessage.dump());  // the same member order
  }
}

TEST(PomeloProtobuf, SignedFieldsAreZigzagAndNumbersRoundTrip) {
  auto schemas = ProtobufSchemas::FromJson(kSource);
  struct Case {
    std::int64_t value;
    Bytes wire;  // key 0x10, then the zigzag varint
  } cases[] = {{0, {0x10, 0x00}}, {-1, {0x10, 0x01}}, {1, {0x10, 0x02}}, {-64, {0x10, 0x7f}}, {64, {0x10, 0x80, 0x01}},
               {2147483647, {0x10, 0xfe, 0xff, 0xff, 0xff, 0x0f}}, {-2147483648LL, {0x10, 0xff, 0xff, 0xff, 0xff, 0x0f}}};
  for (const auto& c : cases) {
    Json message = {{"id", 1}, {"delta", c.value}};
    Bytes wire = Encoded(schemas, "onX", message);
    EXPECT_EQ(Bytes(wire.begin() + 2, wire.end()), c.wire) << c.value;
    auto back = Decode(schemas, "onX", wire);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ((*back)["delta"], c.value);
  }
  // Floats in number fields are cut toward zero, as the servers' codec does.
  EXPECT_EQ(Encoded(schemas, "onX", {{"id", 7.9}}), (Bytes{0x08, 0x07}));
}

TEST(PomeloProtobuf, MessageTypesAreFoundNestedOrAtTheTopLevel) {
  auto schemas = ProtobufSchemas::FromJson(kSource);
  Json message = {{"s", {{"t", "ok"}}}};
  Bytes wire = Encoded(schemas, "onTop", message);
  EXPECT_EQ(wire, (Bytes{0x0a, 0x04, 0x0a, 0x02, 'o', 'k'}));
  auto back = Decode(schemas, "onTop", wire);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, message);
  // A nested message of 128 bytes or more has a two-byte length.
  Json longer = {{"s", {{"t", std::string(200, 'x')}}}};
  Bytes longWire = Encoded(schemas, "onTop", longer);
  ASSERT_EQ(longWire.size(), 1u + 2u + 1u + 2u + 200u);
  EXPECT_EQ((Bytes{longWire.begin(), longWire.begin() + 7}), (Bytes{0x0a, 0xcb, 0x01, 0x0a, 0xc8, 0x01, 'x'}));
  auto longBack = Decode(schemas, "onTop", longWire);
  ASSERT_TRUE(longBack.ok());
  EXPECT_EQ(*longBack, longer);
  EXPECT_FALSE(schemas.Has("onNothing"));
  EXPECT_TRUE(schemas.Has("onX"));
}

TEST(PomeloProtobuf, MembersTheSchemaDoesNotNameAreNotSentAndEmptyArraysNotAtAll) {
  auto schemas = ProtobufSchemas::FromJson(kSource);
  EXPECT_EQ(Encoded(schemas, "onX", {{"id", 1}, {"extra", "x"}, {"items", Json::array()}}), (Bytes{0x08, 0x01}));
}

TEST(PomeloProtobuf, ValuesThatDoNotFitTheSchemaAreRefused) {
  auto schemas = ProtobufSchemas::FromJson(kSource);
  struct Case {
    const char* what;
    const char* route;
    Json message;
  } cases[] = {
      {"required member missing", "onX", {{"name", "x"}}},
      {"required member missing inside", "onX", {{"id", 1}, {"subs", Json::array({Json::object()})}}},
      {"text in a number field", "onX", {{"id", "1"}}},
      {"negative unsigned", "onX", {{"id", -1}}},
      {"number in a text field", "onX", {{"id", 1}, {"name", 5}}},
      {"repeated but not an array", "onX", {{"id", 1}, {"items", 1}}},
      {"message not an object", "onTop", {{"s", 1}}},
      {"64-bit field", "onWide", {{"big", 1}}},
      {"not an object", "onX", Json::array()},
      {"no such route", "onNothing", Json::object()},
  };
  for (const auto& c : cases) {
    Bytes out;
    EXPECT_FALSE(schemas.Encode(c.route, c.message, out).ok()) << c.what;
  }
}

TEST(PomeloProtobuf, MalformedBytesAreRefusedNeverHalfRead) {
  auto schemas = ProtobufSchemas::FromJson(kSource);
  // Every truncation of the good message ends inside some field.
  for (std::size_t n = 1; n < kWire.size(); ++n) {
    auto result = Decode(schemas, "onX", ByteView(kWire).first(n));
    if (n == 3 || n == 5 || n == 9 || n == 13 || n == 17 || n == 21 || n == 31) continue;  // field boundaries
    EXPECT_FALSE(result.ok()) << "first " << n << " bytes";
  }
  struct Case {
    const char* what;
    Bytes wire;
  } cases[] = {
      {"tag not in the schema", {0x48, 0x01}},
      {"key of eleven bytes", Bytes(11, 0xff)},
      {"count past the end", {0x18, 0x05, 0x01}},
      {"string past the end", {0x22, 0x09, 'a'}},
      {"message past the end", {0x2a, 0x03, 0x08}},
      // A number field's tag with the wire type of a 32-bit float: its byte
      // is not a varint of that field.
      {"wire type not the field's", {0x0d, 0x05}},
      {"varint with bits past 64", {0x08, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x02}},
  };
  for (const auto& c : cases) EXPECT_FALSE(Decode(schemas, "onX", c.wire).ok()) << c.what;

  // A length one byte more than is left: the view ends before a byte the
  // buffer still holds, which the decoder must not read.
  const Bytes onePast[] = {{0x22, 0x02, 'a', 'b'}, {0x2a, 0x03, 0x08, 0x01, 0x08}, {0x18, 0x02, 0x01, 0x02}};
  for (const Bytes& buffer : onePast) {
    EXPECT_FALSE(Decode(schemas, "onX", ByteView(buffer).first(buffer.size() - 1)).ok()) << "field of " << int{buffer[1]} << " bytes";
  }
  // A string that ends exactly with the bytes is whole.
  const Bytes exact = {0x08, 0x01, 0x22, 0x01, 'a'};
  const auto whole = Decode(schemas, "onX", exact);
  ASSERT_TRUE(whole.ok());
  EXPECT_EQ((*whole)["name"], "a");

  // A self-nesting type 300 levels deep stops at the nesting limit.
  Bytes deep;
  for (int i = 0; i < 300; ++i) {
    Bytes wrapped;
    wrapped.push_back(0x0a);
    std::uint64_t length = deep.size();
    do {
      std::uint8_t g = length & 0x7f;
      length >>= 7;
      wrapped.push_back(length ? g | 0x80 : g);
    } while (length);
    wrapped.insert(wrapped.end(), deep.begin(), deep.end());
    deep = std::move(wrapped);
  }
  EXPECT_FALSE(Decode(schemas, "onDeep", deep).ok());
}

// A length one byte more than is left, after the required id: the message
// with that byte would be good, so only the length refuses it. The bytes end
// where an unreadable page begins, so a decoder that read the byte after them
// would stop the program; each decode runs in a child that must finish.
TEST(PomeloProtobufDeathTest, ALengthOnePastTheLastByteIsRefusedWithoutReadingPastIt) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  void* map = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  ASSERT_EQ(mprotect(static_cast<std::uint8_t*>(map) + page, page, PROT_NONE), 0);
  const auto schemas = ProtobufSchemas::FromJson(kSource);
  const Bytes goodWhole[] = {{0x08, 0x01, 0x22, 0x02, 'a', 'b'}, {0x08, 0x01, 0x2a, 0x02, 0x08, 0x01}};
  for (const Bytes& whole : goodWhole) {
    SCOPED_TRACE(::testing::Message() << "field key " << int{whole[2]});
    EXPECT_TRUE(Decode(schemas, "onX", whole).ok());
    const std::size_t n = whole.size() - 1;
    auto* at = static_cast<std::uint8_t*>(map) + page - n;
    std::memcpy(at, whole.data(), n);
    const ByteView cut(at, n);
    EXPECT_EXIT(
        {
          const bool refused = !schemas.Decode("onX", cut).ok() && !schemas.DecodeNode("onX", cut).ok();
          std::_Exit(refused ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
  munmap(map, 2 * page);
}

// Members come in the order their fields first appear on the wire, whatever
// comes between a repeated field's elements; a field sent twice keeps its
// first place and its last value. Messages with many fields decode the same.
TEST(PomeloProtobuf, DecodedMembersFollowTheWireOrder) {
  auto schemas = ProtobufSchemas::FromJson(kSource);
  struct Case {
    const char* what;
    Bytes wire;
    const char* expected;
  } cases[] = {
      {"repeated elements around other fields",
       {0x2a, 0x02, 0x08, 0x02, 0x08, 0x07, 0x2a, 0x02, 0x08, 0x01, 0x18, 0x01, 0x05, 0x18, 0x02, 0x06, 0x07},
       R"({"subs":[{"v":1},{"v":-1}],"id":7,"items":[5,6,7]})"},
      {"a single field sent twice", {0x08, 0x01, 0x22, 0x01, 'a', 0x08, 0x02}, R"({"id":2,"name":"a"})"},
      {"nothing at all", {}, "{}"},
  };
  for (const auto& c : cases) {
    auto decoded = Decode(schemas, "onX", c.wire);
    ASSERT_TRUE(decoded.ok()) << c.what << ": " << decoded.error().message;
    EXPECT_EQ(decoded->dump(), c.expected) << c.what;
  }

  // Forty fields, written in reverse order, then read back in that order;
  // past the first 32 fields too, a field sent again keeps its first place.
  Json wide = Json::object(), message = Json::object();
  for (int tag = 1; tag <= 40; ++tag) wide[fmt::format("optional uInt32 f{}", tag)] = tag;
  wide["repeated uInt32 many"] = 41;
  wide["repeated string names"] = 42;
  auto wideSchemas = ProtobufSchemas::FromJson({{"onWide", wide}});
  for (int tag = 40; tag >= 1; --tag) message[fmt::format("f{}", tag)] = tag * 3;
  message["many"] = {1, 2, 3};
  message["names"] = {"a", "a name longer than the first", ""};
  Bytes wire = Encoded(wideSchemas, "onWide", message);
  auto decoded = Decode(wideSchemas, "onWide", wire);
  ASSERT_TRUE(decoded.ok()) << decoded.error().message;
  EXPECT_EQ(decoded->dump(), message.dump());
  wire.insert(wire.end(), {0x98, 0x02, 0x09});  // f35 (key 35 << 3) again, now 9
  decoded = Decode(wideSchemas, "onWide", wire);
  ASSERT_TRUE(decoded.ok()) << decoded.error().message;
  message["f35"] = 9;
  EXPECT_EQ(decoded->dump(), message.dump());
}
