// The Lua host: the first start, a second start and a reload in the order
// they call into the scripts; the search folders and the script files; the
// native modules; errors in every slot, empty slots and guide answers of the
// wrong kind; the scripts' report that they are up, with and without a
// client repair; events while the scripts are down; the frame driver; the
// panel manager's calls; and the scripts' own surface of the host.
#include "UiTestSupport.h"

#include "platform/engine/Log.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/FrameDriver.h"
#include "platform/script/ModuleSearcher.h"
#include "platform/script/State.h"
#include "shell/LuaScriptEventSink.h"
#include "shell/NotificationCenter.h"
#include "shell/SeamRegistry.h"
#include "shell/bindings/ShellBindings.h"
#include "ui/HostBindLua.h"
#include "ui/LuaHostServices.h"
#include "ui/UiBindings.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace ui_test;
using zarn::engine::LogLevel;
using zarn::script::Function;
using ZarnGameUI::HostBindLua;
using ZarnGameUI::kLuaSlots;
using ZarnGameUI::LuaSlot;

// Records what the host asks of the modules above it.
struct FakeServices : ZarnGameUI::LuaHostServices {
  // Shared by the service calls recorded below, so that a test can check their order as well as
  // their presence.
  std::vector<std::string> calls;
  bool fixing = false;
  bool canFix = false;
  // The host's completion is kept instead of being run, so a test decides when the channel is
  // ready.
  std::function<void()> channelDone;
  // Registers the real shell and UI bindings, since the test scripts use ZarnGameUI just as the
  // shipped ones do.
  void RegisterBindings(lua_State* L) override {
    calls.push_back("bindings");
    RegisterShellBindings(L);
    ZarnGameUI::RegisterUiBindings(L);
  }
  bool IsClientFixing() override { return fixing; }
  void ClearClientFixing() override {
    calls.push_back("clear fixing");
    fixing = false;
  }
  bool CanFixClient() override { return canFix; }
  void DisableClientFix() override {
    calls.push_back("disable fix");
    canFix = false;
  }
  void InitChannel(std::function<void()> done) override {
    calls.push_back("init channel");
    channelDone = std::move(done);
  }
  void ClearReImportLuaFiles() override { calls.push_back("clear re-imports"); }
};

// Screens asked for by name.
struct Screens : ZarnDaemon::PanelManagerSeam {
  std::vector<std::string> shown;
  void ShowUIPanel(const std::string& name, bool, const ZarnDaemon::PanelParams&) override { shown.push_back(name); }
};

