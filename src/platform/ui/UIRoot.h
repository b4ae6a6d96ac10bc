#pragma once
// The UI root ("camera_ui" in the game's scenes): it sizes the UI in whole UI
// units and scales its object so that the UI's height fills the screen.
//
// Active height (the height of the screen in UI units):
//   Flexible:     the screen height in pixels, kept within minimumHeight and
//                 maximumHeight;
//   Constrained:  manualHeight; with fitWidth, when the screen is narrower
//                 than manualWidth x manualHeight, the height that makes
//                 manualWidth fit instead (manualWidth / aspect, rounded);
//                 with fitWidth and not fitHeight, always that height.
// The object's local scale is 2 / active height on every axis (the UI camera
// sees two world units from the bottom of the screen to its top); it is set
// when the root is created and again each frame, following screen changes.
//
// Fields: "scalingStyle" (Flexible, Constrained, ConstrainedOnMobiles; the
// last behaves as Constrained here), "manualWidth" (1280), "manualHeight"
// (720), "minimumHeight" (320), "maximumHeight" (1536), "fitWidth" (false),
// "fitHeight" (true).
#include "platform/engine/Component.h"
#include "platform/engine/Vector2.h"
#include "platform/io/JsonFwd.h"
#include "platform/ui/UIDump.h"

#include <string>

namespace zarn::ui {

class UIRoot : public engine::Component, public UIDumpable {
public:
  enum class Scaling { Flexible, Constrained, ConstrainedOnMobiles };

  Scaling scalingStyle = Scaling::Constrained;
  int manualWidth = 1280;
  int manualHeight = 720;
  int minimumHeight = 320;
  int maximumHeight = 1536;
  bool fitWidth = false;
  bool fitHeight = true;

  [[nodiscard]] int ActiveHeight() const;
  // The screen's size in UI units (active height times the screen's aspect).
  [[nodiscard]] engine::Vector2 ScreenSize() const;
  // Sets the object's scale from the active height now.
  void UpdateScale();

  // The first active root, or null.
  [[nodiscard]] static UIRoot* First();

  [[nodiscard]] const char* Kind() const noexcept override { return "root"; }
  void DumpDetails(std::string& out) const override { out += " height=" + std::to_string(ActiveHeight()); }
  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override { UpdateScale(); }
  void OnFrame() override { UpdateScale(); }
};

}  // namespace zarn::ui
