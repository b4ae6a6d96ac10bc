#include "startup/OfflineSignIn.h"

#include "config/AssetLoaderTextAssets.h"
#include "config/JsonLoader.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "shell/ABUtility.h"
#include "shell/AssetLoader.h"
#include "shell/AsyncLoadSceneManager.h"
#include "shell/Audio.h"
#include "shell/SceneFlowSeams.h"
#include "shell/SeamRegistry.h"
#include "startup/Daemon.h"
#include "startup/LuaHostConnection.h"
#include "startup/ShippedTables.h"

#include <exception>
#include <filesystem>

namespace ZarnDaemon {

namespace fs = std::filesystem;
using AssetBundleManagement::AssetLoader;
using zarn::engine::Log;

namespace {

// The shipped "main_map" into the downloaded platform folder, unless the
// folder already has one.
void BringShippedMapper() {
  const fs::path folder = AssetBundleManagement::ABUtility::GetWorkspacePlatformDirectory();
  const fs::path shipped = fs::path(zarn::engine::Application::StreamingAssetsPath()) / "AssetBundles/Android/main_map";
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::exists(folder / "main_map", ec) && fs::exists(shipped, ec)) fs::copy_file(shipped, folder / "main_map", ec);
  if (ec) Log::Error("the shipped asset mapper could not be copied: {}", ec.message());
}

}  // namespace

void OfflineSignIn::StartAssetLoader(std::function<void(bool)> done) {
  try {
    BringShippedMapper();
    AssetLoader::Initialize([done](bool ok) {
      if (!ok) Log::Error("the asset loader did not start: the player stays in the login scene");
      // The JSON tables that ship in the bundles are read through the loader from now on.
      if (ok) {
        JsonLoader::GetInstance().SetTextAssetSource(std::make_shared<AssetLoaderTextAssets>());
        SeamRegistry::Connect(Seam::TableTextAssets);
      }
      done(ok);
    });
  } catch (const std::exception& e) {
    Log::Error("the asset loader did not start: {}", e.what());
    done(false);
  }
}

void OfflineSignIn::ShowSwitchNetworkPanel() {
  signedIn_ = false;
  SceneFlowSeams::TraceStep("start-up: offline sign-in");
  // The network start-up's first step: the login scene's music.
  if (auto* audio = Daemon::Audio.Get()) audio->PlayBgMusic();
  StartAssetLoader([this](bool ok) {
    if (!ok) {
      SceneFlowSeams::TraceStep("start-up: the asset loader did not start");
      return;
    }
    // The tables as the hot update would leave them.
    if (ExtractShippedTables()) LoadTables();
    // The update's last step: the scripts start and run "Main".
    StartScripts();
    signedIn_ = true;
    SceneFlowSeams::TraceStep("start-up: signed in");
    if (auto* manager = AsyncLoadSceneManager::Instance.Get()) manager->AsyncLoadScene(std::string(kTargetScene));
  });
}

}  // namespace ZarnDaemon
