#include "world/StoryCommandManager.h"

#include "world/StoryCharactersPool.h"
#include "world/StoryContainer.h"
#include "world/StoryPanel.h"
#include "world/StoryServices.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/Time.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIFields.h"

#include <utility>

namespace ZarnGamePlay {

using zarn::engine::Handle;
using zarn::engine::Log;
using zarn::engine::SceneObject;

ZARN_COMPONENT(StoryCommandManager);

void StoryCommandManager::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "StoryCommandManager");
  f.Read("Panel", panelPath_);
}

void StoryCommandManager::SetServices(std::shared_ptr<StoryServices> services) {
  services_ = services ? std::move(services) : std::make_shared<StoryServices>();
  if (StoryCharactersPool* pool = _characterPool.Get()) pool->SetServices(services_);
  if (StoryPanel* panel = _storyPanel.Get()) panel->Attach(*this, services_);
}

void StoryCommandManager::OnCreated() {
  _instance = Handle<StoryCommandManager>(this);
  if (!services_) services_ = std::make_shared<StoryServices>();
  if (!Panel && !panelPath_.empty()) Panel = zarn::ui::ResolvePath(Object(), panelPath_);
  SceneObject* characters = Object().FindChild("StoryCharacters");
  if (!characters) characters = &SceneObject::Create("StoryCharacters", &Object());
  StoryCharactersPool* pool = characters->GetComponent<StoryCharactersPool>();
  if (!pool) pool = characters->AddComponent<StoryCharactersPool>();
  _characterPool = Handle<StoryCharactersPool>(pool);
  if (pool) pool->SetServices(services_);
  SceneObject* containers = Object().FindChild("Containers");
  if (!containers) containers = &SceneObject::Create("Containers", &Object());
  containers_ = Handle<SceneObject>(containers);
}

void StoryCommandManager::OnDestroyed() {
  if (_instance.Get() == this) _instance = {};
}

// --- the panel and the containers

void StoryCommandManager::WithPanel(std::function<void(StoryPanel*)> ready) {
  if (StoryPanel* panel = _storyPanel.Get()) {
    ready(panel);
    return;
  }
  panelWaiters_.push_back(std::move(ready));
  if (panelLoading_) return;
  panelLoading_ = true;
  services_->LoadTemplate(kPanelTemplate, [self = Handle<StoryCommandManager>(this)](const zarn::engine::Template& asset) {
    if (StoryCommandManager* manager = self.Get()) manager->OnPanelLoaded(asset);
  });
}

void StoryCommandManager::OnPanelLoaded(const zarn::engine::Template& asset) {
  panelLoading_ = false;
  if (!_storyPanel.Get() && asset) {
    SceneObject* copy = zarn::engine::SceneManager::Instantiate(asset, Panel ? Panel : &Object());
    StoryPanel* panel = copy ? copy->GetComponent<StoryPanel>() : nullptr;
    if (panel) {
      _storyPanel = Handle<StoryPanel>(panel);
      panel->Attach(*this, services_);
      // Prepared ahead of its story: it waits hidden.
      if (!starting_) copy->SetActive(false);
    } else if (copy) {
      Log::Error("story: {} holds no StoryPanel", kPanelTemplate);
      SceneObject::Destroy(copy);
    }
  }
  auto waiters = std::exchange(panelWaiters_, {});
  for (auto& ready : waiters) ready(_storyPanel.Get());
}

void StoryCommandManager::LoadContainer(int id, const std::string& url, std::function<void(StoryContainer*)> done) {
  services_->LoadTemplate(url, [self = Handle<StoryCommandManager>(this), id, url,
                                done = std::move(done)](const zarn::engine::Template& asset) {
    StoryCommandManager* manager = self.Get();
    if (!manager) return;
    if (auto cached = manager->_storyContainers.find(id); cached != manager->_storyContainers.end() && cached->second.Get()) {
      done(cached->second.Get());
      return;
    }
    if (!asset) {
      Log::Error("story {}: its template {} cannot be loaded", id, url);
      done(nullptr);
      return;
    }
    SceneObject* copy = zarn::engine::SceneManager::Instantiate(asset, manager->containers_.Get());
    StoryContainer* story = copy ? copy->GetComponent<StoryContainer>() : nullptr;
    if (!story) {
      Log::Error("story {}: its template {} holds no StoryContainer", id, url);
      SceneObject::Destroy(copy);
      done(nullptr);
      return;
    }
    manager->_storyContainers[id] = Handle<StoryContainer>(story);
    if (StoryCharactersPool* pool = manager->_characterPool.Get()) pool->InitCharacters(story->StoryCommandList);
    done(story);
  });
}

