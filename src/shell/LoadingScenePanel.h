#pragma once
// What the modules below the UI framework know of the scene-loading panel
// (ZarnGameUI::LoadingScenePanel): its object's name, and the flag with which
// the server connection's sign-out makes the coming scene change destroy
// every panel and unload the bundles as for an online update. The panel
// clears the flag once the loading scene starts.
namespace ZarnDaemon {

struct LoadingScenePanel {
  static constexpr const char* kObjectName = "LoadingScenePanel";
  static inline bool IsLogOut = false;
};

}  // namespace ZarnDaemon
