// The panel manager's Lua panels, told by the calls its scripts receive:
// the recently used cache and its eviction (at 5, and at 3 on a low-memory
// device), shows that overlap their loads, closes before a load, the header
// handshake in both orders, waiting closes, the stack's back and close
// rules, tip and foreground panels, the device back key, script errors that
// are taken back, template panels by enumeration, the tap effect and the
// assets registered for panels.
#include "PanelManagerFixture.h"

#include "platform/engine/Application.h"
#include "platform/engine/Time.h"
#include "platform/engine/Vector2.h"
#include "shell/LevelFinishedLoading.h"
#include "ui/QuitGamePanel.h"
#include "ui/TemplatePanel.h"

namespace panel_test {
namespace {

using AssetBundleManagement::ABManager;
using AssetBundleManagement::AssetUnloadMode;
using ZarnGameUI::PanelName;

using UIManagerTest = PanelManagerFixture;

// One run of steps and the script calls it makes.
struct Phase {
  // Steps are separated by semicolons and run in order. Without a "settle" the next step starts
  // while a load may still be under way, which is how the overlapping cases are written.
  std::string steps;
  // Calls are separated by " | " and listed in order. Only those made since the previous phase
  // count, and "" means that the scripts heard nothing.
  std::string calls;
};

// The phases of a scenario build on each other, while stack, cache and active are compared once,
// after the last phase.
struct Scenario {
  const char* name;
  std::string lua;  // run in the scripts first
  // Chooses the cache limit: 3 when set, otherwise 5.
  bool lowMemory = false;
  // Stands for being in the main city, where the header is shown again when nothing else is open.
  bool city = false;
  std::vector<Phase> phases;
  std::string stack;   // top first
  std::string cache;   // oldest first
  // Sorted by name. The main header is not listed even while it shows, as in the case of a back
  // with an empty stack.
  std::string active;  // registered panels that are active
};

// In the expected calls "new" marks a panel just made and "old" one used again; an ordinary panel
// used again gets a Refresh before its Show. In the first case P1 to P5 fill the cache of 5, so P6
// closes and unloads P1. The stack keeps the names of evicted panels, which is why it ends with
// six names and the cache with five.
const std::vector<Scenario>& Scenarios() {
  // The case of going back over an evicted panel, with a limit of 3: the cache is P2 P3 P4 and the
  // stack P4 P3 P2 P1. The first back shows P3 and makes the cache P2 P4 P3, the second shows P2
  // and makes it P4 P3 P2. The third needs P1, which no longer exists, so the oldest, P4, is
  // unloaded and P1 is made new, leaving P3 P2 P1.
  static const std::vector<Scenario> scenarios{
      {"the sixth cacheable panel evicts the oldest; shown again it is made again", "", false, false,
       {{"show P1; settle; show P2; settle; show P3; settle; show P4; settle; show P5; settle",
         "Show P1 new | Show P2 new | Show P3 new | Show P4 new | Show P5 new"},
        {"show P6; settle", "Close P1 | Unload P1 | Show P6 new"},
        {"show P1; settle", "Close P2 | Unload P2 | Show P1 new"}},
       "P1 P6 P5 P4 P3 P2", "P3 P4 P5 P6 P1", "P1 P3 P4 P5 P6"},
      {"on a low-memory device the fourth evicts the oldest", "", true, false,
       {{"show P1; settle; show P2; settle; show P3; settle", "Show P1 new | Show P2 new | Show P3 new"},
        {"show P4; settle", "Close P1 | Unload P1 | Show P4 new"}},
       "P4 P3 P2 P1", "P2 P3 P4", "P2 P3 P4"},
      {"a shown panel shown again moves to the newest end and evicts nothing", "", true, false,
       {{"show P1; settle; show P2; settle; show P3; settle; show P1; show P4; settle",
         "Show P1 new | Show P2 new | Show P3 new | Refresh P1 | Show P1 old | Close P2 | Unload P2 | Show P4 new"}},
       "P4 P1 P3 P2", "P3 P1 P4", "P1 P3 P4"},
      {"resident, tip and foreground panels never evict", "", true, false,
       {{"show P1; settle; show P2; settle; show P3; settle; keep Keep1; tip TipOne; front Front; settle",
         "Show P1 new | Show P2 new | Show P3 new | Show Keep1 new | Show TipOne new | Show Front new"}},
       "Keep1 P3 P2 P1", "P1 P2 P3", "Front Keep1 P1 P2 P3 TipOne"},
      {"a panel shown twice before its load is made once; the second show reuses it", "", false, false,
       {{"show P1; show P1; settle", "Show P1 new | Refresh P1 | Show P1 old"}}, "P1", "P1", "P1"},
      {"a load that arrives after another panel has shown shows too", "", false, false,
       {{"show P1; settle; show P2; show P3; show P1; settle",
         "Show P1 new | Refresh P1 | Show P1 old | Show P2 new | Show P3 new"}},
       "P3 P2 P1", "P2 P3 P1", "P1 P2 P3"},
      {"a panel cleared away before its load stays hidden and unregistered", "", false, false,
       {{"show P1; clear; settle", ""}}, "", "", ""},
      {"a panel taken off the stack before its load stays hidden and unregistered", "", true, false,
       {{"show P1; settle; side P2; settle; side P3; settle; side P4; settle",
         "Show P1 new | Show P2 new | Show P3 new | Close P1 | Unload P1 | Show P4 new"},
        {"show P1; back; settle", "Close P2 | Unload P2 | Close P1"}},
       "", "P3 P4 P1", "P3 P4"},
      {"header hidden first: the panel shows when its load arrives", "autoHeader = false", false, true,
       {{"header; settle", "Show MainScenePanel new"},
        {"show Full; headerdone", "HideHeader"},
        {"settle", "Show Full new"},
        {"close", "Close Full | Show MainScenePanel old"}},
       "Full", "Full", ""},
      {"panel ready first: it shows when the header has hidden", "autoHeader = false", false, true,
       {{"header; settle; show Full; settle", "Show MainScenePanel new | HideHeader"},
        {"settle", ""},
        {"headerdone", "Show Full new"}},
       "Full", "Full", "Full"},
      {"a waiting close runs when the next panel has shown, without the header", "", false, true,
       {{"show P1; settle; closewait", "Show P1 new"}, {"show P2; settle", "Close P1 | Show P2 new"}},
       "P2 P1", "P1 P2", "P2"},
      {"a close after a panel off the stack closes that panel", "", false, false,
       {{"show P1; settle; side P2; settle; close", "Show P1 new | Show P2 new | Close P2"}}, "P1", "P1 P2", "P1"},
      {"a close after a pushed panel closes the top and leaves its name", "", false, false,
       {{"show P1; settle; show P2; settle; close", "Show P1 new | Show P2 new | Close P2"}}, "P2 P1", "P1 P2", "P1"},
      {"back closes the top and shows the one below again, with no parameters", "", false, false,
       {{"show P1; settle; show P2; settle; back", "Show P1 new | Show P2 new | Close P2 | Refresh P1 | Show P1 old"}},
       "P1", "P2 P1", "P1"},
      {"back over a panel that was evicted makes it again", "", true, false,
       {{"show P1; settle; show P2; settle; show P3; settle; show P4; settle",
         "Show P1 new | Show P2 new | Show P3 new | Close P1 | Unload P1 | Show P4 new"},
        {"back; back; back; settle",
         "Close P4 | Refresh P3 | Show P3 old | Close P3 | Refresh P2 | Show P2 old | Close P2 | Close P4 | Unload P4 | "
         "Show P1 new"}},
       "P1", "P3 P2 P1", "P1"},
      {"back with an empty stack in the main city shows the header", "", false, true,
       {{"back; settle", "Show MainScenePanel new"}}, "", "", ""},
      {"a panel off the stack, then backnot, shows the top again", "", false, false,
       {{"show P1; settle; side P2; settle; closeby P2; backnot",
         "Show P1 new | Show P2 new | Close P2 | Refresh P1 | Show P1 old"}},
       "P1", "P2 P1", "P1"},
      {"tip panels: a second show reuses the first, closes tell the scripts", "", false, false,
       {{"tip TipOne; settle; tip TipOne; tip TipTwo; settle", "Show TipOne new | Show TipOne old | Show TipTwo new"},
        {"untip TipOne; untipall", "Close TipOne | Close TipTwo"}},
       "", "", ""},
      {"a foreground panel's close tells the scripts and leaves the tip panels", "", false, false,
       {{"front Front; tip TipOne; settle", "Show Front new | Show TipOne new"}, {"unfront Front", "Close Front"}},
       "", "", "TipOne"},
      {"the weak guide is closed by shows and closes outside a constraint guide", "inGuide = true", false, false,
       {{"show P1; settle; close", "CloseGuidePanel | Show P1 new | CloseGuidePanel | Close P1"}}, "P1", "P1", ""},
      {"a constraint guide keeps the guide panel", "inGuide = true; constraint = true", false, false,
       {{"show P1; settle", "Show P1 new"}}, "P1", "P1", "P1"},
      {"clearing destroys the ordinary panels and hides the resident ones", "", false, false,
       {{"show P1; settle; keep Keep1; settle; tip TipOne; settle", "Show P1 new | Show Keep1 new | Show TipOne new"},
        {"clear", "Close P1 | Unload P1 | Close TipOne | Unload TipOne"}},
       "", "", ""},
  };
  return scenarios;
}

TEST_F(UIManagerTest, ScenariosOverTheScriptCalls) {
  for (const Scenario& s : Scenarios()) {
    SCOPED_TRACE(s.name);
    // The manager's state is static, so without this a scenario would start with the stack and
    // cache of the one before.
    UIManager::Reset();
    services->lowMemory = s.lowMemory;
    services->city = s.city;
    // Set by hand, because the manager's component reads the device only on its first frame.
    UIManager::PANEL_LIMIT_COUNT = s.lowMemory ? UIManager::kLowMemoryPanelLimit : UIManager::kPanelLimit;
    // The defaults come first and the scenario's own lines last, so they can override a flag, and
    // no flag set by an earlier scenario remains.
    ASSERT_TRUE(Lua("autoHeader = true; inGuide = false; constraint = false; failShow = nil; failRefresh = nil; " + s.lua));
    for (const Phase& phase : s.phases) {
      Run(phase.steps);
      // Calls() also empties the record, so the next phase starts from nothing.
      EXPECT_EQ(Calls(), phase.calls) << phase.steps;
    }
    EXPECT_EQ(Stack(), s.stack);
    EXPECT_EQ(Cache(), s.cache);
    EXPECT_EQ(Active(), s.active);
    // The UI is left empty, and nothing loaded, for the next case.
    UIManager::ClearCameraUI(true);
    // With the bundles gone, the next scenario has to load its panels again, which the cases about
    // late loads depend on.
    AssetBundleManagement::AssetLoader::UnloadAllLoadedBundles(true, false);
    Frame();
    // Clearing the UI makes Close and Unload calls of its own. They are dropped here, or they
    // would appear in the next scenario's first phase.
    Calls();
  }
}

// Going from 3 to 5 within one test shows that the limit follows the device, whatever value it had
// at the start.
TEST_F(UIManagerTest, ALowMemoryDeviceCachesThreeFromTheComponentsFirstFrame) {
  services->lowMemory = true;
  daemon->AddComponent<UIManager>();
  Frame();
  EXPECT_EQ(UIManager::PANEL_LIMIT_COUNT, 3);
  services->lowMemory = false;
  UIManager::Reset();
  daemon->AddComponent<UIManager>();  // a second one reads the device again on its first frame
  Frame();
  EXPECT_EQ(UIManager::PANEL_LIMIT_COUNT, 5);
}

TEST_F(UIManagerTest, EvictionDestroysTheObjectAndItsThreeDPartAndReleasesTheBundles) {
  // With room for three panels, P3D, P1 and P2 fill the cache and P3 pushes P3D out.
  UIManager::PANEL_LIMIT_COUNT = UIManager::kLowMemoryPanelLimit;
  Run("show P3D; settle");
  // Indexing would add an empty entry if P3D had none, and the assertion below then stops the
  // test.
  SceneObject* part = UIManager::Scene3DPanels["P3D"].Get();
  ASSERT_TRUE(part);
  // The handle can still be asked after the part is destroyed, when the plain pointer may no
  // longer be used.
  const zarn::engine::Handle<SceneObject> partRef(part);
  EXPECT_FALSE(part->ActiveSelf());  // until the panel's script shows it
  // An asset a panel's script loaded, registered for it.
  bool loaded = false;
  // The asset is loaded before it is registered, so its bundle has a reference for the eviction to
  // give back.
  AssetBundleManagement::AssetLoader::Instance().LoadAssetAsync(
      "Atlas/LoadingScenePanel/loading_scene_bg_1.png", [&](const auto& asset) { loaded = asset != nullptr; });
  Settle();
  ASSERT_TRUE(loaded);
  UIManager::RegisterUIDynamicAssets("P3D", "Atlas/LoadingScenePanel/loading_scene_bg_1.png");
  // These two checks make sure that everything is loaded beforehand; otherwise the checks for its
  // absence at the end would prove nothing.
  ASSERT_TRUE(ABManager::GetLoadedAssetBundle("ui/loading"));
  ASSERT_TRUE(Loaded("Test/P3D.prefab") && Loaded("Test/P3DScene.prefab"));

  Run("show P1; settle; show P2; settle; show P3; settle");
  // P3D's scripts hear Close and Unload before P3 is shown.
  EXPECT_EQ(Calls(), "Show P3D new | Show P1 new | Show P2 new | Close P3D | Unload P3D | Show P3 new");
  Frame();
  EXPECT_FALSE(UIManager::Registered("P3D"));
  EXPECT_EQ(Copies(destroyable, "P3D"), 0);
  // contains is used here because indexing would create the very entry that must be gone.
  EXPECT_FALSE(UIManager::Scene3DPanels.contains("P3D"));
  EXPECT_FALSE(partRef.Get());
  EXPECT_FALSE(UIManager::UIDynamicAssets.contains("P3D"));
  EXPECT_FALSE(ABManager::GetLoadedAssetBundle("ui/loading")) << "the registered asset's bundle is released";
  EXPECT_FALSE(Loaded("Test/P3D.prefab"));
  EXPECT_FALSE(Loaded("Test/P3DScene.prefab"));
  // P1 is still in the cache, so releasing P3D must leave its prefab loaded.
  EXPECT_TRUE(Loaded("Test/P1.prefab"));
}

TEST_F(UIManagerTest, APanelWithoutARecordOrTemplateEndsItsShowAndFreesAWaitingSceneChange) {
  for (const char* name : {"Unknown", "Broken"}) {
    SCOPED_TRACE(name);
    log.Clear();
    // Set as if a scene change were waiting for this panel. The failed show has to clear it, or
    // the change would go on waiting for a panel that never comes.
    ZarnDaemon::LevelFinishedLoading::IsWaitingPanelLoading = true;
    Run(std::string("show ") + name + "; settle");
    EXPECT_EQ(Calls(), "");
    EXPECT_FALSE(Showing(name));
    EXPECT_FALSE(UIManager::Registered(name));
    // A name that could not be made takes no place in the cache, so it cannot push out a working
    // panel.
    EXPECT_EQ(Cache(), "");
    EXPECT_FALSE(UIManager::LoadingCircle().IsActive());
    EXPECT_FALSE(ZarnDaemon::LevelFinishedLoading::IsWaitingPanelLoading);
    EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Error, name));
  }
}

