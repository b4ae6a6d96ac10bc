/*
 * Serializes one message into a buffer reserved at its final size; index 5 with body "{}" gives 00
 * 00 05 00 00 02 7B 7D.
 */
#include "serverbattle/UdpPackage.h"

namespace ZarnServerBattle {

zarn::io::Bytes EncodeUdpMessage(std::uint32_t index, std::string_view body) {
  zarn::io::Bytes out;
  out.reserve(kUdpMessageHeaderSize + body.size());
  PutUInt24(out, index);
  PutUInt24(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace ZarnServerBattle
