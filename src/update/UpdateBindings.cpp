/*
 * Registers the update classes, their enumerations and their callbacks with a Lua state.
 * RegisterUpdateBindings first adds the enumerations, then UpdateManager with its operations and
 * hooks, then the two other managers, and last works on the Lua stack to hang two enumerations
 * below the UpdateManager class. That last step looks up what the earlier ones registered, so it
 * has to stay at the end.
 */
#include "update/UpdateBindings.h"

#include "update/AddonManager.h"
#include "update/OBBManager.h"
#include "update/UpdateManager.h"

#include "platform/engine/Handle.h"
#include "platform/script/Class.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Enum.h"
#include "platform/script/Function.h"
#include "platform/script/ScriptJson.h"

#include <lua.hpp>

#include <utility>

namespace zarn::script {

// The two managers are process-wide: the scripts reach them through their instance.
template <> struct ReferencePolicy<ZarnAux::OBBManager> {
  // MakeHandle wraps the bare pointer in a CheckedRef whose test returns true, because an object
  // that lives as long as the process needs no check of its life before a call.
  static constexpr bool kReference = true;
  static CheckedRef<ZarnAux::OBBManager> MakeHandle(ZarnAux::OBBManager* manager) { return {manager, [] { return true; }}; }
};
template <> struct ReferencePolicy<ZarnDaemon::AddonManager> {
  // The same policy as for OBBManager: GetInstance below returns a plain pointer, and this
  // specialization decides how that pointer is wrapped for the scripts.
  static constexpr bool kReference = true;
  static CheckedRef<ZarnDaemon::AddonManager> MakeHandle(ZarnDaemon::AddonManager* manager) { return {manager, [] { return true; }}; }
};

}  // namespace zarn::script

