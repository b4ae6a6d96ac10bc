#pragma once
// The camera control panel: hold-to-move and hold-to-turn buttons that shift
// the battle camera's lens offsets one step per frame, a field-of-view slider
// (30 to 90 degrees) and live readouts of the main camera's position and
// rotation. A button's command is its object name up to the first "_"
// ("Forward_1" moves forward); a name without "_" gives no command. The
// offsets are applied only while the battle camera's view type is Static or
// FollowMultiTargets (BattleCameraLens.h).
//
// Fields (paths below the panel): "ButtonView", "ButtonViewToggle",
// "CameraScaleSilder", "FovLabel", "RotationLabel", "PositionLabel". The
// slider sends "ChangeScale". Main thread.
#include "platform/engine/Handle.h"
#include "platform/engine/Vector3.h"
#include "platform/ui/UIEvents.h"
#include "ui/TemplatePanel.h"

#include <string>
#include <string_view>

namespace zarn::engine {
class Camera;
}
namespace zarn::ui {
class UILabel;
class UISlider;
}  // namespace zarn::ui

namespace ZarnAux {

// "Px:1.5\nPy:2\nPz:-3.25" of a vector with the prefix letter, each number
// rounded to two decimals.
[[nodiscard]] std::string VectorReadout(char prefix, const zarn::engine::Vector3& v);
// The number rounded to two decimals, in its shortest form ("45", "0.1").
[[nodiscard]] std::string Rounded2(float value);

class CameraControlUI final : public ZarnGameUI::TemplatePanel, public zarn::ui::UIEventHandler {
public:
  static constexpr float kMoveStep = 0.1f;
  static constexpr float kTurnStep = 0.5f;
  static constexpr float kFadeSeconds = 0.5f;

  void Deserialize(const zarn::io::Json& fields) override;
  void BtnOnPress(zarn::engine::SceneObject& button, bool pressed);
  void ControlLens(std::string_view bt);
  void ButtonViewShowOrHide();
  void ChangeScale();
  void OnMessage(std::string_view message) override;

  [[nodiscard]] const zarn::engine::Vector3& LensPosition() const noexcept { return _camPosition; }
  [[nodiscard]] const zarn::engine::Vector3& LensRotation() const noexcept { return _camRotation; }
  [[nodiscard]] bool ButtonsShown() const noexcept { return _bvToggle; }
  [[nodiscard]] float ButtonsAlpha() const noexcept { return alpha_; }

protected:
  void OnFirstFrame() override;
  void OnFrame() override;

private:
  void ApplyAlpha();
  struct Paths {
    std::string buttonView = "ButtonView", buttonViewToggle = "ButtonViewToggle", slider = "CameraScaleSilder",
                fovLabel = "FovLabel", rotationLabel = "RotationLabel", positionLabel = "PositionLabel";
  } paths_;
  zarn::engine::Handle<zarn::engine::SceneObject> CamTrans;
  zarn::engine::Handle<zarn::engine::Camera> _cam;
  zarn::engine::Handle<zarn::engine::SceneObject> ButtonView;
  zarn::engine::Handle<zarn::ui::UISlider> CameraScaleSilder;
  zarn::engine::Handle<zarn::ui::UILabel> FovLabel, RotationLabel, PositionLabel;
  bool _flag = false;
  bool _bvToggle = false;
  std::string _bt;
  zarn::engine::Vector3 _camRotation;
  zarn::engine::Vector3 _camPosition;
  float alpha_ = 0;
  float fadeFrom_ = 0, fadeTo_ = 0, fadeElapsed_ = kFadeSeconds;
};

// The main camera (tag "MainCamera"), or null.
[[nodiscard]] zarn::engine::Camera* FindMainCamera();

}  // namespace ZarnAux
