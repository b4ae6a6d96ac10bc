#pragma once
// Keeps a text input in view while the on-screen keyboard is up: while the
// input has focus and the keyboard covers the lower half of the input's label
// (heights in units of a 1080-high screen), Root is lifted so that the label
// sits 15 units above the keyboard; the first frame after the focus goes (or
// the keyboard closes) it goes back to exactly where it was. The keyboard's
// height comes from the Android activity's visible frame or the iPhone's
// keyboard area; elsewhere it is 0 and nothing moves.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector3.h"

namespace zarn::ui {
class UIInput;
}

namespace ZarnGameUI {

class KeybroadViewAdapt : public zarn::engine::Component {
public:
  static constexpr float ScreenHeight = 1080.0f;
  static constexpr int Offset = 15;

  zarn::engine::Handle<zarn::ui::UIInput> InputField;
  zarn::engine::Handle<zarn::engine::SceneObject> Root;

  // The component on attachRoot (added when missing), keeping that input in view.
  static KeybroadViewAdapt* Create(zarn::engine::SceneObject& attachRoot, zarn::ui::UIInput& inputField);

  [[nodiscard]] float GetKeybroadHeight() const;
  void OnEndEdit();
  [[nodiscard]] static int AndroidGetKeyboardHeight();
  [[nodiscard]] static float IOSGetKeyboardHeight();

protected:
  void OnFirstFrame() override { RecordOrigin(); }
  void OnFrame() override;

private:
  void RecordOrigin();

  zarn::engine::Vector3 _adaptPanelOriginLocalPos;
  zarn::engine::Vector3 _adaptPanelOriginPos;
  float _keybroadHeight = 0.0f;
  bool _isSelected = false;
};

}  // namespace ZarnGameUI
