#pragma once
// One hero model on a stage that the player turns by dragging, and that plays
// the hero's show action (a skill performer, else the animator trigger
// "Show") unless the player chose to skip it: the per-player flag named by
// ShowTypeKey in the temporary-data entry of the player's UID. The show
// action is loaded once per object and kept until the object is destroyed.
//
// Scene fields: "CurrHeroId", "CurrShowHeroId", "Speed", "Stage" (path),
// "ShowTypeKey", "PanelName". Main thread.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/UIEvents.h"

#include <string>

namespace zarn::engine {
class Animator;
class Transform;
}  // namespace zarn::engine
namespace ZarnGamePlay {
class SkillBehaviour;
}

namespace ZarnGameUI {

class SpinHero : public zarn::engine::Component, public zarn::ui::UIEventHandler {
public:
  static constexpr const char* kShowTrigger = "Show";
  static constexpr float kDegreesPerUnit = -0.5f;  // turn per unit of horizontal drag

  int CurrHeroId = 0;
  int CurrShowHeroId = 0;
  float Speed = 1.0f;
  zarn::engine::Handle<zarn::engine::SceneObject> Stage;
  std::string ShowTypeKey;
  std::string PanelName;

  // Deactivates the object.
  void InitData();
  // Plays the show action of the hero's skin (see the file comment).
  void PlayShowAction(int skinId);
  // Stops the show action when there is one.
  void StopSkillAttack();

  [[nodiscard]] bool IsSkipped() const noexcept { return _isSkip; }
  [[nodiscard]] bool IsLoadedAsset() const noexcept { return _isLoadedAsset; }
  [[nodiscard]] const std::string& ShowActionPath() const noexcept { return _showActionPath; }
  [[nodiscard]] ZarnGamePlay::SkillBehaviour* ShowAction() const noexcept { return _showAction.Get(); }

  // The drag turns the hero and the stage about the vertical axis.
  void OnDrag(zarn::engine::Vector2 delta) override;

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;
  void OnDeactivated() override;
  void OnDestroyed() override;

private:
  [[nodiscard]] bool GetSkipState() const;
  void StartPlaying();

  zarn::engine::Transform* _mTrans = nullptr;
  zarn::engine::Handle<zarn::engine::Animator> _animator;
  zarn::engine::Handle<ZarnGamePlay::SkillBehaviour> _showAction;
  std::string _showActionPath;
  bool _isLoadedAsset = false;
  bool _isSkip = false;
  std::string stagePath_;
};

}  // namespace ZarnGameUI