TEST_F(UIManagerTest, TheLoadingCircleShowsWhileAPanelLoadsAndStaysForPendingRequests) {
  // There is no settle, so the load is still under way when the circle is checked.
  Run("show P1");
  EXPECT_TRUE(UIManager::LoadingCircle().IsActive());
  Settle();
  EXPECT_FALSE(UIManager::LoadingCircle().IsActive());
  // The counter stands for requests still waiting. P2's finished load tries to hide the circle,
  // but a count above 0 keeps it on.
  UIManager::LoadingCircleCounter = 1;
  Run("show P2; settle");
  EXPECT_TRUE(UIManager::LoadingCircle().IsActive()) << "a request still waits";
  UIManager::LoadingCircleCounter = 0;
  // With the count back at 0 the same hide takes effect.
  UIManager::HidePanelLoadingCircle();
  EXPECT_FALSE(UIManager::LoadingCircle().IsActive());
}

TEST_F(UIManagerTest, ShowAndCloseSoundsAndNoneOnTheWayBack) {
  Run("show Sounded; settle; show P1; settle; back; close");
  // 1003 is from Sounded's show and 7 from its close. P1 has no sounds, and the back that closes
  // P1 and brings Sounded up again adds nothing.
  EXPECT_EQ(services->sounds, (std::vector<int>{1003, 7})) << "shown once, not again on the way back; closed once";
  Run("show Sounded; settle");
  // The list keeps growing, so the third entry is the new show: the silence lasts only for the way
  // back.
  EXPECT_EQ(services->sounds, (std::vector<int>{1003, 7, 1003})) << "a show after the way back sounds again";
}

