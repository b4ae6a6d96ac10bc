#pragma once
// The signature ("sig") that the start-up and developer sign-in requests carry:
// the lower-case hexadecimal MD5 of channel + "::" + uuid + "::" + ts + "::" +
// the gateway key, where ts is the same decimal Unix time that the request
// carries as "ts".
#include <string>
#include <string_view>

namespace ZarnGamePlay {

// 32 lower-case hexadecimal digits of the MD5 of the text's UTF-8 bytes.
[[nodiscard]] std::string MD5Encryption(std::string_view text);

[[nodiscard]] std::string RequestSignature(std::string_view channel, std::string_view uuid, std::string_view ts,
                                           std::string_view gatewayKey);

}  // namespace ZarnGamePlay
