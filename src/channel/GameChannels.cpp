/*
 * Derives the locale and the game language from the build's channel name in a chain: name to
 * channel, channel to locale, locale to language. ConfigLanguage runs the chain and hands the
 * results to the connection, the shared language field and the audio, in that order.
 */
#include "channel/GameChannels.h"

#include "config/ClientBuildingConfigs.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "shell/Audio.h"
#include "shell/SeamRegistry.h"

namespace PellumarChannel {

using ZarnGamePlay::LanguageConfig;

std::string GameChannels::CurrentChannel() {
  const std::string& built = ClientBuildingConfigs::GameChannel;
  return built.empty() ? std::string(ChannelName(kDefaultChannel)) : built;
}

LanguageConfig GameChannels::LocaleOf(Channels channel) noexcept {
  switch (channel) {
    case Channels::korea_android:
    case Channels::korea_ios:
    case Channels::korea_onestore_android: return LanguageConfig::kr;
    case Channels::morvik_na_ios:
    case Channels::morvik_na_android: return LanguageConfig::en_us;
    case Channels::vn_android:
    case Channels::vn_ios: return LanguageConfig::vn;
    // Every channel not listed above, the default one included, gets the Chinese locale, so a
    // channel for another language needs its own case. For example, vn_ios gives vn here and VN in
    // LanguageOf.
    default: return LanguageConfig::cn;
  }
}

LanguageType GameChannels::LanguageOf(LanguageConfig locale) noexcept {
  switch (locale) {
    case LanguageConfig::en_us: return LanguageType::EN_US;
    case LanguageConfig::vn: return LanguageType::VN;
    case LanguageConfig::kr: return LanguageType::Korean;
    case LanguageConfig::cn:
    case LanguageConfig::cn_tap: break;
  }
  return LanguageType::ZH_CN;
}

LanguageConfig GameChannels::ConfigLanguage() {
  const std::string name = CurrentChannel();
  auto channel = ParseChannel(name);
  if (!channel) {
    zarn::engine::Log::Error("channel: \"{}\" is no channel of the build; taking \"{}\"", name, ChannelName(kDefaultChannel));
    channel = kDefaultChannel;
  }
  const LanguageConfig locale = LocaleOf(*channel);
  if (SetConnectionLocale) SetConnectionLocale(std::string(ZarnGamePlay::LocaleCode(locale)));
  else ZarnDaemon::SeamRegistry::DefaultUsed(ZarnDaemon::Seam::ChannelLocale);
  GameLanguageType = LanguageOf(locale);
  // The search for the audio needs a running engine; without one, or without an Audio object, the
  // locale and language are still set.
  if (zarn::engine::Engine::Current()) {
    if (auto* audio = zarn::engine::SceneObject::FindObjectOfType<ZarnGamePlay::Audio>()) audio->ConfigActorSilenceState();
  }
  return locale;
}

}  // namespace PellumarChannel
