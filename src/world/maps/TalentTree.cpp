/*
 * Runs a tree of levelled nodes and shows each node's state through its mask, level label and
 * active marker. UpLevel raises a node and SetState does the rest: a node at its maximum becomes
 * Full and opens its locked neighbours across the lines. The manager holds the node list and
 * closes competing choices. The line sprites are more than a look, because CheckState reads them
 * back to tell whether a node without levels has been reached.
 */
#include "world/maps/TalentTree.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Json.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"

#include <fmt/format.h>

namespace ZarnAux {

using zarn::engine::Log;
using zarn::engine::SceneObject;

namespace {

constexpr const char* kWhite = "[ffffff]";
constexpr const char* kGreen = "[17ff00]";

// Disable counts as open because SetOtherActiveNodeDisable makes it out of Active only: the node
// had been reached, so its lines keep LINE_2.
bool IsOpen(TalentNodeState state) {
  return state == TalentNodeState::Unlock || state == TalentNodeState::Full || state == TalentNodeState::Active ||
         state == TalentNodeState::Disable;
}

void SetActive(SceneObject* object, bool active) {
  if (object) object->SetActive(active);
}

}  // namespace

// ---------------------------------------------------------------- nodes

void TalentNodeBehaviour::OnCreated() {
  MapNodeBase::OnCreated();
  FindParts();
  SetActive(Object().FindChild("Name"), false);
}

// Fills only the references that are still empty, so it can be called repeatedly. UpLevel,
// ResetData and CheckState call it again in case a part was not there at creation. The manager is
// looked for on the parent object.
void TalentNodeBehaviour::FindParts() {
  if (!_mask.Get()) {
    if (SceneObject* o = Object().FindChild("Mask")) _mask = o->GetComponent<zarn::ui::UISprite>();
  }
  if (!_level.Get()) {
    if (SceneObject* o = Object().FindChild("LevelPanel/Level")) _level = o->GetComponent<zarn::ui::UILabel>();
  }
  if (!_active.Get()) _active = ObjectRef(Object().FindChild("Active"));
  if (!_tnmBehaviour.Get() && Object().Parent()) _tnmBehaviour = Object().Parent()->GetComponent<TalentNodeManagerBehaviour>();
}

void TalentNodeBehaviour::Show(bool mask, bool level, bool active) {
  if (_mask.Get()) _mask->Object().SetActive(mask);
  if (_level.Get()) _level->Object().SetActive(level);
  SetActive(_active.Get(), active);
}

void TalentNodeBehaviour::SetLevelText(const char* colour) {
  if (_level.Get()) _level->SetText(fmt::format("{}{}/{}", colour, CurrLevel, MaxLevel));
}

// Lock and Disable look the same on screen and differ only in NodeState.
void TalentNodeBehaviour::SetState(TalentNodeState state) {
  switch (state) {
    case TalentNodeState::Lock:
    case TalentNodeState::Disable:
      NodeState = state;
      Show(true, false, false);
      return;
    case TalentNodeState::Active:
      NodeState = state;
      Show(false, false, true);
      return;
    case TalentNodeState::Unlock:
      Show(false, true, false);
      // At level 2 of 3 the node stays in Unlock with a white 2/3; at 3 of 3 it falls through to
      // Full and a green 3/3.
      if (CurrLevel != MaxLevel) {
        NodeState = TalentNodeState::Unlock;
        SetLevelText(kWhite);
        return;
      }
      [[fallthrough]];
    case TalentNodeState::Full:
      // Set before the neighbours are opened, because the lines read this node's state to choose
      // their sprite.
      NodeState = TalentNodeState::Full;
      Show(false, true, false);
      SetLevelText(kGreen);
      UnlockRelativeTalent();
      return;
  }
}

void TalentNodeBehaviour::UpLevel() {
  FindParts();
  if (NodeState == TalentNodeState::Unlock) {
    if (MaxLevel >= CurrLevel + 1) {
      ++CurrLevel;
      // Unlock is requested even at the maximum, since SetState itself turns that into Full.
      SetState(TalentNodeState::Unlock);
    }
  } else if (NodeState == TalentNodeState::Active) {
    // A maximum the first level does not fit under is an authoring slip: the
    // node would read 1/0.
    if (MaxLevel < CurrLevel + 1) {
      Log::Error("talent node {}: level {} of {} cannot go up", Object().Name(), CurrLevel, MaxLevel);
      return;
    }
    ++CurrLevel;
    // The node has to leave Active before the manager is called, or it would be closed along with
    // the others.
    SetState(TalentNodeState::Unlock);
    if (_tnmBehaviour.Get()) _tnmBehaviour->SetOtherActiveNodeDisable();
  }
}

// A neighbour that becomes Active does not open its own neighbours, so the change reaches just one
// line far.
void TalentNodeBehaviour::UnlockRelativeTalent() {
  RefreshLines();
  for (MapLineBase* base : Lines()) {
    auto* line = dynamic_cast<TalentLineBehaviour*>(base);
    if (!line) continue;
    if (TalentNodeBehaviour* other = line->GetAnotherPoint(&Object()); other && other->NodeState == TalentNodeState::Lock) {
      other->SetState(TalentNodeState::Active);
    }
    // Comes after the neighbour's change: with this node Full and the other one Active, both ends
    // are open and the line gets LINE_2.
    line->ShowLineAndReferenceNode();
  }
}

// Lock and Active change only the node itself, so the manager can reset the nodes in whatever
// order they are listed. The lines are those already collected, as RefreshLines is not called
// here.
void TalentNodeBehaviour::ResetData() {
  FindParts();
  CurrLevel = 0;
  SetState(NodeType == TalentNodeType::Start ? TalentNodeState::Active : TalentNodeState::Lock);
  for (MapLineBase* line : Lines()) {
    if (auto* talent = dynamic_cast<TalentLineBehaviour*>(line)) talent->ResetData();
  }
}

// With the lines collected, a full node and its neighbour at level 0 of 3 may be checked in either
// order. If the full node goes first, it gives the line LINE_2 and the neighbour finds that
// sprite. If the neighbour goes first, it becomes Lock and the full node then opens it.
void TalentNodeBehaviour::CheckState() {
  FindParts();
  if (CurrLevel == MaxLevel) {
    SetState(TalentNodeState::Full);
    return;
  }
  if (CurrLevel > 0 && CurrLevel < MaxLevel) {
    Log::Message("{} : {}", CurrLevel, MaxLevel);
    SetState(TalentNodeState::Unlock);
    return;
  }
  // The label is hidden in both states that can follow, but its text is brought up to date all the
  // same.
  SetLevelText(kWhite);
  bool reached = false;
  for (MapLineBase* line : Lines()) {
    if (auto* talent = dynamic_cast<TalentLineBehaviour*>(line); talent && talent->SpriteName() == TalentLineBehaviour::LINE_2) {
      reached = true;
    }
  }
  SetState(reached || NodeType == TalentNodeType::Start ? TalentNodeState::Active : TalentNodeState::Lock);
}

void TalentNodeBehaviour::Deserialize(const zarn::io::Json& fields) {
  MapNodeBase::Deserialize(fields);
  const zarn::ui::Fields f(fields, "TalentNodeBehaviour");
  // Each name stands at the index of its enum value, so a change to either enum has to be made in
  // these lists too: "Full" is at index 3.
  f.ReadEnum("NodeType", NodeType, {"", "Start", "Normal", "Middle", "High"});
  f.ReadEnum("NodeState", NodeState, {"", "Lock", "Unlock", "Full", "Active", "Disable"});
  f.Read("ItemId", ItemId);
  f.Read("MaxLevel", MaxLevel);
  f.Read("CurrLevel", CurrLevel);
}

// ---------------------------------------------------------------- lines

TalentNodeBehaviour* TalentLineBehaviour::GetAnotherPoint(const SceneObject* point) const {
  // The result is null when that end is empty or its object carries no talent node.
  const ObjectRef& other = point && point == Point1.Get() ? Point2 : Point1;
  return other.Get() ? other->GetComponent<TalentNodeBehaviour>() : nullptr;
}

// The end nodes are only read; what changes is the line's sprite. An end without a talent node
// gives LINE_1. EndsValid has to come first because both points are dereferenced after it.
void TalentLineBehaviour::ShowLineAndReferenceNode() {
  if (!EndsValid()) return;
  const auto* a = Point1->GetComponent<TalentNodeBehaviour>();
  const auto* b = Point2->GetComponent<TalentNodeBehaviour>();
  if (auto* sprite = GetComponent<zarn::ui::UISprite>()) {
    sprite->spriteName = a && b && IsOpen(a->NodeState) && IsOpen(b->NodeState) ? LINE_2 : LINE_1;
  }
}

void TalentLineBehaviour::ResetData() {
  if (auto* sprite = GetComponent<zarn::ui::UISprite>()) sprite->spriteName = LINE_1;
}

std::string TalentLineBehaviour::SpriteName() const {
  const auto* sprite = GetComponent<zarn::ui::UISprite>();
  // A line without a sprite gives an empty name, which is not LINE_2, so CheckState does not count
  // it as reached.
  return sprite ? sprite->spriteName : std::string();
}

// ---------------------------------------------------------------- managers

template <class F>
void TalentNodeManagerBehaviour::ForEachNode(F&& f) const {
  // Empty references and objects without a talent node are skipped, so the list may have gaps.
  for (const ObjectRef& r : NodeList) {
    if (auto* node = r.Get() ? r->GetComponent<TalentNodeBehaviour>() : nullptr) f(*node);
  }
}

void TalentNodeManagerBehaviour::ResetState() {
  ForEachNode([](TalentNodeBehaviour& node) { node.ResetData(); });
}

void TalentNodeManagerBehaviour::RefreshLineReference() {
  ForEachNode([](TalentNodeBehaviour& node) { node.RefreshLines(); });
}

bool TalentNodeManagerBehaviour::CheckUnlockNode() const {
  bool any = false;
  ForEachNode([&any](const TalentNodeBehaviour& node) { any = any || node.NodeState == TalentNodeState::Unlock; });
  return any;
}

// Suppose A, B and C are Active. Raising A to 1/3 puts it in Unlock, so B and C become Disable.
// Raising A to 1/1 makes it Full at once, and with no other node in Unlock, B and C stay Active.
void TalentNodeManagerBehaviour::SetOtherActiveNodeDisable() {
  const bool unlocking = CheckUnlockNode();
  Log::Message("talent tree: a node in Unlock: {}", unlocking);
  if (!unlocking) return;
  ForEachNode([](TalentNodeBehaviour& node) {
    if (node.NodeState == TalentNodeState::Active) node.SetState(TalentNodeState::Disable);
  });
}

void TalentNodeManagerBehaviour::Deserialize(const zarn::io::Json& fields) { ReadPaths(fields, "NodeList", "TalentNodeManagerBehaviour", paths_); }
void TalentNodeManagerBehaviour::OnCreated() { ResolvePaths(Object(), paths_, NodeList); }

ZARN_COMPONENT(TalentNodeBehaviour);
ZARN_COMPONENT(TalentLineBehaviour);
ZARN_COMPONENT(TalentNodeManagerBehaviour);
ZARN_COMPONENT(TalentLineManagerBehaviour);

}  // namespace ZarnAux
