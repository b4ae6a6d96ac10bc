/*
 * Forwards a tap to the panel manager's audio service once initialised and given an id above 0.
 */
#include "ui/UIPlaySound.h"

#include "platform/engine/ComponentRegistry.h"
#include "ui/UIManager.h"
#include "ui/UIManagerServices.h"

namespace ZarnGameUI {

ZARN_COMPONENT(UIPlaySound);

void UIPlaySound::OnClick() {
  if (initialised_ && audioId > 0) UIManager::Services().PlayAudio(audioId);
}

}  // namespace ZarnGameUI
