/*
 * Unpacks the zip of tables into the persistent binary folder and loads the table store from it.
 * Both functions use DiskManager::GetBinaryPath(), so on the offline path extraction has to come
 * before LoadTables. Failures end in the log and a false result.
 */
#include "startup/ShippedTables.h"

#include "config/BinLoader.h"
#include "config/GlobalSetting.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/io/ZipExtraction.h"
#include "platform/io/ZipReader.h"
#include "shell/DiskManager.h"

#include <exception>
#include <string>

namespace ZarnDaemon {

using zarn::engine::Log;

bool LoadTables() {
  try {
    BinLoader::Instance().LoadBinaryFile(DiskManager::GetBinaryPath());
    // Runs after the load and inside the same try, so an exception here also returns false
    // although the tables are already read.
    ZarnAux::GlobalSetting::GetInstance().InitBattleMod();
  } catch (const std::exception& e) {
    Log::Error("the tables did not load: {}", e.what());
    return false;
  }
  return true;
}

bool ExtractShippedTables() {
  const std::string zip = zarn::engine::Application::StreamingAssetsPath() + "/Configs/StaticConfigs.zip";
  auto archive = zarn::io::ZipReader::OpenFile(zip);
  if (!archive) {
    Log::Error("the shipped tables \"{}\" cannot be opened: {}", zip, archive.error().message);
    return false;
  }
  if (const auto status = zarn::io::ExtractZip(*archive, DiskManager::GetBinaryPath()); !status) {
    Log::Error("the shipped tables \"{}\" could not be extracted: {}", zip, status.error().message);
    return false;
  }
  return true;
}

}  // namespace ZarnDaemon