// Every script function the host calls by name records itself in `calls`;
// the guide queries answer false.
constexpr const char* kEntrance = R"(
  calls = calls or {}
  local function record(name) return function() calls[#calls + 1] = name end end
  for _, name in ipairs({"InitGuide", "ShowPanelByName", "RefreshPanelByName", "OnClosePanelByName", "OnClosePanelByDevice",
                         "UnloadPanelByName", "DistributeCSEvents", "DistributeIGBEvents", "OnLevelWasLoaded",
                         "OnLocalNotificationInit", "InitLocalSettings", "RegisterListenerForLua",
                         "ExcutePomeloListenerCallback", "Main"}) do
    _G[name] = record(name)
  end
  function UnRequireAllLuaFiles()
    calls[#calls + 1] = "UnRequireAllLuaFiles"
    package.loaded["CSGuideAssistant"] = nil
  end
  calls[#calls + 1] = "LuaEntrance"
)";
// Each time this module runs it makes new function objects, so a reload can be told from a cached
// module by the functions' identity. It runs again only after UnRequireAllLuaFiles in the entrance
// script has cleared its package.loaded entry.
constexpr const char* kGuide = R"(
  calls[#calls + 1] = "CSGuideAssistant"
  local function record(name) return function() calls[#calls + 1] = name return false end end
  for _, name in ipairs({"IsInGuide", "IsInConstraintGuide", "IsInFirstBattleGuide", "StartFirstBattleGuide",
                         "IntoFirstBattleGuideMode", "CheckEndBattleGuide", "CloseGuidePanel", "AddSubGuideStep",
                         "TriggerGuideBySkill", "TriggerPointAvatarGuide", "TeacherBattleToGuideMode",
                         "TeacherRefreshTaskValue", "TeachPlayAgain", "HideHeader"}) do
    _G[name] = record(name)
  end
  return {}
)";

// Gives each test a fresh host with its own script folder, recording services and recording
// screens. The two scripts are written to disk but not run: a test may replace them or set flags
// before it calls StartUpLua.
class HostTest : public UiFixture {
protected:
  void SetUp() override {
    UiFixture::SetUp();
    ZarnDaemon::SeamRegistry::Reset();
    daemon = &SceneObject::Create("daemon");
    shipped = persistent / "shipped";
    fs::create_directories(shipped);
    // The host is a singleton, so the old one is dropped before the pointer is taken; a pointer
    // taken earlier would refer to the previous instance.
    HostBindLua::ResetInstance();
    host = &HostBindLua::GetInstance();
    host->SetShippedScriptsFolder(shipped);
    host->SetServices(services);
    screens = std::make_shared<Screens>();
    ZarnDaemon::SceneFlowSeams::InstallPanels(screens);
    Write(shipped / "LuaEntrance.lua", kEntrance);
    Write(shipped / "CSGuideAssistant.lua", kGuide);
  }
  void TearDown() override {
    // The event center outlives the host, so a sink that a test took from the host is removed
    // before the host goes.
    ZarnNotification::NotificationCenter::GetInstance().SetScriptEventSink(nullptr);
    HostBindLua::ResetInstance();
    ZarnDaemon::SeamRegistry::Reset();
    UiFixture::TearDown();
  }

  static void Write(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // script loads it. Binary mode keeps enciphered bytes unchanged.
    std::ofstream(path, std::ios::binary) << text;
  }
  // Usable only after a start has made the state; before that LuaEntranceState() is null.
  lua_State* L() const { return host->LuaEntranceState()->L(); }
  bool Run(std::string_view code) { return host->LuaEntranceState()->Run(code, "test"); }
  // Reads a script global and pops it again, which keeps the Lua stack level. One test checks that
  // the stack is empty after failing calls, so the helpers must leave nothing on it.
  template <class T> T Global(const char* name) {
    lua_getglobal(L(), name);
    T value = zarn::script::Stack<zarn::script::Key<T>>::Get(L(), -1);
    lua_pop(L(), 1);
    return value;
  }
  // The calls the scripts recorded since the last look, joined.
  std::string Calls() {
    // Joins the names and starts a new list in one chunk. The recording functions look up the
    // global `calls` each time they run, so later calls land in the new table.
    EXPECT_TRUE(Run("recorded = table.concat(calls, ' ') calls = {}"));
    return Global<std::string>("recorded");
  }
  // Makes a Function from any Lua expression, be it a function literal or the name of a global, by
  // way of the global `made`. The Function is taken before the pop, while the value is still on
  // the stack.
  Function ScriptFunction(const std::string& code) {
    EXPECT_TRUE(Run("made = " + code)) << LogText();
    lua_getglobal(L(), "made");
    Function f = Function::FromStack(L(), -1);
    lua_pop(L(), 1);
    return f;
  }
  std::string LogText() const {
    std::string text;
    for (const auto& line : log.Lines()) text += line.text + "\n";
    return text;
  }

  zarn::engine::LogCapture log;
  SceneObject* daemon = nullptr;
  fs::path shipped;
  HostBindLua* host = nullptr;
  std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
  std::shared_ptr<Screens> screens;
};

TEST_F(HostTest, TheFirstStartPreparesTheStateAndASecondOnlyCallsMain) {
  // Set beforehand so that the start can be seen to clear it.
  services->fixing = true;
  EXPECT_EQ(host->LuaEntranceState(), nullptr);
  ASSERT_TRUE(host->StartUpLua()) << LogText();
  EXPECT_EQ(Calls(), "LuaEntrance CSGuideAssistant Main");
  EXPECT_EQ(services->calls, (std::vector<std::string>{"clear fixing", "bindings"}));
  EXPECT_FALSE(services->fixing);
  for (const auto& slot : kLuaSlots) EXPECT_TRUE(host->Slot(slot.slot)) << slot.name;
  EXPECT_FALSE(host->IsLuaStartupSuccess);

  zarn::script::State* state = host->LuaEntranceState();
  // Identities are compared because equal behaviour would not show whether the slot was filled
  // again.
  const void* guide = host->Slot(LuaSlot::IsInGuideFunc).Identity();
  ASSERT_TRUE(host->StartUpLua());
  EXPECT_EQ(Calls(), "Main");
  EXPECT_EQ(host->LuaEntranceState(), state);
  EXPECT_EQ(host->Slot(LuaSlot::IsInGuideFunc).Identity(), guide);
  EXPECT_EQ(services->calls.back(), "clear fixing");  // no second registration
}

TEST_F(HostTest, AReloadMovesTheRunningFolderLastAndRecachesOnlyTheGuideSlots) {
  ASSERT_TRUE(host->StartUpLua()) << LogText();
  (void)Calls();
  const fs::path extra = persistent / "extra";
  // Added after the start, so this folder stands behind the running scripts folder until the
  // reload moves that one to the end.
  host->LuaEntranceState()->Searcher().AddFolder(extra);
  std::vector<const void*> entrance, guide;
  for (LuaSlot s : ZarnGameUI::kEntranceSlots) entrance.push_back(host->Slot(s).Identity());
  for (LuaSlot s : ZarnGameUI::kGuideSlots) guide.push_back(host->Slot(s).Identity());

  host->NeedDisposeLuaState = true;
  ASSERT_TRUE(host->StartUpLua());
  // The entrance script is not run again, only the guide module and Main. That is why the entrance
  // slots must keep their identities below while the guide slots get new ones.
  EXPECT_EQ(Calls(), "UnRequireAllLuaFiles CSGuideAssistant Main");
  EXPECT_FALSE(host->NeedDisposeLuaState);
  EXPECT_EQ(services->calls.back(), "clear re-imports");
  EXPECT_EQ(host->LuaEntranceState()->Searcher().Folders(),
            (std::vector<fs::path>{shipped, HostBindLua::ScriptResourceFolder(), extra, HostBindLua::RunningScriptsFolder()}));
  for (std::size_t i = 0; i < entrance.size(); ++i) EXPECT_EQ(host->Slot(ZarnGameUI::kEntranceSlots[i]).Identity(), entrance[i]) << i;
  for (std::size_t i = 0; i < guide.size(); ++i) EXPECT_NE(host->Slot(ZarnGameUI::kGuideSlots[i]).Identity(), guide[i]) << i;
}

TEST_F(HostTest, AFirstStartWithTheReloadFlagTakesTheReloadPathToo) {
  host->NeedDisposeLuaState = true;
  ASSERT_TRUE(host->StartUpLua()) << LogText();
  // The first load runs in full, then the reload path drops the modules and loads the guide a
  // second time. Main still runs just once, at the end.
  EXPECT_EQ(Calls(), "LuaEntrance CSGuideAssistant UnRequireAllLuaFiles CSGuideAssistant Main");
}

TEST_F(HostTest, TheSearchFoldersAndTheRunningScriptsFolder) {
  ASSERT_TRUE(host->StartUpLua()) << LogText();
  const fs::path lua = persistent / "Lua";
  EXPECT_EQ(HostBindLua::ScriptResourceFolder(), lua / "Lua");
  // The folder depends on the pointer size of the build: eight bytes select the 64-bit scripts.
  EXPECT_EQ(HostBindLua::RunningScriptsFolder(), lua / (sizeof(void*) == 8 ? "LuaScripts64" : "LuaScripts32"));
  EXPECT_EQ(host->LuaEntranceState()->Searcher().Folders(),
            (std::vector<fs::path>{shipped, lua / "Lua", HostBindLua::RunningScriptsFolder()}));
  // Downloaded scripts are found after the shipped ones.
  Write(lua / "Lua" / "Shared.lua", "return 'resource'");
  Write(HostBindLua::RunningScriptsFolder() / "Running.lua", "return 'running'");
  ASSERT_TRUE(Run("a = require('Shared') b = require('Running')"));
  EXPECT_EQ(Global<std::string>("a"), "resource");
  EXPECT_EQ(Global<std::string>("b"), "running");
  EXPECT_TRUE(host->IsLuaFileExist("Running"));
  EXPECT_FALSE(host->IsLuaFileExist("Shared"));  // only the running scripts folder counts
}

TEST_F(HostTest, EncipheredModulesLoadAndFaultyOnesAreRefusedByName) {
  ZarnGameUI::ScriptCipher cipher;
  std::string error;
  Write(shipped / "Secret.lua", *cipher.Encode("return 'deciphered'", error));
  std::string broken = *cipher.Encode("return 'never'", error);
  // Flips one bit of the last byte, which is enough for the file to be refused.
  broken.back() ^= 1;
  Write(shipped / "Broken.lua", broken);
  ASSERT_TRUE(host->StartUpLua()) << LogText();
  // The pcall turns the refusal into a value the script can hand back, so the test can check that
  // the message names the file.
  ASSERT_TRUE(Run("secret = require('Secret') ok, err = pcall(require, 'Broken') err = tostring(err)"));
  EXPECT_EQ(Global<std::string>("secret"), "deciphered");
  EXPECT_FALSE(Global<bool>("ok"));
  EXPECT_NE(Global<std::string>("err").find((shipped / "Broken.lua").string()), std::string::npos);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "script file \"" + (shipped / "Broken.lua").string() + "\" is refused")) << LogText();
  ASSERT_TRUE(Run("after = require('Secret')"));  // the state goes on
}

TEST_F(HostTest, TheEntranceScriptMayBeEnciphered) {
  ZarnGameUI::ScriptCipher cipher;
  std::string error;
  Write(shipped / "LuaEntrance.lua", *cipher.Encode(kEntrance, error));
  ASSERT_TRUE(host->StartUpLua()) << LogText();
  EXPECT_EQ(Calls(), "LuaEntrance CSGuideAssistant Main");
}

// Each module is used, not just looked up: struct packs a four-byte integer, and lpeg answers with
// the position after the match, which is 2 for one character. The pb module can be required, but
// using it raises an error.
TEST_F(HostTest, TheNativeModulesAreThere) {
  ASSERT_TRUE(host->StartUpLua()) << LogText();
  ASSERT_TRUE(Run(R"(
    loaded = package.loaded["cjson"] ~= nil and package.loaded["cjson.safe"] ~= nil
    json = require("cjson").encode({1, 2})
    packed = #require("struct").pack("<i4", 7)
    lpeg_ok = require("lpeg").match(require("lpeg").P("a"), "a") == 2
    pb_ok, pb_err = pcall(function() return require("pb").decode("x", "") end)
    pb_err = tostring(pb_err)
  )")) << LogText();
  EXPECT_TRUE(Global<bool>("loaded"));
  EXPECT_EQ(Global<std::string>("json"), "[1,2]");
  EXPECT_EQ(Global<int>("packed"), 4);
  EXPECT_TRUE(Global<bool>("lpeg_ok"));
  EXPECT_FALSE(Global<bool>("pb_ok"));
  EXPECT_NE(Global<std::string>("pb_err").find("pb is not available"), std::string::npos);
}

TEST_F(HostTest, AMissingStartUpScriptStopsTheStartAndALaterStartLoadsItAgain) {
  fs::remove(shipped / "LuaEntrance.lua");
  EXPECT_FALSE(host->StartUpLua());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "the entrance script \"LuaEntrance\" is not found")) << LogText();
  // The failed start leaves a working state behind, only without the functions the entrance script
  // would have defined.
  EXPECT_TRUE(Run("ran_main = Main ~= nil"));
  EXPECT_FALSE(Global<bool>("ran_main"));
  // A failing guide module stops the start too.
  Write(shipped / "LuaEntrance.lua", kEntrance);
  Write(shipped / "CSGuideAssistant.lua", "error('guide broke')");
  EXPECT_FALSE(host->StartUpLua());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "guide broke"));
  // The guide slots are filled from the guide module, so its failure leaves them empty.
  EXPECT_FALSE(host->Slot(LuaSlot::IsInGuideFunc));
  // Once the files are there, the next start loads them into the same state.
  Write(shipped / "CSGuideAssistant.lua", kGuide);
  ASSERT_TRUE(host->StartUpLua()) << LogText();
  // The first start found no entrance script and recorded nothing. The second ran it before the
  // guide failed, and the third ran it again, which makes two entries. The list survives because
  // the entrance script keeps an existing `calls` table.
  EXPECT_EQ(Calls(), "LuaEntrance LuaEntrance CSGuideAssistant Main");
  // Three starts share one state, so the bindings are registered once.
  EXPECT_EQ(std::count(services->calls.begin(), services->calls.end(), "bindings"), 1);
}