TEST_F(UIManagerTest, ClosingATipOrForegroundPanelTakesItOutOfItsOwnList) {
  Run("front Front; tip TipOne; settle; unfront Front");
  // The two kinds are kept in separate lists, so closing Front must not touch TipOne's entry.
  EXPECT_FALSE(UIManager::ForegroundPanelDic.contains("Front"));
  EXPECT_TRUE(UIManager::TipPanelDic.contains("TipOne"));
  Run("untip TipOne");
  EXPECT_FALSE(UIManager::TipPanelDic.contains("TipOne"));
}

TEST_F(UIManagerTest, FullScreenPanelsPanelsWithA3DPartAndTheHeroScreensHideTheHeader) {
  struct Case {
    const char* panel;
    bool hides;
  };
  services->city = true;
  // P1 is the counterexample, an ordinary panel that leaves the header where it is.
  for (const Case& c : {Case{"Full", true}, Case{"P3D", true}, Case{"HeroDisplayPanel", true},
                        Case{"HeroInfoPanelNew", true}, Case{"P1", false}}) {
    SCOPED_TRACE(c.panel);
    Run("header; settle");
    // Drops the calls of showing the header, so the search below looks only at what the panel's
    // show caused.
    Calls();
    Run(std::string("show ") + c.panel + "; settle");
    EXPECT_EQ(Calls().find("HideHeader") != std::string::npos, c.hides);
    ASSERT_TRUE(UIManager::MainHeader());
    // The header is hidden by making it inactive and is not destroyed, so it can be checked here
    // and shown again later.
    EXPECT_EQ(UIManager::MainHeader()->ActiveSelf(), !c.hides);
    UIManager::ClearCameraUI(true);
    AssetBundleManagement::AssetLoader::UnloadAllLoadedBundles(true, false);
    // Each case needs an empty manager, or the panel shown before would still be on the stack.
    UIManager::Reset();
    Frame();
    Calls();
  }
}

