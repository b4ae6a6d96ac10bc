// Every toolkit component is made by name from a description, with its fields.
#include "UiFixture.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/TypewriterEffect.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIProgressBar.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UIToggle.h"
#include "platform/ui/UITweener.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zarn::engine;
using namespace zarn::ui;
using namespace zarn::ui::testing;

namespace {

class Descriptions : public UiTest {};

// Walks a table with a component type, its fields and a check in each row. Every row is pasted
// into the description of a fresh object "W", and the component made from it is handed to the
// row's check. A new component kind is covered by adding a row.
TEST_F(Descriptions, EveryKindWithItsFields) {
  // fields is pasted into the JSON as it stands, so it must be a complete object, "{}" when there
  // is nothing to set. check receives the base class and casts down itself.
  struct Case {
    const char* type;
    const char* fields;
    std::function<void(Component&)> check;
  };
  // The spellings used here are part of what is tested: enums by name, vectors and rectangles as
  // arrays, colours as hex text like "ff000080" or as an array like [1, 0, 0, 1], and delegates as
  // a list of objects.
  const Case cases[] = {
      {"UIWidget", R"({"width": 30, "height": 40, "pivot": "BottomRight", "depth": 4, "color": "ff000080", "collider": true})",
       [](Component& c) {
         // A cast to a reference throws std::bad_cast when the registry made another type, which
         // fails the test instead of reading a wrong object.
         auto& w = dynamic_cast<UIWidget&>(c);
         EXPECT_EQ(w.Width(), 30);
         EXPECT_EQ(w.Height(), 40);
         EXPECT_EQ(w.GetPivot(), Pivot::BottomRight);
         EXPECT_EQ(w.Depth(), 4);
         // The last two hex digits are the alpha: 80 is 128 of 255, a little over one half, hence
         // the tolerance.
         EXPECT_NEAR(w.Alpha(), 128 / 255.0f, 1e-6);
         EXPECT_TRUE(w.HasCollider());
         // The rectangle is relative to the pivot. With the pivot at the bottom right it reaches
         // 30 to the left and 40 up, so it starts at (-30, 0).
         EXPECT_EQ(w.LocalRect(), Rect(-30, 0, 30, 40));
       }},
      {"UIPanel", R"({"alpha": 0.5, "depth": 3, "clipping": "SoftClip", "baseClipRegion": [1, 2, 30, 40], "clipOffset": [5, 6], "clipSoftness": [1, 1]})",
       [](Component& c) {
         auto& p = dynamic_cast<UIPanel&>(c);
         EXPECT_FLOAT_EQ(p.Alpha(), 0.5f);
         EXPECT_EQ(p.Depth(), 3);
         EXPECT_TRUE(p.Clips());
         // The region is given by its centre and size. The offset moves the centre to (1 + 5, 2 +
         // 6) = (6, 8), and half the size taken off gives the corner (6 - 15, 8 - 20) = (-9, -12).
         EXPECT_EQ(p.ClipRect(), Rect(-9, -12, 30, 40));
         // Neither the offset nor the softness changes the size of the view.
         EXPECT_EQ(p.ViewSize(), Vector2(30, 40));
         EXPECT_EQ(p.clipSoftness, Vector2(1, 1));
       }},
      {"UIRoot", R"({"scalingStyle": "Constrained", "manualWidth": 1600, "manualHeight": 900, "fitWidth": true, "fitHeight": false, "minimumHeight": 1, "maximumHeight": 9})",
       [](Component& c) {
         auto& r = dynamic_cast<UIRoot&>(c);
         EXPECT_EQ(r.manualWidth, 1600);
         // The height limits do not bind in the constrained style: the result is 900 although the
         // maximum is 9.
         EXPECT_EQ(r.ActiveHeight(), 900);
         EXPECT_TRUE(r.fitWidth);
         EXPECT_FALSE(r.fitHeight);
         EXPECT_EQ(r.maximumHeight, 9);
       }},
      {"UICamera", R"({"eventMask": 4096, "orthographicSize": 2, "dragThreshold": 3, "longPressSeconds": 1.5, "allowMultiTouch": true})",
       [](Component& c) {
         auto& cam = dynamic_cast<UICamera&>(c);
         EXPECT_EQ(cam.eventMask, 4096);
         // Written as the integer 2 in the description; float fields accept whole numbers.
         EXPECT_FLOAT_EQ(cam.orthographicSize, 2.0f);
         EXPECT_FLOAT_EQ(cam.dragThreshold, 3.0f);
         EXPECT_FLOAT_EQ(cam.longPressSeconds, 1.5f);
         EXPECT_TRUE(cam.allowMultiTouch);
       }},
      {"UILabel", R"({"text": "hi", "fontSize": 30, "overflow": "ClampContent", "maxLineCount": 2})",
       [](Component& c) {
         auto& l = dynamic_cast<UILabel&>(c);
         EXPECT_EQ(l.Text(), "hi");
         EXPECT_EQ(l.FontSize(), 30);
         EXPECT_EQ(l.GetOverflow(), UILabel::Overflow::ClampContent);
         EXPECT_EQ(l.MaxLineCount(), 2);
       }},
      {"UISprite", R"({"atlas": "A", "spriteName": "s", "type": "Filled", "fillDirection": "Radial90", "fillAmount": 0.3, "invert": true, "gray": true})",
       [](Component& c) {
         auto& s = dynamic_cast<UISprite&>(c);
         // The atlas is kept as the name that was given, and the check does not need an atlas of
         // that name to be loaded.
         EXPECT_EQ(s.atlas, "A");
         EXPECT_EQ(s.spriteName, "s");
         EXPECT_EQ(s.type, UISprite::Type::Filled);
         EXPECT_EQ(s.fillDirection, UISprite::FillDirection::Radial90);
         EXPECT_FLOAT_EQ(s.FillAmount(), 0.3f);
         EXPECT_TRUE(s.invert);
         EXPECT_TRUE(s.gray);
       }},
      {"UITexture", R"({"texture": "Png/x", "uvRect": [0, 0, 0.5, 1], "width": 64})",
       [](Component& c) {
         auto& t = dynamic_cast<UITexture&>(c);
         EXPECT_EQ(t.texture, "Png/x");
         // One array may mix whole numbers and decimals.
         EXPECT_EQ(t.uvRect, Vector4(0, 0, 0.5f, 1));
         EXPECT_EQ(t.Width(), 64);
       }},
      {"UIProgressBar", R"({"value": 0.4, "fillDirection": "BottomToTop", "numberOfSteps": 3})",
       [](Component& c) {
         auto& b = dynamic_cast<UIProgressBar&>(c);
         // The value stays as it was read. Three steps allow 0, 0.5 and 1, so passing 0.4 to
         // SetValue would snap it to 0.5.
         EXPECT_FLOAT_EQ(b.Value(), 0.4f);
         EXPECT_EQ(b.fillDirection, UIProgressBar::FillDirection::BottomToTop);
         EXPECT_EQ(b.numberOfSteps, 3);
       }},
      {"UISlider", R"({"value": 0.2, "onChange": [{"method": "M"}], "onDragFinished": [{"target": "..", "method": "N"}]})",
       [](Component& c) {
         auto& s = dynamic_cast<UISlider&>(c);
         EXPECT_FLOAT_EQ(s.Value(), 0.2f);
         // The size is asserted first because the next line reads the first element.
         ASSERT_EQ(s.onChange.size(), 1u);
         // A delegate without a target gets ".", while a given path such as ".." is stored as
         // written and not resolved at this point.
         EXPECT_EQ(s.onChange[0].targetPath, ".");
         EXPECT_EQ(s.onDragFinished[0].targetPath, "..");
         EXPECT_EQ(s.onDragFinished[0].method, "N");
       }},
      {"UIScrollBar", R"({"value": 0.7, "barSize": 0.25})",
       [](Component& c) {
         auto& s = dynamic_cast<UIScrollBar&>(c);
         // The position and the size of the bar are separate values; reading one leaves the other
         // alone.
         EXPECT_FLOAT_EQ(s.Value(), 0.7f);
         EXPECT_FLOAT_EQ(s.BarSize(), 0.25f);
       }},
      {"UIToggle", R"({"startsActive": true, "group": 2, "optionCanBeNone": true})",
       [](Component& c) {
         auto& t = dynamic_cast<UIToggle&>(c);
         // The current state is taken from startsActive even though the component is disabled.
         EXPECT_TRUE(t.Value());
         EXPECT_EQ(t.group, 2);
         EXPECT_TRUE(t.optionCanBeNone);
       }},
      {"UIGrid", R"({"arrangement": "Vertical", "cellWidth": 12, "cellHeight": 14, "maxPerLine": 3, "sorting": "Alphabetic", "hideInactive": false, "pivot": "Center"})",
       [](Component& c) {
         auto& g = dynamic_cast<UIGrid&>(c);
         EXPECT_EQ(g.arrangement, UIGrid::Arrangement::Vertical);
         EXPECT_FLOAT_EQ(g.cellWidth, 12.0f);
         EXPECT_FLOAT_EQ(g.cellHeight, 14.0f);
         EXPECT_EQ(g.maxPerLine, 3);
         // Grids and tables share the UISorting enum, so the same words work in both descriptions.
         EXPECT_EQ(g.sorting, UISorting::Alphabetic);
         EXPECT_FALSE(g.hideInactive);
         EXPECT_EQ(g.pivot, Pivot::Center);
       }},
      {"UITable", R"({"columns": 4, "direction": "Up", "padding": [2, 3], "sorting": "Vertical", "repositionNow": true})",
       [](Component& c) {
         auto& t = dynamic_cast<UITable&>(c);
         EXPECT_EQ(t.columns, 4);
         EXPECT_EQ(t.direction, UITable::Direction::Up);
         EXPECT_EQ(t.padding, Vector2(2, 3));
         EXPECT_EQ(t.sorting, UISorting::Vertical);
         // The request for a layout is still pending here, since the component is made disabled.
         EXPECT_TRUE(t.repositionNow);
       }},
      {"UIScrollView", R"({"movement": "Unrestricted", "restrictWithinPanel": false})",
       [](Component& c) {
         auto& v = dynamic_cast<UIScrollView&>(c);
         EXPECT_EQ(v.movement, UIScrollView::Movement::Unrestricted);
         EXPECT_FALSE(v.restrictWithinPanel);
       }},
      {"UIDragScrollView", "{}", [](Component& c) { EXPECT_NE(dynamic_cast<UIDragScrollView*>(&c), nullptr); }},
      {"UIInput", R"({"value": "abcdef", "characterLimit": 3, "defaultText": "d", "onSubmit": [{"method": "Go"}]})",
       [](Component& c) {
         auto& i = dynamic_cast<UIInput&>(c);
         // The limit cuts the initial value too, although it comes after the value in the
         // description: "abcdef" becomes "abc".
         EXPECT_EQ(i.Value(), "abc");
         EXPECT_EQ(i.defaultText, "d");
         EXPECT_EQ(i.onSubmit.size(), 1u);
       }},
      {"UIButton", R"({"isEnabled": false, "onClick": [{"method": "A"}, {"method": "B"}]})",
       [](Component& c) {
         auto& b = dynamic_cast<UIButton&>(c);
         // A field of the button itself, apart from the "enabled" entry that the loop below writes
         // for the component.
         EXPECT_FALSE(b.isEnabled);
         EXPECT_EQ(b.onClick.size(), 2u);
       }},
      {"UIEventListener", "{}", [](Component& c) { EXPECT_NE(dynamic_cast<UIEventListener*>(&c), nullptr); }},
      {"TypewriterEffect", R"({"charsPerSecond": 15, "delayOnPeriod": 0.1, "delayOnNewLine": 0.2, "keepFullDimensions": true})",
       [](Component& c) {
         auto& t = dynamic_cast<TypewriterEffect&>(c);
         EXPECT_EQ(t.charsPerSecond, 15);
         EXPECT_FLOAT_EQ(t.delayOnNewLine, 0.2f);
         EXPECT_TRUE(t.keepFullDimensions);
       }},
      {"TweenPosition", R"({"from": [1, 2, 3], "to": [4, 5, 6], "worldSpace": true, "duration": 2, "delay": 0.5, "style": "PingPong",
                           "method": "EaseOut", "ignoreTimeScale": false, "tweenGroup": 1, "animationCurve": [[0, 0, 2, 2], [1, 1]],
                           "onFinished": [{"method": "Done"}]})",
       [](Component& c) {
         // from, to and worldSpace are read together with the timing fields, the style, the curve
         // and the handlers, which are tested on this tween as an example for the shorter rows
         // below.
         auto& t = dynamic_cast<TweenPosition&>(c);
         EXPECT_EQ(t.from, Vector3(1, 2, 3));
         EXPECT_EQ(t.to, Vector3(4, 5, 6));
         EXPECT_TRUE(t.worldSpace);
         EXPECT_FLOAT_EQ(t.duration, 2.0f);
         EXPECT_FLOAT_EQ(t.delay, 0.5f);
         EXPECT_EQ(t.style, UITweener::Style::PingPong);
         EXPECT_EQ(t.method, UITweener::Method::EaseOut);
         EXPECT_FALSE(t.ignoreTimeScale);
         EXPECT_EQ(t.tweenGroup, 1);
         // A key may have two numbers or four, and one curve can mix both forms.
         EXPECT_EQ(t.animationCurve.Keys().size(), 2u);
         EXPECT_EQ(t.onFinished.size(), 1u);
       }},
      {"TweenScale", R"({"from": [0, 0, 0], "to": [2, 2, 2]})",
       [](Component& c) { EXPECT_EQ(dynamic_cast<TweenScale&>(c).to, Vector3(2, 2, 2)); }},
      {"TweenRotation", R"({"from": [0, 0, 0], "to": [0, 0, 180]})",
       [](Component& c) { EXPECT_EQ(dynamic_cast<TweenRotation&>(c).to, Vector3(0, 0, 180)); }},
      {"TweenAlpha", R"({"from": 1, "to": 0.5})",
       [](Component& c) { EXPECT_FLOAT_EQ(dynamic_cast<TweenAlpha&>(c).to, 0.5f); }},
      {"TweenColor", R"({"from": "ffffff", "to": [1, 0, 0, 1]})",
       [](Component& c) { EXPECT_EQ(dynamic_cast<TweenColor&>(c).to, Color::Red()); }},
      {"TweenFill", R"({"from": 0, "to": 1})",
       [](Component& c) { EXPECT_FLOAT_EQ(dynamic_cast<TweenFill&>(c).from, 0.0f); }},
  };
  for (const auto& c : cases) {
    // Asserted before anything is built, so an unregistered type ends the test with its name
    // rather than failing later on a missing component.
    ASSERT_TRUE(ComponentRegistry::Instance().Contains(c.type)) << c.type;
    // Must come before Make: every row uses the object name "W", and a restart keeps the object of
    // one row away from the next.
    Restart();
    // Disabled, so that frame-driven kinds keep what was read.
    auto& o = Make(std::string(R"({"name": "W", "components": [{"type": ")") + c.type + R"(", "enabled": false, "fields": )" +
                   c.fields + "}]}");
    // Guards the index below. It also shows that making this one component adds no other to the
    // object.
    ASSERT_EQ(o.Components().size(), 1u) << c.type;
    // Adds the type name to any failure inside the check, where it could not be seen otherwise. It
    // holds until the end of this pass of the loop.
    SCOPED_TRACE(c.type);
    c.check(*o.Components()[0]);
  }
}

}  // namespace
