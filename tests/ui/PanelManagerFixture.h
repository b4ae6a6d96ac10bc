/*
 * Gives each test a fresh engine, a temporary content folder and a running Lua host, so that
 * UIManager works through real bundle loads and real script calls. SetUp resets the static state,
 * builds the UI root and then writes bundles, tables and scripts in that order; TearDown resets
 * the same singletons again, because they outlive a fixture object. A test drives the manager
 * through Run(), which turns text into UIManager calls, and the scripts append each call they
 * receive to a Lua table that Calls() reads and empties. The other looking helpers read the
 * manager's static containers or the scene directly. Loads need frames to finish, so a test has to
 * run frames between asking for a panel and checking it.
 */
#pragma once
// The panel manager on a small world of its own: the UI root with its two
// containers, the asset loader on shipped bundles of panel templates, one
// bundle a template (loads finish on a later frame), the panel table and locale
// texts, the built-in templates of the sample content (the confirm dialog
// and the quit prompt), and the Lua host running scripts that log every call
// the manager makes into them ("Show P1 new 3,x", "Refresh P1", "Close P1",
// "Unload P1", "Device P1", "HideHeader", "CloseGuidePanel"). Globals of the
// scripts steer them: failShow / failRefresh (a panel name whose call
// raises), failHide, autoHeader (HideHeader completes the header's hide at
// once), inGuide, constraint.
//
// Run() drives the manager with a small script of steps separated by ";":
//   show P / keep P (resident) / side P (not pushed)   Lua panels
//   close / closewait / closeclear / closeby P / back / backnot
//   tip P / untip P / untipall / front P / unfront P
//   header / headerdone / device / clear / clearforce
//   frame / settle (frames until the loads are in)
#include "../platform/engine/BundleFiles.h"
#include "../platform/io/TestSupport.h"
#include "RecordTables.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/script/State.h"
#include "platform/engine/Transform.h"
#include "platform/ui/DialogRecorder.h"
#include "platform/ui/UICamera.h"
#include "net/panels/PanelLoadingCircle.h"
#include "shell/ABManager.h"
#include "shell/AssetLoader.h"
#include "shell/DoOnMainThread.h"
#include "shell/SceneFlowSeams.h"
#include "shell/SeamRegistry.h"
#include "shell/bindings/ShellBindings.h"
#include "ui/HostBindLua.h"
#include "ui/LuaHostServices.h"
#include "ui/UIManager.h"
#include "ui/UIManagerServices.h"
#include "ui/UiBindings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace panel_test {

namespace fs = std::filesystem;
using zarn::engine::SceneObject;
using ZarnGameUI::HostBindLua;
using ZarnGameUI::UIManager;

// The manager's neighbours, recorded.
struct FakeManagerServices : ZarnGameUI::UIManagerServices {
  // The flags are plain fields the test sets through the fixture's services pointer; the manager
  // asks through the overrides, so a change takes effect at its next question.
  bool lowMemory = false;
  bool city = false;
  bool battlePanel = false;  // a battle panel is active to take the back key
  std::vector<int> backgrounds;
  bool english = false;
  // Audio ids in the order they were played, kept apart from the texts in calls so that a test can
  // compare numbers.
  std::vector<int> sounds;
  std::vector<std::string> calls;
  bool IsLowMemoryDevice() override { return lowMemory; }
  void PlayAudio(int audioId) override { sounds.push_back(audioId); }
  void ResumeAudio() override { calls.emplace_back("resume audio"); }
  bool HasMainCity() override { return city; }
  void SetMainCityEnvironment(bool on) override { calls.push_back(on ? "city on" : "city off"); }
  // Leaves a record only when the flag is set, so an unanswered back key adds nothing to calls.
  bool BackKeyToBattlePanel() override {
    if (battlePanel) calls.emplace_back("battle panel back key");
    return battlePanel;
  }
  std::vector<int> LoadingBackgrounds() override { return backgrounds; }
  std::string LoadingTip() override { return "Tip of the level"; }
  void ToggleFloatingMenu(bool show) override { calls.push_back(show ? "menu shown" : "menu hidden"); }
  bool IsEnglishLanguage() override { return english; }
};

