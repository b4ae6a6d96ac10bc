#include "battle/flow/BattleManager.h"

namespace ZarnGamePlay {

void BattleManager::RegisterAvatarLoadedCallBack(std::function<void()> callBack) {
  Loaded_Avatar_Count = 0;
  avatarLoadedCallBack_ = std::move(callBack);
}

void BattleManager::RefreshAvatarLoadedState() {
  ++Loaded_Avatar_Count;
  if (Loaded_Avatar_Count < Preload_Avatar_Count || !avatarLoadedCallBack_) return;
  Loaded_Avatar_Count = 0;
  // Cleared before it runs, so a refresh from inside the callback does not run it again.
  std::function<void()> callBack = std::move(avatarLoadedCallBack_);
  avatarLoadedCallBack_ = nullptr;
  callBack();
}

}  // namespace ZarnGamePlay
