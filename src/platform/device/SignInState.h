#pragma once
// The publisher's sign-in state text, which its SDK and the game's bridge
// both write and its identity service reads: the standard padded Base64 of
// the UTF-8 bytes of an indented JSON object with the string members
// "platform" (the sign-in kind: "GUEST", "GOOGLE", ...), "environment" (the
// running platform's name), "application_id" and "device_unique_identifier",
// in this order.
#include "platform/io/Json.h"

#include <optional>
#include <string>
#include <string_view>

namespace zarn::device {

struct SignInState {
  std::string platform;
  std::string environment;
  std::string applicationId;
  std::string deviceUniqueIdentifier;
};

[[nodiscard]] std::string EncodeSignInState(const SignInState& state);
// Nothing for a text that is not such a state (not Base64, not a JSON object,
// a member missing or not a string).
[[nodiscard]] std::optional<SignInState> DecodeSignInState(std::string_view text);

}  // namespace zarn::device
