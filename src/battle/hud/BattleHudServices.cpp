/*
 * Gives the battle panel default answers to what it asks of the rest of the game. One shared
 * object serves the calls until Install puts another in its place. Some defaults have nobody to
 * ask: they return an empty result or do nothing, and many of them log that once per subject.
 * Others look up the running battle manager's environment, the client battle, the built-in
 * resources or the temporary data on disk. The managers are looked up again on each call, so the
 * answers follow a battle as it starts and ends.
 */
#include "battle/hud/BattleHudServices.h"

#include "battle/actors/StratagemActor.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/ClientBattleManager.h"
#include "config/DescriptionFormatter.h"
#include "platform/engine/Asset.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/io/Json.h"
#include "shell/DiskManager.h"

#include <algorithm>
#include <array>
#include <set>
#include <span>

namespace ZarnGameUI {

using zarn::engine::Log;
using ZarnGamePlay::BattleFlowEnvironment;
using ZarnGamePlay::BattleManager;

namespace {

// insert reports whether the subject is new, so a warning appears once per subject and not once
// per function: the four calls that name "the server battle" share a single line in the log. The
// set is static and lasts as long as the program.
void Unconnected(const char* what) {
  static std::set<std::string, std::less<>> told;
  if (told.insert(what).second) Log::Warning("battle panel: {} is not connected; the call does nothing", what);
}

// A static inside the function is built on first use, so it does not depend on the start-up order
// of other files. It is returned by reference so that Install can replace the pointer in place.
std::shared_ptr<BattleHudServices>& Installed() {
  static std::shared_ptr<BattleHudServices> services = std::make_shared<BattleHudServices>();
  return services;
}

// The running coordinator's environment, or null.
BattleFlowEnvironment* Environment() {
  // Two things may be absent, the manager or its environment. Both come out as null, so callers
  // need a single check.
  BattleManager* manager = BattleManager::Instance.Get();
  return manager ? manager->Services().Environment.get() : nullptr;
}

}  // namespace

// The pointer can be dereferenced unchecked because Install never stores null. The reference is
// good until the next Install, which may release the object, so fetch it anew instead of keeping
// it.
BattleHudServices& BattleHudServices::Get() { return *Installed(); }

void BattleHudServices::Install(std::shared_ptr<BattleHudServices> services) {
  Installed() = services ? std::move(services) : std::make_shared<BattleHudServices>();
}

// The warning comes once, but the message with the panel's name is logged on each request.
void BattleHudServices::ShowTipPanel(const std::string& name, const std::vector<PanelArg>&) {
  Unconnected("the tip panels");
  Log::Message("battle panel: tip panel \"{}\" asked for", name);
}
void BattleHudServices::CloseTipPanel(const std::string&) { Unconnected("the tip panels"); }
bool BattleHudServices::IsTipPanelOpen(const std::string&) const { return false; }
void BattleHudServices::ShowScriptPanel(const std::string& name) {
  Unconnected("the script panels");
  Log::Message("battle panel: script panel \"{}\" asked for", name);
}
bool BattleHudServices::IsInLoadingPanel() const { return false; }
// The callback is dropped without being run, so with the defaults nothing counts as confirmed.
void BattleHudServices::ShowConfirmPanel(const std::string& text, std::function<void()>) {
  Unconnected("the confirm dialog");
  Log::Message("battle panel: confirmation \"{}\" asked for", text);
}

// A path that loads nothing, an asset of another type and an asset with an empty template all end
// in the same error and an empty result, which callers have to test for.
zarn::engine::Template BattleHudServices::LoadTemplate(const std::string& path) const {
  auto asset = std::dynamic_pointer_cast<zarn::engine::TemplateAsset>(zarn::engine::Resources::Load(path));
  if (asset && asset->Value()) return asset->Value();
  Log::Error("battle panel: the template \"{}\" is not among the built-in resources", path);
  return {};
}

bool BattleHudServices::IsInGuide() const { return false; }
bool BattleHudServices::IsInFirstBattleGuide() const { return false; }
void BattleHudServices::CallGuideFunction(const std::string& name, const std::vector<float>&) {
  Unconnected("the scripts' guide functions");
  Log::Message("battle panel: guide function \"{}\" asked for", name);
}
// Goes through the virtual CallGuideFunction, so services that override just that one receive this
// call too. The panel itself is not passed on.
void BattleHudServices::IntoFirstBattleGuideMode(BattleMainUI&) { CallGuideFunction("IntoFirstBattleGuideModeFunc", {}); }

// The client battle's own count; 0 of 0 without a client battle.
int BattleHudServices::CurrentBattleSection() const {
  const ZarnGamePlay::ClientBattleManager* client = ZarnGamePlay::ClientBattleManager::Instance.Get();
  return client ? client->GetCurrentBattleSection() : 0;
}
int BattleHudServices::BattleSectionsCount() const {
  const ZarnGamePlay::ClientBattleManager* client = ZarnGamePlay::ClientBattleManager::Instance.Get();
  return client ? client->GetBattleSectionsCount() : 0;
}
int BattleHudServices::StratagemHeroesCount() const {
  const ZarnGamePlay::ClientBattleManager* client = ZarnGamePlay::ClientBattleManager::Instance.Get();
  return client ? static_cast<int>(client->StratagemHeroes().size()) : 0;
}
BattleHudServices::EscortDistances BattleHudServices::Escort() const {
  const ZarnGamePlay::ClientBattleManager* client = ZarnGamePlay::ClientBattleManager::Instance.Get();
  // Nobody escorted (or the unit not born yet): no progress to show.
  const auto* escorted = client && !client->Stratagem.empty()
                             ? dynamic_cast<const ZarnGamePlay::StratagemActor*>(client->Stratagem.front())
                             : nullptr;
  // Null covers a missing client battle, an empty list and a first actor that is not a
  // StratagemActor. Past this line the client is known to exist, so it is used without another
  // check.
  if (!escorted) return {};
  return {escorted->GetThroughtDistance(), escorted->GetTotalDistance(), client->GetPlayerThroughPathDistance()};
}
void BattleHudServices::SetPlayerTeamStrategyMoving(int) { Unconnected("the team strategy"); }

int BattleHudServices::BountySubStage() const {
  Unconnected("the server battle");
  return 0;
}
ZarnGamePlay::Actor* BattleHudServices::ServerTeamSoul() const {
  Unconnected("the server battle's team souls");
  return nullptr;
}
void BattleHudServices::QuitAllianceBossBattle(bool) { Unconnected("the server battle"); }
void BattleHudServices::SkipPVPBattle() { Unconnected("the server battle"); }
void BattleHudServices::ChangeAutoBattle(bool) { Unconnected("the server battle"); }

int BattleHudServices::PingValue() const {
  Unconnected("the device ping");
  return 0;
}
void BattleHudServices::StopBgMusic() { Unconnected("the background music"); }
void BattleHudServices::PlayBgMusic() { Unconnected("the background music"); }
// Without a running battle environment the sound is skipped silently.
void BattleHudServices::PlayOneShotAudio(int audioId) {
  if (BattleFlowEnvironment* env = Environment()) env->PlayOneShotAudio(audioId);
}

std::int64_t BattleHudServices::ServerTimeStamp() const {
  const BattleFlowEnvironment* env = Environment();
  return env ? env->ServerTime() : 0;
}
std::string BattleHudServices::Text(std::string_view key, const std::vector<std::string>& args) const {
  // The panel's texts take few arguments: those go on the stack.
  constexpr std::size_t kFewArgs = 4;
  if (args.size() <= kFewArgs) {
    // The array has four slots, but the span covers only the arguments given: with two arguments
    // the formatter sees two, and the unused slots stay out of sight. Five or more take the vector
    // below.
    std::array<FormatArg, kFewArgs> few;
    std::copy(args.begin(), args.end(), few.begin());
    return ::DescriptionFormatter::Instance().DescFormat(key, std::span<const FormatArg>(few.data(), args.size()));
  }
  const std::vector<FormatArg> formatArgs(args.begin(), args.end());
  return ::DescriptionFormatter::Instance().DescFormat(key, formatArgs);
}
float BattleHudServices::GlobalSetting(const std::string& name) const {
  const BattleFlowEnvironment* env = Environment();
  // With no environment a temporary default one answers, so the caller gets that class's own
  // fallback for the setting and not a second one kept here.
  return env ? env->GlobalSetting(name) : BattleFlowEnvironment().GlobalSetting(name);
}
int BattleHudServices::PlayerLevel() const {
  const BattleFlowEnvironment* env = Environment();
  return env ? env->PlayerLevel() : 0;
}
int BattleHudServices::PlayerDataInt(const std::string& path) const {
  const BattleFlowEnvironment* env = Environment();
  return env ? env->PlayerDataInt(path) : BattleFlowEnvironment().PlayerDataInt(path);
}
std::optional<zarn::io::Json> BattleHudServices::LocalSettings() const { return ::DiskManager::ReadTempDataFromDisk("Settings"); }

}  // namespace ZarnGameUI
