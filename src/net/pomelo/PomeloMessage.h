#pragma once
// The message layer of the Pomelo protocol, inside a data package:
//   flag byte: bit 0 route compressed, bits 1-3 message type, bit 4 gzip;
//   id: a base-128 varint, least significant group first (requests and
//       responses only);
//   route: a 2-byte big-endian dictionary code when compressed, otherwise a
//       length byte and the route text (requests, notifies and pushes only);
//   body: the rest.
// Decoding checks every length against the bytes there are; a message that
// does not fit, has an unknown type, an id over 32 bits or a gzip body (which
// this client never asks for) is refused with a reason.
#include "platform/io/Bytes.h"
#include "platform/io/Result.h"

#include <cstdint>
#include <string_view>

namespace ZarnGamePlay::pomelo {

enum class MessageType : std::uint8_t { Request = 0, Notify = 1, Response = 2, Push = 3 };

[[nodiscard]] constexpr bool HasId(MessageType type) noexcept {
  return type == MessageType::Request || type == MessageType::Response;
}
[[nodiscard]] constexpr bool HasRoute(MessageType type) noexcept { return type != MessageType::Response; }

// A route as it travels: a dictionary code, or the text.
struct RouteRef {
  bool compressed = false;
  std::uint16_t code = 0;
  std::string_view text;  // when not compressed; at most 255 bytes
};

struct MessageView {
  MessageType type = MessageType::Request;
  std::uint32_t id = 0;
  RouteRef route;
  zarn::io::ByteView body;  // views into the decoded bytes
};

[[nodiscard]] zarn::io::Result<MessageView> DecodeMessage(zarn::io::ByteView bytes);

// Appends the message; a route text over 255 bytes throws std::length_error.
void AppendMessage(zarn::io::Bytes& out, MessageType type, std::uint32_t id, const RouteRef& route,
                   zarn::io::ByteView body);

}  // namespace ZarnGamePlay::pomelo