void StoryCommandManager::StoryPrepare(int id) {
  WithPanel([](StoryPanel*) {});
  if (IsCached(id)) return;
  const auto record = services_->FindStory(id);
  if (!record) {
    Log::Warning("story {}: no story record; nothing is prepared", id);
    return;
  }
  _isCanSkip = record->IsCanSkip;
  LoadContainer(id, record->TemplateURL, [](StoryContainer*) {});
}

// --- beginning

void StoryCommandManager::StoryBegin(int id, std::function<void()> callback) {
  if (IsPlaying || starting_) {
    waiting_.push_back({id, std::move(callback)});
    return;
  }
  starting_ = true;
  // Set first: the panel and the container may already be in, and a story
  // that cannot start still hands its callback on.
  StoryFinish = std::move(callback);
  services_->ToggleOSDLayer(true);
  const unsigned generation = generation_;
  services_->ShowLoadingCircle();
  WithPanel([self = Handle<StoryCommandManager>(this), id, generation](StoryPanel* panel) {
    StoryCommandManager* manager = self.Get();
    if (!manager || manager->generation_ != generation) return;
    manager->services_->HideLoadingCircle();
    if (!panel) {
      manager->FailStart(id, "the story panel cannot be loaded");
      return;
    }
    manager->SetUpContainer(id, *panel);
  });
}

void StoryCommandManager::SetUpContainer(int id, StoryPanel& panel) {
  // Each replaces the object's earlier touch handler.
  const Handle<StoryCommandManager> self(this);
  for (SceneObject* touchable : {panel.Mask, panel.NextButton}) {
    if (!touchable) continue;
    zarn::ui::UIEventListener::Get(*touchable).onClick = [self](SceneObject& touched) {
      if (StoryCommandManager* manager = self.Get()) manager->ClickScreen(&touched);
    };
  }
  if (panel.SkipButton) {
    zarn::ui::UIEventListener::Get(*panel.SkipButton).onClick = [self](SceneObject& touched) {
      if (StoryCommandManager* manager = self.Get()) manager->StorySkip(&touched);
    };
  }
  panel.Object().SetActive(true);
  const auto record = services_->FindStory(id);
  if (record) _isCanSkip = record->IsCanSkip;
  if (auto cached = _storyContainers.find(id); cached != _storyContainers.end() && cached->second.Get()) {
    ConfigStoryContainer(id, *cached->second.Get());
    return;
  }
  if (!record) {
    FailStart(id, "no story record");
    return;
  }
  const unsigned generation = generation_;
  LoadContainer(id, record->TemplateURL, [self = Handle<StoryCommandManager>(this), id, generation](StoryContainer* story) {
    StoryCommandManager* manager = self.Get();
    if (!manager || manager->generation_ != generation) return;
    if (story) manager->ConfigStoryContainer(id, *story);
    else manager->FailStart(id, "its template cannot be used");
  });
}

void StoryCommandManager::ConfigStoryContainer(int id, StoryContainer& story) {
  if (story.IsAsideStory) {
    services_->ShowStarRuleContainer(false);
  } else {
    services_->StopBattleForStory();
    services_->SetBattlePanelAlpha(0.0f);
  }
  if (!_storyContainers.contains(id)) _storyContainers[id] = Handle<StoryContainer>(&story);
  starting_ = false;
  if (CommandList.empty()) {
    for (const auto& command : story.StoryCommandList) AddCommand(command);
  }
  if (CommandList.empty()) {
    // Nothing to play: the story ends at once, so the caller goes on.
    Log::Warning("story {}: it holds no commands", id);
    RunLater([self = Handle<StoryCommandManager>(this)] {
      if (StoryCommandManager* manager = self.Get(); manager && !manager->IsPlaying && !manager->starting_) manager->EndStory();
    });
  }
}

