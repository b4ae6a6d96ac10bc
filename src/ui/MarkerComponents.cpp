/*
 * Registers four behaviour-free components so that templates can name them, and reads the single
 * field one of them has.
 */
#include "ui/MarkerComponents.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/UIFields.h"

namespace ZarnGameUI {

ZARN_COMPONENT(NewerCardItem);
ZARN_COMPONENT(ChangeSoftFade);
ZARN_COMPONENT(CheckAnchor);
ZARN_COMPONENT(ChangeSortOrder);

void ChangeSortOrder::Deserialize(const zarn::io::Json& json) { zarn::ui::Fields(json, "ChangeSortOrder").Read("AddNum", AddNum); }

}  // namespace ZarnGameUI
