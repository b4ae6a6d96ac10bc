/*
 * Registers MainSceneActorEvent with the engine's component registry through ZARN_COMPONENT.
 */
#include "ui/city/MainSceneActorEvent.h"

#include "platform/engine/ComponentRegistry.h"
#include "ui/city/MainSceneUI.h"

namespace ZarnGameUI {

ZARN_COMPONENT(MainSceneActorEvent);

}  // namespace ZarnGameUI
