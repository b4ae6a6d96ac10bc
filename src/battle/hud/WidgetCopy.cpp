/*
 * Clones a widget object and the tree below it, depth first. For one object it creates the copy
 * under its parent, gives it the model's layer and local pose, adds the matching widget component
 * and a colour tween if there is one, then descends into the children. The model is read through
 * const references.
 */
#include "battle/hud/WidgetCopy.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITweener.h"

namespace ZarnGameUI {

using zarn::engine::SceneObject;
using zarn::ui::UIWidget;

namespace {

void CopyLook(const UIWidget& from, UIWidget& to) {
  to.SetDimensions(from.Width(), from.Height());
  to.SetPivot(from.GetPivot());
  to.SetDepth(from.Depth());
  to.SetColor(from.GetColor());
  to.SetCollider(from.HasCollider());
}

// The first kind that matches wins, so one object yields at most one widget component. The plain
// UIWidget is the fallback for an object with none of the three special kinds.
void CopyWidget(const SceneObject& model, SceneObject& copy) {
  if (const auto* sprite = model.GetComponent<zarn::ui::UISprite>()) {
    auto* s = copy.AddComponent<zarn::ui::UISprite>();
    CopyLook(*sprite, *s);
    s->atlas = sprite->atlas;
    s->spriteName = sprite->spriteName;
    s->type = sprite->type;
    s->fillDirection = sprite->fillDirection;
    s->invert = sprite->invert;
    s->gray = sprite->gray;
    s->SetFillAmount(sprite->FillAmount());
  } else if (const auto* texture = model.GetComponent<zarn::ui::UITexture>()) {
    auto* t = copy.AddComponent<zarn::ui::UITexture>();
    CopyLook(*texture, *t);
    t->texture = texture->texture;
    t->uvRect = texture->uvRect;
  } else if (const auto* label = model.GetComponent<zarn::ui::UILabel>()) {
    auto* l = copy.AddComponent<zarn::ui::UILabel>();
    CopyLook(*label, *l);
    l->SetOverflow(label->GetOverflow());
    l->SetFontSize(label->FontSize());
    l->SetText(label->Text());
  } else if (const auto* widget = model.GetComponent<UIWidget>()) {
    CopyLook(*widget, *copy.AddComponent<UIWidget>());
  }
}

// A colour tween (a blinking widget) comes along with its ends and timing.
void CopyColorTween(const SceneObject& model, SceneObject& copy) {
  const auto* tween = model.GetComponent<zarn::ui::TweenColor>();
  if (!tween) return;
  auto* t = copy.AddComponent<zarn::ui::TweenColor>();
  t->from = tween->from;
  t->to = tween->to;
  t->duration = tween->duration;
  t->delay = tween->delay;
  t->style = tween->style;
  t->method = tween->method;
  t->ignoreTimeScale = tween->ignoreTimeScale;
  t->SetEnabled(tween->Enabled());
}

}  // namespace

SceneObject& CopyWidgetObject(const SceneObject& model, SceneObject& parent) {
  SceneObject& copy = SceneObject::Create(model.Name(), &parent);
  copy.SetLayer(model.Layer());
  copy.GetTransform().SetLocalPosition(model.GetTransform().LocalPosition());
  copy.GetTransform().SetLocalRotation(model.GetTransform().LocalRotation());
  copy.GetTransform().SetLocalScale(model.GetTransform().LocalScale());
  CopyWidget(model, copy);
  CopyColorTween(model, copy);
  // The copy already hangs under parent here, so parent must be neither the model nor an object
  // below it: the walk would then reach the copy itself and not end.
  for (const SceneObject* child : model.Children()) CopyWidgetObject(*child, copy);
  // Comes last, so the copy has its components and children before it takes over the model's own
  // active flag.
  copy.SetActive(model.ActiveSelf());
  return copy;
}

}  // namespace ZarnGameUI