TEST_F(HostTest, AMissingOrFailingMainIsReportedAndTheNextStartCallsItAgain) {
  ASSERT_TRUE(host->StartUpLua());
  // Main is looked up by name at each start and not kept in a slot, so removing or replacing the
  // global takes effect at the next start.
  ASSERT_TRUE(Run("Main = nil"));
  EXPECT_FALSE(host->StartUpLua());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "script function 'Main' is not defined")) << LogText();
  ASSERT_TRUE(Run("function Main() error('main broke') end"));
  EXPECT_FALSE(host->StartUpLua());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "main broke"));
  ASSERT_TRUE(Run("function Main() calls[#calls + 1] = 'Main' end"));
  (void)Calls();
  EXPECT_TRUE(host->StartUpLua());
  EXPECT_EQ(Calls(), "Main");
}

TEST_F(HostTest, AnErrorInAnySlotIsLoggedWithItsTracebackAndTheCallerGoesOn) {
  ASSERT_TRUE(host->StartUpLua()) << LogText();
  for (const auto& slot : kLuaSlots) {
    // The slot's own name goes into the error text, so a report from a different slot would not
    // pass.
    host->SetSlot(slot.slot, ScriptFunction("function() error('broken " + std::string(slot.name) + "') end"));
    // Cleared for each slot so that the line count below covers this one call.
    log.Clear();
    EXPECT_FALSE(host->Call(slot.slot)) << slot.name;
    EXPECT_TRUE(log.Contains(LogLevel::Error, "broken " + std::string(slot.name))) << slot.name;
    EXPECT_TRUE(log.Contains(LogLevel::Error, "stack traceback:")) << slot.name;
    EXPECT_EQ(log.Lines().size(), 1u) << slot.name << ": one report per error\n" << LogText();
    // A failing call must not leave its error message or arguments on the stack, or they would
    // pile up with each failure.
    EXPECT_EQ(lua_gettop(L()), 0) << slot.name;
  }
  // The host's own callers learn of it from their answers, and nothing is thrown.
  EXPECT_FALSE(host->IsInGuide());
  EXPECT_FALSE(host->ShowPanelByName("Panel", nullptr, true, {}));
  EXPECT_FALSE(host->OnLocalNotificationInit());
  // This goes through the OnLevelWasLoaded slot, which now raises an error as well.
  host->LuaGC();
  EXPECT_TRUE(Run("still = 1"));
}