void StoryCommandManager::AddCommand(const std::shared_ptr<StoryCommand>& command) {
  if (!command) return;
  // Each play runs every command again, its battle actions included.
  command->IsExcuted = false;
  CommandList.push_back(command);
  IsPlaying = true;
}

void StoryCommandManager::FailStart(int id, const std::string& why) {
  Log::Error("story {} cannot start: {}; the game goes on without it", id, why);
  starting_ = false;
  auto callback = std::exchange(StoryFinish, {});
  services_->ToggleOSDLayer(false);
  if (StoryPanel* panel = _storyPanel.Get(); panel && CommandList.empty()) panel->Object().SetActive(false);
  RunLater([self = Handle<StoryCommandManager>(this), callback = std::move(callback)] {
    if (callback) callback();
    if (StoryCommandManager* manager = self.Get()) manager->StartWaiting();
  });
}

void StoryCommandManager::StartWaiting() {
  if (IsPlaying || starting_ || waiting_.empty()) return;
  Waiting next = std::move(waiting_.front());
  waiting_.pop_front();
  StoryBegin(next.id, std::move(next.callback));
}

void StoryCommandManager::RunLater(std::function<void()> action) { later_.push_back(std::move(action)); }

// --- playing

bool StoryCommandManager::IsTyping() const {
  const StoryPanel* panel = _storyPanel.Get();
  return panel && panel->IsTyping();
}

bool StoryCommandManager::DelayPassed(const StoryCommand& command) const {
  return zarn::engine::Time::Now() - _time > static_cast<double>(command.Delay);
}

void StoryCommandManager::ExecuteCurrent(StoryCommand& command) {
  StoryPanel* panel = _storyPanel.Get();
  if (panel) panel->SetCanSkip(_isCanSkip);
  command.Panel = _storyPanel;
  command.Execute();
  _isExcute = true;
  _time = zarn::engine::Time::Now();
}

void StoryCommandManager::MoveNext() {
  ++_index;
  _isExcute = false;
}

void StoryCommandManager::OnFrame() {
  auto later = std::exchange(later_, {});
  for (auto& action : later) action();
  const std::size_t n = CommandList.size();
  if (n == 0) return;
  if (_index < n) {
    if (CommandList[_index]->IsAuto) ExcuteNextAutomatic();
    else ExcuteNextManually();
    return;
  }
  if (WaitsForTouchAtEnd(CommandList.back()->Type)) return;
  ExcuteNextAutomatic();
}

void StoryCommandManager::ExcuteNextAutomatic() {
  if (_index < CommandList.size()) {
    if (IsTyping()) return;
    StoryCommand& command = *CommandList[_index];
    if (!command.IsExcuted) ExecuteCurrent(command);
    if (DelayPassed(command)) MoveNext();
    return;
  }
  if (!IsTyping()) EndStory();
}

void StoryCommandManager::ExcuteNextManually() {
  if (IsTyping()) return;
  StoryCommand& command = *CommandList[_index];
  if (!command.IsExcuted) {
    if (_index != 0) return;  // further on, a manual command waits for a touch
    ExecuteCurrent(command);
  }
  if (DelayPassed(command)) MoveNext();
}

void StoryCommandManager::ClickScreen(SceneObject*) {
  if (!IsPlaying || CommandList.empty()) return;
  if (IsTyping()) {
    if (StoryPanel* panel = _storyPanel.Get()) panel->FinishTypewriters();
    return;
  }
  if (_index >= CommandList.size()) {
    EndStory();
    return;
  }
  StoryCommand& command = *CommandList[_index];
  if (!command.IsExcuted) ExecuteCurrent(command);
  if (DelayPassed(command)) MoveNext();
}

// --- ending

void StoryCommandManager::ClearAfterStory() {
  services_->SetBattlePanelAlpha(1.0f);
  services_->ShowStarRuleContainer(true);
  if (StoryPanel* panel = _storyPanel.Get()) {
    panel->DeleteLabelText();
    panel->SetCanSkip(false);
  }
  services_->ToggleOSDLayer(false);
  _index = 0;
}

void StoryCommandManager::EndStory() {
  CommandList.clear();
  IsPlaying = false;
  _isExcute = false;
  auto callback = std::exchange(StoryFinish, {});
  HideScenePanel();
  if (StoryCharactersPool* pool = _characterPool.Get()) pool->HideCharacters();
  if (StoryPanel* panel = _storyPanel.Get()) panel->Object().SetActive(false);
  ClearAfterStory();
  // Last: the callback may begin the next story.
  if (callback) callback();
  StartWaiting();
}

