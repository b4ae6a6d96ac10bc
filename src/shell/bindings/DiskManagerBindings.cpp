// The persistent folders and the settings store for the scripts. Stored
// values are JSON values, which the scripts read and write as Lua values; a
// key that is not stored reads as nil.
#include "shell/bindings/BindingAreas.h"

#include "platform/io/Json.h"
#include "platform/script/Class.h"
#include "platform/script/ScriptJson.h"
#include "shell/DiskManager.h"

namespace ShellBindings {

// Everything is bound as a static member, with no constructor and no instance, so scripts call
// these functions on the class itself. The conversions between JSON and Lua values come from
// ScriptJson.h, so that include has to stay although no line below names it.
void RegisterDiskManager(lua_State* L) {
  // The quoted names are what scripts type, so their spelling is fixed by the scripts, odd ones
  // such as NetWorkConfigFlie_Name included; renaming a C++ member does not require renaming its
  // string. The three file names are bound as fields, while the two folder paths go through
  // functions that run when a script reads them. Methods are bound by address without wrappers, so
  // parameter order follows DiskManager directly and C++ default arguments do not carry over.
  // Adding an overload to one of them makes its address ambiguous, and the binding then needs a
  // cast or a lambda.
  zarn::script::Class<DiskManager>(L, "", "DiskManager")
      .StaticField("TemporaryDataFile_Name", &DiskManager::TemporaryDataFile_Name)
      .StaticField("NetWorkConfigFlie_Name", &DiskManager::NetWorkConfigFlie_Name)
      .StaticField("UserAvatarDataFile_Name", &DiskManager::UserAvatarDataFile_Name)
      .StaticProperty("TemporaryData_Path", &DiskManager::TemporaryData_Path)
      .StaticProperty("UserAvatarData_Path", &DiskManager::UserAvatarData_Path)
      .StaticMethod("IsFileExists", &DiskManager::IsFileExists)
      .StaticMethod("DeleteFile", &DiskManager::DeleteFile)
      .StaticMethod("GetFiles", &DiskManager::GetFiles)
      .StaticMethod("CheckAndCreateFolder", &DiskManager::CheckAndCreateFolder)
      .StaticMethod("ReadFile", &DiskManager::ReadFile)  // nil when the file cannot be read
      .StaticMethod("WriteFile", &DiskManager::WriteFile)
      .StaticMethod("GetConfigPath", &DiskManager::GetConfigPath)
      .StaticMethod("GetBinaryPath", &DiskManager::GetBinaryPath)
      .StaticMethod("GetAnnouncementPicturePath", &DiskManager::GetAnnouncementPicturePath)
      .StaticMethod("GetTempImagePath", &DiskManager::GetTempImagePath)
      .StaticMethod("GetPermanentImagePath", &DiskManager::GetPermanentImagePath)
      .StaticMethod("GetLocalePath", &DiskManager::GetLocalePath)
      .StaticMethod("GetDebugTempDataPath", &DiskManager::GetDebugTempDataPath)
      .StaticMethod("GetConfigVersionPath", &DiskManager::GetConfigVersionPath)
      .StaticMethod("GetLocaleVersionPath", &DiskManager::GetLocaleVersionPath)
      .StaticMethod("LocalFilePathInPersistent", &DiskManager::LocalFilePathInPersistent)
      .StaticMethod("LocalVersionPathInStreaming", &DiskManager::LocalVersionPathInStreaming)
      .StaticMethod("LocalFilePathInStreaming", &DiskManager::LocalFilePathInStreaming)
      .StaticMethod("StaticConfigZipPathInStreaming", &DiskManager::StaticConfigZipPathInStreaming)
      .StaticMethod("StaticConfigZipPathInPersistent", &DiskManager::StaticConfigZipPathInPersistent)
      .StaticMethod("WriteTempDataToDisk", &DiskManager::WriteTempDataToDisk)
      .StaticMethod("ReadTempDataFromDisk", &DiskManager::ReadTempDataFromDisk)
      .StaticMethod("WriteAvatarDataToDisk", &DiskManager::WriteAvatarDataToDisk)
      .StaticMethod("ReadAvatarDataFromDisk", &DiskManager::ReadAvatarDataFromDisk)
      .StaticMethod("ClearAvatarBuffer", &DiskManager::ClearAvatarBuffer)
      .StaticMethod("SetSwitchedNetworkId", &DiskManager::SetSwitchedNetworkId)
      .StaticMethod("GetSwitchedNetworkId", &DiskManager::GetSwitchedNetworkId)
      .StaticMethod("ClearPersistentData", &DiskManager::ClearPersistentData)
      .StaticMethod("DeCompressFile", &DiskManager::DeCompressFile);
}

}  // namespace ShellBindings