TEST_F(HostTest, ACallThroughAnEmptySlotIsALoggedNoOp) {
  ASSERT_TRUE(host->StartUpLua());
  for (const auto& slot : kLuaSlots) {
    // An empty Function stands for a script function that was never defined or was set to nil.
    host->SetSlot(slot.slot, {});
    log.Clear();
    EXPECT_FALSE(host->Call(slot.slot, 1, true)) << slot.name;
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"" + std::string(slot.function) + "\" is not defined")) << slot.name;
    // The second call through the same empty slot must stay silent, so that a call made often does
    // not flood the log.
    log.Clear();
    EXPECT_FALSE(host->Call(slot.slot)) << slot.name;
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "is not defined")) << slot.name << ": warned once";
  }
  EXPECT_FALSE(host->CheckEndBattleGuide());
  host->LuaGC();  // an empty OnLevelWasLoaded is not called at all
}

TEST_F(HostTest, AGuideQueryAnswersTheScriptsBooleanAndFalseForAnythingElse) {
  ASSERT_TRUE(host->StartUpLua());
  // Only a real boolean counts: 1 and 'yes' are true in Lua but answer false here. Of several
  // results the first decides, so "return true, false" answers true.
  const struct {
    const char* body;
    bool answer;
  } cases[] = {{"return true", true}, {"return false", false}, {"return nil", false}, {"", false},
               {"return 1", false},   {"return 'yes'", false}, {"return true, false", true}};
  using Query = bool (*)(HostBindLua&);
  // Pairs each slot with the host method that reads it; the lambdas capture nothing and so fit a
  // plain function pointer.
  const std::pair<LuaSlot, Query> queries[] = {
      {LuaSlot::IsInGuideFunc, [](HostBindLua& h) { return h.IsInGuide(); }},
      {LuaSlot::IsInConstraintGuideFunc, [](HostBindLua& h) { return h.IsInConstraintGuide(); }},
      {LuaSlot::IsInFirstBattleGuideFunc, [](HostBindLua& h) { return h.IsInFirstBattleGuide(); }},
      {LuaSlot::CheckEndBattleGuideFunc, [](HostBindLua& h) { return h.CheckEndBattleGuide(); }}};
  for (const auto& [slot, query] : queries) {
    for (const auto& c : cases) {
      host->SetSlot(slot, ScriptFunction(std::string("function() ") + c.body + " end"));
      EXPECT_EQ(query(*host), c.answer) << ZarnGameUI::InfoOf(slot).name << ": " << c.body;
    }
  }
}

