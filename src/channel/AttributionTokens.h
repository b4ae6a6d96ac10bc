#pragma once
// The build's attribution analytics tokens, in two sets: one for the channel
// "korea_onestore_android", one for every other channel. The app token is 12
// characters and each event token 6, lower-case letters and digits: the
// level-up events of the levels 5, 10, ..., 80, the login days 1 to 8 (day 1
// is the day of registration) and the registration.
#include <array>
#include <string_view>
#include <utility>

namespace PellumarChannel {

struct AttributionTokenSet {
  std::string_view appToken;
  std::string_view registration;
  std::array<std::pair<int, std::string_view>, 16> levelUp;
  std::array<std::pair<int, std::string_view>, 8> loginDay;
};

[[nodiscard]] const AttributionTokenSet& AttributionTokens(bool onestore) noexcept;

}  // namespace PellumarChannel
