#include "startup/OfflineSignIn.h"

#include "config/AssetLoaderTextAssets.h"
#include "config/JsonLoader.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/io/Files.h"
#include "shell/ABUtility.h"
#include "shell/ABExtractItemBuilder.h"
#include "shell/AssetLoader.h"
#include "shell/AsyncLoadSceneManager.h"
#include "shell/Audio.h"
#include "shell/SceneFlowSeams.h"
#include "shell/SeamRegistry.h"
#include "startup/Daemon.h"
#include "startup/LuaHostConnection.h"
#include "startup/ShippedTables.h"
#include "startup/UpdateConnection.h"
#include "shell/DiskManager.h"
#include "platform/io/Json.h"
#include "platform/io/JsonNode.h"
#include "net/data/DataCenterManager.h"
#include "net/data/Player.h"
#include "platform/engine/SceneObject.h"
#include "config/GlobalConstants.h"

#include <exception>
#include <filesystem>

namespace ZarnDaemon {

namespace fs = std::filesystem;
using AssetBundleManagement::AssetLoader;
using zarn::engine::Log;

namespace {

// The shipped "main_map" into the downloaded platform folder, unless the
// folder already has one. An empty one, which a copy cut off by a full disk
// left before copies went through a temporary file, counts as none, so the
// next run repairs it. False (logged) when the copy fails; the old file, if
// any, is then untouched.
// The shipped entries are also the table's lowest layer, under what the
// downloaded "main_map" and "maps" say: an asset that newer shipped content
// added is found although an earlier run left a mapper without it.
bool BringShippedMapper() {
  const fs::path folder = AssetBundleManagement::ABUtility::GetWorkspacePlatformDirectory();
  const fs::path shipped = fs::path(zarn::engine::Application::StreamingAssetsPath()) / "AssetBundles/Android/main_map";
  const fs::path target = folder / "main_map";
  if (zarn::io::Files::IsFile(shipped)) {
    for (auto& [key, bundle] : AssetBundleManagement::ABExtractItemBuilder::BuildAssetMapper(shipped.string()))
      AssetLoader::BundleAssetMapper.try_emplace(key, std::move(bundle));
  }
  std::error_code ec;
  const auto size = fs::file_size(target, ec);
  if ((!ec && size > 0) || !zarn::io::Files::IsFile(shipped)) return true;
  if (!ec) Log::Warning("the asset mapper \"{}\" is empty; the shipped one replaces it", target.string());
  zarn::io::Status copied = zarn::io::Files::CreateFolders(folder);
  if (copied) copied = zarn::io::Files::Copy(shipped, target, true);
  if (copied) return true;
  Log::Error("the shipped asset mapper could not be copied: {}", copied.error().message);
  return false;
}

// The version of the locale text held in the persistent folder, which the
// shipped one's version file becomes when there is none yet.
std::string HeldLocaleVersion() {
  const std::string held = DiskManager::GetLocaleVersionPath();
  if (!zarn::io::Files::IsFile(held)) {
    if (const auto copied = zarn::io::Files::Copy(DiskManager::LocalVersionPathInStreaming(), held, false); !copied)
      Log::Warning("the shipped locale version file was not copied: {}", copied.error().message);
  }
  const auto text = DiskManager::ReadFile(held);
  const auto json = text ? zarn::io::ParseJson(*text) : std::nullopt;
  const auto version = json ? zarn::io::JsonMemberAs<std::string>(*json, "locale_ver") : std::nullopt;
  return version.value_or(std::string());
}

}  // namespace

bool OfflineSignIn::TakePlayerData(const std::string& path) {
  if (!zarn::io::Files::IsFile(path)) return false;
  const auto text = DiskManager::ReadFile(path);
  const auto data = text ? zarn::io::ParseJson(*text) : std::nullopt;
  if (!data || !data->is_object()) {
    Log::Error("the offline player's data \"{}\" is not a JSON object; the player has no data", path);
    return false;
  }
  if (auto* daemon = zarn::engine::SceneObject::Find(ZarnAux::GlobalConstants::DaemonObjectName)) {
    auto* player = daemon->GetComponent<ZarnGamePlay::Player>();
    if (!player) player = daemon->AddComponent<ZarnGamePlay::Player>();
    Daemon::Player = zarn::engine::Handle<ZarnGamePlay::Player>(player);
  }
  auto& store = ZarnGamePlay::DataCenterManager::GetInstance();
  for (const auto& [key, value] : data->items()) store.DoUpdateGameDataJob(key, zarn::io::JsonNode::FromJson(value));
  SceneFlowSeams::TraceStep("start-up: the offline player's data");
  return true;
}

void OfflineSignIn::StartAssetLoader(std::function<void(bool)> done, const FailHook& fail) {
  const auto failed = [done, fail](const std::string& why) {
    if (fail) fail(why);
    done(false);
  };
  try {
    if (!BringShippedMapper()) {
      failed("the shipped asset mapper could not be copied");
      return;
    }
    AssetLoader::Initialize([done, failed](bool ok) {
      if (!ok) {
        Log::Error("the asset loader did not start: the player stays in the login scene");
        failed("the asset loader did not start");
        return;
      }
      // The JSON tables that ship in the bundles are read through the loader from now on.
      JsonLoader::GetInstance().SetTextAssetSource(std::make_shared<AssetLoaderTextAssets>());
      SeamRegistry::Connect(Seam::TableTextAssets);
      done(true);
    });
  } catch (const std::exception& e) {
    Log::Error("the asset loader did not start: {}", e.what());
    failed("the asset loader did not start");
  }
}

void OfflineSignIn::Fail(const std::string& why) const {
  SceneFlowSeams::TraceStep("start-up: " + why);
  if (fail_) fail_(why);
}

void OfflineSignIn::ShowSwitchNetworkPanel() {
  signedIn_ = false;
  SceneFlowSeams::TraceStep("start-up: offline sign-in");
  // The network start-up's first step: the login scene's music.
  if (auto* audio = Daemon::Audio.Get()) audio->PlayBgMusic();
  StartAssetLoader(
      [this](bool ok) {
        if (!ok) return;  // told to the fail hook already
        // The shipped tables, then the update flow with nothing to fetch:
        // the locale at its held version, no table and no patch; it loads
        // the tables, initialises the assets and starts the scripts.
        if (!ExtractShippedTables()) return Fail("the shipped tables could not be extracted");
        OpenUpdatePanel({std::string("[]"), std::string("[]"), std::string(), HeldLocaleVersion(), zarn::io::Json::object(),
                         zarn::io::Json::object()},
                        [this] {
                          TakePlayerData((fs::path(zarn::engine::Application::StreamingAssetsPath()) / "Configs" / kPlayerFile).string());
                          signedIn_ = true;
                          SceneFlowSeams::TraceStep("start-up: signed in");
                          if (auto* manager = AsyncLoadSceneManager::Instance.Get())
                            manager->AsyncLoadScene(std::string(kTargetScene));
                        },
                        [this](const std::string& why) { Fail(why); });
      },
      [this](const std::string& why) { Fail(why); });
}

}  // namespace ZarnDaemon
