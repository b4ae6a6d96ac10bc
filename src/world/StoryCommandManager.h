#pragma once
// The story player: loads and caches story templates (a StoryContainer of
// commands, chosen by the story's record), plays their commands one after
// another on the story panel, advances by itself or on the player's touch,
// lets the player skip, and calls the caller back once when the story is over.
//
// Each frame the current command is executed once nothing is typing (a manual
// command further on than the first waits for a touch) and moves on, in a
// later frame, once more than its Delay has passed since it executed. A
// story whose last command is a dialogue or guide line stays up until a touch.
//
// A story that cannot start (no record, a template missing or without a
// container, no panel) is logged and its callback runs on the next frame. A
// story begun while another plays or starts waits for it and plays after
// it, so every callback is called once. Stopping (StoryHideAndFinish) drops the
// playing and the waiting stories without their callbacks: the battle is left.
//
// Fields: "Panel" (path of the UI container of the story panel). The child
// objects "StoryCharacters" (with the characters pool) and "Containers" hold the
// story characters and the cached stories.
#include "world/StoryCommand.h"

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zarn::engine {
class SceneObject;
class Template;
}  // namespace zarn::engine

namespace ZarnGamePlay {

class StoryCharactersPool;
class StoryContainer;
class StoryPanel;
class StoryServices;

class StoryCommandManager : public zarn::engine::Component {
public:
  static constexpr const char* kPanelTemplate = "ZarnTemplates/UI/Windows/Story/StoryPanel.template";

  // The one manager, or null before it is created.
  [[nodiscard]] static StoryCommandManager* Instance() noexcept { return _instance.Get(); }

  zarn::engine::SceneObject* Panel = nullptr;        // the story panel's UI container
  zarn::engine::Handle<zarn::engine::SceneObject> _scenePanel;  // set by the content or the scripts
  std::vector<std::shared_ptr<StoryCommand>> CommandList;
  bool IsPlaying = false;

  // What the player and its panel use of the client (the default reaches it directly).
  void SetServices(std::shared_ptr<StoryServices> services);

  void StoryPrepare(int id);
  void StoryBegin(int id, std::function<void()> callback);
  void StorySkip(zarn::engine::SceneObject* touched);
  void ClickScreen(zarn::engine::SceneObject* touched);
  void StoryHideAndFinish();
  void DestoryStory();
  void ShowStoryDialog();
  void HideStoryDialog();
  void HideScenePanel();
  void ShowAsideDialog(const std::string& multilanKey, float duration);

  [[nodiscard]] StoryPanel* LoadedPanel() const noexcept { return _storyPanel.Get(); }
  [[nodiscard]] StoryCharactersPool* CharactersPool() const noexcept { return _characterPool.Get(); }
  [[nodiscard]] int CurrentIndex() const noexcept { return _index; }
  [[nodiscard]] bool IsCached(int id) const { return _storyContainers.contains(id); }

  void Deserialize(const zarn::io::Json& fields) override;
  void OnCreated() override;
  void OnDestroyed() override;

protected:
  void OnFrame() override;

private:
  struct Waiting {
    int id;
    std::function<void()> callback;
  };

  // Runs ready with the story panel, loading it first when there is none;
  // ready gets null when the panel cannot be loaded.
  void WithPanel(std::function<void(StoryPanel*)> ready);
  void OnPanelLoaded(const zarn::engine::Template& asset);
  void SetUpContainer(int id, StoryPanel& panel);
  void LoadContainer(int id, const std::string& url, std::function<void(StoryContainer*)> done);
  void ConfigStoryContainer(int id, StoryContainer& story);
  void AddCommand(const std::shared_ptr<StoryCommand>& command);
  void ExecuteCurrent(StoryCommand& command);
  void MoveNext();
  [[nodiscard]] bool DelayPassed(const StoryCommand& command) const;
  [[nodiscard]] bool IsTyping() const;
  void ExcuteNextAutomatic();
  void ExcuteNextManually();
  void EndStory();
  void MoveFinish();
  // Restores the battle panel and puts the story panel away.
  void ClearAfterStory();
  void FailStart(int id, const std::string& why);
  void StartWaiting();
  void RunLater(std::function<void()> action);
  zarn::engine::Routine HideAsideDialog(float delay);

  static inline zarn::engine::Handle<StoryCommandManager> _instance;

  zarn::engine::Handle<StoryCharactersPool> _characterPool;
  zarn::engine::Handle<StoryPanel> _storyPanel;
  zarn::engine::Handle<zarn::engine::SceneObject> containers_;
  std::map<int, zarn::engine::Handle<StoryContainer>> _storyContainers;
  std::size_t _index = 0;
  double _time = 0.0;
  std::function<void()> StoryFinish;
  bool _isCanSkip = false;
  bool _isExcute = false;

  std::shared_ptr<StoryServices> services_;
  std::string panelPath_;
  bool panelLoading_ = false;
  std::vector<std::function<void(StoryPanel*)>> panelWaiters_;
  bool starting_ = false;       // between StoryBegin and the queueing of its commands
  unsigned generation_ = 0;     // a stop drops the loads that were started before it
  std::deque<Waiting> waiting_;  // stories begun while one played
  std::vector<std::function<void()>> later_;  // run at the start of the next frame
};

}  // namespace ZarnGamePlay
