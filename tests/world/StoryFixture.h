/*
 * Runs the story player against a services object that answers lookups from maps and logs what the
 * player asks of the battle, audio and display, inside a gtest fixture that builds the scene
 * objects around it. A test fills the maps first, then starts a story or runs a command, advances
 * time frame by frame and compares the log and the widgets. Template loads finish inside the call,
 * so no frame has to pass between a request and its result. Lookups of records, texts and actors
 * leave no entry in the log. The names and positions in the panel JSON are the base for values the
 * tests expect.
 */
#pragma once
// A story player on a fake of the client's services: records and templates
// from tables of the test, loads answered at once, and every call to the
// battle, the audio and the display layer written down in order.
#include "world/StoryCharactersPool.h"
#include "world/StoryCommandManager.h"
#include "world/StoryPanel.h"
#include "world/StoryServices.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/Time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fmt/format.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace story_test {

using namespace ZarnGamePlay;
using zarn::engine::SceneObject;

// The maps and the log are public, so a test sets up data and reads results directly. An id or
// path missing from its map is no error: the lookup gives nullopt, a default Template or an empty
// vector.
class FakeStoryServices : public StoryServices {
public:
  std::map<int, StoryRecord> stories;
  std::map<int, StorySpeaker> speakers;
  std::map<std::string, std::string> templates;  // path -> description
  // Entries stay until a test clears them, so a test that compares the whole log has to clear it
  // first.
  std::vector<std::string> calls;

  // The record is copied out, so a later change to the map does not reach a record already handed
  // over.
  std::optional<StoryRecord> FindStory(int id) override {
    auto found = stories.find(id);
    return found == stories.end() ? std::nullopt : std::optional<StoryRecord>(found->second);
  }
  std::optional<StorySpeaker> FindSpeaker(int id) override {
    auto found = speakers.find(id);
    return found == speakers.end() ? std::nullopt : std::optional<StorySpeaker>(found->second);
  }
  // The key itself, or key(arg,arg) with arguments.
  std::string LocalText(const std::string& key, const std::vector<std::string>& args) override {
    // With name5 and char5 the key ui_story_friendName becomes "ui_story_friendName(name5,char5)",
    // which shows the key and the argument order in one string.
    if (args.empty()) return key;
    return fmt::format("{}({})", key, fmt::join(args, ","));
  }
  void LoadTemplate(const std::string& path, std::function<void(const zarn::engine::Template&)> done) override {
    calls.push_back("load " + path);
    auto found = templates.find(path);
    // Called before LoadTemplate returns, and also for an unknown path, so a caller waiting on the
    // load is never left hanging.
    done(found == templates.end() ? zarn::engine::Template() : zarn::engine::Template::Parse(found->second, path));
  }
  void ShowLoadingCircle() override { calls.push_back("circle on"); }
  void HideLoadingCircle() override { calls.push_back("circle off"); }
  void StopBattleForStory() override { calls.push_back("stop battle"); }
  // The default format prints a float in its shortest form, so 1.0f is logged as "hud alpha 1";
  // expected strings must be written that way.
  void SetBattlePanelAlpha(float alpha) override { calls.push_back(fmt::format("hud alpha {}", alpha)); }
  void ShowStarRuleContainer(bool shown) override { calls.push_back(fmt::format("star rule {}", shown)); }
  void InsertAvatarToBattle(const std::vector<int>& ids, const std::vector<zarn::engine::Vector2>& offsets) override {
    // The ids are logged in full but the offsets only by number, so two ids with one offset read
    // "insert 901,902 offsets 1".
    calls.push_back(fmt::format("insert {} offsets {}", fmt::join(ids, ","), offsets.size()));
  }
  void SplashScreenInBattle(float delay) override { calls.push_back(fmt::format("splash {}", delay)); }
  void FlashBattleToNextWaypoint() override { calls.push_back("flash"); }
  void ReadyToSetPlayerToNextBattle() override { calls.push_back("next section"); }
  void AllActorsStartCheckPointBattle() override { calls.push_back("checkpoint"); }
  // Not owned: the test that puts an actor here keeps its scene object alive.
  std::map<int, std::vector<Actor*>> actors;  // by monster id
  std::vector<Actor*> ActorsOfMonster(int id) override {
    auto found = actors.find(id);
    return found == actors.end() ? std::vector<Actor*>{} : found->second;
  }
  void TakeEffect(const std::string& path, const zarn::engine::Vector3& at, std::function<void(SceneObject*)> ready) override {
    calls.push_back(fmt::format("effect {} at {},{},{}", path, at.x, at.y, at.z));
    // Hands over a new object within the call, after the log entry is written; its name is what
    // StoreEffect logs later.
    ready(&SceneObject::Create("effect"));
  }
  // Only logs. The effect object is neither hidden nor destroyed here.
  void StoreEffect(SceneObject* effect, float delay) override {
    calls.push_back(fmt::format("store {} after {}", effect ? effect->Name() : "none", delay));
  }
  void PlayGuideVoice(const std::string& clip) override { calls.push_back("guide voice " + clip); }
  void PlayStoryVoice(const std::string& clip) override { calls.push_back("voice " + clip); }
  void PauseBgMusic() override { calls.push_back("pause music"); }
  void PlayBgMusic() override { calls.push_back("play music"); }
  void ToggleOSDLayer(bool on) override { calls.push_back(fmt::format("osd {}", on)); }
  void ChangeCameraSpaceLightSetup(ZarnRender::CameraSpaceLightingSetupFlags flags) override {
    calls.push_back(fmt::format("light {}", static_cast<int>(flags)));
  }
  // The object is ignored, so the log proves the scale but not what was scaled.
  void SetParticleScale(SceneObject&, float scale) override { calls.push_back(fmt::format("particle scale {}", scale)); }