TEST_F(UIManagerTest, ABackWithAnEmptyStackInTheMainCitySwitchesTheCityOnAndShowsTheHeader) {
  services->city = true;
  // Nothing is cleared between the two steps, so "backnot" starts with the header already showing
  // and must still switch the city on, once.
  for (const char* step : {"back", "backnot"}) {
    SCOPED_TRACE(step);
    // This list records calls to the game's services and is separate from Calls(), which records
    // those to the scripts.
    services->calls.clear();
    Run(std::string(step) + "; settle");
    EXPECT_EQ(services->calls, std::vector<std::string>{"city on"});
    ASSERT_TRUE(UIManager::MainHeader());
    EXPECT_TRUE(UIManager::MainHeader()->ActiveSelf());
  }
}

TEST_F(UIManagerTest, AFullScreenPanelSwitchesTheSceneAndCityOffAndAnyCloseDrawsTheSceneAgain) {
  // Writes into the same list as the city switches, so the order between scene and city can be
  // checked as well.
  struct Render : ZarnDaemon::RenderSeam {
    std::vector<std::string>* calls = nullptr;
    void SetSceneRendering(bool on) override { calls->push_back(on ? "scene on" : "scene off"); }
  };
  auto render = std::make_shared<Render>();
  render->calls = &services->calls;
  ZarnDaemon::SceneFlowSeams::InstallRender(render);
  services->city = true;
  Run("show Full; settle; close");
  // The scene goes before the city both when switching off and when switching on again.
  EXPECT_EQ(services->calls, (std::vector<std::string>{"scene off", "city off", "scene on", "city on"}));
  services->calls.clear();
  Run("show P1; settle; close");
  // P1 switched nothing off, yet its close still switches both on: a close does not ask what the
  // panel had done before.
  EXPECT_EQ(services->calls, (std::vector<std::string>{"scene on", "city on"})) << "only full-screen panels switch them off";
}

