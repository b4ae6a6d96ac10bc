#pragma once
// Fitting authored UI to very wide screens (twice as wide as high or more).
//
// SetUIPanelFill: a filler strip at one side of the screen. When created it
// takes the strip width (GetOffset: 88 UI units on a wide screen, else 0,
// which hides FillTexture), and places its object at that side, as wide as
// the strip.
//
// AnchorOffsetController: when created, moves its widget's left and right
// anchors inward by Offset UI units (keeping the widget's width) from the
// left or the right side.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/io/JsonFwd.h"

#include <string>

namespace ZarnGameUI {

enum class FillType { Left = 0, Right = 1 };
enum class OffsetType { Left = 0, Right = 1 };

class SetUIPanelFill : public zarn::engine::Component {
public:
  static constexpr int kWideOffset = 88;

  static inline bool IsPreview = false;
  static inline int Offset = 0;

  zarn::engine::Handle<zarn::engine::SceneObject> FillTexture;
  FillType Type = FillType::Left;

  // 88 when the screen's pixel width divided by its height (in whole
  // numbers) is 2 or more, else 0.
  [[nodiscard]] static int GetOffset();
  [[nodiscard]] static int OffsetFor(int screenWidth, int screenHeight) noexcept;

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;

private:
  std::string fillTexturePath_;
};

class AnchorOffsetController : public zarn::engine::Component {
public:
  OffsetType Type = OffsetType::Left;
  int Offset = SetUIPanelFill::kWideOffset;

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;
};

}  // namespace ZarnGameUI
