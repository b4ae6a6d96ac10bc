#pragma once
// The battle room's datagram ("package") layout, every integer unsigned 24-bit
// big-endian:
//   ack (3) | payload length (3) | messages, back to back, ascending index
// and each message:
//   index (3) | body length L (3) | L bytes of UTF-8 JSON text (empty: an
//   acknowledgement message)
// A datagram of exactly the 6 header bytes is a pure acknowledgement.
//
// DecodeUdpPackage reads every complete message inside the payload, the last
// one included even when its body is empty, and stops at the first message
// that is cut short (by the datagram's end or by the payload length). It never
// reads outside the datagram whatever its length fields say.
#include "platform/io/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ZarnServerBattle {

inline constexpr std::size_t kUdpHeaderSize = 6;
inline constexpr std::size_t kUdpMessageHeaderSize = 6;
// The largest value of a 24-bit field; indices are not wrapped within a connection.
inline constexpr std::uint32_t kUdpMaxField = 0xFFFFFF;

inline void PutUInt24(zarn::io::Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 16));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}
inline void SetUInt24(std::uint8_t* at, std::uint32_t value) noexcept {
  at[0] = static_cast<std::uint8_t>(value >> 16);
  at[1] = static_cast<std::uint8_t>(value >> 8);
  at[2] = static_cast<std::uint8_t>(value);
}
[[nodiscard]] inline std::uint32_t GetUInt24(const std::uint8_t* at) noexcept {
  return (std::uint32_t{at[0]} << 16) | (std::uint32_t{at[1]} << 8) | at[2];
}

// One message as it travels: index, body length, body.
[[nodiscard]] zarn::io::Bytes EncodeUdpMessage(std::uint32_t index, std::string_view body);

enum class UdpDecodeEnd {
  Short,      // fewer than the 6 header bytes: nothing was read
  Complete,   // every message of the payload was read
  Truncated,  // the payload ends inside a message; the messages before it were read
};

struct UdpPackageHeader {
  std::uint32_t ack = 0;
  std::uint32_t payloadLength = 0;
};

// Reads the header into `header` and calls onMessage(index, body) for each
// complete message in datagram order; onMessage returns false to stop early.
template <class OnMessage>
UdpDecodeEnd DecodeUdpPackage(zarn::io::ByteView datagram, UdpPackageHeader& header, OnMessage&& onMessage) {
  if (datagram.size() < kUdpHeaderSize) return UdpDecodeEnd::Short;
  header.ack = GetUInt24(datagram.data());
  header.payloadLength = GetUInt24(datagram.data() + 3);
  const std::size_t available = datagram.size() - kUdpHeaderSize;
  const std::size_t end = kUdpHeaderSize + (header.payloadLength < available ? header.payloadLength : available);
  std::size_t at = kUdpHeaderSize;
  while (at < end) {
    if (end - at < kUdpMessageHeaderSize) return UdpDecodeEnd::Truncated;
    const std::uint32_t index = GetUInt24(datagram.data() + at);
    const std::uint32_t length = GetUInt24(datagram.data() + at + 3);
    at += kUdpMessageHeaderSize;
    if (end - at < length) return UdpDecodeEnd::Truncated;
    if (!onMessage(index, datagram.subspan(at, length))) return UdpDecodeEnd::Complete;
    at += length;
  }
  return header.payloadLength > available ? UdpDecodeEnd::Truncated : UdpDecodeEnd::Complete;
}

}  // namespace ZarnServerBattle
