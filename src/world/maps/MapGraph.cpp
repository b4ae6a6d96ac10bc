/*
 * Keeps lines and nodes referring to each other. A line names its two end objects, and each end
 * node lists the lines that touch it; Link adds those entries, Delete removes them and
 * RefreshLines drops stale ones. Deserialize only stores reference paths, and OnCreated turns them
 * into handles, so it has to run afterwards. Resolving a line's ends does not link it: the nodes'
 * lists change only through their own paths or a call to Link.
 */
#include "world/maps/MapGraph.h"

#include "world/maps/MapLine.h"

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Json.h"
#include "platform/ui/UIFields.h"

#include <algorithm>

namespace ZarnAux {

using zarn::engine::Log;
using zarn::engine::SceneObject;

namespace {

// Compares the live objects behind the handles, so an entry whose object was destroyed reads as
// null and matches no existing object.
bool Holds(const ObjectRefs& list, const SceneObject* object) {
  return std::any_of(list.begin(), list.end(), [object](const ObjectRef& r) { return r.Get() == object; });
}

void Drop(ObjectRefs& list, const SceneObject* object) {
  std::erase_if(list, [object](const ObjectRef& r) { return r.Get() == object; });
}

}  // namespace

void ReadPaths(const zarn::io::Json& fields, const char* key, std::string_view component, std::vector<std::string>& out) {
  zarn::ui::Fields(fields, component).Read(key, out);
}

void ResolvePaths(SceneObject& from, const std::vector<std::string>& paths, ObjectRefs& out) {
  for (const std::string& path : paths) {
    // Results are appended and missing ones skipped, so positions can shift: with three paths and
    // nothing at the second, the third object lands at index 1 of an empty list.
    if (SceneObject* o = zarn::ui::ResolvePath(from, path)) {
      out.emplace_back(o);
    } else {
      Log::Warning("{}: nothing at \"{}\"", from.Name(), path);
    }
  }
}

void NoComponent(const SceneObject& from, const SceneObject& object) {
  Log::Warning("{}: {} does not carry the component", from.Name(), object.Name());
}

ObjectRef ResolveRef(SceneObject& from, const std::string& path) {
  // A path that finds nothing also gives an empty reference, with no log from here.
  return path.empty() ? ObjectRef() : ObjectRef(zarn::ui::ResolvePath(from, path));
}

// ---------------------------------------------------------------- nodes

void MapNodeBase::RefreshLines() {
  // Line ends refer to scene objects, not components, so the comparison uses the node's object.
  const SceneObject* self = &Object();
  std::erase_if(ReferenceLines, [self](const ObjectRef& r) {
    const MapLineBase* line = r.Get() ? r->GetComponent<MapLineBase>() : nullptr;
    return !line || !line->CheckPointReference(self);
  });
}

std::vector<MapLineBase*> MapNodeBase::Lines() const {
  std::vector<MapLineBase*> out;
  for (const ObjectRef& r : ReferenceLines) {
    // Skips entries without a line component but leaves them in ReferenceLines, unlike
    // RefreshLines.
    if (auto* line = r.Get() ? r->GetComponent<MapLineBase>() : nullptr) out.push_back(line);
  }
  return out;
}

void MapNodeBase::OnMessage(std::string_view message) {
  RunNamed<MapNodeBase>(*this, message, {{"RefreshLines", [](MapNodeBase& n) { n.RefreshLines(); }}});
}

void MapNodeBase::Deserialize(const zarn::io::Json& fields) { ReadPaths(fields, "ReferenceLines", TypeName(), linePaths_); }

void MapNodeBase::OnCreated() {
  ResolvePaths(Object(), linePaths_, ReferenceLines);
  // The paths have served their purpose, and clearing them keeps a repeated call from appending
  // the same lines again.
  linePaths_.clear();
}

// ---------------------------------------------------------------- lines

MapNodeBase* MapLineBase::NodeOf(const ObjectRef& point) { return point.Get() ? point->GetComponent<MapNodeBase>() : nullptr; }

bool MapLineBase::EndsValid() const {
  // Two handles to one object are refused as well, since such a line would have no length. The log
  // text is the same for a missing end.
  if (!Point1.Get() || !Point2.Get() || Point1.Get() == Point2.Get()) {
    Log::Error("Link Exception: Point1 or Point2 is same or null");
    return false;
  }
  return true;
}

void MapLineBase::RefreshPosition() {
  if (!Point1.Get() || !Point2.Get()) return;
  // These are local positions, so they are comparable only when both ends share a parent space.
  ApplyMapLine(Object(), LayMapLine(Point1->GetTransform().LocalPosition(), Point2->GetTransform().LocalPosition()));
}

bool MapLineBase::Link() {
  // Checked before anything is touched, so a refused link leaves the line and both lists
  // unchanged.
  if (!EndsValid()) return false;
  RefreshPosition();
  for (const ObjectRef* end : {&Point1, &Point2}) {
    // The Holds test keeps a second Link from adding the line twice. An end without a node
    // component is passed over, and Link still returns true.
    if (MapNodeBase* node = NodeOf(*end); node && !Holds(node->ReferenceLines, &Object())) {
      node->ReferenceLines.emplace_back(&Object());
    }
  }
  return true;
}

// Only the nodes' lists change. Point1, Point2 and the line object stay, so a later Link can add
// the line again.
void MapLineBase::Delete() {
  for (const ObjectRef* end : {&Point1, &Point2}) {
    if (MapNodeBase* node = NodeOf(*end)) Drop(node->ReferenceLines, &Object());
  }
}

bool MapLineBase::CheckPointReference(const SceneObject* point) const noexcept {
  // Null is ruled out first, because an unset end also reads as null and would otherwise match it.
  return point && (point == Point1.Get() || point == Point2.Get());
}

void MapLineBase::OnMessage(std::string_view message) {
  // Operations return nothing, so the result of Link is dropped here and a refusal shows only in
  // the log.
  RunNamed<MapLineBase>(*this, message,
                        {{"RefreshPosition", [](MapLineBase& l) { l.RefreshPosition(); }},
                         {"Link", [](MapLineBase& l) { l.Link(); }},
                         {"Delete", [](MapLineBase& l) { l.Delete(); }}});
}

void MapLineBase::Deserialize(const zarn::io::Json& fields) {
  const std::string component = TypeName();
  const zarn::ui::Fields f(fields, component);
  f.Read("Point1", point1Path_);
  f.Read("Point2", point2Path_);
}

void MapLineBase::OnCreated() {
  // An empty path leaves the end alone, so one set from code before creation is kept.
  if (!point1Path_.empty()) Point1 = ResolveRef(Object(), point1Path_);
  if (!point2Path_.empty()) Point2 = ResolveRef(Object(), point2Path_);
}

void MapLineManagerBase::Deserialize(const zarn::io::Json& fields) { ReadPaths(fields, "LineList", TypeName(), paths_); }
void MapLineManagerBase::OnMessage(std::string_view message) {
  RunNamed<MapLineManagerBase>(*this, message, {{"CheckReferencePoint", [](MapLineManagerBase& m) { m.CheckReferencePoint(); }}});
}
void MapLineManagerBase::OnCreated() { ResolvePaths(Object(), paths_, LineList); }

void MapLineManagerBase::CheckReferencePoint() const {
  for (const ObjectRef& r : LineList) {
    // A destroyed entry is skipped silently, as there is no object left to name in the log.
    if (!r.Get()) continue;
    const MapLineBase* line = r->GetComponent<MapLineBase>();
    // Checks only for missing ends. A line whose two ends are the same object passes here but is
    // refused by Link.
    if (!line || !line->Point1.Get() || !line->Point2.Get()) {
      Log::Error("Line Exception: ({}) Point1 or Point2 is null", r->Name());
    }
  }
}

}  // namespace ZarnAux
