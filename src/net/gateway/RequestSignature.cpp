/*
 * Joins the four parts with "::" and hashes the text, so their order and the separators are part
 * of the signature.
 */
#include "net/gateway/RequestSignature.h"

#include "platform/io/Crypto.h"

namespace ZarnGamePlay {

std::string MD5Encryption(std::string_view text) { return zarn::io::Md5Hex(zarn::io::AsBytes(text)); }

std::string RequestSignature(std::string_view channel, std::string_view uuid, std::string_view ts,
                             std::string_view gatewayKey) {
  std::string text;
  // The 6 covers the three two-character separators.
  text.reserve(channel.size() + uuid.size() + ts.size() + gatewayKey.size() + 6);
  text.append(channel).append("::").append(uuid).append("::").append(ts).append("::").append(gatewayKey);
  return MD5Encryption(text);
}

}  // namespace ZarnGamePlay
