#pragma once
// Patrols of the secret-area map: a marker that runs clockwise along the
// middle line of an elliptical ring, and the ring mesh it runs on.
#include "world/maps/MapGraph.h"

#include "platform/engine/Vector3.h"

#include <memory>

namespace zarn::engine {
class Mesh;
}

namespace ZarnAux {

// Builds the ring mesh and keeps the last one: asking again with the same
// parameters (the radii and the arc within 1/1000, the same segment count and
// width) gives the cached mesh.
class CircleMeshCreator {
public:
  static constexpr int PRECISION = 1000;

  // radiusX, radiusY: the outer half-axes; the inner edge lies `width`
  // inside them. The arc is centred on the x axis.
  std::shared_ptr<zarn::engine::Mesh> CreateMesh(float radiusX, float radiusY, int segments, float angleDegree, float width);

private:
  [[nodiscard]] bool Matches(float radiusX, float radiusY, int segments, float angleDegree, float width) const noexcept;

  float _radius = 0.0f;       // radiusY
  float _innerRadius = 0.0f;  // radiusX
  int _segments = 0;
  float _angleDegree = 0.0f;
  float _width = 0.0f;
  std::shared_ptr<zarn::engine::Mesh> _cacheMesh;
};

class SecretPatrolBehaviour : public zarn::engine::Component, public zarn::ui::UIEventHandler {
public:
  ObjectRef Route;   // carries the ring mesh; its local position is the centre
  ObjectRef Patrol;  // the marker
  float RadiusX = 100.0f;
  float RadiusY = 200.0f;
  float Speed = 6.0f;  // degrees a second
  float Progress = 0.0f;

  // Builds the ring from the fields and puts it on Route's mesh renderer.
  void CreateRoute();
  // Places the patrol at the arc position of Progress.
  void SetPatrolPos();
  [[nodiscard]] float CurrentAngle() const noexcept { return _currAngle; }
  [[nodiscard]] const CircleMeshCreator& Creator() const noexcept { return _creator; }

  int _segments = 100;
  float _width = 5.0f;
  float _angleDegree = 360.0f;

  void Deserialize(const zarn::io::Json& fields) override;
  void OnMessage(std::string_view message) override;

protected:
  void OnCreated() override;
  void OnFrame() override;

private:
  void PlaceAt(float degrees);

  float _currAngle = 0.0f;
  zarn::engine::Vector3 _myPos;
  CircleMeshCreator _creator;
  std::string routePath_, patrolPath_;
};

class SecretPatrolManagerBehaviour : public zarn::engine::Component {
public:
  ObjectRefs PatrolList;
  SecretPatrolManagerBehaviour() { PatrolList.reserve(2); }
  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;

private:
  std::vector<std::string> paths_;
};

}  // namespace ZarnAux