  // Compares whole entries: "load" alone does not match "load " followed by a path.
  [[nodiscard]] int Count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
  }
};

// The panel: every widget the player and the panel use, the three labels
// typing at 10 characters a second.
inline const char* kPanelTemplate = R"({"name": "StoryPanel",
  "components": [{"type": "StoryPanel", "fields": {
    "StoryLabel": "Panel1/StoryLabel", "NameLabelRight": "Panel1/NameLabelRight", "NameLabelLeft": "Panel1/NameLabelLeft",
    "Mask": "Mask", "Arrow": "Panel1/Arrow", "Arrow2": "Arrow2", "Panel1": "Panel1", "Panel2": "Panel2", "Panel3": "Panel3",
    "GuideLabel": "Panel2/GuideLabel", "AsideLabel": "Panel3/AsideLabel", "SkipButton": "SkipButton",
    "NextButton": "NextButton", "NextButtonTexture": "NextButton/Texture", "SkipLabel": "SkipButton/Label",
    "ContinueLabel": "NextButton/Label", "Name": "Name"}}],
  "children": [
    {"name": "Mask", "components": [{"type": "UISprite"}]},
    {"name": "Panel1", "children": [
      {"name": "StoryLabel", "position": [0, 40, 5], "components": [{"type": "UILabel"}, {"type": "TypewriterEffect", "fields": {"charsPerSecond": 10}},
                                                                      {"type": "UIEmotionLabel"}]},
      {"name": "NameLabelRight", "components": [{"type": "UILabel"}]},
      {"name": "NameLabelLeft", "components": [{"type": "UILabel"}]},
      {"name": "Arrow", "position": [0, -30, 0], "components": [{"type": "UISprite"}]}]},
    {"name": "Panel2", "active": false, "children": [
      {"name": "GuideLabel", "components": [{"type": "UILabel"}, {"type": "TypewriterEffect", "fields": {"charsPerSecond": 10}}]}]},
    {"name": "Panel3", "active": false, "children": [
      {"name": "AsideLabel", "components": [{"type": "UILabel"}, {"type": "TypewriterEffect", "fields": {"charsPerSecond": 10}}]}]},
    {"name": "Arrow2", "components": [{"type": "UISprite"}]},
    {"name": "SkipButton", "children": [{"name": "Label", "components": [{"type": "UILabel"}]}]},
    {"name": "NextButton", "children": [{"name": "Texture", "components": [{"type": "UISprite"}]},
                                        {"name": "Label", "components": [{"type": "UILabel"}]}]},
    {"name": "Name", "components": [{"type": "UILabel"}]}]})";