// The Lua host's neighbours: the bindings are the real ones, while the client-fix and channel
// services do nothing or answer false. InitChannel drops the callback it is given without running
// it.
struct FakeHostServices : ZarnGameUI::LuaHostServices {
  // The UI bindings are needed by the test scripts themselves: HideHeader calls
  // ZarnGameUI.UIManager.OnHeaderHideCompleted through them.
  void RegisterBindings(lua_State* L) override {
    RegisterShellBindings(L);
    ZarnGameUI::RegisterUiBindings(L);
  }
  bool IsClientFixing() override { return false; }
  void ClearClientFixing() override {}
  bool CanFixClient() override { return false; }
  void DisableClientFix() override {}
  void InitChannel(std::function<void()>) override {}
  void ClearReImportLuaFiles() override {}
};

// The entrance script. The failure switches are never set here, so they start as nil and match no
// panel name. A failing show or refresh raises before it logs, so it leaves no entry in calls. For
// name P1, a new panel and the parameters 3 and "x", describe gives "3,x" and the entry reads
// "Show P1 new 3,x"; a table parameter is written as the word table. The loop at the end defines
// the remaining entry points as empty functions.
constexpr const char* kScripts = R"(
  calls = {}
  autoHeader = true
  inGuide = false
  constraint = false
  local function log(text) calls[#calls + 1] = text end
  local function describe(params)
    local out = {}
    for i = 1, #params do out[#out + 1] = type(params[i]) == "table" and "table" or tostring(params[i]) end
    return table.concat(out, ",")
  end
  function ShowPanelByName(name, panel, isNew, params)
    if failShow == name then error("the show of " .. name .. " broke") end
    local text = "Show " .. name .. (isNew and " new" or " old")
    if params ~= nil and #params > 0 then text = text .. " " .. describe(params) end
    log(text)
  end
  function RefreshPanelByName(name)
    if failRefresh == name then error("the refresh of " .. name .. " broke") end
    log("Refresh " .. name)
  end
  function OnClosePanelByName(name) log("Close " .. name) end
  function OnClosePanelByDevice(name) log("Device " .. name) end
  function UnloadPanelByName(name) log("Unload " .. name) end
  function Main() end
  for _, name in ipairs({"InitGuide", "DistributeCSEvents", "DistributeIGBEvents", "OnLevelWasLoaded",
                         "OnLocalNotificationInit", "InitLocalSettings", "RegisterListenerForLua",
                         "ExcutePomeloListenerCallback", "OnFrame", "OnLateFrame", "OnPhysicsStep"}) do
    _G[name] = function() end
  end
)";
// The guide script. Its log is a local of its own, but it writes to the same global calls table,
// so entries of both scripts stay in one order. HideHeader logs before it can raise, so a broken
// hide still shows up in calls, unlike a broken show. With autoHeader on, the completion reaches
// the manager while it is still inside its HideHeader call; with it off, the test sends it later
// with the "headerdone" step.
constexpr const char* kGuide = R"(
  local function log(text) calls[#calls + 1] = text end
  function IsInGuide() return inGuide end
  function IsInConstraintGuide() return constraint end
  function CloseGuidePanel() log("CloseGuidePanel") end
  function IsInFirstBattleGuide() return false end
  function CheckEndBattleGuide() return true end
  for _, name in ipairs({"StartFirstBattleGuide", "IntoFirstBattleGuideMode", "AddSubGuideStep", "TriggerGuideBySkill",
                         "TriggerPointAvatarGuide", "TeacherBattleToGuideMode", "TeacherRefreshTaskValue",
                         "TeachPlayAgain"}) do
    _G[name] = function() end
  end
  function HideHeader()
    log("HideHeader")
    if failHide then error("the header's hide broke") end
    if autoHeader then ZarnGameUI.UIManager.OnHeaderHideCompleted() end
  end
  return {}
)";