TEST_F(UIManagerTest, ParametersReachTheScriptsAndABackShowsWithout) {
  UIManager::ShowUIPanel("P1", true, {std::int64_t{3}, std::string("x"), true});
  Settle();
  UIManager::ShowUIPanel("P2", true, {zarn::io::Json::parse(R"({"a": 1})")});
  Settle();
  Run("back");
  // The parameters follow the show, joined by commas, and a JSON object arrives as a Lua table.
  // P1's second show has none: the back does not repeat the 3, x and true of the first.
  EXPECT_EQ(Calls(), "Show P1 new 3,x,true | Show P2 new table | Close P2 | Refresh P1 | Show P1 old");
}

// ---- script errors

TEST_F(UIManagerTest, AShowWhoseScriptFailsIsTakenBack) {
  // The set-up runs with working scripts, then lua makes one of them fail, and only the calls and
  // state after the failing step are compared.
  struct Case {
    const char* name;
    std::string setUp;
    std::string lua;
    std::string failing;
    std::string calls;
    std::string stack, cache, active;
  };
  // A new panel that fails leaves nothing behind, neither a stack name nor a place in the cache.
  // One that already existed returns to the state it was in, showing or closed, and keeps its
  // place on the stack. In the cache it still moves to the newest end: with P1 and P2 shown, a
  // failed show of P1 leaves P2 P1.
  const Case cases[] = {
      {"a new panel is destroyed", "show P1; settle", "failShow = 'P2'", "show P2; settle", "", "P1", "P1", "P1"},
      {"a closed panel stays closed", "show P1; settle; show P2; settle; closeby P1", "failRefresh = 'P1'", "show P1", "",
       "P2 P1", "P2 P1", "P2"},
      {"a showing panel keeps its place", "show P1; settle; show P2; settle", "failRefresh = 'P1'", "show P1", "", "P2 P1",
       "P2 P1", "P1 P2"},
      {"a tip panel is not shown", "", "failShow = 'TipOne'", "tip TipOne; settle", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run(c.setUp);
    Calls();
    ASSERT_TRUE(Lua(c.lua));
    log.Clear();
    Run(c.failing);
    Frame();
    EXPECT_EQ(Calls(), c.calls);
    // The script's error ends up in the log and does not reach the caller of the show.
    EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Error, "broke"));
    EXPECT_EQ(Stack(), c.stack);
    EXPECT_EQ(Cache(), c.cache);
    EXPECT_EQ(Active(), c.active);
    // Once nothing is loading, a panel is marked as showing exactly when it is registered and
    // active. A show taken back by half would break this.
    for (const auto& [name, showing] : UIManager::PanelShowingState) {
      SceneObject* panel = UIManager::Registered(name);
      EXPECT_EQ(showing, panel && panel->ActiveSelf()) << name;
    }
    EXPECT_FALSE(UIManager::TipPanelDic.contains("TipOne"));
    // The flags are Lua globals and would otherwise make the next case's set-up fail.
    ASSERT_TRUE(Lua("failShow = nil; failRefresh = nil"));
    UIManager::ClearCameraUI(true);
    UIManager::Reset();
    Frame();
    Calls();
  }
}

