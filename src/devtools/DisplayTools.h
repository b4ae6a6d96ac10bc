#pragma once
// Small developer display components placed in scenes:
//
// AdjustSpeed: two buttons ("AddSpeed", "ReduceSpeed" messages) change the
// actors' debug movement speed by 0.1, without limits, and the label
// ("speedValue" path) shows it with one decimal.
//
// ShowFPS: four screen labels with the frame rate (recounted every
// f_UpdateInterval seconds of real time), the frame time, the signed-in
// player's id and the network type.
//
// UUIDShowing: a hidden pad of four buttons ("OnClickButton1" to
// "OnClickButton4"): 1 to 3 append their digit, 4 clears; an entry equal to
// the component's PASSWORD setting shows the device's unique identifier in
// the confirm dialog and clears the entry. Without a PASSWORD the pad shows
// nothing.
//
// BattleEditorCenter and DebugInfo are markers without behaviour. Main thread.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Rect.h"
#include "platform/ui/UIEvents.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::ui {
class UILabel;
}

namespace ZarnAux {

class AdjustSpeed final : public zarn::engine::Component, public zarn::ui::UIEventHandler {
public:
  void Deserialize(const zarn::io::Json& fields) override;
  void AddSpeed();
  void ReduceSpeed();
  void RefreshValue();
  void OnMessage(std::string_view message) override;

protected:
  void OnFirstFrame() override { RefreshValue(); }

private:
  std::string speedValuePath_ = "speedValue";
};

class ShowFPS final : public zarn::engine::Component {
public:
  float f_UpdateInterval = 0.5f;
  zarn::engine::Rect rect1{0, 100, 200, 200};
  zarn::engine::Rect rect2{0, 130, 200, 200};
  zarn::engine::Rect rect3{0, 160, 200, 200};
  zarn::engine::Rect rect4{0, 190, 200, 200};
  // Real seconds since start-up; the engine's wall clock unless a test sets one.
  std::function<double()> realtime;

  void Deserialize(const zarn::io::Json& fields) override;
  // Draws the four labels (the screen pass of each frame).
  void OnScreenGUI();
  [[nodiscard]] float Fps() const noexcept { return f_Fps; }
  // "Off-Line", "Moblie" or "Wi-Fi".
  [[nodiscard]] static std::string NetworkType();

protected:
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnLateFrame() override { OnScreenGUI(); }

private:
  [[nodiscard]] double Now() const;
  double f_LastInterval = 0;
  int i_Frames = 0;
  float f_Fps = 0;
  float frame_time = 0;
};

class UUIDShowing final : public zarn::engine::Component, public zarn::ui::UIEventHandler {
public:
  std::string PASSWORD;

  void Deserialize(const zarn::io::Json& fields) override;
  void OnClickButton1() { Append('1'); }
  void OnClickButton2() { Append('2'); }
  void OnClickButton3() { Append('3'); }
  void OnClickButton4() { _uuidShowingPassword.clear(); }
  // Shows the identifier when the entry is the code; true when shown.
  bool ShowUUID();
  void OnMessage(std::string_view message) override;
  [[nodiscard]] const std::string& Entry() const noexcept { return _uuidShowingPassword; }

protected:
  void OnFirstFrame() override { _uuidShowingPassword.clear(); }

private:
  void Append(char digit);
  std::string _uuidShowingPassword;
};

class BattleEditorCenter final : public zarn::engine::Component {
public:
  std::vector<zarn::engine::Handle<zarn::engine::SceneObject>> becList;
};

class DebugInfo final : public zarn::engine::Component {};

}  // namespace ZarnAux