// The panels of the test bundle: name, then its row's extra cells.
inline const std::vector<std::string>& LuaPanelNames() {
  // Only the names stand here; WriteTables adds the special cells of Full, P3D and Sounded by
  // comparing names. WriteBundles and WriteTables both walk this list, so a name added here gets
  // its template, its bundle and its row together.
  static const std::vector<std::string> names{"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9",
                                              "Keep1", "Keep2", "TipOne", "TipTwo", "TextTipsPanel", "Front",
                                              "MainScenePanel", "Full", "Sounded", "P3D",
                                              "HeroDisplayPanel", "HeroInfoPanelNew"};
  return names;
}

class PanelManagerFixture : public ::testing::Test {
protected:
  // The engine comes first because the later steps create scene objects and run frames on it. The
  // daemon with the asset loader must stand before WriteBundles, which runs frames to finish the
  // bundle manager's start.
  void SetUp() override {
    zarn::engine::EngineConfig config;
    config.application.screenWidth = 1280;
    config.application.screenHeight = 720;
    // Persistent and streaming data go to the temporary folder, so nothing is written to the
    // sample content; only the built-in resources are read from there.
    config.application.persistentDataPath = (folder.Path() / "persistent").string();
    config.application.streamingAssetsPath = (folder.Path() / "streaming").string();
    config.resourcesFolder = (fs::path(ZARN_CONTENT_DIR) / "Resources").string();
    engine = std::make_unique<zarn::engine::Engine>(config);
    ZarnDaemon::SceneFlowSeams::Reset();
    ZarnDaemon::SeamRegistry::Reset();
    zarn::ui::DialogRecorder::Reset();
    UIManager::Reset();
    // Shared with the manager, so the test can go on changing flags and reading records after
    // handing it over.
    services = std::make_shared<FakeManagerServices>();
    UIManager::SetServices(services);
    ZarnGamePlay::StaticConfigManager::GetInstance().InitConfigData();

    daemon = &SceneObject::Create("daemon");
    SceneObject::DontDestroyOnLoad(*daemon);
    daemon->AddComponent<ZarnDaemon::DoOnMainThread>();
    daemon->AddComponent<AssetBundleManagement::AssetLoader>();
    // The camera's culling mask 256 is 1 << 8, which is layer 8: the layer of both containers and
    // of the panel templates. A template on another layer would not be drawn by this camera. The
    // root's manual height of 720 equals the configured screen height.
    const auto ui = zarn::engine::Template::Parse(R"({"name": "camera_ui", "layer": 5,
        "components": [{"type": "UIRoot", "fields": {"manualHeight": 720}}],
        "children": [{"name": "Camera", "layer": 5, "components": [
                        {"type": "Camera", "fields": {"orthographic": true, "orthographicSize": 1, "cullingMask": 256}},
                        {"type": "UICamera"}]},
                     {"name": "CanBeDestroyed", "layer": 8},
                     {"name": "DoNotDestroyed", "layer": 8}]})", "ui");
    SceneObject* root = zarn::engine::SceneManager::Instantiate(ui, nullptr);
    destroyable = root->FindChild("CanBeDestroyed");
    resident = root->FindChild("DoNotDestroyed");
    // The lambdas capture this and read the member at call time, so a test may swap or clear a
    // container midway. They must not outlive the fixture, which is why TearDown resets the seams.
    ZarnDaemon::SceneFlowSeams::Daemon.DestroyableContainer = [this] { return destroyable; };
    ZarnDaemon::SceneFlowSeams::Daemon.ResidentContainer = [this] { return resident; };

