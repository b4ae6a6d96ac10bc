/*
 * Keeps the look and state of secret-map nodes and of the lines between them. Marking a node as
 * fought sets its type and sprite, then its time, and that in turn reveals the attached lines and
 * the nodes at their ends. A line picks its sprite from the IsDead flags of both ends, so those
 * flags must be current before it is shown. The manager applies battle start and reset to the
 * whole node list, and the main actions can also be triggered by message name.
 */
#include "world/maps/SecretNodeMap.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Json.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"

#include <fmt/format.h>

namespace ZarnAux {

using zarn::engine::SceneObject;

namespace {

void SetSprite(SceneObject& object, const char* name) {
  if (auto* sprite = object.GetComponent<zarn::ui::UISprite>()) sprite->spriteName = name;
}

template <class F>
void ForEachNode(const ObjectRefs& nodes, F&& f) {
  // Destroyed objects and objects without a node component are passed over, so the callback gets a
  // live node.
  for (const ObjectRef& r : nodes) {
    if (auto* node = r.Get() ? r->GetComponent<SecretNodeBehaviour>() : nullptr) f(*node);
  }
}

}  // namespace

std::string FormatNodeTime(int seconds) {
  const int s = seconds < 0 ? 0 : seconds;
  // 125 seconds give "2:05" and -3 gives "0:00". Minutes are not split into hours, so 3600 gives
  // "60:00".
  return fmt::format("{}:{:02}", s / 60, s % 60);
}

// ---------------------------------------------------------------- nodes

void SecretNodeBehaviour::ShowNextNode() {
  // Refreshed before Lines() is walked, so the loop works on the current lines.
  RefreshLines();
  for (MapLineBase* line : Lines()) {
    // Lines of another kind are skipped, as they have no reveal step.
    if (auto* secret = dynamic_cast<SecretLineBehaviour*>(line)) secret->ShowLineAndReferenceNode();
  }
}

void SecretNodeBehaviour::SetFought(SecretNodeTypes type, const char* sprite) {
  // Boss nodes keep their own sprite and type when fought, yet are still marked dead and timed
  // below.
  if (NodeType != SecretNodeTypes::HiddenBoss && NodeType != SecretNodeTypes::FinalBoss) {
    SetSprite(Object(), sprite);
    NodeType = type;
  }
  // Must come before SetTime, which redraws the lines: with the flag still false, a line between
  // two beaten nodes would get LINE_1.
  IsDead = true;
  // Starts the label at "0:01"; a later SetTime can replace it with the real time.
  SetTime(1);
}

void SecretNodeBehaviour::SetState_P1() { SetFought(SecretNodeTypes::MyBattle, MYPOINT); }
void SecretNodeBehaviour::SetState_P2() { SetFought(SecretNodeTypes::MateBattle, MATEPOINT); }

void SecretNodeBehaviour::SetTime(int time) {
  _usedTime = time;
  if (SceneObject* label = Object().FindChild("Label")) {
    if (auto* text = label->GetComponent<zarn::ui::UILabel>()) text->SetText(FormatNodeTime(time));
    label->SetActive(true);
  }
  // Runs even when there is no label, so setting a time also reveals the neighbouring nodes.
  ShowNextNode();
}

void SecretNodeBehaviour::ResetState() {
  // Only a fought type needs undoing. Bosses never took one in SetFought, so they keep their
  // sprite and just lose the label and the dead flag.
  if (NodeType == SecretNodeTypes::MyBattle || NodeType == SecretNodeTypes::MateBattle) {
    SetSprite(Object(), NORMAL);
    // The fight overwrote the type, so IsStartPoint is what remembers that this node was a start.
    NodeType = IsStartPoint ? SecretNodeTypes::StartPoint : SecretNodeTypes::NormalMonster;
  }
  if (SceneObject* label = Object().FindChild("Label")) label->SetActive(false);
  IsDead = false;
}

void SecretNodeBehaviour::SetNameDisplay(bool state) {
  // Relies on the order of the enum: types outside StartPoint to MateBattle leave the name as it
  // is.
  if (NodeType < SecretNodeTypes::StartPoint || NodeType > SecretNodeTypes::MateBattle) return;
  if (SceneObject* name = Object().FindChild("Name")) name->SetActive(state);
}

void SecretNodeBehaviour::SetLinesActive(bool active) {
  for (const ObjectRef& r : ReferenceLines) {
    if (r.Get()) r->SetActive(active);
  }
}

void SecretNodeBehaviour::HideLine() { SetLinesActive(false); }
void SecretNodeBehaviour::ShowLine() { SetLinesActive(true); }

void SecretNodeBehaviour::Deserialize(const zarn::io::Json& fields) {
  MapNodeBase::Deserialize(fields);
  const zarn::ui::Fields f(fields, "SecretNodeBehaviour");
  f.ReadEnum("NodeType", NodeType, {"", "StartPoint", "NormalMonster", "MyBattle", "MateBattle", "HiddenBoss", "FinalBoss"});
  f.Read("IsStartPoint", IsStartPoint);
  f.Read("IsDead", IsDead);
}

void SecretNodeBehaviour::OnMessage(std::string_view message) {
  using N = SecretNodeBehaviour;
  // Names not listed here go on to the base class, so a new action has to be added to this table
  // to be reachable by message.
  if (RunNamed<N>(*this, message,
                  {{"ShowNextNode", [](N& n) { n.ShowNextNode(); }},
                   {"SetState_P1", [](N& n) { n.SetState_P1(); }},
                   {"SetState_P2", [](N& n) { n.SetState_P2(); }},
                   {"ResetState", [](N& n) { n.ResetState(); }},
                   {"HideLine", [](N& n) { n.HideLine(); }},
                   {"ShowLine", [](N& n) { n.ShowLine(); }}})) {
    return;
  }
  MapNodeBase::OnMessage(message);
}

// ---------------------------------------------------------------- lines

void SecretLineBehaviour::ShowLineAndReferenceNode() {
  if (!EndsValid()) return;
  const auto* a = Point1->GetComponent<SecretNodeBehaviour>();
  const auto* b = Point2->GetComponent<SecretNodeBehaviour>();
  // LINE_2 needs a dead node at both ends; an end that is alive, or has no node component, gives
  // LINE_1. With one end beaten the line shows LINE_1, and beating the other redraws it as LINE_2.
  SetSprite(Object(), a && b && a->IsDead && b->IsDead ? LINE_2 : LINE_1);
  Object().SetActive(true);
  Point1->SetActive(true);
  Point2->SetActive(true);
}

void SecretLineBehaviour::OnMessage(std::string_view message) {
  if (!RunNamed<SecretLineBehaviour>(*this, message, {{"ShowLineAndReferenceNode", [](SecretLineBehaviour& l) { l.ShowLineAndReferenceNode(); }}})) {
    MapLineBase::OnMessage(message);
  }
}

// ---------------------------------------------------------------- managers

void SecretNodeManagerBehaviour::StartBattle() {
  ForEachNode(NodeList, [](SecretNodeBehaviour& node) {
    node.HideLine();
    // The test uses the current type, so a start point already marked MyBattle or MateBattle is
    // hidden like the others.
    if (node.NodeType != SecretNodeTypes::StartPoint) node.Object().SetActive(false);
  });
}

void SecretNodeManagerBehaviour::ResetState() {
  ForEachNode(NodeList, [](SecretNodeBehaviour& node) {
    // Undoes StartBattle first, bringing objects and lines back, and then clears the fight state
    // of the node.
    node.Object().SetActive(true);
    node.ShowLine();
    node.ResetState();
  });
}

void SecretNodeManagerBehaviour::RefreshLineReference() {
  ForEachNode(NodeList, [](SecretNodeBehaviour& node) { node.RefreshLines(); });
}

void SecretNodeManagerBehaviour::OnMessage(std::string_view message) {
  using M = SecretNodeManagerBehaviour;
  // The result is not used: a name outside the table is ignored, with no base handler to pass it
  // to.
  RunNamed<M>(*this, message,
              {{"StartBattle", [](M& m) { m.StartBattle(); }},
               {"ResetState", [](M& m) { m.ResetState(); }},
               {"RefreshLineReference", [](M& m) { m.RefreshLineReference(); }}});
}

void SecretNodeManagerBehaviour::Deserialize(const zarn::io::Json& fields) { ReadPaths(fields, "NodeList", "SecretNodeManagerBehaviour", paths_); }
void SecretNodeManagerBehaviour::OnCreated() { ResolvePaths(Object(), paths_, NodeList); }

ZARN_COMPONENT(SecretNodeBehaviour);
ZARN_COMPONENT(SecretLineBehaviour);
ZARN_COMPONENT(SecretNodeManagerBehaviour);
ZARN_COMPONENT(SecretLineManagerBehaviour);

}  // namespace ZarnAux