namespace ZarnAux {

namespace {

using M = UpdateManager;

// A hook as the scripts see it: set to a function (nil empties it), read as
// whether one is set.
template <auto Hook> bool GetHook(const M& m) { return static_cast<bool>(m.*Hook); }
// The parameter type is worked out from the member pointer: decltype gives a reference to the
// hook, and remove_cvref_t strips it to the std::function itself. One template thus serves hooks
// of different signatures, and the handler can be moved into place.
template <auto Hook> void SetHook(M& m, std::remove_cvref_t<decltype(std::declval<M&>().*Hook)> handler) {
  m.*Hook = std::move(handler);
}

}  // namespace

void RegisterUpdateBindings(lua_State* L) {
  // The numbers are what the scripts pass back as plain integers, and the wrappers below cast them
  // straight to the C++ enumerations. A value changed on one side has to be changed on the other:
  // 1 for the location, for example, reaches GetAddonListByLocation as the StoreLocation with that
  // value.
  zarn::script::Enum(L, "AssetBundleManagement", "StoreLocation", {{"App_Built_In", 0}, {"Server", 1}});
  zarn::script::Enum(L, "AssetBundleManagement", "DownloadFlag", {{"Immediately", 0}, {"Deferred", 1}});
  zarn::script::Enum(L, "ZarnAux", "UpdateMode", {{"Addon", 0}, {"Patch", 1}, {"None", 2}});
  zarn::script::Enum(L, "ZarnAux", "UpdateState", {{"None", 0}, {"Download", 1}, {"Extract", 2}});

  // Methods whose parameters suit the scripts are bound by pointer. A lambda stands in where
  // something has to be adapted: an integer becomes an enumeration, a std::string is passed on as
  // a view, a list is moved into the call, or a routine has to be started.
  auto c = zarn::script::Class<M>(L, "ZarnAux", "UpdateManager");
  // Instance is given out as an engine Handle, unlike the two managers registered further down,
  // whose plain pointers go through the ReferencePolicy specializations above.
  c.StaticProperty("Instance", [] { return zarn::engine::Handle<M>(&M::Instance()); })
      .StaticField("HttpDownloadErrorTimes", &M::HttpDownloadErrorTimes)
      .StaticProperty("ReImportLuaFiles", [] { return M::ReImportLuaFiles; })
      .StaticMethod("GetDownloadPatchVersion", [](const std::string& name) { return M::GetDownloadPatchVersion(name); })
      .StaticMethod("CompareVersionString",
                    [](const std::string& left, const std::string& right) { return M::CompareVersionString(left, right); })
      .Property("isCopyNativeBundles", &M::isCopyNativeBundles)
      .Property("isExtractLocalZip", &M::isExtractLocalZip)
      .Property("isExtractObb", &M::isExtractObb)
      .ReadOnly("mode", [](const M& m) { return static_cast<int>(m.Mode()); })
      .ReadOnly("state", [](const M& m) { return static_cast<int>(m.CurrentState()); })
      .Method("InitRoutine", [](M& m) { m.StartRoutine(m.InitRoutine()); })
      .Method("Initialize", &M::Initialize)
      .Method("Setup", &M::Setup)
      .Method("SetPatchUrl", [](M& m, const std::string& url) { m.SetPatchUrl(url); })
      .Method("GetLocalAssetBundleDirectory", &M::GetLocalAssetBundleDirectory)
      .Method("GetAppAddonList", &M::GetAppAddonList)
      .Method("GetServerAddonList", &M::GetServerAddonList)
      .Method("GetAddonListByLocation",
              [](const M& m, int location) {
                return m.GetAddonListByLocation(static_cast<AssetBundleManagement::StoreLocation>(location));
              })
      .Method("CheckAddon", &M::CheckAddon)
      .Method("StartHttpDownloadFiles",
              [](M& m, std::vector<std::string> list, int mode) { m.StartHttpDownloadFiles(std::move(list), static_cast<M::UpdateMode>(mode)); })
      .Method("filterInvalidPatchDownloadItems", &M::filterInvalidPatchDownloadItems)
      .Method("GetDownloadSize", &M::GetDownloadSize)
      .Method("DoExtractFiles",
              [](M& m, std::vector<std::string> list, int mode) { m.DoExtractFiles(std::move(list), static_cast<M::UpdateMode>(mode)); })
      .Method("CopyNativeAssetBundles", [](M& m, std::vector<std::string> list) { m.CopyNativeAssetBundles(std::move(list)); })
      .Method("DisPoseExtractTimer", &M::DisPoseExtractTimer)
      .Method("ConfigClientResVersion", &M::ConfigClientResVersion)
      .Method("SetClientAssetVersion", &M::SetClientAssetVersion)
      .Method("DeleteClientAssetVersion", &M::DeleteClientAssetVersion)
      .Method("GetLog", &M::GetLog)
      .Method("ClearLog", &M::ClearLog)
      .Method("CopyFileByFetch",
              [](M& m, const std::string& src, const std::string& dest, std::function<void(bool)> done) {
                // CopyFileByFetch only creates the routine; StartRoutine makes the manager drive
                // it. The script gets control back at once and learns the outcome through done, on
                // a later frame.
                m.StartRoutine(m.CopyFileByFetch(src, dest, std::move(done)));
              })
      .Method("ReadFileByFetch",
              [](M& m, const std::string& path, std::function<void(const zarn::io::Json&)> done) {
                // Started in the same way as the copy; done receives the parsed JSON, or an empty
                // value when the file could not be read or parsed.
                m.StartRoutine(m.ReadFileByFetch(path, std::move(done)));
              })
      .Method("RestartHttpDownload", [](M& m, std::function<void()> retry) { m.RestartHttpDownload(std::move(retry)); })
      .Method("CheckNeedReplaceAddonFlag", &M::CheckNeedReplaceAddonFlag)
      .Method("OnDownloadPause", &M::OnDownloadPause)
      .Method("OnDownloadResume", &M::OnDownloadResume)
      .Property("transferSpeedHandle", &GetHook<&M::transferSpeedHandle>, &SetHook<&M::transferSpeedHandle>)
      .Property("transferProgressHandle", &GetHook<&M::transferProgressHandle>, &SetHook<&M::transferProgressHandle>)
      .Property("extractFilesProgressHandle", &GetHook<&M::extractFilesProgressHandle>, &SetHook<&M::extractFilesProgressHandle>)
      .Property("downloadErrorHandle", &GetHook<&M::downloadErrorHandle>, &SetHook<&M::downloadErrorHandle>)
      .Property("extractErrorHandle", &GetHook<&M::extractErrorHandle>, &SetHook<&M::extractErrorHandle>)
      .Property("startDownloadFileHandle", &GetHook<&M::startDownloadFileHandle>, &SetHook<&M::startDownloadFileHandle>)
      .Property("downloadingFileHandle", &GetHook<&M::downloadingFileHandle>, &SetHook<&M::downloadingFileHandle>)
      .Property("completeDownloadFileHandle", &GetHook<&M::completeDownloadFileHandle>, &SetHook<&M::completeDownloadFileHandle>)
      .Property("extractingFileHandle", &GetHook<&M::extractingFileHandle>, &SetHook<&M::extractingFileHandle>)
      .Property("allFileDownloadCompleteHandle", &GetHook<&M::allFileDownloadCompleteHandle>, &SetHook<&M::allFileDownloadCompleteHandle>)
      .Property("allFileExtractCompleteHandle", &GetHook<&M::allFileExtractCompleteHandle>, &SetHook<&M::allFileExtractCompleteHandle>)
      .Property("writeExtractionCompleteHandle", &GetHook<&M::writeExtractionCompleteHandle>, &SetHook<&M::writeExtractionCompleteHandle>);

  // The expansion file and the one-time add-on archive, for the scripts to start.
  zarn::script::Class<OBBManager>(L, "ZarnAux", "OBBManager")
      .StaticProperty("Instance", [] { return &OBBManager::Instance(); })
      .StaticProperty("OBBFileName", [] { return OBBManager::OBBFileName(); })
      .ReadOnly("OBBDIRECTORY_PATH", [](const OBBManager& m) { return m.OBBDIRECTORY_PATH; })
      .Method("ExtractOBBFiles", [](OBBManager& m, std::function<void()> done) { m.ExtractOBBFiles(std::move(done)); });
  // GetInstance is a static method here, where OBBManager offers a static property, so the scripts
  // call it with parentheses.
  zarn::script::Class<ZarnDaemon::AddonManager>(L, "ZarnDaemon", "AddonManager")
      .StaticMethod("GetInstance", [] { return &ZarnDaemon::AddonManager::GetInstance(); })
      .Method("CheckAddonInfo", &ZarnDaemon::AddonManager::CheckAddonInfo);

  // The manager's own enumerations are reached through it as well:
  // ZarnAux.UpdateManager.UpdateMode and ZarnAux.UpdateManager.State.
  lua_getglobal(L, "ZarnAux");                   // [ns]
  // The class has to be registered by now: the field is read from the ZarnAux table as an ordinary
  // value, and the loop below writes into it.
  lua_getfield(L, -1, "UpdateManager");          // [ns cls]
  // The first name of a pair is the key inside the class, the second the enumeration's name in
  // ZarnAux. They differ for State, which is registered above as UpdateState.
  for (const auto& [nested, enumeration] : {std::pair{"UpdateMode", "UpdateMode"}, std::pair{"State", "UpdateState"}}) {
    lua_pushstring(L, nested);                   // [ns cls nested]
    // With the key pushed, the stack from the top is nested, cls, ns, so -3 is the ZarnAux table
    // that holds the enumeration.
    lua_getfield(L, -3, enumeration);            // [ns cls nested enum]
    // One more value now lies on the stack, so -3 means the class. The raw store goes past any
    // __newindex metamethod of the class table and pops key and value.
    lua_rawset(L, -3);                           // [ns cls]
  }
  // Removes the class and ZarnAux, leaving the stack as high as it was before the lookup.
  lua_pop(L, 2);
}

}  // namespace ZarnAux
