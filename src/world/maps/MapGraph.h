#pragma once
// The node and line bases of the secret-area and talent-tree maps. A line is
// a sprite between two end nodes (Point1, Point2); each node keeps the lines
// that have it as an end (ReferenceLines). References are engine handles, so
// a destroyed node or line reads as missing rather than dangling.
//
// The operations the map's controls and authoring tools call by name arrive
// as messages of the widget toolkit (a description-bound delegate naming the
// operation, see UIEvents.h); a name a component does not know is ignored.
//
// Description fields: a line's "Point1" and "Point2", a node's
// "ReferenceLines" and a manager's list, as reference paths (UIFields.h),
// resolved when the component is created.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/JsonFwd.h"
#include "platform/ui/UIEvents.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace ZarnAux {

using ObjectRef = zarn::engine::Handle<zarn::engine::SceneObject>;
using ObjectRefs = std::vector<ObjectRef>;

class MapLineBase;

// Runs the operation of `self` that `message` names, if `operations` has it.
template <class T>
bool RunNamed(T& self, std::string_view message, std::initializer_list<std::pair<std::string_view, void (*)(T&)>> operations) {
  for (const auto& [name, run] : operations) {
    if (name == message) {
      run(self);
      return true;
    }
  }
  return false;
}

class MapNodeBase : public zarn::engine::Component, public zarn::ui::UIEventHandler {
public:
  ObjectRefs ReferenceLines;

  MapNodeBase() { ReferenceLines.reserve(5); }
  // Drops every line that is gone or does not have this node as an end.
  void RefreshLines();
  // The line components of ReferenceLines that are there.
  [[nodiscard]] std::vector<MapLineBase*> Lines() const;

  void Deserialize(const zarn::io::Json& fields) override;
  void OnMessage(std::string_view message) override;

protected:
  void OnCreated() override;

private:
  std::vector<std::string> linePaths_;
};

class MapLineBase : public zarn::engine::Component, public zarn::ui::UIEventHandler {
public:
  ObjectRef Point1;
  ObjectRef Point2;

  // Lays the line between its ends (nothing when an end is missing).
  void RefreshPosition();
  // With both ends set and different: lays the line and adds it to both
  // ends' ReferenceLines (once). Otherwise logs the refusal and changes
  // nothing.
  bool Link();
  // Takes the line out of both ends' ReferenceLines.
  void Delete();
  [[nodiscard]] bool CheckPointReference(const zarn::engine::SceneObject* point) const noexcept;

  void Deserialize(const zarn::io::Json& fields) override;
  void OnMessage(std::string_view message) override;

protected:
  void OnCreated() override;
  // Both ends set and different; logs the refusal otherwise.
  [[nodiscard]] bool EndsValid() const;
  [[nodiscard]] static MapNodeBase* NodeOf(const ObjectRef& point);

private:
  std::string point1Path_, point2Path_;
};

// The lines of a map (description field "LineList", reference paths).
class MapLineManagerBase : public zarn::engine::Component, public zarn::ui::UIEventHandler {
public:
  ObjectRefs LineList;

  MapLineManagerBase() { LineList.reserve(15); }
  // Logs "(<line name>) Point1 or Point2 is null" under "Line Exception" for
  // each line with an end missing (or that is no line at all).
  void CheckReferencePoint() const;

  void Deserialize(const zarn::io::Json& fields) override;
  void OnMessage(std::string_view message) override;

protected:
  void OnCreated() override;

private:
  std::vector<std::string> paths_;
};

// Reading and resolving lists of object references of map components.
void ReadPaths(const zarn::io::Json& fields, const char* key, std::string_view component, std::vector<std::string>& out);
void ResolvePaths(zarn::engine::SceneObject& from, const std::vector<std::string>& paths, ObjectRefs& out);
void NoComponent(const zarn::engine::SceneObject& from, const zarn::engine::SceneObject& object);
// The T components of the objects at the paths; an object without one is
// logged and left out.
template <class T>
void ResolveComponents(zarn::engine::SceneObject& from, const std::vector<std::string>& paths,
                       std::vector<zarn::engine::Handle<T>>& out) {
  ObjectRefs objects;
  ResolvePaths(from, paths, objects);
  for (const ObjectRef& o : objects) {
    if (T* c = o->template GetComponent<T>()) {
      out.emplace_back(c);
    } else {
      NoComponent(from, *o);
    }
  }
}
// The object at a single reference path (none for "").
[[nodiscard]] ObjectRef ResolveRef(zarn::engine::SceneObject& from, const std::string& path);

}  // namespace ZarnAux