TEST_F(HostTest, TheScriptsReportTheyAreUpAndTheLoginPanelOpensOnceTheChannelIsReady) {
  // Set beforehand so that the scripts' report can be seen to switch it off.
  services->canFix = true;
  ASSERT_TRUE(host->StartUpLua());
  host->LuaStartUpCallBack();
  EXPECT_TRUE(host->IsLuaStartupSuccess);
  EXPECT_FALSE(services->canFix);
  EXPECT_EQ(services->calls, (std::vector<std::string>{"clear fixing", "bindings", "disable fix", "init channel"}));
  // The login panel has to wait for the channel, whose completion the fake is still holding.
  EXPECT_TRUE(screens->shown.empty());
  ASSERT_TRUE(services->channelDone);
  services->channelDone();
  EXPECT_EQ(screens->shown, std::vector<std::string>{"LoginPanel"});
  // A completion that arrives after the host is gone does nothing.
  host->LuaStartUpCallBack();
  // Copied so that it can be run after the reset. From the reset on, the fixture's `host` pointer
  // must not be used in this test.
  auto late = services->channelDone;
  HostBindLua::ResetInstance();
  late();
  EXPECT_EQ(screens->shown.size(), 1u);
}

TEST_F(HostTest, DuringAClientRepairTheScriptsAreUpButNeitherChannelNorLoginPanelStart) {
  ASSERT_TRUE(host->StartUpLua());
  // Set after the start, because StartUpLua clears this flag itself.
  services->fixing = true;
  host->LuaStartUpCallBack();
  EXPECT_TRUE(host->IsLuaStartupSuccess);
  EXPECT_EQ(std::count(services->calls.begin(), services->calls.end(), "init channel"), 0);
  EXPECT_TRUE(screens->shown.empty());
}

