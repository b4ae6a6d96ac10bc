/*
 * Turns the pass names of a configuration into a grid of clickable buttons. Setup stores the
 * coordinates, then reads the names, fills the handler array and builds the buttons, in that order
 * because InitLayout reads all three. A click runs a std::function copied into the button's
 * listener, so a later change to the array does not reach buttons already made.
 */
#include "devtools/DebugControl.h"

#include "devtools/ResourceTemplate.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UILabel.h"

namespace DeviceRuntimeDebug {

ZARN_COMPONENT(Control);

using zarn::engine::Log;

void ControlButtonCallback::OnButtonClick_Handle_0() { Log::Message("OnButtonClick_Handle_0"); }
void ControlButtonCallback::OnButtonClick_Handle_1() { Log::Message("OnButtonClick_Handle_1"); }
void ControlButtonCallback::OnButtonClick_Handle_2() { Log::Message("OnButtonClick_Handle_2"); }
void ControlButtonCallback::OnButtonClick_Handle_3() { Log::Message("OnButtonClick_Handle_3"); }
void ControlButtonCallback::OnButtonClick_Handle_4() { Log::Message("OnButtonClick_Handle_4"); }
void ControlButtonCallback::OnButtonClick_Handle_5() { Log::Message("OnButtonClick_Handle_5"); }
void ControlButtonCallback::OnButtonClick_Handle_6() { Log::Message("OnButtonClick_Handle_6"); }
void ControlButtonCallback::OnButtonClick_Handle_7() { Log::Message("OnButtonClick_Handle_7"); }
void ControlButtonCallback::Blur() { Log::Message("Blur"); }
void ControlButtonCallback::DoF() { Log::Message("DoF"); }
void ControlButtonCallback::Bloom() { Log::Message("Bloom"); }

// The match is exact and case-sensitive: "Bloom" gets its own handler, "bloom" gets back the one
// passed in. An empty handler comes back empty for any other name.
std::function<void()> ControlButtonCallback::BindCallback(std::string_view controlName, std::function<void()> handler) {
  if (controlName == "Blur") return &Blur;
  if (controlName == "DoF") return &DoF;
  if (controlName == "Bloom") return &Bloom;
  return handler;
}

void Control::Setup(zarn::engine::Vector2 at, zarn::engine::Vector2 grid) {
  origin = at;
  gridSize = grid;
  SetPassNames();
  InitButtonClickEvents();
  InitLayout();
  Log::Message("debug window: section \"{}\", {} passes", sectionName, passNames.size());
  for (const auto& name : passNames) Log::Message("debug window: pass \"{}\"", name);
}

void Control::SetPassNames() {
  // Both are cleared first, so a failed read leaves no passes, and so no buttons, instead of the
  // names of an earlier read.
  passNames.clear();
  sectionName.clear();
  if (auto config = DDConfigBuilder::ReadConfig(configPath)) passNames = DDConfigBuilder::CurrentPassNames(*config, sectionName);
}

void Control::InitButtonClickEvents() {
  buttonClickDelegateArray = {&ControlButtonCallback::OnButtonClick_Handle_0, &ControlButtonCallback::OnButtonClick_Handle_1,
                              &ControlButtonCallback::OnButtonClick_Handle_2, &ControlButtonCallback::OnButtonClick_Handle_3,
                              &ControlButtonCallback::OnButtonClick_Handle_4, &ControlButtonCallback::OnButtonClick_Handle_5,
                              &ControlButtonCallback::OnButtonClick_Handle_6, &ControlButtonCallback::OnButtonClick_Handle_7};
}

void Control::InitLayout() {
  buttonCount = static_cast<int>(passNames.size());
  const auto button = LoadResourceTemplate(kButtonTemplate);
  // The half cell added at the end puts the button in the middle of its cell. With origin (0, 0)
  // and cells of 100 by 40, i = 5 is column 1, row 1, so x = 100 + 50 = 150 and y = -40 - 20 =
  // -60.
  for (int i = 0; i < buttonCount; ++i) {
    // Rows of four from the top.
    const zarn::engine::Vector3 at{origin.x + gridSize.x * static_cast<float>(i % 4) + gridSize.x / 2,
                                   origin.y - gridSize.y * static_cast<float>(i / 4) - gridSize.y / 2, 0};
    auto* made = InstantiateUnder(button, Object(), at);
    // One failure ends the whole layout, since all buttons come from the same template.
    // buttonCount still holds the number of passes then.
    if (!made) {
      Log::Warning("debug window: no button template \"{}\"", kButtonTemplate);
      return;
    }
    const std::string& name = passNames[static_cast<std::size_t>(i)];
    if (auto* label = made->FindChild("Label")) {
      if (auto* text = label->GetComponent<zarn::ui::UILabel>()) text->SetText(name);
    }
    std::function<void()> handler;
    // From index 8 on the handler stays empty here, but BindCallback can still fill it by name, so
    // the test for an empty one comes after that call.
    if (i < static_cast<int>(buttonClickDelegateArray.size())) handler = buttonClickDelegateArray[static_cast<std::size_t>(i)];
    handler = ControlButtonCallback::BindCallback(name, std::move(handler));
    if (handler) {
      zarn::ui::UIEventListener::Get(*made).onClick = [handler](zarn::engine::SceneObject&) { handler(); };
    }
    // Buttons without a handler are kept too, so the list stays in step with passNames.
    buttons_.push_back(made);
  }
}

}  // namespace DeviceRuntimeDebug
