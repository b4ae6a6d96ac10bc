// The engine types the shell's bindings hand to the scripts, as small as the
// shell needs them: scene objects (which the scripts can tap) and cameras (by
// weak handle), 3D vectors and rays (by value).
#include "shell/bindings/BindingAreas.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Ray.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Vector3.h"
#include "platform/script/Class.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/ui/UIEvents.h"

namespace ShellBindings {

using zarn::engine::Camera;
using zarn::engine::Ray;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using zarn::script::Class;

void RegisterEngine(lua_State* L) {
  constexpr const char* ns = "ZarnEngine";

  Class<SceneObject>(L, ns, "SceneObject")
      .Property("name", &SceneObject::Name, &SceneObject::SetName)
      .Property("tag", &SceneObject::Tag, &SceneObject::SetTag)
      .Property("layer", &SceneObject::Layer, &SceneObject::SetLayer)  // outside 0-31: refused, logged
      .ReadOnly("activeSelf", &SceneObject::ActiveSelf)
      .ReadOnly("activeInHierarchy", &SceneObject::ActiveInHierarchy)
      // Reparenting keeps the world pose, as the engine does by default.
      .Property("parent", &SceneObject::Parent, [](SceneObject& object, SceneObject* parent) { object.SetParent(parent); })
      .Method("SetActive", &SceneObject::SetActive)
      .Method("CompareTag", &SceneObject::CompareTag)
      .Method("FindChild", &SceneObject::FindChild)
      // A tap on the object, as the UI camera sends one to the object its hit
      // test found: the click of each active and enabled event handler.
      .Method("Click", [](SceneObject& object) { zarn::ui::SendToHandlers(object, [](zarn::ui::UIEventHandler& h) { h.OnClick(); }); })
      .StaticMethod("Find", &SceneObject::Find)
      .StaticMethod("FindByPath", &SceneObject::FindByPath);

  Class<Vector3>(L, ns, "Vector3")
      .Constructor<>()
      .Constructor<float, float, float>()
      .Property("x", &Vector3::x)
      .Property("y", &Vector3::y)
      .Property("z", &Vector3::z);

  Class<Ray>(L, ns, "Ray")
      .Property("origin", &Ray::origin)
      .Property("direction", &Ray::direction)
      .Method("GetPoint", &Ray::GetPoint);

  Class<Camera>(L, ns, "Camera")
      .Property("enabled", &Camera::Enabled, &Camera::SetEnabled)
      .Property("fieldOfView", &Camera::fieldOfView)
      .Property("orthographic", &Camera::orthographic)
      .Property("orthographicSize", &Camera::orthographicSize)
      .Property("nearClipPlane", &Camera::nearClipPlane)
      .Property("farClipPlane", &Camera::farClipPlane)
      .Property("depth", &Camera::depth)
      .Property("cullingMask", &Camera::cullingMask)
      .Method("WorldToScreenPoint", &Camera::WorldToScreenPoint)
      .Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint)
      .Method("ScreenPointToRay", &Camera::ScreenPointToRay);
}

}  // namespace ShellBindings
