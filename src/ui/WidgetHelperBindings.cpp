/*
 * Builds the Lua classes of the label, helper and counter widgets; RegisterWidgetHelperBindings
 * runs four registration functions in turn on one lua_State. Small lambdas wrap handles and
 * enumerations, so scripts see raw object pointers and plain integers while the C++ fields keep
 * their own types. A property bound to a Set method runs the widget's own code on assignment,
 * whereas the handle properties write the public field directly. The counters get their common
 * members from two templates, so a change in one of these reaches several classes at once.
 */
#include "ui/WidgetHelperBindings.h"

#include "platform/engine/Camera.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/script/Class.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Enum.h"
#include "platform/script/Function.h"
#include "platform/ui/UIAtlas.h"
#include "platform/ui/UIEmotionLabel.h"
#include "platform/ui/UIFollowTarget.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIRichLabel.h"
#include "platform/ui/UISprite.h"
#include "ui/HeaderCounters.h"
#include "ui/ScrollViewScissor.h"
#include "ui/TextButton.h"
#include "ui/TextTips.h"

#include <memory>

namespace ZarnGameUI {

namespace {

using zarn::engine::Color;
using zarn::engine::SceneObject;
using zarn::script::Class;
using zarn::ui::UILabel;
using zarn::ui::UIRichLabel;

// Enumerated properties cross as integers and are cast back without a range check, so a script has
// to pass a value the C++ enumeration knows. For example, 2 assigned to horizontal reaches
// SetHorizontal as the QXAlignMent of value 2, which the table below names Center. The text and
// font list setters take their argument by value and move it on into the label.
void RegisterRichLabel(lua_State* L) {
  using R = UIRichLabel;
  Class<R>(L, "ZarnGameUI", "UIRichLabel")
      .Property("localFont", &R::localFont, [](R& r, std::vector<std::string> f) { r.SetLocalFont(std::move(f)); })
      .Property("isSortY", &R::isSortY, &R::SetIsSortY)
      .Property("sortInLayer", &R::sortInLayer, &R::SetSortInLayer)
      .Property("text", &R::text, [](R& r, std::string t) { r.SetText(std::move(t)); })
      .Property("fontSize", &R::fontSize, &R::SetFontSize)
      .Property("localFontStyle", [](const R& r) { return static_cast<int>(r.localFontStyle()); },
                [](R& r, int v) { r.SetLocalFontStyle(static_cast<UILabel::FontStyle>(v)); })
      .Property("applyGradient", &R::applyGradient, &R::SetApplyGradient)
      .Property("gradientTop", &R::gradientTop, &R::SetGradientTop)
      .Property("gradientBottom", &R::gradientBottom, &R::SetGradientBottom)
      .Property("spacingX", &R::spacingX, &R::SetSpacingX)
      .Property("spacingY", &R::spacingY, &R::SetSpacingY)
      .Property("color", &R::color, &R::SetColor)
      .Property("labelSpace", &R::labelSpace, &R::SetLabelSpace)
      .Property("floatSpacingY", &R::floatSpacingY, &R::SetFloatSpacingY)
      .Property("floatSpacingX", &R::floatSpacingX, &R::SetFloatSpacingX)
      .Property("effectColor", &R::effectColor, &R::SetEffectColor)
      .Property("fontEffect", [](const R& r) { return static_cast<int>(r.fontEffect()); },
                [](R& r, int v) { r.SetFontEffect(static_cast<UILabel::Effect>(v)); })
      .Property("horizontal", [](const R& r) { return static_cast<int>(r.horizontal()); },
                [](R& r, int v) { r.SetHorizontal(static_cast<zarn::ui::QXAlignMent>(v)); })
      .Property("vertical", [](const R& r) { return static_cast<int>(r.vertical()); },
                [](R& r, int v) { r.SetVertical(static_cast<zarn::ui::QXVAlignMent>(v)); })
      .ReadOnly("width", &R::width)
      .Method("Excute", &R::Excute);
  // These numbers must equal the C++ enumerators' values, because horizontal casts the integer
  // straight to QXAlignMent. Renumbering one side alone would make scripts ask for a different
  // alignment than they name.
  zarn::script::Enum(L, "ZarnGameUI", "QXAlignMent", {{"Automatic", 0}, {"Left", 1}, {"Center", 2}, {"Right", 3}});
  // Kept in step with the C++ enumeration for the same reason, through vertical. The two tables
  // are not interchangeable: 1 is Left above but Top here.
  zarn::script::Enum(L, "ZarnGameUI", "QXVAlignMent", {{"Automatic", 0}, {"Top", 1}, {"Center", 2}, {"Bottom", 3}});
}

void RegisterEmotionLabel(lua_State* L) {
  using E = zarn::ui::UIEmotionLabel;
  // The atlas setter receives a raw pointer but stores the result of shared_from_this, so the
  // label becomes a co-owner and the atlas cannot be destroyed while the label refers to it. This
  // needs an atlas that is already held by a shared pointer. Assigning null drops the label's
  // share.
  Class<E>(L, "ZarnGameUI", "UIEmotionLabel")
      .Method("ShowEmotionLabel", &E::ShowEmotionLabel)
      .Method("ShowPictureAll", &E::ShowPictureAll)
      .Method("ShowPictureAtIndex", &E::ShowPictureAtIndex)
      .Property("atlas", [](const E& e) { return e.atlas; }, [](E& e, zarn::ui::UIAtlas* a) { e.atlas = a ? a->shared_from_this() : nullptr; });
  // Registered so that the atlas property has a script type to hand over; scripts can read its
  // name but change nothing through it.
  Class<zarn::ui::UIAtlas>(L, "ZarnGameUI", "UIAtlas").ReadOnly("name", [](const zarn::ui::UIAtlas& a) { return a.Name(); });
}

void RegisterHelpers(lua_State* L) {
  using F = zarn::ui::UIFollowTarget;
  // The script name OnFrame is bound to Place, so a script calling it runs the placement at that
  // moment. A rename of Place in C++ therefore leaves the scripts' name as it is.
  Class<F>(L, "ZarnGameUI", "UIFollowTarget")
      .Method("RefreshState", &F::RefreshState)
      .Method("OnFrame", &F::Place)
      .Property("target", [](const F& f) { return f.target.Get(); }, [](F& f, SceneObject* o) { f.target = o; })
      .Property("gameCamera", [](const F& f) { return f.gameCamera.Get(); }, [](F& f, zarn::engine::Camera* c) { f.gameCamera = c; })
      .Property("uiCamera", [](const F& f) { return f.uiCamera.Get(); }, [](F& f, zarn::engine::Camera* c) { f.uiCamera = c; })
      .Property("disableIfInvisible", &F::disableIfInvisible)
      .Property("Offset", &F::Offset);
  using S = ScrollViewScissor;
  using zarn::engine::Renderer;
  // Scissor and ScissorByRenderer each get two lambdas that differ in their parameters, which lets
  // scripts leave out the position or the particle flag. Of answers null for a null object instead
  // of dereferencing it. CurrentObj is a static property because the C++ member is one value
  // shared by all instances: setting it from one script changes what every other reader sees.
  Class<S>(L, "ZarnGameUI", "ScrollViewScissor")
      .StaticMethod("Of", [](SceneObject* object) { return object ? object->GetComponent<S>() : nullptr; })
      .Method("Scissor", [](S& s) { s.Scissor(); }, [](S& s, float posX, float posY) { s.Scissor(posX, posY); })
      .Method("ScissorByRenderer", [](S& s, Renderer* renderer) { s.ScissorByRenderer(renderer); },
              [](S& s, Renderer* renderer, bool isOnlyScissorParticle) { s.ScissorByRenderer(renderer, isOnlyScissorParticle); })
      .Method("SetAreaID", &S::SetAreaID)
      .StaticMethod("DisableAllSTAreas", &S::DisableAllSTAreas)
      .StaticProperty("CurrentObj", [] { return S::CurrentObj.Get(); }, [](SceneObject* o) { S::CurrentObj = o; });
  Class<TextTips>(L, "ZarnGameUI", "TextTips").Method("PlayTextTips", &TextTips::PlayTextTips).Method("OnFinish", &TextTips::OnFinish);
  Class<TextButton>(L, "ZarnGameUI", "TextButton")
      .Method("SetLabel",
              [](TextButton& b, const std::string& text, zarn::script::Function callBack) {
                // The closure holds its own copy of the script function, so the function can still
                // be called after this binding has returned. An absent callback becomes an empty
                // ClickHandler rather than a closure around nothing, which lets the button tell
                // the two cases apart. A click passes no arguments to the script.
                b.SetLabel(text, callBack ? TextButton::ClickHandler([callBack] { callBack.Call(); }) : TextButton::ClickHandler());
              })
      .Method("ConfigLabelPos", &TextButton::ConfigLabelPos)
      .Method("ConfigUnderLinePos", &TextButton::ConfigUnderLinePos)
      .Property("Buttonlabel", [](const TextButton& b) { return b.Buttonlabel.Get(); },
                [](TextButton& b, UILabel* l) { b.Buttonlabel = l; })
      .Property("UnderLine", [](const TextButton& b) { return b.UnderLine.Get(); },
                [](TextButton& b, zarn::ui::UISprite* s) { b.UnderLine = s; });
}

// Adds the members shared by the counters to a class still under registration. T needs Count,
// Refresh, OnButton and a Label handle; a type lacking one of them fails to compile here.
template <class T> Class<T>& CounterSurface(Class<T>&& c) {
  c.ReadOnly("Count", [](const T& t) { return t.Count(); })
      .Method("Refresh", [](T& t) { t.Refresh(); })
      .Method("OnButton", [](T& t) { t.OnButton(); })
      .Property("Label", [](const T& t) { return t.Label.Get(); }, [](T& t, UILabel* l) { t.Label = l; });
  // The reference leads back to the caller's temporary, which lives only to the end of the full
  // expression. Chain further calls in the same statement, as RegisterCounters does; a stored
  // reference would dangle.
  return c;
}

// Takes an lvalue reference so that it can wrap the result of CounterSurface directly. It fits
// only counters that have both DiscountTag and DiscountValue.
template <class T> void DiscountSurface(Class<T>& c) {
  c.Property("DiscountTag", [](const T& t) { return t.DiscountTag.Get(); }, [](T& t, SceneObject* o) { t.DiscountTag = o; })
      .Property("DiscountValue", [](const T& t) { return t.DiscountValue.Get(); }, [](T& t, UILabel* l) { t.DiscountValue = l; });
}

void RegisterCounters(lua_State* L) {
  // Evaluated from the inside out: the class is created, then given the common counter members,
  // then the discount pair, all before the temporary ends.
  DiscountSurface(CounterSurface(Class<Coin>(L, "ZarnGameUI", "Coin")));
  DiscountSurface(CounterSurface(Class<Energy>(L, "ZarnGameUI", "Energy")));
  CounterSurface(Class<Diamond>(L, "ZarnGameUI", "Diamond"));
  // ItemID is bound as a plain member, so scripts both read and write it; it is added here because
  // the shared template does not require it.
  CounterSurface(Class<Alliance>(L, "ZarnGameUI", "Alliance")).Property("ItemID", &Alliance::ItemID);
  CounterSurface(Class<DKP>(L, "ZarnGameUI", "DKP")).Property("ItemID", &DKP::ItemID);
  CounterSurface(Class<Crusade>(L, "ZarnGameUI", "Crusade"));
  CounterSurface(Class<TalentEnergy>(L, "ZarnGameUI", "TalentEnergy"));
  CounterSurface(Class<TalentStone>(L, "ZarnGameUI", "TalentStone"));
}

}  // namespace

void RegisterWidgetHelperBindings(lua_State* L) {
  RegisterRichLabel(L);
  RegisterEmotionLabel(L);
  RegisterHelpers(L);
  RegisterCounters(L);
}

}  // namespace ZarnGameUI
