/*
 * Hands MaterialRecorder to ZARN_COMPONENT; its methods are all inline in the header.
 */
#include "platform/engine/MaterialRecorder.h"

#include "platform/engine/ComponentRegistry.h"

namespace zarn::engine {

ZARN_COMPONENT(MaterialRecorder);

}  // namespace zarn::engine