TEST_F(UIManagerTest, AShowAfterATakenBackOneClosesTheLastPanelThatReallyShowed) {
  Run("show P1; settle; side P2; settle");
  ASSERT_TRUE(Lua("failRefresh = 'P2'"));
  // Closing P2 and then failing to show it again must leave P1 as the panel to close. If the
  // failed show still counted as the latest, this close would go to P2, which is already closed,
  // and P1 would stay open.
  Run("closeby P2; side P2; close");
  EXPECT_EQ(Calls(), "Show P1 new | Show P2 new | Close P2 | Close P1");
}

TEST_F(UIManagerTest, AHeaderWhoseHideFailsIsHiddenAtOnce) {
  services->city = true;
  Run("header; settle");
  ASSERT_TRUE(Lua("failHide = true"));
  Run("show Full; settle");
  // HideHeader is recorded although the script then fails. The manager has to hide the header
  // itself, because Full waits for that before it shows.
  EXPECT_EQ(Calls(), "Show MainScenePanel new | HideHeader | Show Full new");
  EXPECT_FALSE(UIManager::MainHeader()->ActiveSelf());
}

// ---- the device back key

TEST_F(UIManagerTest, TheBackKeyDecisionTable) {
  // In the guide, battle and tip rows P1 is open too, yet its script is not asked: each of these
  // comes before the top panel. The script decides only when none of them applies, and with
  // nothing open the key leads to the quit prompt.
  struct Case {
    const char* name;
    std::string lua;
    std::string setUp;
    ZarnDaemon::BattleTypes battle;
    bool battlePanel;
    std::string calls;  // of the back key
    bool quitPrompt;    // showing afterwards
    // The one call expected to the game's services, or "" for none.
    std::string service;
  };
  const Case cases[] = {
      {"the guide shows that there is no way back", "inGuide = true", "show P1; settle", ZarnDaemon::BattleTypes::None, false,
       "Show TextTipsPanel new Not now", false, ""},
      {"the quit prompt closes and the game resumes", "", "device", ZarnDaemon::BattleTypes::None, false, "", false,
       "resume audio"},
      {"a battle hands it to its panel", "", "show P1; settle", ZarnDaemon::BattleTypes::PVE, true, "", false,
       "battle panel back key"},
      {"a battle without its panel asks to quit", "", "show P1; settle", ZarnDaemon::BattleTypes::PVE, false, "", true, ""},
      {"open tips close", "", "show P1; settle; tip TipOne; tip TipTwo; settle", ZarnDaemon::BattleTypes::None, false,
       "Close TipOne | Close TipTwo", false, ""},
      {"the top panel's script decides", "", "show P1; settle; show P2; settle", ZarnDaemon::BattleTypes::None, false,
       "Device P2", false, ""},
      {"nothing open asks to quit", "", "", ZarnDaemon::BattleTypes::None, false, "", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The guide flag is cleared first, so only a row that sets it runs with a guide.
    ASSERT_TRUE(Lua("inGuide = false; " + c.lua));
    Run(c.setUp);
    // Both records are emptied after the set-up, so that only the back key's own calls are
    // compared. The quit prompt row even presses the key once in its set-up.
    Calls();
    services->calls.clear();
    services->battlePanel = c.battlePanel;
    // The battle starts only now, so the set-up opens its panels as it would outside one.
    ZarnDaemon::SceneFlowSeams::Battle().CurrentBattleType = c.battle;
    Run("device; settle");
    EXPECT_EQ(Calls(), c.calls);
    // The prompt is made on first use, so in some rows there is none and the pointer is null.
    SceneObject* prompt = UIManager::Registered("QuitGamePanel");
    EXPECT_EQ(prompt && prompt->ActiveSelf(), c.quitPrompt);
    // The exiting flag must rise and fall together with the prompt.
    EXPECT_EQ(UIManager::IsExitingByDevice, c.quitPrompt);
    EXPECT_EQ(services->calls, c.service.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.service});
    // The battle type is shared state; left set, it would turn the next row into a battle.
    ZarnDaemon::SceneFlowSeams::Battle().CurrentBattleType = ZarnDaemon::BattleTypes::None;
    UIManager::ClearCameraUI(true);
    UIManager::Reset();
    Frame();
    Calls();
  }
}

