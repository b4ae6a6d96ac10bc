#pragma once
// The build's channel by name, and the locale and game language that follow
// from it. ConfigLanguage is called by the connection when it prepares the
// network: it sets the connection's locale through SetConnectionLocale (the
// start-up library connects it to the connection), sets GameLanguageType and
// has the audio recompute the actors' voice silence. Main thread.
#include "channel/ChannelEnums.h"

#include <functional>
#include <string>

namespace PellumarChannel {

class GameChannels {
public:
  // The channel of an empty build setting, and of a name that is no channel.
  static constexpr Channels kDefaultChannel = Channels::qx_android;

  static inline LanguageType GameLanguageType = LanguageType::ZH_CN;
  // Where the chosen locale's code goes: the connection's locale.
  static inline std::function<void(const std::string& locale)> SetConnectionLocale;

  // The build setting's channel name; "qx_android" when the setting is empty.
  [[nodiscard]] static std::string CurrentChannel();
  // The channel's locale; a channel name that is no Channels member counts
  // as the default channel, with an error in the log.
  static ZarnGamePlay::LanguageConfig ConfigLanguage();

  [[nodiscard]] static ZarnGamePlay::LanguageConfig LocaleOf(Channels channel) noexcept;
  [[nodiscard]] static LanguageType LanguageOf(ZarnGamePlay::LanguageConfig locale) noexcept;
};

}  // namespace PellumarChannel