TEST_F(HostTest, WithoutAChannelLayerTheLoginPanelOpensAtOnceAndTheSeamIsReported) {
  // With no services given the host falls back to defaults, which have no channel to wait for and
  // log the seams they miss.
  host->SetServices(nullptr);  // the defaults
  ASSERT_TRUE(host->StartUpLua());
  host->LuaStartUpCallBack();
  EXPECT_EQ(screens->shown, std::vector<std::string>{"LoginPanel"});
  EXPECT_TRUE(log.Contains(LogLevel::Message, "seam LuaChannelInit (ui) is not connected")) << LogText();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "seam LuaHostServices (ui) is not connected")) << LogText();
}

TEST_F(HostTest, EventsReachTheScriptsOnlyWhileTheyAreUp) {
  auto& bus = ZarnNotification::NotificationCenter::GetInstance();
  // The sink is given to the event center before the scripts start, so what drops the first events
  // is the host's own flag and not a missing sink.
  bus.SetScriptEventSink(host->EventSink());
  ASSERT_TRUE(host->StartUpLua());
  (void)Calls();
  ZarnNotification::ScriptArgs args;
  args.elements.emplace_back(zarn::io::Json(5));
  bus.PostNotificationToLUA(6, &args);
  bus.PostIGBEventsToLua(996, args);
  EXPECT_EQ(Calls(), "");  // not up yet: dropped
  host->LuaStartUpCallBack();
  bus.PostNotificationToLUA(6, &args);
  bus.PostIGBEventsToLua(996, args);
  EXPECT_EQ(Calls(), "DistributeCSEvents DistributeIGBEvents");
  // Takes the scripts down for events, yet the Lua state itself remains, as the next look at the
  // recorded calls needs it.
  host->DisposetLuaState();
  EXPECT_FALSE(host->IsLuaStartupSuccess);
  bus.PostNotificationToLUA(6, &args);
  EXPECT_EQ(Calls(), "");
  host->LuaStartUpCallBack();
  EXPECT_EQ(Calls(), "");  // nothing was kept for later
}

