#include "ui/KeyDownTest.h"

#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "ui/UIManager.h"

namespace ZarnGameUI {

using zarn::engine::Input;
using zarn::engine::InputEvent;
using zarn::engine::KeyCode;
using zarn::engine::Log;

ZARN_COMPONENT(KeyDownTest);

namespace {

bool IsDesktop() {
  using zarn::engine::RuntimePlatform;
  const RuntimePlatform p = zarn::engine::Application::Platform();
  return p != RuntimePlatform::Android && p != RuntimePlatform::IPhonePlayer;
}

void Raise(InputEvent::Kind kind, zarn::engine::Vector2 other) {
  Input::Queue(InputEvent{kind, 0, zarn::engine::Vector2(0, 0), other});
}

}  // namespace

KeyDownTest::KeyDownTest()
    : closePanelByDevice([] { UIManager::ClosePanelByDevice(); }),
      exitGameByDevice([] { UIManager::ExitGameByDevice(); }) {}

void KeyDownTest::OnFrame() {
  // The key is read before the timer is advanced, so a second release on the very frame that would
  // end the window still counts as a double press. The opening frame's own delta already counts
  // towards the window.
  if (Input::GetKeyUp(KeyCode::Escape)) OnAndroidDeviceBackCall();
  if (_isTimingAndroidBack) {
    touchDeviceTimer += zarn::engine::Time::UnscaledDeltaTime();
    if (touchDeviceTimer >= kDoublePressWindow) {
      _isTimingAndroidBack = false;
      touchDeviceTimer = 0.0f;
    }
  }
  if (IsDesktop()) SimulateDrag();
}

void KeyDownTest::SimulateDrag() {
  struct DragKey {
    KeyCode key;
    char lower, upper;
    float dx;
  };
  static constexpr DragKey kKeys[] = {{KeyCode::Z, 'z', 'Z', -kDragStep}, {KeyCode::C, 'c', 'C', kDragStep}};
  const std::string& typed = Input::InputString();
  for (const DragKey& k : kKeys) {
    if (Input::GetKeyDown(k.key)) Raise(InputEvent::Kind::DragBegin, {0, 0});
    if (Input::GetKeyUp(k.key)) Raise(InputEvent::Kind::DragEnd, {0, 0});
    // Moves follow the typed text rather than the key state, so a frame that delivers two
    // characters, such as "zc", moves nothing.
    if (typed.size() == 1 && (typed[0] == k.lower || typed[0] == k.upper)) Raise(InputEvent::Kind::DragMove, {k.dx, 0});
  }
}

void KeyDownTest::OnAndroidDeviceBackCall() {
  if (_isTimingAndroidBack) {
    HandelDevicesBackJob();
    return;
  }
  touchDeviceTimer = 0.0f;
  _isTimingAndroidBack = true;
  Log::Message("back key: going back one step");
  if (closePanelByDevice) closePanelByDevice();
}

void KeyDownTest::HandelDevicesBackJob() {
  Log::Message("back key: pressed twice, asking whether to quit");
  // Either callback may be empty; the window is closed all the same, so a third release starts a
  // new first press.
  if (exitGameByDevice) exitGameByDevice();
  touchDeviceTimer = 0.0f;
  _isTimingAndroidBack = false;
}

}  // namespace ZarnGameUI
