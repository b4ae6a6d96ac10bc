/*
 * Gives the showcase screens one replaceable object through which they reach the rest of the
 * client. Current returns the installed instance, and Install swaps it. Most defaults forward to a
 * manager, and the record lookups turn exceptions into an empty or neutral result, so that screens
 * can test a value instead of catching. The last five only note their use and return null, 0 or
 * false where a result is due.
 */
#include "ui/showcase/ShowcaseServices.h"

#include "battle/actors/SkillBehaviour.h"
#include "battle/flow/BattleManager.h"
#include "records/StaticConfigManager.h"
#include "records/heroes/HeroCharacterItem.h"
#include "records/heroes/HeroItem.h"
#include "shell/CtrlUtilities.h"
#include "shell/DiskManager.h"
#include "shell/NotificationCenter.h"
#include "shell/SceneFlowSeams.h"
#include "shell/ScriptEventSink.h"
#include "shell/SeamRegistry.h"
#include "ui/UIManager.h"

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

#include <exception>

namespace ZarnGameUI {

using ZarnDaemon::Seam;
using ZarnDaemon::SeamRegistry;
using zarn::engine::Log;
using zarn::engine::SceneObject;

namespace {

// Built on first use and returned by reference, so Install can replace the pointer itself.
std::shared_ptr<ShowcaseServices>& Installed() {
  static std::shared_ptr<ShowcaseServices> services = std::make_shared<ShowcaseServices>();
  return services;
}

void Noted() { SeamRegistry::DefaultUsed(Seam::ShowcaseServices); }

}  // namespace

// The reference is good until Install drops the object, so callbacks that run later fetch it
// again.
ShowcaseServices& ShowcaseServices::Current() { return *Installed(); }

void ShowcaseServices::Install(std::shared_ptr<ShowcaseServices> services) {
  // Null is replaced by fresh defaults, so the pointer is never empty and Current can dereference
  // it unchecked.
  Installed() = services ? std::move(services) : std::make_shared<ShowcaseServices>();
}

std::optional<ZarnGamePlay::HeroCharacterItem> ShowcaseServices::HeroCharacter(int heroCid) {
  try {
    return ZarnGamePlay::StaticConfigManager::GetInstance().GetHeroCharacterItemByItemID(heroCid);
  } catch (const std::exception& e) {
    Log::Error("hero character {}: {}", heroCid, e.what());
    return std::nullopt;
  }
}

// Takes the hero record's id and not the config id used by HeroCharacter; the recruit show passes
// the character record's InitialId.
float ShowcaseServices::HeroScalingSize(int heroId) {
  try {
    return ZarnGamePlay::StaticConfigManager::GetInstance().GetHeroItemByItemID(heroId)->ScalingSize;
  } catch (const std::exception& e) {
    Log::Error("hero {}: {}; the model keeps scale 1", heroId, e.what());
    return 1.0f;
  }
}

// Empty covers both a missing character record and a failed skin lookup. SpinHero takes it to mean
// that there is nothing to play.
std::string ShowcaseServices::ShowActionPath(int heroCid, int skinId) {
  const auto character = HeroCharacter(heroCid);
  if (!character) return {};
  try {
    return character->ShowActionPathBySkin(skinId);
  } catch (const std::exception& e) {
    Log::Error("hero character {} skin {}: {}", heroCid, skinId, e.what());
    return {};
  }
}

void ShowcaseServices::ScaleModel(SceneObject& model, float scale) {
  ZarnAux::CtrlUtilities::ChangeSceneObjectScale(model, scale);
}

void ShowcaseServices::LoadAssetAsync(const std::string& path, AssetCallback callback) {
  AssetBundleManagement::AssetLoader::Instance().LoadAssetAsync(path, std::move(callback),
                                                                AssetBundleManagement::AssetUnloadMode::Normal);
}

// Without a battle manager the callback is not called at all, so a caller must not depend on it to
// go on. The recruit show looks at its skill handle after its waits instead.
void ShowcaseServices::InstantiateSkill(const std::string& path, SkillCallback callback) {
  if (auto* battle = ZarnGamePlay::BattleManager::Instance.Get()) {
    battle->InstantiateSkillBehaviourByPath(path, std::move(callback));
  } else {
    Log::Error("skill performer {}: there is no battle manager to make it", path);
  }
}

// The callers destroy the performer's object themselves, in addition to this call.
void ShowcaseServices::UnloadSkill(ZarnGamePlay::SkillBehaviour& skill) {
  if (auto* battle = ZarnGamePlay::BattleManager::Instance.Get()) battle->UnloadSkillBehaviour(skill);
}

void ShowcaseServices::PerformShow(ZarnGamePlay::SkillBehaviour& skill, SceneObject& model) {
  // The model has to be handed over first, since the start call takes no target.
  skill.InitActorDataForRelax(model);
  skill.StartPerformingForRelax();
}

void ShowcaseServices::StopShow(ZarnGamePlay::SkillBehaviour& skill) { skill.StopSkillAttack(); }

void ShowcaseServices::RegisterPanelAsset(const std::string& panelName, const std::string& assetPath) {
  UIManager::RegisterUIDynamicAssets(panelName, assetPath);
}

void ShowcaseServices::ReleasePanelAsset(const std::string& panelName, const std::string& assetPath) {
  UIManager::UnloadSingleUIAssetBundle(panelName, assetPath);
}

void ShowcaseServices::SwitchCameraToStatic(SceneObject& anchor) {
  ZarnDaemon::SceneFlowSeams::Render().SwitchMainCameraToStatic(anchor);
}

void ShowcaseServices::PostScriptEvent(int eventId) {
  const ZarnNotification::ScriptArgs none;
  ZarnNotification::NotificationCenter::GetInstance().PostNotificationToLUA(eventId, &none);
}

std::optional<zarn::io::Json> ShowcaseServices::ReadTempData(const std::string& key) {
  return DiskManager::ReadTempDataFromDisk(key);
}

// These defaults return values the screens can cope with: Reset skips the camera for a null
// facade, and a UID of 0 makes SpinHero look up the key "0".
ZarnRender::PellumarRenderMasterControlAgent* ShowcaseServices::RenderFacade() { return Noted(), nullptr; }
void ShowcaseServices::PauseBgMusic() { Noted(); }
void ShowcaseServices::PlaySound(int, float) { Noted(); }
int ShowcaseServices::PlayerUid() { return Noted(), 0; }
bool ShowcaseServices::InitLevelGrid(SceneObject&, SceneObject*) { return Noted(), false; }

}  // namespace ZarnGameUI
