/*
 * Small independent scene helpers that share no state with each other. AdjustSpeed and UUIDShowing
 * are driven by text messages from their buttons and ignore names they do not know, while ShowFPS
 * runs from the frame hooks, counting in OnFrame and drawing afterwards in OnLateFrame.
 * AdjustSpeed writes the static ActorMovement::DebugSpeed, so its effect reaches beyond the
 * component itself.
 */
#include "devtools/DisplayTools.h"

#include "battle/actors/locomotion/ActorMovement.h"
#include "net/data/Player.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/DeviceNetwork.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ScreenGUI.h"
#include "platform/engine/Time.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UILabel.h"
#include "ui/PanelParam.h"
#include "ui/PanelWidgets.h"
#include "ui/UIManager.h"

#include <fmt/format.h>

namespace ZarnAux {

ZARN_COMPONENT(AdjustSpeed);
ZARN_COMPONENT(ShowFPS);
ZARN_COMPONENT(UUIDShowing);
ZARN_COMPONENT(BattleEditorCenter);
ZARN_COMPONENT(DebugInfo);

using AILocomotion::ActorMovement;

// --- AdjustSpeed ---

void AdjustSpeed::Deserialize(const zarn::io::Json& fields) {
  zarn::ui::Fields(fields, "AdjustSpeed").Read("speedValue", speedValuePath_);
}

void AdjustSpeed::AddSpeed() {
  // 0.1f has no exact binary form, so many steps leave a tiny remainder in the speed that the
  // one-decimal label rounds away.
  ActorMovement::DebugSpeed += 0.1f;
  RefreshValue();
}

void AdjustSpeed::ReduceSpeed() {
  ActorMovement::DebugSpeed -= 0.1f;
  RefreshValue();
}

void AdjustSpeed::RefreshValue() {
  auto* object = ZarnGameUI::WidgetObject(Object(), speedValuePath_);
  if (auto* label = object ? object->GetComponent<zarn::ui::UILabel>() : nullptr)
    label->SetText(fmt::format("{:.1f}", ActorMovement::DebugSpeed));
}

void AdjustSpeed::OnMessage(std::string_view message) {
  if (message == "AddSpeed") AddSpeed();
  else if (message == "ReduceSpeed") ReduceSpeed();
}

// --- ShowFPS ---

void ShowFPS::Deserialize(const zarn::io::Json& fields) {
  zarn::ui::Fields(fields, "ShowFPS").Read("f_UpdateInterval", f_UpdateInterval);
}

double ShowFPS::Now() const { return realtime ? realtime() : zarn::engine::Time::RealtimeSinceStartup(); }

void ShowFPS::OnFirstFrame() {
  // Counting starts at the first frame, which keeps the loading time before it out of the first
  // rate.
  f_LastInterval = Now();
  i_Frames = 0;
}

void ShowFPS::OnFrame() {
  frame_time = zarn::engine::Time::DeltaTime();
  ++i_Frames;
  const double now = Now();
  if (now > f_LastInterval + f_UpdateInterval) {
    // Divides by the time that really passed, not by the nominal interval: 31 frames in 0.52
    // seconds give about 59.6. The rate reads 0 until the first interval has ended.
    f_Fps = static_cast<float>(i_Frames / (now - f_LastInterval));
    i_Frames = 0;
    f_LastInterval = now;
  }
}

std::string ShowFPS::NetworkType() {
  using zarn::device::NetworkReachability;
  switch (zarn::device::DeviceNetwork::InternetReachability()) {
    case NetworkReachability::ReachableViaCarrierDataNetwork: return "Moblie";
    case NetworkReachability::ReachableViaLocalAreaNetwork: return "Wi-Fi";
    default: return "Off-Line";
  }
}

void ShowFPS::OnScreenGUI() {
  using zarn::engine::ScreenGUI;
  // Looked up again on each draw, so the label follows a player that appears or goes away; without
  // one it shows 0.
  const auto* player = zarn::engine::SceneObject::FindObjectOfType<ZarnGamePlay::Player>();
  ScreenGUI::Label(rect1, fmt::format("FPS:{:.2f}", f_Fps));
  ScreenGUI::Label(rect2, fmt::format("Frame Time:{:.4f}", frame_time));
  ScreenGUI::Label(rect3, fmt::format("UID:{}", player ? player->UID : 0));
  ScreenGUI::Label(rect4, "Network Type:" + NetworkType());
}

// --- UUIDShowing ---

void UUIDShowing::Deserialize(const zarn::io::Json& fields) { zarn::ui::Fields(fields, "UUIDShowing").Read("PASSWORD", PASSWORD); }

void UUIDShowing::Append(char digit) {
  _uuidShowingPassword += digit;
  // Tested after each digit against the whole entry. With PASSWORD "12", pressing 1 and 2 matches,
  // but 3, 1, 2 gives "312", which cannot match until button 4 clears it.
  ShowUUID();
}

bool UUIDShowing::ShowUUID() {
  if (PASSWORD.empty() || _uuidShowingPassword != PASSWORD) return false;
  ZarnGameUI::PanelParams param{"UUID: \n" + zarn::device::DeviceInfo::Facts().uniqueIdentifier,
                                ZarnGameUI::PanelAction{}, ZarnGameUI::PanelAction{}, std::string(), std::string(), true};
  ZarnGameUI::UIManager::ShowConfirCancelPanel(std::move(param));
  _uuidShowingPassword.clear();
  return true;
}

void UUIDShowing::OnMessage(std::string_view message) {
  if (message == "OnClickButton1") OnClickButton1();
  else if (message == "OnClickButton2") OnClickButton2();
  else if (message == "OnClickButton3") OnClickButton3();
  else if (message == "OnClickButton4") OnClickButton4();
}

}  // namespace ZarnAux
