/*
 * Gathers the parts of a plot and counts their ends until the whole plot is over. The parts come
 * from the authored paths or, without any, from the child objects; each calls OnPlotPartEnd when
 * it finishes, and the last call passes control to the plot root.
 */
#include "world/PlotBehaviour.h"

#include "world/PlotManagerBehaviour.h"
#include "world/PlotPartBehaviour.h"

#include "battle/flow/MarkerFields.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Json.h"

namespace ZarnGamePlay {

ZARN_COMPONENT(PlotBehaviour);

void PlotBehaviour::Deserialize(const zarn::io::Json& fields) {
  Name = fields.value("Name", Name);
  Description = fields.value("Description", Description);
  ID = fields.value("ID", ID);
  partPaths_ = MarkerFields::Paths(fields, "PlotPartList");
}

void PlotBehaviour::OnCreated() {
  if (!PlotPartList.empty()) return;
  if (partPaths_.empty()) {
    for (zarn::engine::SceneObject* child : Object().Children()) {
      if (auto* part = child->GetComponent<PlotPartBehaviour>()) PlotPartList.emplace_back(part);
    }
  }
  for (const std::string& path : partPaths_) {
    // An entry is added for each path, whatever it resolves to, so the count of ends is compared
    // with the number of authored paths.
    PlotPartList.push_back(MarkerFields::ResolveComponent<PlotPartBehaviour>(Object(), path, "PlotPartList"));
  }
}

void PlotBehaviour::OnFirstFrame() {
  if (zarn::engine::SceneObject* parent = Object().Parent()) _pmb = zarn::engine::Handle<PlotManagerBehaviour>(parent->GetComponent<PlotManagerBehaviour>());
}

PlotManagerBehaviour* PlotBehaviour::Root() const {
  // The cached handle is set in the first frame; before that, the parent is searched directly.
  if (PlotManagerBehaviour* root = _pmb.Get()) return root;
  zarn::engine::SceneObject* parent = Object().Parent();
  return parent ? parent->GetComponent<PlotManagerBehaviour>() : nullptr;
}

void PlotBehaviour::OnPlotPartEnd() {
  ++_plotPartCount;
  // With three parts, the first two calls return here and the third ends the plot.
  if (_plotPartCount != static_cast<int>(PlotPartList.size())) return;
  Played = true;
  if (PlotManagerBehaviour* root = Root()) root->OnPlotEnd(root->PlotType);
}

}  // namespace ZarnGamePlay
