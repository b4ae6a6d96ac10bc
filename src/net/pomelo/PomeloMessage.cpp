/*
 * Turns one message into bytes and back. The message type alone decides, through HasId and
 * HasRoute, which parts are present, so both directions follow the same layout. Decoding copies
 * nothing: the route text and body point into the caller's bytes, which must outlive the view.
 * Encoding appends behind whatever the output already holds.
 */
#include "net/pomelo/PomeloMessage.h"

#include <stdexcept>

namespace ZarnGamePlay::pomelo {

using zarn::io::ByteView;
using zarn::io::Bytes;
using zarn::io::Error;
using zarn::io::Result;

namespace {

constexpr std::uint8_t kRouteCompressed = 0x1;
constexpr std::uint8_t kGzip = 0x10;

Result<MessageView> Refused(const char* why) { return Error{std::string("malformed message: ") + why, {}}; }

}  // namespace

Result<MessageView> DecodeMessage(ByteView bytes) {
  if (bytes.empty()) return Refused("no flag byte");
  MessageView message;
  std::size_t at = 0;
  const std::uint8_t flag = bytes[at++];
  // Three bits can hold 0 to 7, so the range is checked before the cast. Flag 0x07 gives type 3, a
  // push, with its route compressed.
  const std::uint8_t type = (flag >> 1) & 0x7;
  if (type > 3) return Refused("unknown message type");
  if (flag & kGzip) return Refused("gzip bodies are not supported");
  message.type = static_cast<MessageType>(type);
  if (HasId(message.type)) {
    std::uint64_t id = 0;
    for (int shift = 0;; shift += 7) {
      if (at == bytes.size()) return Refused("truncated id");
      // Five groups carry up to 35 bits, which the 64-bit sum holds without loss; the check after
      // the loop then refuses the excess.
      if (shift > 28) return Refused("id over 32 bits");
      const std::uint8_t b = bytes[at++];
      id |= std::uint64_t{b & 0x7Fu} << shift;
      if (b < 0x80) break;
    }
    if (id > 0xFFFFFFFFu) return Refused("id over 32 bits");
    message.id = static_cast<std::uint32_t>(id);
  }
  if (HasRoute(message.type)) {
    if (flag & kRouteCompressed) {
      // The position never passes the end, so this subtraction cannot wrap around.
      if (bytes.size() - at < 2) return Refused("truncated route code");
      message.route.compressed = true;
      message.route.code = static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
      at += 2;
    } else {
      if (at == bytes.size()) return Refused("truncated route length");
      const std::size_t length = bytes[at++];
      if (bytes.size() - at < length) return Refused("truncated route");
      message.route.text = zarn::io::AsText(bytes.subspan(at, length));
      at += length;
    }
  }
  message.body = bytes.subspan(at);
  return message;
}

void AppendMessage(Bytes& out, MessageType type, std::uint32_t id, const RouteRef& route, ByteView body) {
  // Checked before the first write, so a throw leaves out unchanged.
  if (HasRoute(type) && !route.compressed && route.text.size() > 255) throw std::length_error("route over 255 bytes");
  const bool compressed = HasRoute(type) && route.compressed;
  out.push_back(static_cast<std::uint8_t>((static_cast<std::uint8_t>(type) << 1) | (compressed ? kRouteCompressed : 0)));
  if (HasId(type)) {
    // The body runs at least once, so id 0 still takes one zero byte. Id 300 becomes 0xAC 0x02.
    do {
      std::uint8_t group = id & 0x7F;
      id >>= 7;
      out.push_back(id ? group | 0x80 : group);
    } while (id);
  }
  if (HasRoute(type)) {
    if (compressed) {
      out.push_back(static_cast<std::uint8_t>(route.code >> 8));
      out.push_back(static_cast<std::uint8_t>(route.code));
    } else {
      out.push_back(static_cast<std::uint8_t>(route.text.size()));
      auto text = zarn::io::AsBytes(route.text);
      out.insert(out.end(), text.begin(), text.end());
    }
  }
  out.insert(out.end(), body.begin(), body.end());
}

}  // namespace ZarnGamePlay::pomelo