    WriteBundles();
    WriteTables();
    StartScripts();
  }

  // The captured log is printed before anything is taken down, so it holds only lines from the
  // set-up and the test. The manager and the Lua host are let go while the engine still exists;
  // after engine.reset() the raw scene pointers of the fixture must not be used.
  void TearDown() override {
    if (HasFailure()) {
      for (const auto& line : log.Lines()) std::printf("log: %s\n", line.text.c_str());
    }
    UIManager::Reset();
    UIManager::SetServices(nullptr);
    HostBindLua::ResetInstance();
    engine.reset();
    AssetBundleManagement::AssetLoader::Reset();
    ZarnDaemon::SceneFlowSeams::Reset();
    ZarnDaemon::DoOnMainThread::ClearThread();
    zarn::ui::DialogRecorder::Reset();
    ZarnGamePlay::StaticConfigManager::GetInstance().InitConfigData();
  }

  // ---- the world

  static std::string Lower(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char may hold.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }
  // The asset path as the mapper knows it: "Test/P1.prefab" becomes
  // "Assets/ABOriginalResources/ZarnTemplates/UI/Test/P1.prefab". Table rows hold only the short
  // part.
  static std::string Key(const std::string& path) { return "Assets/ABOriginalResources/ZarnTemplates/UI/" + path; }
  // Both arguments are pasted into the JSON as they are: the name must hold no quotes or
  // backslashes, and components must be the text of a whole JSON array.
  static std::string PanelTemplate(const std::string& name, const std::string& components = R"([{"type": "UIPanel"}])") {
    return R"({"name": ")" + name + R"(", "layer": 8, "components": )" + components + "}";
  }
  // Every template in a bundle of its own, "ui/test/<name>", as the game
  // ships its panels: releasing a panel's bundle unloads it.
  static std::string BundleOf(const std::string& path) {
    // Only the file name without its extension counts: "Test/P1.prefab" gives "ui/test/p1" and
    // "Windows/ShopPanel/GridItem.template" gives "ui/test/griditem". Two templates of the same
    // file name in different folders would land in the same bundle, so file names must differ.
    return "ui/test/" + Lower(fs::path(path).stem().string());
  }

  // Writes the bundle files, then the manifest, and then starts the bundle manager on them. A
  // template has to appear in three places that agree: as an entry of its bundle file, in the
  // static asset mapper and in the manifest. The add lambda does all three.
  void WriteBundles() {
    const fs::path shipped = folder.Path() / "streaming/AssetBundles/Android/AssetBundles";
    nlohmann::json manifest = nlohmann::json::object();
    auto add = [&](const std::string& path, const std::string& bytes) {
      const std::string bundle = BundleOf(path);
      // The entry inside the bundle is in lower case, while the mapper's key keeps the case of the
      // path.
      zarn::engine::testing::WriteBundle(shipped / bundle, {{Lower(Key(path)), bytes}});
      AssetBundleManagement::AssetLoader::BundleAssetMapper[Key(path)] = bundle;
      manifest[bundle] = nlohmann::json::array();
    };
    for (const std::string& name : LuaPanelNames()) add("Test/" + name + ".prefab", PanelTemplate(name));
    // An object without components: it is the scenePath of the P3D row, not a panel with a row of
    // its own.
    add("Test/P3DScene.prefab", PanelTemplate("P3DScene", "[]"));
    add("Test/LevelMap.prefab", PanelTemplate("LevelMap", R"([{"type": "UIPanel"}, {"type": "TemplatePanel"}])"));
    add("Test/LoadingScenePanel.prefab", LoadingPanelTemplate());
    add("Windows/ShopPanel/GridItem.template", R"({"name": "GridItem", "layer": 8, "components": [{"type": "UISprite",
        "fields": {"width": 100, "height": 100}}], "children": [{"name": "name", "layer": 8, "components": [{"type": "UILabel"}]},
        {"name": "count", "layer": 8, "components": [{"type": "UILabel"}]}]})");
    // The loading panel's backgrounds, in one bundle.
    zarn::engine::testing::BundleEntries backgrounds;
    // Number 6 is left out on purpose of the list alone: it gets neither a bundle entry nor a
    // mapping here. These paths lie outside the template folder, so they are built without Key().
    for (int n : {1, 2, 3, 4, 5, 7}) {
      const std::string path = "Atlas/LoadingScenePanel/loading_scene_bg_" + std::to_string(n) + ".png";
      backgrounds.emplace_back(Lower("Assets/ABOriginalResources/" + path), zarn::engine::testing::RedPixelPng());
      AssetBundleManagement::AssetLoader::BundleAssetMapper["Assets/ABOriginalResources/" + path] = "ui/loading";
    }
    zarn::engine::testing::WriteBundle(shipped / "ui/loading", backgrounds);
    manifest["ui/loading"] = nlohmann::json::array();
    // Written last, once every bundle name has been collected in the manifest object.
    zarn::engine::testing::WriteBundle(shipped / "assetbundlemanifest",
                                       {{"assetbundlemanifest", nlohmann::json{{"bundles", manifest}}.dump()}});
    AssetBundleManagement::ABManager::ConfigAssetBundlePath();
    bool done = false, ok = false;
    // The answer may come at once or on a later frame. The loop gives it at most ten frames and
    // stops as soon as it has arrived; the check below then fails both when no answer came and
    // when the answer was a failure.
    AssetBundleManagement::ABManager::Initialize([&](bool success) { done = true, ok = success; });
    for (int i = 0; i < 10 && !done; ++i) Frame();
    ASSERT_TRUE(done && ok);
  }
  // Whether the bundle of the template at the path is open.
  static bool Loaded(const std::string& path) {
    // A missing record and a record whose bundle is not loaded yet both count as not open, so this
    // is false while a load is under way.
    const auto* record = AssetBundleManagement::ABManager::GetLoadedAssetBundle(BundleOf(path));
    return record && record->IsLoaded;
  }

  // The string fields of the LoadingScenePanel component are names of the children below
  // ("TipsLabel" is "Tips"), so a renamed child needs its field changed with it.
  static std::string LoadingPanelTemplate() {
    return R"({"name": "LoadingScenePanel", "layer": 8,
      "components": [{"type": "UIPanel"}, {"type": "LoadingScenePanel", "fields": {
          "TipsLabel": "Tips", "ProgressBar": "Bar", "BGTexture": "Background", "LogoIcon": "Logo"}}],
      "children": [
        {"name": "Background", "layer": 8, "components": [{"type": "UITexture", "fields": {"width": 1280, "height": 720}}]},
        {"name": "Logo", "layer": 8, "position": [30, 300, 5], "components": [{"type": "UITexture", "fields": {"width": 400, "height": 100}}]},
        {"name": "Tips", "layer": 8, "components": [{"type": "UILabel"}]},
        {"name": "Bar", "layer": 8, "components": [{"type": "UIProgressBar"}]}]})";
  }

  void WriteTables() {
    using records_test::Json;
    // The scripted panels get isLua 0 and the panels built on components get 1, the reverse of
    // what the cell's name suggests. The audio cells are -1 in every row but Sounded, whose 0 and
    // 7 let a test tell the show sound from the close sound.
    Json rows = Json::array();
    for (const std::string& name : LuaPanelNames()) {
      Json row{{"id", name}, {"path", "Test/" + name + ".prefab"}, {"isLua", 0}, {"showAudio", -1}, {"closeAudio", -1}};
      if (name == "Full") row["isFullScreen"] = 1;
      if (name == "P3D") row["scenePath"] = "Test/P3DScene.prefab";
      if (name == "Sounded") row["showAudio"] = 0, row["closeAudio"] = 7;
      rows.push_back(row);
    }
    // A row whose template WriteBundles never writes, for tests of a load that fails.
    rows.push_back(Json{{"id", "Broken"}, {"path", "Test/Missing.prefab"}, {"isLua", 0}, {"showAudio", -1}, {"closeAudio", -1}});
    rows.push_back(Json{{"id", "LevelMap"}, {"path", "Test/LevelMap.prefab"}, {"isLua", 1}, {"showAudio", -1}, {"closeAudio", -1}});
    rows.push_back(Json{{"id", "LoadingScenePanel"}, {"path", "Test/LoadingScenePanel.prefab"}, {"isLua", 1},
                        {"showAudio", -1}, {"closeAudio", -1}, {"isFullScreen", 1}});
    // This path has no extension and no bundle here; the panel comes from the built-in templates
    // in the resources folder.
    rows.push_back(Json{{"id", "ConfirmCancelPanel"}, {"path", "Windows/Generic/ConfirmCancelPanel"}, {"isLua", 1},
                        {"showAudio", -1}, {"closeAudio", -1}});
    records_test::LoadTables({{"panel", rows}});
    records_test::LoadTexts({{"ui_button_ok", "OK"}, {"ui_button_cancel", "Cancel"}, {"panel_can_not_back", "Not now"}});
  }

  // The files must be on disk and the services and folder set before StartUpLua reads them.
  void StartScripts() {
    const fs::path shipped = folder.Path() / "scripts";
    fs::create_directories(shipped);
    // The stream is a temporary, closed at the end of the statement, so the text is fully written
    // before the host opens the file.
    std::ofstream(shipped / "LuaEntrance.lua") << kScripts;
    std::ofstream(shipped / "CSGuideAssistant.lua") << kGuide;
    // Dropping the old instance first makes GetInstance hand out a new host, so no Lua globals of
    // an earlier test remain.
    HostBindLua::ResetInstance();
    host = &HostBindLua::GetInstance();
    host->SetServices(std::make_shared<FakeHostServices>());
    host->SetShippedScriptsFolder(shipped);
    ASSERT_TRUE(host->StartUpLua());
    host->LuaStartUpCallBack();
    ASSERT_TRUE(host->IsLuaStartupSuccess);
  }

  // ---- driving

  void Frame() { engine->Frame(0.02); }
  // A fixed eight frames, 0.16 seconds of engine time; it does not check whether a load is still
  // pending.
  void Settle() {
    for (int i = 0; i < 8; ++i) Frame();
  }
  bool Lua(const std::string& code) { return host->LuaEntranceState()->Run(code, "test"); }
  // The script calls since the last look, joined by " | ".
  std::string Calls() {
    // Joins and empties in one run, so each look starts from nothing. Replacing the table works
    // because the scripts look up the global calls at every entry instead of holding on to one
    // table.
    EXPECT_TRUE(Lua("recorded = table.concat(calls, ' | ') calls = {}"));
    lua_State* L = host->LuaEntranceState()->L();
    lua_getglobal(L, "recorded");
    // The text is copied before the pop, since Lua may free a string that is no longer on its
    // stack; a nil gives an empty text.
    std::string out = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return out;
  }

  // "show P1; settle; close" is cut at the semicolons into three steps, and reading by words drops
  // the blanks around them. No step but "frame" and "settle" runs a frame, so a load started by
  // "show" stays pending until one of those follows.
  void Run(const std::string& steps) {
    std::stringstream in(steps);
    std::string step;
    while (std::getline(in, step, ';')) {
      std::stringstream words(step);
      std::string op, name;
      words >> op >> name;
      // Blank steps are skipped, so a trailing semicolon does no harm.
      if (op.empty()) continue;
      // The parameter list is empty in all of these steps, so the scripts log "Show P1 new" with
      // nothing behind it. Tests that need parameters call UIManager directly.
      if (op == "show") UIManager::ShowUIPanel(name, true, {});
      else if (op == "keep") UIManager::ShowUIPanel(name, false, {});
      else if (op == "side") UIManager::ShowUIPanelNotPushStack(name, true, false, {});
      else if (op == "close") UIManager::CloseUIPanel(false, false);
      else if (op == "closewait") UIManager::CloseUIPanel(false, true);
      else if (op == "closeclear") UIManager::CloseUIPanel(true, false);
      else if (op == "closeby") UIManager::CloseUIPanelByName(name, false, false);
      else if (op == "back") UIManager::BackUIPanel();
      else if (op == "backnot") UIManager::BackUIPanelForNotInStack();
      else if (op == "tip") UIManager::ShowTipPanel(name, {});
      else if (op == "untip") UIManager::CloseTipPanel(name);
      else if (op == "untipall") UIManager::CloseAllTipPanels();
      else if (op == "front") UIManager::ShowForegroundPanel(name, {});
      else if (op == "unfront") UIManager::CloseForegroundPanel(name);
      else if (op == "header") UIManager::ShowHeader();
      else if (op == "headerdone") UIManager::OnHeaderHideCompleted();
      else if (op == "device") UIManager::ClosePanelByDevice();
      else if (op == "clear") UIManager::ClearCameraUI(false);
      else if (op == "clearforce") UIManager::ClearCameraUI(true);
      else if (op == "frame") Frame();
      else if (op == "settle") Settle();
      else ADD_FAILURE() << "unknown step " << op;
    }
  }

  // ---- looking

  static std::string Stack() {
    // Names separated by single blanks, in the order Items() gives them; an empty stack gives an
    // empty text.
    std::string out;
    for (const auto& name : UIManager::ShowingPanelStack.Items()) out += (out.empty() ? "" : " ") + name;
    return out;
  }
  static std::string Cache() {
    std::string out;
    for (const auto& name : UIManager::PanelLimitContainer()) out += (out.empty() ? "" : " ") + name;
    return out;
  }
  // The names of the registered panels that are active, in name order.
  static std::string Active() {
    std::string out;
    // Entries whose object is gone yield null and are passed over. ActiveSelf is the panel's own
    // switch, so an inactive parent does not hide it from this list.
    for (const auto& [name, ref] : UIManager::InstantiatedPanelDic)
      if (ref.Get() && ref.Get()->ActiveSelf()) out += (out.empty() ? "" : " ") + name;
    return out;
  }
  // Live children of a container with that name.
  static int Copies(SceneObject* container, const std::string& name) {
    // Counts direct children only, whether active or not, so a second hidden copy of a panel is
    // found too.
    int n = 0;
    for (const SceneObject* child : container->Children())
      if (child->Name() == name) ++n;
    return n;
  }
  // A tap on the middle of the object, through the UI camera's hit test.
  static bool Tap(SceneObject& object) {
    // The object's world position is turned into screen pixels for the click, so the object must
    // already be in its final place. Without a camera nothing is tapped and the answer is false.
    const auto* camera = zarn::ui::UICamera::Main();
    if (!camera) return false;
    const auto p = camera->WorldToScreenPoint(object.GetTransform().Position());
    return zarn::ui::UICamera::Click({p.x, p.y});
  }
  static bool Showing(const std::string& name) {
    // Uses find, because the index operator would add an entry for an unknown name and so change
    // the state under test.
    auto it = UIManager::PanelShowingState.find(name);
    return it != UIManager::PanelShowingState.end() && it->second;
  }

  // Declared first, so it is built before the other members and destroyed after them, when nothing
  // uses its files any more.
  zarn::io::testing::TempFolder folder;
  std::unique_ptr<zarn::engine::Engine> engine;
  zarn::engine::LogCapture log;
  std::shared_ptr<FakeManagerServices> services;
  // These four pointers own nothing: SetUp fills them, and they are good only until TearDown.
  HostBindLua* host = nullptr;
  SceneObject* daemon = nullptr;
  SceneObject* destroyable = nullptr;
  SceneObject* resident = nullptr;
};

}  // namespace panel_test