TEST_F(UIManagerTest, TheQuitPromptQuitsOrResumes) {
  // The clock is stopped first, so that the 1 after the cancel shows that resuming has started it.
  zarn::engine::Time::SetTimeScale(0.0f);
  UIManager::ExitGameByDevice();
  SceneObject* prompt = UIManager::Registered("QuitGamePanel");
  ASSERT_TRUE(prompt);
  // The prompt belongs under the resident root and not with the panels that can be destroyed.
  EXPECT_EQ(prompt->Parent(), resident);
  ASSERT_TRUE(zarn::ui::DialogRecorder::Open());
  EXPECT_EQ(zarn::ui::DialogRecorder::Describe(*zarn::ui::DialogRecorder::Open()), "dialog \"QuitGamePanel\" [OK] [Cancel]");
  prompt->GetComponent<ZarnGameUI::QuitGamePanel>()->OnCancelClicked();
  EXPECT_FALSE(prompt->ActiveSelf());
  EXPECT_FALSE(UIManager::IsExitingByDevice);
  EXPECT_EQ(zarn::engine::Time::TimeScale(), 1.0f);
  EXPECT_FALSE(zarn::ui::DialogRecorder::Open());
  // Cancelling only resumes; the application must not have begun to quit.
  EXPECT_FALSE(zarn::engine::Application::IsQuitting());
  UIManager::ExitGameByDevice();
  // The old pointer is checked on purpose: the second request has to bring back the same object.
  EXPECT_TRUE(prompt->ActiveSelf()) << "the prompt is made once and reused";
  prompt->GetComponent<ZarnGameUI::QuitGamePanel>()->OnConfirmClicked();
  EXPECT_TRUE(zarn::engine::Application::IsQuitting());
  // Confirming clears the flag as well, so neither answer leaves it set.
  EXPECT_FALSE(UIManager::IsExitingByDevice);
}

TEST_F(UIManagerTest, ResumingInABattleLeavesTheClockAndSoundAlone) {
  ZarnDaemon::SceneFlowSeams::Battle().CurrentBattleType = ZarnDaemon::BattleTypes::PVE;
  zarn::engine::Time::SetTimeScale(0.0f);
  // The flag is set by hand because the test needs only the resume and no prompt.
  UIManager::IsExitingByDevice = true;
  UIManager::ResumeGame();
  EXPECT_FALSE(UIManager::IsExitingByDevice);
  // Outside a battle the cancelled prompt sets the clock to 1. Here the 0 stays and no service is
  // called, while the flag is cleared all the same.
  EXPECT_EQ(zarn::engine::Time::TimeScale(), 0.0f);
  EXPECT_TRUE(services->calls.empty());
}

// ---- template panels by enumeration

TEST_F(UIManagerTest, ATemplatePanelAskedForTwiceBeforeItsLoadIsMadeOnce) {
  int shown = 0;
  // Both requests come before any load is finished, so the second must join the first and not make
  // another copy.
  for (int i = 0; i < 2; ++i)
    UIManager::ShowUIPanel(PanelName::LevelMap, [&] { ++shown; }, AssetUnloadMode::Resident, {std::int64_t{i}});
  // Until the load is in there is no panel, and GetUI answers null.
  EXPECT_EQ(UIManager::GetUI(PanelName::LevelMap), nullptr);
  Settle();
  ZarnGameUI::TemplatePanel* panel = UIManager::GetUI(PanelName::LevelMap);
  ASSERT_TRUE(panel);
  // One panel is made, but each request's callback runs.
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(Copies(resident, "LevelMap"), 1);
  EXPECT_EQ(panel->Object().Parent(), resident);
  EXPECT_EQ(panel->GetPanelName(), PanelName::LevelMap);
  EXPECT_TRUE(panel->Object().ActiveSelf());
  EXPECT_EQ(Cache(), "") << "a resident template panel is not cached";
  // The panel is listed here because it was asked for as Resident.
  EXPECT_EQ(UIManager::NotDestroyPanelNames(), std::vector<std::string>{"LevelMap"});
  EXPECT_EQ(Calls(), "") << "template panels are not the scripts' business";
  EXPECT_TRUE(UIManager::ShowingPanelStack.Items().empty());
}

