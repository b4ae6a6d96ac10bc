/*
 * Loads and describes the two picture widgets, an atlas sprite and a whole texture. Each
 * Deserialize reads the shared widget fields first and then its own, and each DumpDetails appends
 * to the caller's text.
 */
#include "platform/ui/UISprite.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/UIDump.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UILabel.h"

namespace zarn::ui {

ZARN_COMPONENT(UISprite);
ZARN_COMPONENT(UITexture);

void UISprite::DumpDetails(std::string& out) const {
  // An atlas "Common" with sprite "btn" dumps as "Common/btn"; without an atlas the name stands
  // alone.
  out += " sprite=" + QuoteForDump(atlas.empty() ? spriteName : atlas + "/" + spriteName);
  if (type == Type::Filled) out += " fill=" + FormatForDump(fillAmount_) + (invert ? " inverted" : "");
  if (gray) out += " gray";
}

void UISprite::Deserialize(const zarn::io::Json& json) {
  Fields f(json, "UISprite");
  ReadWidgetFields(f);
  f.Read("atlas", atlas);
  f.Read("spriteName", spriteName);
  f.ReadEnum("type", type, {"Simple", "Sliced", "Tiled", "Filled", "Advanced"});
  f.ReadEnum("fillDirection", fillDirection, {"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"});
  // Goes through a local so that SetFillAmount clamps the result: a described 1.5 is stored as 1.
  float amount = fillAmount_;
  f.Read("fillAmount", amount);
  SetFillAmount(amount);
  f.Read("invert", invert);
  f.Read("gray", gray);
}

void UITexture::DumpDetails(std::string& out) const { out += " texture=" + QuoteForDump(texture); }

void UITexture::Deserialize(const zarn::io::Json& json) {
  Fields f(json, "UITexture");
  ReadWidgetFields(f);
  f.Read("texture", texture);
  f.Read("uvRect", uvRect);
}

}  // namespace zarn::ui
