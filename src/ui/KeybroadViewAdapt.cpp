/*
 * Lifts a panel root above the on-screen keyboard and puts it back afterwards. Create attaches the
 * component and records where the root and the input's label rest; OnFrame then compares the
 * keyboard's height with the label's screen position and moves the root. All heights are converted
 * from pixels to 1080-high units before they are compared. The lift and the restore both work from
 * the recorded rest positions, so these must be taken while the root is not lifted.
 */
#include "ui/KeybroadViewAdapt.h"

#include "platform/device/JavaBridge.h"
#include "platform/device/ScreenKeyboard.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/UILabel.h"

namespace ZarnGameUI {

using zarn::engine::Application;
using zarn::engine::Vector3;

ZARN_COMPONENT(KeybroadViewAdapt);

KeybroadViewAdapt* KeybroadViewAdapt::Create(zarn::engine::SceneObject& attachRoot, zarn::ui::UIInput& inputField) {
  auto* adapt = attachRoot.GetComponent<KeybroadViewAdapt>();
  if (!adapt) adapt = attachRoot.AddComponent<KeybroadViewAdapt>();
  if (!adapt) return nullptr;
  adapt->InputField = &inputField;
  adapt->Root = &attachRoot;
  // Needs both handles set above. Calling Create again for another input reuses the component and
  // records the origin anew.
  adapt->RecordOrigin();
  return adapt;
}

void KeybroadViewAdapt::RecordOrigin() {
  // The local position is what the root is restored to; the label's world position below serves
  // only to work out the lift.
  if (zarn::engine::SceneObject* root = Root.Get()) _adaptPanelOriginLocalPos = root->GetTransform().LocalPosition();
  const zarn::ui::UIInput* input = InputField.Get();
  if (const zarn::ui::UILabel* label = input ? input->Label() : nullptr) _adaptPanelOriginPos = label->GetTransform().Position();
}

void KeybroadViewAdapt::OnFrame() {
  zarn::ui::UIInput* input = InputField.Get();
  if (!input) return;
  const float screenHeight = static_cast<float>(Application::ScreenHeight());
  const zarn::ui::UICamera* camera = zarn::ui::UICamera::Main();
  zarn::ui::UILabel* label = input->Label();
  if (input->IsSelected() && zarn::device::ScreenKeyboard::Visible()) {
    // Set before the early return, so losing focus still runs the restore when a label, camera or
    // root was missing here.
    _isSelected = true;
    _keybroadHeight = GetKeybroadHeight();
    zarn::engine::SceneObject* root = Root.Get();
    if (!label || !camera || !root || screenHeight <= 0.0f) return;
    const float labelHeight = static_cast<float>(label->Height());
    const float labelScreenY = camera->WorldToScreenPoint(label->GetTransform().Position()).y;
    // Compares with the label's lower edge. On a 2160-pixel screen a label at y 400 is at 200
    // units; with height 40 its edge is at 180, so a 500-unit keyboard triggers the lift.
    if (_keybroadHeight > labelScreenY * ScreenHeight / screenHeight - labelHeight * 0.5f) {
      const float originScreenY = camera->WorldToScreenPoint(_adaptPanelOriginPos).y;
      const Vector3 o = _adaptPanelOriginLocalPos;
      // Measured from the rest position, not the current one, so repeated frames cannot add up.
      // With the numbers above the root rises 500 - 200 + 40 + 15 = 355 units; the label's edge
      // then stands at 535, the test fails and the root stays put.
      root->GetTransform().SetLocalPosition(
          {o.x, o.y + _keybroadHeight - originScreenY * ScreenHeight / screenHeight + labelHeight + Offset, o.z});
    }
  } else if (_isSelected) {
    // Runs once per focus, guarded by _isSelected, so the root is not forced back on later frames.
    OnEndEdit();
    _isSelected = false;
  }
}

void KeybroadViewAdapt::OnEndEdit() {
  if (zarn::engine::SceneObject* root = Root.Get()) root->GetTransform().SetLocalPosition(_adaptPanelOriginLocalPos);
}

float KeybroadViewAdapt::GetKeybroadHeight() const {
  const float screenHeight = static_cast<float>(Application::ScreenHeight());
  if (screenHeight <= 0.0f) return 0.0f;
  switch (Application::Platform()) {
    case zarn::engine::RuntimePlatform::Android: return static_cast<float>(AndroidGetKeyboardHeight()) * ScreenHeight / screenHeight;
    case zarn::engine::RuntimePlatform::IPhonePlayer: return IOSGetKeyboardHeight() * ScreenHeight / screenHeight;
    default: return 0.0f;
  }
}

int KeybroadViewAdapt::AndroidGetKeyboardHeight() {
  using zarn::device::JavaBridge;
  using zarn::device::JavaObject;
  const JavaObject activity = JavaBridge::CurrentActivity();
  const JavaObject view = zarn::device::JavaResult<JavaObject>(JavaBridge::Call(activity, "getPlayerView"));
  if (view.className.empty()) return 0;
  const JavaObject rect{"android.graphics.Rect"};
  JavaBridge::Call(view, "getWindowVisibleDisplayFrame", {rect});
  const int visible = zarn::device::JavaResult<std::int32_t>(JavaBridge::Call(rect, "height"));
  // In pixels: a 2400-pixel screen with 1500 visible gives 900, which GetKeybroadHeight turns into
  // 405 units.
  return Application::ScreenHeight() - visible;
}

float KeybroadViewAdapt::IOSGetKeyboardHeight() { return zarn::device::ScreenKeyboard::AreaHeight(); }

}  // namespace ZarnGameUI