TEST_F(UIManagerTest, ATemplatePanelThatCannotBeMadeSaysSo) {
  bool failed = false, shown = false;
  // The last argument is called when the panel cannot be made, and the callback for a shown panel
  // must then stay silent.
  UIManager::ShowUIPanel(PanelName::DownloadConfigPanel, [&] { shown = true; }, AssetUnloadMode::Normal, {},
                         [&] { failed = true; });
  Settle();
  EXPECT_TRUE(failed);
  EXPECT_FALSE(shown);
  // A failure has to take the loading circle away too, or it would stay on the screen.
  EXPECT_FALSE(UIManager::LoadingCircle().IsActive());
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Error, "DownloadConfigPanel"));
}

TEST_F(UIManagerTest, DestroyingAPanelByNameTellsTheScriptsNothing) {
  Run("show P1; settle");
  Calls();
  UIManager::DestroyPanelByName("P1");
  // P9 was never shown, so destroying it does nothing and is not an error.
  UIManager::DestroyPanelByName("P9");
  Frame();
  EXPECT_FALSE(UIManager::Registered("P1"));
  EXPECT_EQ(Copies(destroyable, "P1"), 0);
  // An eviction would have told the scripts Close and Unload; this way of destroying skips both.
  EXPECT_EQ(Calls(), "");
}

// ---- the tap effect and the panels' assets

TEST_F(UIManagerTest, TheTapEffectPlaysWhereTheFingerIsOutsideBattles) {
  auto* manager = daemon->AddComponent<UIManager>();
  ZarnDaemon::SceneFlowSeams::Battle().CurrentBattleType = ZarnDaemon::BattleTypes::PVE;
  manager->HandleOnFingerDown(0, {100, 100});
  // Settling gives a wrongly started load time to arrive, so the missing effect means that the tap
  // was ignored.
  Settle();
  EXPECT_FALSE(manager->TapEffect());
  ZarnDaemon::SceneFlowSeams::Battle().CurrentBattleType = ZarnDaemon::BattleTypes::None;
  manager->HandleOnFingerDown(0, {100, 100});
  manager->HandleOnFingerDown(0, {100, 100});  // before it arrives: one effect
  Settle();
  SceneObject* effect = manager->TapEffect();
  ASSERT_TRUE(effect);
  EXPECT_EQ(effect->Parent(), SceneObject::Find("camera_ui"));
  // This is a copy, so it keeps the old place when the effect moves.
  const auto first = effect->GetTransform().Position();
  manager->HandleOnFingerDown(0, {1000, 600});
  // The effect that exists is moved and played again, so no settle is needed after this tap.
  EXPECT_EQ(manager->TapEffect(), effect);
  EXPECT_TRUE(effect->ActiveSelf());
  EXPECT_NE(effect->GetTransform().Position(), first) << "moved to the new finger";
}

TEST_F(UIManagerTest, RegisteredAssetsAreReleasedOneByOneOrAllTogether) {
  const std::string a = "Atlas/LoadingScenePanel/loading_scene_bg_1.png";
  const std::string b = "Atlas/LoadingScenePanel/loading_scene_bg_2.png";
  // Path a is loaded twice because it is registered twice below, once as a dynamic and once as an
  // avatar asset. Each registration gives back one load's reference.
  for (const auto& path : {a, b, a})
    AssetBundleManagement::AssetLoader::Instance().LoadAssetAsync(path, [](const auto&) {});
  Settle();
  // Later counts are compared with this one, so the test does not depend on how many references a
  // load takes for itself.
  const int loaded = ABManager::GetLoadedAssetBundle("ui/loading")->ReferencedCount;
  UIManager::RegisterUIDynamicAssets("P1", a);
  UIManager::RegisterUIDynamicAssets("P1", b);
  UIManager::RegisterUIAvatarAssets("P1", a);
  UIManager::UnloadSingleUIAssetBundle("P1", b);
  UIManager::UnloadSingleUIAssetBundle("P2", b);  // no list: nothing
  EXPECT_EQ(UIManager::UIDynamicAssets["P1"], std::vector<std::string>{a});
  // One reference less, for b. The call for P2 had no list to work from and must not have taken
  // another.
  EXPECT_EQ(ABManager::GetLoadedAssetBundle("ui/loading")->ReferencedCount, loaded - 1);
  UIManager::UnloadUIAvtarAssets("P1");
  EXPECT_FALSE(UIManager::UIAvatarAssets.contains("P1"));
  // The avatar list gives back its own reference to a, while the dynamic list still holds the
  // other.
  EXPECT_EQ(ABManager::GetLoadedAssetBundle("ui/loading")->ReferencedCount, loaded - 2);
  UIManager::UnloadUIAssetBundleByName("P1");
  EXPECT_FALSE(UIManager::UIDynamicAssets.contains("P1"));
  // The last registered asset is released here, so no reference is left and the bundle itself is
  // unloaded.
  EXPECT_FALSE(ABManager::GetLoadedAssetBundle("ui/loading"));
}

}  // namespace
}  // namespace panel_test
