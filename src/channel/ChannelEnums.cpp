/*
 * Maps the channel enumerations to their names and back by scanning the header's tables. A text,
 * number or member with no table entry gives an empty result, so a new member stays unknown here
 * until its table lists it.
 */
#include "channel/ChannelEnums.h"

namespace {

template <class E, std::size_t N>
std::optional<E> ByName(const std::pair<std::string_view, E> (&names)[N], std::string_view name) noexcept {
  for (const auto& [text, value] : names)
    if (text == name) return value;
  return std::nullopt;
}

template <class E, std::size_t N>
std::string_view NameOf(const std::pair<std::string_view, E> (&names)[N], E value) noexcept {
  for (const auto& [text, member] : names)
    if (member == value) return text;
  return {};
}

}  // namespace

namespace PellumarChannel {

std::optional<Channels> ParseChannel(std::string_view name) noexcept { return ByName(kChannelNames, name); }
std::string_view ChannelName(Channels channel) noexcept { return NameOf(kChannelNames, channel); }

std::optional<CustomEventCode> CustomEventCodeOf(int code) noexcept {
  // The numbers have gaps, so a plain cast is not enough: 15 gives Registration, while 13 matches
  // no entry.
  for (const auto& [text, member] : kCustomEventCodeNames)
    if (static_cast<int>(member) == code) return member;
  return std::nullopt;
}

}  // namespace PellumarChannel

namespace ZarnGamePlay {

std::string_view LocaleCode(LanguageConfig locale) noexcept { return NameOf(kLanguageConfigNames, locale); }

}  // namespace ZarnGamePlay
