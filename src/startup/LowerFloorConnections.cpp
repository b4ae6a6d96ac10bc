/*
 * Hands the lower modules the callbacks and objects they need from the network connection, the
 * player data, the records and the locale texts. ConnectLowerFloors installs them in one pass and
 * then marks the matching seams in the registry; DisconnectLowerFloors replaces them with empty
 * ones. The connection is looked up inside the callbacks, so this can run before a connection
 * exists, and the answers change once there is one.
 */
#include "startup/LowerFloorConnections.h"

#include "startup/RenderConnections.h"

#include "battle/heroes/SettingValue.h"
#include "channel/GameChannels.h"
#include "config/ClientBuildingConfigs.h"
#include "config/DescriptionFormatter.h"
#include "net/connection/NetWorkConnection.h"
#include "net/data/DataCenterManager.h"
#include "platform/engine/Log.h"
#include "platform/io/Json.h"
#include "platform/io/JsonNode.h"
#include "records/StaticConfigManager.h"
#include "records/presentation/PresentationRecords.h"
#include "shell/AssetLoader.h"
#include "shell/CtrlUtilities.h"
#include "shell/DiskManager.h"
#include "shell/PoolManager.h"
#include "shell/QXUtilities.h"
#include "shell/SeamRegistry.h"
#include "shell/TimeManager.h"

#include <exception>
#include <vector>

namespace ZarnDaemon {

using ZarnGamePlay::NetWorkConnection;

namespace {

// The record lookup can throw, and the pool calls this through a plain function pointer, so the
// exception is turned into a warning and an empty path here.
std::string AudioPath(int id) {
  try {
    return ZarnGamePlay::StaticConfigManager::GetInstance().GetAudioItemByItemID(id)->Path;
  } catch (const std::exception& e) {  // tables not loaded yet: the pool logs the missing sound
    zarn::engine::Log::Warning("audio record {}: {}", id, e.what());
    return {};
  }
}

std::string DescFormat(std::string_view key, const std::vector<std::string>& args) {
  // The range constructor converts the texts one by one into FormatArg, keeping their order, so
  // the first argument stays the first value of the format.
  const std::vector<FormatArg> values(args.begin(), args.end());
  return DescriptionFormatter::Instance().DescFormat(key, values);
}

}  // namespace

bool LiveServerConnection::IsInGame() const {
  const NetWorkConnection* connection = NetWorkConnection::Instance();
  return connection && connection->IsInGame;
}

// Reads a nested value of the player data by its joined key; a value that does not read as an
// integer gives 0.
std::int64_t LiveServerConnection::EnergyCTS() const {
  const auto node = ZarnGamePlay::DataCenterManager::GetInstance().GetUserDataByKey("player_info&&energyCTS");
  return node.AsInt64().value_or(0);
}

void ConnectionMissingAssetReporter::Notify(const std::string& route, nlohmann::json body) {
  // A report made while there is no connection is dropped, not queued for later.
  if (NetWorkConnection* connection = NetWorkConnection::Instance()) connection->Notify(route, zarn::io::Json(body));
}

std::string ConnectionMissingAssetReporter::BuildVersion() const { return ClientBuildingConfigs::BuildVersion; }

void ConnectLowerFloors(const zarn::engine::Handle<ZarnGamePlay::TimeManager>& clock, bool lowMemoryDevice) {
  ZarnGamePlay::StaticConfigManager::GetInstance().ConnectClock(clock);
  AssetBundleManagement::AssetLoader::Reporter = std::make_shared<ConnectionMissingAssetReporter>();
  ZarnGamePlay::PoolManager::LowMemoryDevice = lowMemoryDevice;
  ZarnGamePlay::PoolManager::AudioPathById = &AudioPath;

  // The first callback reads the locale and the second stores the chosen network id on the
  // connection. Without a connection the locale is empty and the id is not stored.
  DiskManager::SetConnection({
      [] {
        const NetWorkConnection* connection = NetWorkConnection::Instance();
        return connection ? connection->Locale : std::string();
      },
      [](int id) {
        if (NetWorkConnection* connection = NetWorkConnection::Instance()) connection->SwitchedNetworkId = id;
      },
  });
  ZarnAux::QXUtilitiesConnection pictures;
  // A setting that does not exist reads as 0 (logged), as the picture cache expects.
  pictures.globalSetting = [](std::string_view name) { return ZarnGamePlay::SettingValue(name).value_or(0.0f); };
  // The list and the avatar address below are fetched when asked for, so a value that changes
  // after this point is still picked up.
  pictures.functionList = [] { return ZarnGamePlay::DataCenterManager::GetInstance().FunctionList; };
  pictures.avatarUrl = [] { return NetWorkConnection::AVATAR_URL; };
  ZarnAux::QXUtilities::SetConnection(std::move(pictures));
  ZarnAux::CtrlUtilitiesServices helpers;
  helpers.descFormat = &DescFormat;
  helpers.gameLanguage = [] { return PellumarChannel::GameChannels::GameLanguageType; };
  helpers.setParticleScale = &SetParticleScaleOf;
  ZarnAux::CtrlUtilities::SetServices(std::move(helpers));
  // These marks come after the setters, so a seam is reported as connected once its callback is in
  // place. A new connection above needs its own entry in this list.
  for (Seam seam : {Seam::RecordsClock, Seam::MissingAssetReporter, Seam::PoolAudioPaths, Seam::DiskConnection,
                    Seam::PictureConnection, Seam::HelperTexts, Seam::HelperParticleScale}) {
    SeamRegistry::Connect(seam);
  }
}

// Passing empty structs drops the callbacks of the disk, picture and text helpers together, and
// the empty handle unties the records from the time manager.
void DisconnectLowerFloors() {
  ZarnGamePlay::StaticConfigManager::GetInstance().ConnectClock({});
  AssetBundleManagement::AssetLoader::Reporter.reset();
  ZarnGamePlay::PoolManager::LowMemoryDevice = false;
  ZarnGamePlay::PoolManager::AudioPathById = nullptr;
  DiskManager::SetConnection({});
  ZarnAux::QXUtilities::SetConnection({});
  ZarnAux::CtrlUtilities::SetServices({});
}

}  // namespace ZarnDaemon