class StoryFixture : public ::testing::Test {
protected:
  void SetUp() override {
    // Comes before the first SceneObject::Create of the fixture.
    engine = std::make_unique<zarn::engine::Engine>(zarn::engine::EngineConfig{});
    services = std::make_shared<FakeStoryServices>();
    // The key is the path the manager's constant holds; the value is the JSON text above, which
    // has the same short name.
    services->templates[StoryCommandManager::kPanelTemplate] = kPanelTemplate;
    SceneObject& holder = SceneObject::Create("StoryCommandManager");
    SceneObject& characters = SceneObject::Create("StoryCharacters", &holder);
    SceneObject::Create("Left", &characters);
    SceneObject::Create("Right", &characters);
    // Both mounts, Left and Right, are in place before the pool is added, and the pool before the
    // player.
    characters.AddComponent<StoryCharactersPool>();
    player = holder.AddComponent<StoryCommandManager>();
    player->SetServices(services);
  }
  // Ends the engine while services is still held. Left to the destructor, services would be
  // released first, as members go in reverse order of declaration. player must not be used after
  // this.
  void TearDown() override { engine.reset(); }

  // A story record and its template of these commands (JSON objects).
  void AddStory(int id, const std::vector<std::string>& commands, bool canSkip = false, bool aside = false) {
    const std::string path = fmt::format("ZarnTemplates/Story/story_{}.template", id);
    services->stories[id] = StoryRecord{path, canSkip};
    // Doubled braces are literal braces for fmt. The commands are pasted in unchecked, so each
    // must be valid JSON; an empty list gives "[]".
    services->templates[path] = fmt::format(
        R"({{"name": "story_{}", "components": [{{"type": "StoryContainer", "fields": {{"IsAsideStory": {}, "StoryCommandList": [{}]}}}}]}})",
        id, aside ? "true" : "false", fmt::join(commands, ","));
  }
  // Adding an id again replaces its speaker, which lets a test change only the role class between
  // passes.
  void AddSpeaker(int id, int roleClass, const std::string& model = "") {
    services->speakers[id] = StorySpeaker{fmt::format("name{}", id), fmt::format("char{}", id), roleClass, model};
    // The child "body" lets a test check that a setting on the model also reaches its children.
    // Without a model path no template is registered.
    if (!model.empty()) services->templates[model] = fmt::format(R"({{"name": "model{}", "children": [{{"name": "body"}}]}})", id);
  }

  // Starts a story whose callback counts into `done`.
  void Begin(int id, int& done) {
    // done is captured by reference and must outlive the story; counting instead of setting a flag
    // exposes a second call.
    player->StoryBegin(id, [&done] { ++done; });
  }
  // At the default 0.1 s, a label typing 10 characters a second gains one character per frame.
  void Frames(int n, double dt = 0.1) {
    for (int i = 0; i < n; ++i) engine->Frame(dt);
  }
  StoryPanel& Panel() {
    StoryPanel* panel = player->LoadedPanel();
    EXPECT_NE(panel, nullptr);
    return *panel;
  }
  [[nodiscard]] int Count(const std::string& call) const { return services->Count(call); }

  std::unique_ptr<zarn::engine::Engine> engine;
  std::shared_ptr<FakeStoryServices> services;
  // Owned by its scene object, not by the fixture.
  StoryCommandManager* player = nullptr;
};

}  // namespace story_test
