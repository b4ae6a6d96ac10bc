/*
 * Carries the story player's requests to the battle managers, the record tables, the asset loader
 * and the panel manager. The class keeps no state: each battle call looks its manager up again, so
 * one object can serve several battles, and a call that finds no manager does nothing or returns
 * an empty list. Record lookups turn an exception into a log line and an empty optional, so
 * callers test the result and need no try block. The audio and rendering calls just report their
 * seam.
 */
#include "world/StoryServices.h"

#include "battle/flow/BattleFlowServices.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/ClientBattleManager.h"
#include "battle/flow/InsertedAllies.h"
#include "battle/hud/BattleMainUI.h"
#include "battle/hud/BattlePanelLink.h"
#include "records/heroes/HeroCharacterItem.h"
#include "records/presentation/PresentationRecords.h"
#include "config/DescriptionFormatter.h"
#include "records/StaticConfigManager.h"
#include "shell/AssetLoader.h"
#include "shell/SeamRegistry.h"
#include "ui/UIManager.h"

#include "platform/engine/Asset.h"
#include "platform/engine/Log.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"

#include <exception>

namespace ZarnGamePlay {

using AssetBundleManagement::AssetLoader;
using zarn::engine::Log;
using ZarnDaemon::Seam;
using ZarnDaemon::SeamRegistry;

namespace {

// The battle screen's panel, or null outside a battle or without a HUD.
ZarnGameUI::BattleMainUI* BattlePanel() {
  // The panel is looked up on each call, so no pointer to it is held here from one battle to the
  // next.
  BattleManager* coordinator = BattleManager::Instance.Get();
  return coordinator ? ZarnGameUI::BattlePanelLink::PanelOf(*coordinator) : nullptr;
}

}  // namespace

// An unbuilt record and a lookup that throws both give nullopt; the throw alone is logged.
std::optional<StoryRecord> StoryServices::FindStory(int storyId) {
  try {
    const StoryItem item = StaticConfigManager::GetInstance().GetStoryItemByItemID(storyId);
    if (!item.IsBuilt()) return std::nullopt;
    // The record holds the skip flag as a number and exactly 1 allows skipping, so 0 or 2 gives
    // false.
    return StoryRecord{item->TemplateURL, item->IsCanSkip == 1};
  } catch (const std::exception& e) {
    Log::Error("story {}: no story record: {}", storyId, e.what());
    return std::nullopt;
  }
}

std::optional<StorySpeaker> StoryServices::FindSpeaker(int characterId) {
  // A negative id means no speaker to look up: it returns empty without a log line, while an id
  // whose lookup throws leaves a warning.
  if (characterId < 0) return std::nullopt;
  try {
    const HeroCharacterItem item = StaticConfigManager::GetInstance().GetHeroCharacterItemByItemID(characterId);
    if (!item.IsBuilt()) return std::nullopt;
    // The values are filled in by position and must follow the field order of StorySpeaker. Name
    // and CharacterName are both strings, so swapping them would still compile.
    return StorySpeaker{item->Name, item->CharacterName, item->RoleClass, item->TemplateURL};
  } catch (const std::exception& e) {
    Log::Warning("story: no hero character {}: {}", characterId, e.what());
    return std::nullopt;
  }
}

std::string StoryServices::LocalText(const std::string& key, const std::vector<std::string>& args) {
  // Each string becomes one format argument in the same order; with no args the key is still
  // formatted, with an empty list.
  std::vector<FormatArg> formatArgs(args.begin(), args.end());
  return DescriptionFormatter::Instance().DescFormat(key, formatArgs);
}

void StoryServices::LoadTemplate(const std::string& path, std::function<void(const zarn::engine::Template&)> done) {
  try {
    // The callback owns done, because the load may finish after this function has returned.
    AssetLoader::Instance().LoadAssetAsync(path, [done = std::move(done)](const AssetLoader::AssetPtr& asset) {
      // An asset that is absent or not a template converts to null here, and done still runs with
      // an empty Template. The caller must therefore check what it gets, not take the call itself
      // as success.
      const auto loaded = zarn::engine::AssetAs<zarn::engine::TemplateAsset>(asset);
      done(loaded ? loaded->Value() : zarn::engine::Template());
    });
  } catch (const std::exception& e) {
    Log::Error("story: {} cannot be loaded: {}", path, e.what());
    done(zarn::engine::Template());
  }
}

void StoryServices::ShowLoadingCircle() { ZarnGameUI::UIManager::ShowPanelLoadingCircle(false); }
void StoryServices::HideLoadingCircle() { ZarnGameUI::UIManager::HidePanelLoadingCircle(); }

// The battle is terminated first and the state written afterwards, so StoryMode is the last state
// set here. With a client manager but battle type None, the termination still happens and the
// state is not touched.
void StoryServices::StopBattleForStory() {
  ClientBattleManager* client = ClientBattleManager::Instance.Get();
  if (client) client->TerminateBattleByPlot();
  BattleManager* coordinator = BattleManager::Instance.Get();
  if (client && coordinator && coordinator->CurrentBattleType() != BattleTypes::None) {
    client->SetBattleState(BattleStates::StoryMode);
  }
}

void StoryServices::SetBattlePanelAlpha(float alpha) {
  if (ZarnGameUI::BattleMainUI* panel = BattlePanel()) panel->SetRootAlpha(alpha);
}

void StoryServices::ShowStarRuleContainer(bool shown) {
  if (ZarnGameUI::BattleMainUI* panel = BattlePanel()) shown ? panel->ShowStarRuleContainer() : panel->HideStarRuleContainer();
}

void StoryServices::InsertAvatarToBattle(const std::vector<int>& monsterIds, const std::vector<zarn::engine::Vector2>& offsets) {
  BattleManager* coordinator = BattleManager::Instance.Get();
  if (!coordinator) return;
  // An empty offset list is passed on as nullopt, so the callee can tell "no positions given" from
  // a list of positions. Two ids with no offsets leave given unset; two ids with two offsets pass
  // a copy of both.
  std::optional<std::vector<zarn::engine::Vector2>> given;
  if (!offsets.empty()) given = offsets;
  coordinator->Allies().InsertAvatarToBattle(monsterIds, given);
}

void StoryServices::SplashScreenInBattle(float delay) {
  if (BattleManager* coordinator = BattleManager::Instance.Get()) coordinator->SplashScreenInBattle(delay);
}

// This call and the two after it depend on the client battle manager alone, unlike
// SplashScreenInBattle, which needs BattleManager.
void StoryServices::FlashBattleToNextWaypoint() {
  if (ClientBattleManager* client = ClientBattleManager::Instance.Get()) client->FlashBattleToNextWaypoint();
}

void StoryServices::ReadyToSetPlayerToNextBattle() {
  if (ClientBattleManager* client = ClientBattleManager::Instance.Get()) client->ReadyToSetPlayerToNextBattle();
}

void StoryServices::AllActorsStartCheckPointBattle() {
  if (ClientBattleManager* client = ClientBattleManager::Instance.Get()) client->AllActorsStartCheckPointBattle();
}

// The actors are not owned by the caller. Work that lasts over several frames should hold a
// Handle, as StoryPanel::OnHideActor does.
std::vector<Actor*> StoryServices::ActorsOfMonster(int monsterId) {
  BattleManager* coordinator = BattleManager::Instance.Get();
  return coordinator ? coordinator->GetActorsByMonsterId(monsterId) : std::vector<Actor*>{};
}

void StoryServices::TakeEffect(const std::string& path, const zarn::engine::Vector3& position,
                               std::function<void(zarn::engine::SceneObject*)> ready) {
  BattleManager* coordinator = BattleManager::Instance.Get();
  // Without a battle manager ready is dropped uncalled, so a story step must not wait for it in
  // order to go on.
  if (!coordinator) return;
  coordinator->Services().Environment->TakeTemplate(path, position, zarn::engine::Quaternion::Identity(), std::move(ready));
}

// The effect goes to the environment of the current battle manager, looked up again here and not
// remembered from TakeEffect.
void StoryServices::StoreEffect(zarn::engine::SceneObject* effect, float delay) {
  BattleManager* coordinator = BattleManager::Instance.Get();
  if (coordinator) coordinator->Services().Environment->StoreTemplate(effect, delay);
}

// The four audio calls share the StoryAudio seam and the three rendering calls below share
// StoryRender, so a report names the area and not the single call. Arguments are ignored.
void StoryServices::PlayGuideVoice(const std::string&) { SeamRegistry::DefaultUsed(Seam::StoryAudio); }
void StoryServices::PlayStoryVoice(const std::string&) { SeamRegistry::DefaultUsed(Seam::StoryAudio); }
void StoryServices::PauseBgMusic() { SeamRegistry::DefaultUsed(Seam::StoryAudio); }
void StoryServices::PlayBgMusic() { SeamRegistry::DefaultUsed(Seam::StoryAudio); }

void StoryServices::ToggleOSDLayer(bool) { SeamRegistry::DefaultUsed(Seam::StoryRender); }
void StoryServices::ChangeCameraSpaceLightSetup(ZarnRender::CameraSpaceLightingSetupFlags) {
  SeamRegistry::DefaultUsed(Seam::StoryRender);
}
void StoryServices::SetParticleScale(zarn::engine::SceneObject&, float) { SeamRegistry::DefaultUsed(Seam::StoryRender); }

}  // namespace ZarnGamePlay
