/*
 * Plays a tip's tweens and rewinds them, using the end of the alpha tween as the signal to hide.
 * Without a UIPanel nothing starts; without an alpha tween nothing here calls OnFinish.
 */
#include "ui/TextTips.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UITweener.h"

namespace ZarnGameUI {

ZARN_COMPONENT(TextTips);

void TextTips::PlayTextTips() {
  if (!GetComponent<zarn::ui::UIPanel>()) return;
  Object().SetActive(true);
  auto* alpha = GetComponent<zarn::ui::TweenAlpha>();
  if (alpha) {
    // Cleared first so that replaying a running tip leaves one callback, not two.
    alpha->onFinished.clear();
    alpha->onFinished.emplace_back([self = zarn::engine::Handle<TextTips>(this)] {
      if (TextTips* tips = self.Get()) tips->OnFinish();
    });
    alpha->PlayForward();
  }
  if (auto* position = GetComponent<zarn::ui::TweenPosition>()) position->PlayForward();
}

void TextTips::OnFinish() {
  Object().SetActive(false);
  if (auto* position = GetComponent<zarn::ui::TweenPosition>()) position->ResetToBeginning();
  if (auto* alpha = GetComponent<zarn::ui::TweenAlpha>()) {
    alpha->ResetToBeginning();
    alpha->onFinished.clear();
  }
}

}  // namespace ZarnGameUI
