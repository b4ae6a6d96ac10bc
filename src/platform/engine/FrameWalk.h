#pragma once
// A component whose OnFrame has nothing to do until something changes (a
// widget with no anchored edge) can leave the walk of OnFrame callbacks and
// come back to it later, at no cost to the frames in between. Only OnFrame is
// affected; the component's activity, its other callbacks and its routines
// are not. Without a current engine it does nothing.
// The same goes for OnPhysicsStep and the walk of the fixed steps (a unit's
// part that only works now and then). Either walk keeps creation order: a
// component back in it is called in its place, in the same step or frame
// when the walk has not passed it yet.
namespace zarn::engine {

class Component;

void SetOnFrameWanted(Component& component, bool wanted) noexcept;
void SetOnPhysicsStepWanted(Component& component, bool wanted) noexcept;

}  // namespace zarn::engine
