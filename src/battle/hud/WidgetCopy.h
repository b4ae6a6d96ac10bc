#pragma once
// A copy of a live widget object, for the rows the battle panel grows from a
// model child of its template (energy balls, boss skill timers): the object
// tree with names, active states and local poses, and on each object the
// sprite, texture, label or plain widget it carries with its look (size,
// pivot, depth, colour, sprite, texture, text) and a colour tween. Other
// components are not copied; the caller adds what the copy needs.
namespace zarn::engine {
class SceneObject;
}

namespace ZarnGameUI {

// The copy, made under `parent` as its last child.
zarn::engine::SceneObject& CopyWidgetObject(const zarn::engine::SceneObject& model, zarn::engine::SceneObject& parent);

}  // namespace ZarnGameUI