void StoryCommandManager::StorySkip(SceneObject*) {
  if (_storyContainers.empty() || !_storyPanel.Get() || CommandList.empty()) return;
  MoveFinish();
}

void StoryCommandManager::MoveFinish() {
  // What the story does to the battle, the music and the allies still happens;
  // only the lines are left out.
  const auto commands = CommandList;
  for (const auto& command : commands) {
    if (WaitsForTouchAtEnd(command->Type) || command->IsExcuted) continue;
    command->Panel = _storyPanel;
    command->Execute();
  }
  _index = 0;
  CommandList.clear();
  IsPlaying = false;
  _isExcute = false;
  auto callback = std::exchange(StoryFinish, {});
  HideStoryDialog();
  ClearAfterStory();
  if (StoryCharactersPool* pool = _characterPool.Get()) pool->HideCharacters();
  if (StoryPanel* panel = _storyPanel.Get()) panel->Object().SetActive(false);
  if (callback) callback();
  StartWaiting();
}

void StoryCommandManager::StoryHideAndFinish() {
  ++generation_;
  if (starting_) services_->HideLoadingCircle();
  starting_ = false;
  waiting_.clear();
  StoryFinish = {};
  _index = 0;
  CommandList.clear();
  IsPlaying = false;
  _isExcute = false;
  HideScenePanel();
  if (StoryCharactersPool* pool = _characterPool.Get()) pool->HideCharacters();
  if (StoryPanel* panel = _storyPanel.Get()) {
    panel->Object().SetActive(false);
    panel->SetCanSkip(false);
    panel->DeleteLabelText();
  }
  services_->ToggleOSDLayer(false);
}

void StoryCommandManager::DestoryStory() {
  if (IsPlaying) return;
  if (StoryCharactersPool* pool = _characterPool.Get()) pool->DestroyCharacters();
  for (auto& [id, story] : _storyContainers) {
    if (StoryContainer* s = story.Get()) SceneObject::Destroy(&s->Object());
  }
  _storyContainers.clear();
  HideScenePanel();
  if (StoryPanel* panel = _storyPanel.Get()) SceneObject::Destroy(&panel->Object());
  _storyPanel = {};
}

// --- showing and hiding

void StoryCommandManager::ShowStoryDialog() {
  if (SceneObject* scene = _scenePanel.Get()) scene->SetActive(true);
  if (StoryPanel* panel = _storyPanel.Get()) panel->Object().SetActive(true);
}

void StoryCommandManager::HideStoryDialog() {
  HideScenePanel();
  if (StoryCharactersPool* pool = _characterPool.Get()) pool->HideCharacters();
  StoryPanel* panel = _storyPanel.Get();
  if (!panel) return;
  panel->SetCanSkip(false);
  for (SceneObject* part : {panel->Panel1, panel->Panel2, panel->Panel3, panel->NextButton}) {
    if (part) part->SetActive(false);
  }
}

void StoryCommandManager::HideScenePanel() {
  if (SceneObject* scene = _scenePanel.Get()) scene->SetActive(false);
}

void StoryCommandManager::ShowAsideDialog(const std::string& multilanKey, float duration) {
  WithPanel([self = Handle<StoryCommandManager>(this), multilanKey, duration](StoryPanel* panel) {
    StoryCommandManager* manager = self.Get();
    if (!manager || !panel) return;
    StoryCommand aside;
    aside.Type = StoryCommandType::AsideDialog;
    aside.Delay = duration;
    aside.Content = multilanKey;
    aside.Panel = Handle<StoryPanel>(panel);
    panel->Object().SetActive(true);
    aside.Execute();
    manager->services_->ShowStarRuleContainer(false);
    manager->StartRoutine(manager->HideAsideDialog(duration));
  });
}

zarn::engine::Routine StoryCommandManager::HideAsideDialog(float delay) {
  co_await zarn::engine::WaitSeconds(delay);
  HideStoryDialog();
  services_->ShowStarRuleContainer(true);
}

}  // namespace ZarnGamePlay