TEST_F(HostTest, TheFrameDriverOnTheDaemonTicksTheScripts) {
  // The added Main replaces the recording one, since it comes later in the same chunk. It does not
  // record itself, which is why "Main" is absent from the calls checked at the end.
  Write(shipped / "LuaEntrance.lua", std::string(kEntrance) + R"(
    function Main() function OnFrame(dt) frames = (frames or 0) + 1 end end
  )");
  host->LuaGC();  // before any state: nothing
  ASSERT_TRUE(host->StartUpLua()) << LogText();
  auto* driver = daemon->GetComponent<zarn::script::FrameDriver>();
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(host->Driver(), driver);
  Frames(3);
  EXPECT_EQ(Global<int>("frames"), 3);  // "Main" defined OnFrame: the driver looked again
  host->LuaGC();
  EXPECT_EQ(Calls(), "LuaEntrance CSGuideAssistant OnLevelWasLoaded");
}

TEST_F(HostTest, ThePanelManagersCallsPassTheirArguments) {
  ASSERT_TRUE(host->StartUpLua());
  ASSERT_TRUE(Run(R"(
    function ShowPanelByName(name, panel, isNew, params)
      shown = string.format("%s %s %s %s", name, panel and panel.name or "nil", tostring(isNew),
                            params and (#params .. ":" .. tostring(params[1]) .. "," .. tostring(params[2]) .. "," .. tostring(params[3])) or "none")
    end
    function RefreshPanelByName(name) refreshed = name end
    function OnClosePanelByName(name) closed = name end
  )"));
  // The start stored the recording functions in the slots, so redefining the globals alone would
  // not change what these calls reach. RefreshPanelByName needs no such step, because it is looked
  // up by name when called.
  host->SetSlot(LuaSlot::ShowPanelFunc, ScriptFunction("ShowPanelByName"));
  host->SetSlot(LuaSlot::OnClosePanelFunc, ScriptFunction("OnClosePanelByName"));
  SceneObject& panel = SceneObject::Create("HeroPanel");
  EXPECT_TRUE(host->ShowPanelByName("HeroPanel", &panel, true, {std::int64_t{3}, std::string("tab"), true}));
  // The first 3 is the number of parameters; after the colon come the integer, the string and the
  // boolean, each still of its own type.
  EXPECT_EQ(Global<std::string>("shown"), "HeroPanel HeroPanel true 3:3,tab,true");
  EXPECT_TRUE(host->ShowPanelByName("Header", &panel, false));
  // A call without parameters hands the script nil and not an empty table, hence "none".
  EXPECT_EQ(Global<std::string>("shown"), "Header HeroPanel false none");
  EXPECT_TRUE(host->RefreshPanelByName("HeroPanel"));  // looked up now
  EXPECT_EQ(Global<std::string>("refreshed"), "HeroPanel");
  EXPECT_TRUE(host->OnClosePanelByName("HeroPanel"));
  EXPECT_EQ(Global<std::string>("closed"), "HeroPanel");
}

TEST_F(HostTest, TheScriptsReachTheHostItsFlagsAndSlots) {
  ASSERT_TRUE(host->StartUpLua());
  (void)Calls();
  // The script works on the same host object as C++: it reads and sets flags, replaces one slot
  // with its own function, empties another with nil, and reports itself up.
  ASSERT_TRUE(Run(R"(
    local h = ZarnGameUI.HostBindLua.GetInstance()
    up_before = h.IsLuaStartupSuccess
    h.NeedDisposeLuaState = true
    had_slot = h.ShowPanelFunc ~= nil
    h.ShowPanelFunc = function(name) calls[#calls + 1] = "replaced " .. name end
    h.HideHeader = nil
    h:LuaStartUpCallBack()
    guide = h:IsInGuide()
    exists = h:IsLuaFileExist("Nothing")
  )")) << LogText();
  EXPECT_FALSE(Global<bool>("up_before"));
  EXPECT_TRUE(Global<bool>("had_slot"));
  // Setting the flag only asks for a reload; it stays set here because no start follows to act on
  // it.
  EXPECT_TRUE(host->NeedDisposeLuaState);
  EXPECT_TRUE(host->IsLuaStartupSuccess);
  EXPECT_FALSE(Global<bool>("exists"));
  EXPECT_FALSE(host->HideHeader());
  EXPECT_TRUE(host->ShowPanelByName("Bag", nullptr, true, {}));
  // IsInGuide was called from within the script, and ShowPanelByName then reached the function the
  // script had put into the slot.
  EXPECT_EQ(Calls(), "IsInGuide replaced Bag");
}

}  // namespace

namespace {

TEST_F(HostTest, ACallByNameGoesThroughTheSlotOfThatFunctionOrLooksItUp) {
  EXPECT_FALSE(host->CallByName("Elsewhere"));  // before the scripts: skipped
  EXPECT_FALSE(host->RefreshPanelByName("Bag"));
  ASSERT_TRUE(host->StartUpLua());
  (void)Calls();
  ASSERT_TRUE(Run(R"(
    function OnLocalNotificationInit(flag) calls[#calls + 1] = "notification " .. tostring(flag) end
    function Elsewhere() calls[#calls + 1] = "Elsewhere" end
  )"));
  // The slot still holds the recording function from the start, so the new definition has to be
  // put there by hand.
  host->SetSlot(LuaSlot::LocalNotificationInit, ScriptFunction("OnLocalNotificationInit"));
  EXPECT_TRUE(host->CallByName("InitGuide"));
  EXPECT_TRUE(host->CallByName("OnLocalNotificationInit"));
  EXPECT_TRUE(host->CallByName("Elsewhere"));
  EXPECT_FALSE(host->CallByName("Nowhere"));
  // OnLocalNotificationInit is given 0 although CallByName passes nothing here. Elsewhere has no
  // slot and is found as a global, and Nowhere adds no entry.
  EXPECT_EQ(Calls(), "InitGuide notification 0 Elsewhere");
  EXPECT_EQ(HostBindLua::SlotOfFunction("ExcutePomeloListenerCallback"), LuaSlot::ExcutePomeloListenerCallbackFunc);
  // Main has no slot, so asking for one gives an empty answer.
  EXPECT_EQ(HostBindLua::SlotOfFunction("Main"), std::nullopt);
}

}  // namespace

namespace {

TEST_F(HostTest, AStartAskedForWhileTheScriptsStartIsRefused) {
  // Main asks for a second start while the first is still running it. Were that not refused, each
  // Main would start another without end.
  Write(shipped / "LuaEntrance.lua", std::string(kEntrance) + R"(
    function Main()
      calls[#calls + 1] = "Main"
      nested = ZarnGameUI.HostBindLua.GetInstance():StartUpLua()
    end
  )");
  ASSERT_TRUE(host->StartUpLua()) << LogText();
  // A single Main shows that the nested request ran nothing.
  EXPECT_EQ(Calls(), "LuaEntrance CSGuideAssistant Main");
  EXPECT_FALSE(Global<bool>("nested"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "StartUpLua called while the scripts start: ignored"));
  // Once the start is over, the scripts may start again.
  ASSERT_TRUE(host->StartUpLua());
  // The refusal ends with the start itself: a later call gets through to Main again.
  EXPECT_EQ(Calls(), "Main");
}

}  // namespace
