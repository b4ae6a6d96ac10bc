#pragma once
// The recruit showcase ("drunby") of a newly recruited hero: the camera and
// the stage are put in place, the hero's high-detail model is loaded under
// the hero point, and two routines stage the show: the start effect, the
// entrance, the recruit action (the hero's drunby skill performer, or the
// animator trigger "Recruit"), then the closing tweens, the script event
// LUA_EVENT_HERO_DRUNBY_ANIMATION and OnFinish. Loaded models are kept by
// hero until the next reset (a new show, or the screen's deactivation).
//
// Scene fields: "Leaves" (paths), "Camera", "HeroPoint", "Hero", "Room",
// "Stage", "TransfromPoint", "TweenTransform", "StageTweenPos",
// "UpStarOrQualityEffect", "HaloEffect", "BirthEffect" (paths; the two tweens
// are found on the objects named), "WaitBirthTime", "WaitEffectTime" (s).
// Main thread.
#include "records/heroes/HeroCharacterItem.h"

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector3.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zarn::engine {
class Animator;
class Template;
}  // namespace zarn::engine
namespace zarn::ui {
class TweenPosition;
class TweenTransform;
}  // namespace zarn::ui
namespace ZarnGamePlay {
class SkillBehaviour;
}
namespace ZarnRender {
class PellumarRenderMasterControlAgent;
}

namespace ZarnGameUI {

class HeroDrunbySceneUI : public zarn::engine::Component {
public:
  using ObjectRef = zarn::engine::Handle<zarn::engine::SceneObject>;

  static constexpr const char* kPanelName = "HeroDrunbyPanel";
  static constexpr const char* kRecruitTrigger = "Recruit";
  static constexpr float kCameraFieldOfView = 18.0f;
  static constexpr int kShowSound = 2025;
  static constexpr double kLeavesDelay = 0.2;      // s from the start of the show to the leaves
  static constexpr double kAfterRecruit = 0.2;     // s added to the recruit clip's length
  static constexpr float kDefaultRecruitLength = 2.0f;

  std::vector<ObjectRef> Leaves;
  ObjectRef Camera;
  ObjectRef HeroPoint;
  ObjectRef Hero;
  ObjectRef Room;
  ObjectRef Stage;
  ObjectRef TransfromPoint;
  zarn::engine::Handle<zarn::ui::TweenTransform> TweenTransform;
  zarn::engine::Handle<zarn::ui::TweenPosition> StageTweenPos;
  ObjectRef UpStarOrQualityEffect;
  ObjectRef HaloEffect;
  ObjectRef BirthEffect;
  float WaitBirthTime = 0.0f;
  float WaitEffectTime = 0.0f;
  std::function<void()> OnFinish;
  bool IsNewHero = false;
  std::optional<ZarnGamePlay::HeroCharacterItem> characterItem;
  zarn::engine::Handle<ZarnGamePlay::SkillBehaviour> skill;
  zarn::engine::Handle<ZarnRender::PellumarRenderMasterControlAgent> ermca;
  zarn::engine::Handle<zarn::engine::Animator> heroAnimator;
  float heroMaxHeight = 1.7f;
  zarn::engine::Vector3 stagePos{-1.2f, -2.0f, -106.6f};
  std::map<int, ObjectRef> heroDic;

  // Resets the screen, then shows the hero of the config id.
  void StartYouShow(int heroCid);
  // Camera and stage back to their start, the routines stopped, the effects
  // hidden, and every loaded model with its performer destroyed and released.
  void Reset();
  // The length of the first clip of the model's animator whose name holds
  // "Recruit"; 2 s when none does.
  [[nodiscard]] float GetAnimationClipLength() const;

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;
  void OnDeactivated() override;

private:
  void CreateHero(int heroCid);
  void OnModelLoaded(int heroCid, unsigned show, const std::string& path, const zarn::engine::Template* model);
  void Begin(zarn::engine::SceneObject& model);
  zarn::engine::Routine StartShow();
  zarn::engine::Routine PlayEffect();
  [[nodiscard]] bool HasDrunbyAction() const;

  unsigned show_ = 0;  // counts the shows, so that a load of an earlier one is dropped
  std::vector<std::string> leafPaths_;
  std::map<std::string, std::string> paths_;
};

}  // namespace ZarnGameUI
