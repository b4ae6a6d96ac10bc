// The coordinator's side of battle preloading: it drives the preloader from
// the battle start, hands the join to the battle's manager and counts the
// avatars as the manager instantiates them.
#include "battle/flow/BattleManager.h"
#include "battle/flow/BattlePreloader.h"
#include "platform/engine/Log.h"

namespace ZarnGamePlay {

void BattleManager::SetPreloader(std::unique_ptr<BattlePreloader> preloader) {
  if (!preloader) return;
  preloader_ = std::move(preloader);
  InstallPreloaderHooks();
}

void BattleManager::InstallPreloaderHooks() {
  zarn::engine::Handle<BattleManager> self(this);
  preloader_->SetHooks({[self] {
                          if (BattleManager* manager = self.Get()) manager->SetupBattleField();
                        },
                        [self](const std::string& waitingFor) {
                          if (BattleManager* manager = self.Get()) manager->OnPreloadFailed(waitingFor);
                        }});
}

void BattleManager::PrepareBattleResources() {
  preloader_->Begin();
  preloader_->PreloadSpecialBattleResources(CurrentBattleModule());
  zarn::engine::Handle<BattleManager> self(this);
  auto prepared = [self] {
    if (BattleManager* manager = self.Get()) manager->HandlePrepareResourcesCallBack();
  };
  // A server battle's preparation waits for its data (the room's, or the recorded report).
  if (IsClientBattle()) services_.Client->PreparePreloadResources(prepared);
  else services_.Server->PreparePreloadResources(prepared);
}

void BattleManager::HandlePrepareResourcesCallBack() {
  BattleHeroAttributes = zarn::io::JsonNode::Missing();  // the heroes are built by now
  preloader_->HandlePrepareResourcesCallBack(PreloadAvatarData, PreloadSkillData, currentMapLevelItem_->BattleEditorId);
}

void BattleManager::SetupBattleField() {
  zarn::engine::Handle<BattleManager> self(this);
  auto avatarsLoaded = [self] {
    if (BattleManager* manager = self.Get()) manager->PreloadBattleUI();
  };
  if (IsClientBattle()) services_.Client->SetupBattleField(avatarsLoaded);
  else services_.Server->SetupBattleField(avatarsLoaded);
}

void BattleManager::OnPreloadFailed(const std::string& waitingFor) {
  zarn::engine::Log::Error("battle: the resources of level {} did not load ({}); the battle ends", currentMapLevelItem_->ItemID,
                           waitingFor);
  services_.Environment->ShowBattleErrorDialog("The battle could not be loaded.");
  EndBattle();
}

void BattleManager::RegisterAvatarLoadedCallBack(std::function<void()> callBack) {
  Loaded_Avatar_Count = 0;
  avatarLoadedCallBack_ = std::move(callBack);
}

void BattleManager::RefreshAvatarLoadedState() {
  ++Loaded_Avatar_Count;
  RunAvatarLoadedCallBackWhenDone();
}

void BattleManager::ExpectAvatarCount(int count) {
  Preload_Avatar_Count = count;
  RunAvatarLoadedCallBackWhenDone();
}

void BattleManager::RunAvatarLoadedCallBackWhenDone() {
  if (Loaded_Avatar_Count < Preload_Avatar_Count || !avatarLoadedCallBack_) return;
  Loaded_Avatar_Count = 0;
  // Cleared before it runs, so a refresh from inside the callback does not run it again.
  std::function<void()> callBack = std::move(avatarLoadedCallBack_);
  avatarLoadedCallBack_ = nullptr;
  callBack();
}

}  // namespace ZarnGamePlay
