/*
 * Checks the message layer on plain byte buffers, with no connection involved. One test pins the
 * exact bytes of each message type, the next sends messages through encoder and decoder, and the
 * others feed the decoder damaged headers and the encoder a route that is too long. The first byte
 * holds the type shifted left by one, with the lowest bit set for a compressed route; an id, a
 * route and the body follow as the type requires.
 */
#include "net/pomelo/PomeloMessage.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZarnGamePlay::pomelo;
using zarn::io::ByteView;
using zarn::io::Bytes;

namespace {

// Takes an id and a route for any type, even one that carries neither, so the tests can show that
// the encoder leaves them out.
Bytes Encode(MessageType type, std::uint32_t id, RouteRef route, std::string_view body) {
  Bytes out;
  AppendMessage(out, type, id, route, zarn::io::AsBytes(body));
  return out;
}

RouteRef Text(std::string_view text) { return {false, 0, text}; }
RouteRef Code(std::uint16_t code) { return {true, code, {}}; }

}  // namespace

TEST(PomeloMessage, LayoutOfEachTypeAsTheServersWriteIt) {
  // The id is written in groups of seven bits, lowest first, with the top bit set while more
  // follow: 300 is 2 * 128 + 44, giving 0xAC and 0x02. A route code takes two bytes, high byte
  // first; a text route has one length byte before it.
  struct Case {
    const char* what;
    Bytes bytes;
    Bytes expected;
  } cases[] = {
      {"request, id 1, text route", Encode(MessageType::Request, 1, Text("a.b"), "{}"),
       {0x00, 0x01, 3, 'a', '.', 'b', '{', '}'}},
      {"request, id 300, compressed", Encode(MessageType::Request, 300, Code(0x0102), "x"),
       {0x01, 0xAC, 0x02, 0x01, 0x02, 'x'}},
      {"notify has no id", Encode(MessageType::Notify, 99, Text("n"), ""), {0x02, 1, 'n'}},
      {"response has no route", Encode(MessageType::Response, 127, Code(5), "r"), {0x04, 0x7F, 'r'}},
      {"push, compressed route", Encode(MessageType::Push, 0, Code(0xFFFF), ""), {0x07, 0xFF, 0xFF}},
      {"push, empty text route", Encode(MessageType::Push, 0, Text(""), "b"), {0x06, 0, 'b'}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.bytes, c.expected) << c.what;
}

TEST(PomeloMessage, DecodeGivesBackWhatWasEncoded) {
  // The ids sit where the encoded length changes: 127 takes one byte, 128 and 16383 two, 16384
  // three, and the largest five.
  for (std::uint32_t id : {1u, 127u, 128u, 16383u, 16384u, 0xFFFFFFFFu}) {
    const Bytes bytes = Encode(MessageType::Request, id, Text("connector.entryHandler.echo"), R"({"a":1})");
    auto request = DecodeMessage(bytes);
    ASSERT_TRUE(request.ok()) << id;
    EXPECT_EQ(request->type, MessageType::Request);
    EXPECT_EQ(request->id, id);
    EXPECT_FALSE(request->route.compressed);
    EXPECT_EQ(request->route.text, "connector.entryHandler.echo");
    EXPECT_EQ(zarn::io::AsText(request->body), R"({"a":1})");
  }
  // 513 is 0x0201, so reading its two bytes in the wrong order would give 258 and fail.
  const Bytes pushed = Encode(MessageType::Push, 0, Code(513), "body");
  auto push = DecodeMessage(pushed);
  ASSERT_TRUE(push.ok());
  EXPECT_EQ(push->type, MessageType::Push);
  EXPECT_TRUE(push->route.compressed);
  EXPECT_EQ(push->route.code, 513);
  EXPECT_EQ(zarn::io::AsText(push->body), "body");
}

TEST(PomeloMessage, EveryTruncationOfAHeaderIsRefused) {
  // The body is empty, so each shorter prefix cuts the header itself: 1 type byte, 5 for the id, 1
  // for the length and 12 of route text make 19.
  const Bytes full = Encode(MessageType::Request, 0xFFFFFFFFu, Text("route.of.ten"), "");
  for (std::size_t n = 0; n < full.size(); ++n) {
    auto result = DecodeMessage(ByteView(full).first(n));
    EXPECT_FALSE(result.ok()) << "first " << n << " bytes";
  }
  EXPECT_TRUE(DecodeMessage(full).ok());
  const Bytes compressed = Encode(MessageType::Push, 0, Code(7), "");
  EXPECT_FALSE(DecodeMessage(ByteView(compressed).first(2)).ok());
}

TEST(PomeloMessage, MalformedHeadersAreRefusedWithAReason) {
  // 0x08 and 0x0E shifted right by one give the types 4 and 7, and 0x16 is a push with bit 0x10
  // set. In the id over 32 bits, the fifth group has room for four bits, but 0x1F brings five.
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"type 4", {0x08}},
      {"type 7", {0x0E}},
      {"gzip flag", {0x16, 0, 'x'}},
      {"id of six groups", {0x04, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}},
      {"id over 32 bits", {0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F}},
      {"route longer than the rest", {0x02, 10, 'a', 'b'}},
  };
  for (const auto& c : cases) {
    auto result = DecodeMessage(c.bytes);
    ASSERT_FALSE(result.ok()) << c.what;
    EXPECT_NE(result.error().message.find("malformed message"), std::string::npos) << c.what;
  }
}

TEST(PomeloMessage, RouteTextOver255BytesCannotBeEncoded) {
  Bytes out;
  // The length has to fit in one byte. Dropping one character leaves 255, the longest route that
  // still encodes.
  const std::string route(256, 'r');
  EXPECT_THROW(AppendMessage(out, MessageType::Notify, 0, Text(route), {}), std::length_error);
  EXPECT_NO_THROW(AppendMessage(out, MessageType::Notify, 0, Text(std::string_view(route).substr(1)), {}));
}
