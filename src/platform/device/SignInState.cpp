/*
 * Turns a sign-in state into Base64 text and back by way of a JSON object; both directions must
 * use the same four member names. Decoding stops at the first step that fails and hands out a
 * state only when all four members are strings.
 */
#include "platform/device/SignInState.h"

#include "platform/io/Crypto.h"

namespace zarn::device {

std::string EncodeSignInState(const SignInState& state) {
  zarn::io::Json object = zarn::io::Json::object();
  object["platform"] = state.platform;
  object["environment"] = state.environment;
  object["application_id"] = state.applicationId;
  object["device_unique_identifier"] = state.deviceUniqueIdentifier;
  // The indent is part of the encoded bytes: another one changes the text, though not the state it
  // decodes to.
  const std::string text = object.dump(2);
  return zarn::io::Base64Encode(zarn::io::AsBytes(text));
}

std::optional<SignInState> DecodeSignInState(std::string_view text) {
  const auto bytes = zarn::io::Base64Decode(text);
  if (!bytes) return std::nullopt;
  const auto object = zarn::io::ParseJson(zarn::io::AsText(*bytes));
  if (!object || !object->is_object()) return std::nullopt;
  SignInState state;
  const auto member = [&](const char* name, std::string& into) {
    const auto* value = zarn::io::JsonMember(*object, name);
    if (!value || !value->is_string()) return false;
    into = value->get<std::string>();
    return true;
  };
  if (!member("platform", state.platform) || !member("environment", state.environment) ||
      !member("application_id", state.applicationId) ||
      !member("device_unique_identifier", state.deviceUniqueIdentifier))
    return std::nullopt;
  return state;
}

}  // namespace zarn::device
