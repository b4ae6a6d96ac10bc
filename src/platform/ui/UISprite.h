#pragma once
// A sprite widget: a named picture of an atlas. Filled sprites show a part of
// the picture, `fillAmount` (0 to 1) of it, along their fill direction
// (radial kinds sweep round the centre); `invert` fills from the other end.
// A gray sprite is drawn without colour.
//
// Fields (besides the widget's): "atlas", "spriteName", "type" (Simple,
// Sliced, Tiled, Filled, Advanced), "fillDirection" (Horizontal, Vertical,
// Radial90, Radial180, Radial360), "fillAmount" (1), "invert", "gray".
#include "platform/io/JsonFwd.h"
#include "platform/ui/UIWidget.h"

#include <string>

namespace zarn::ui {

class UISprite : public UIWidget {
public:
  enum class Type { Simple, Sliced, Tiled, Filled, Advanced };
  enum class FillDirection { Horizontal, Vertical, Radial90, Radial180, Radial360 };

  std::string atlas;
  std::string spriteName;
  Type type = Type::Simple;
  FillDirection fillDirection = FillDirection::Radial360;
  bool invert = false;
  bool gray = false;

  [[nodiscard]] float FillAmount() const noexcept { return fillAmount_; }
  void SetFillAmount(float amount) noexcept { fillAmount_ = engine::Mathf::Clamp01(amount); }

  [[nodiscard]] const char* Kind() const noexcept override { return "sprite"; }
  void DumpDetails(std::string& out) const override;
  void Deserialize(const zarn::io::Json& fields) override;

private:
  float fillAmount_ = 1.0f;
};

// A texture widget: a whole picture by its asset path, with an optional part
// of it (uvRect) shown.
// Fields (besides the widget's): "texture", "uvRect" ([x, y, w, h], default
// [0, 0, 1, 1]).
class UITexture : public UIWidget {
public:
  std::string texture;
  engine::Vector4 uvRect{0, 0, 1, 1};

  [[nodiscard]] const char* Kind() const noexcept override { return "texture"; }
  void DumpDetails(std::string& out) const override;
  void Deserialize(const zarn::io::Json& fields) override;
};

}  // namespace zarn::ui
