#pragma once
// A short effect under a widget: a copy of the template at `path` from the
// object pool, placed at the widget's centre at full size and given back to
// the pool after `seconds` of game time. Nothing without a pool; a widget
// gone before the copy is ready gets nothing, and the copy goes back.
#include <string_view>

namespace zarn::engine {
class SceneObject;
}

namespace ZarnGameUI {

void PlayPooledEffect(zarn::engine::SceneObject& under, std::string_view path, float seconds);

}  // namespace ZarnGameUI
