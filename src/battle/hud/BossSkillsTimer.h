#pragma once
// One marker of a boss skill on the boss's skill timeline: it moves toward
// the start of the line as the skill's cool-down runs out, shows the seconds
// left (the nearest whole number, halves to even) and blinks (its texture's
// colour tween) below 3 s; at the end it switches itself off. The last
// CutTime seconds always span the cut point (the middle of the line) to its
// start; longer waits sit beyond the middle in proportion to UseTime /
// MaxTime.
//
// Children: "Label" (label), "Texture" (texture widget, optionally with a
// colour tween); the parent carries the timeline's sprite. Fields: "MaxTime",
// "CutTime", "Icon" (texture path). Game (scaled) time.
#include "platform/engine/Component.h"
#include "platform/io/JsonFwd.h"

#include <string>

namespace zarn::ui {
class TweenColor;
class UILabel;
class UISprite;
class UITexture;
}  // namespace zarn::ui

class BossSkillsTimer : public zarn::engine::Component {
public:
  float MaxTime = 0;
  // Seconds the marker runs; set by the battle panel.
  float UseTime = 0;
  float CutTime = 0;
  std::string Icon = "Png/SkillIcon/shabao";

  // Restarts the run at the current game time with the current icon.
  void ResetData();
  // The seconds left, 0 once run out.
  [[nodiscard]] float Remaining() const;
  // The marker's x for a time left.
  [[nodiscard]] float PositionFor(float remaining) const;

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnFirstFrame() override;
  void OnFrame() override;

private:
  void FindWidgets();

  zarn::ui::UISprite* _sprite = nullptr;
  zarn::ui::UISprite* _parentSprite = nullptr;
  zarn::ui::UILabel* _label = nullptr;
  zarn::ui::UITexture* _texture = nullptr;
  zarn::ui::TweenColor* _tweenColor = nullptr;
  float _cutPoint = 0;
  float _offset = 0;
  double _gameTime = 0;
  bool found_ = false;
};
