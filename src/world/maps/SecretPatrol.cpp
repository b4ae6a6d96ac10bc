/*
 * Builds a flat elliptical ring mesh for a route object and moves a marker along it. CreateRoute
 * gets the ring from the creator, which reuses its last mesh where it can, and hands it to the
 * route's renderer. PlaceAt turns an angle into a position from the same radii and width, so
 * marker and ring agree. Deserialize only stores paths, which OnCreated turns into object
 * references, so the fields have to be read first.
 */
#include "world/maps/SecretPatrol.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Vector2.h"
#include "platform/io/Json.h"
#include "platform/ui/UIFields.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ZarnAux {

using zarn::engine::Mathf;
using zarn::engine::Mesh;
using zarn::engine::Vector2;
using zarn::engine::Vector3;

namespace {

// The change counts once it reaches a thousandth.
bool Differs(float value, float cached) {
  // The cast drops the fraction towards zero, so changes up and down are treated alike: 100.0004
  // against 100 gives 0 and counts as equal, 100.0025 gives 2 and does not.
  return static_cast<int>((value - cached) * static_cast<float>(CircleMeshCreator::PRECISION)) != 0;
}

}  // namespace

bool CircleMeshCreator::Matches(float radiusX, float radiusY, int segments, float angleDegree, float width) const noexcept {
  // Until a mesh has been built nothing matches, even parameters equal to the zero defaults.
  return _cacheMesh && segments == _segments && !Differs(angleDegree, _angleDegree) && !Differs(radiusY, _radius) &&
         !Differs(radiusX, _innerRadius) && width == _width;
}

std::shared_ptr<Mesh> CircleMeshCreator::CreateMesh(float radiusX, float radiusY, int segments, float angleDegree, float width) {
  if (Matches(radiusX, radiusY, segments, angleDegree, width)) return _cacheMesh;
  _radius = radiusY;
  _innerRadius = radiusX;
  _segments = segments;
  _angleDegree = angleDegree;
  _width = width;

  // At least one segment, so the step below is not divided by zero.
  const int n = std::max(segments, 1);
  const float arc = angleDegree * Mathf::Deg2Rad;
  // Negative, so the points run clockwise from +arc/2 to -arc/2: 360 degrees in 100 segments start
  // at 180 and fall by 3.6 each time.
  const float step = -arc / static_cast<float>(n);
  std::vector<Vector3> vertices;
  std::vector<Vector2> uvs;
  vertices.reserve(static_cast<std::size_t>(2 * n + 2));
  uvs.reserve(vertices.capacity());
  // The texture is mapped flat over the ring's plane, one radius to half the
  // picture, so the ring reads the same way round as the picture.
  const float r = radiusY != 0.0f ? radiusY : 1.0f;
  float t = arc / 2.0f;
  for (int i = 0; i <= n; ++i, t += step) {
    const Vector3 outer(std::cos(t) * radiusX, std::sin(t) * radiusY, 0.0f);
    const Vector3 inner(std::cos(t) * (radiusX - width), std::sin(t) * (radiusY - width), 0.0f);
    for (const Vector3& v : {outer, inner}) {
      vertices.push_back(v);
      // With radii 100 and 200 the outer point at angle 0 gets u = 100 / 200 * 0.5 + 0.5 = 0.75.
      uvs.emplace_back(v.x / r * 0.5f + 0.5f, v.y / r * 0.5f + 0.5f);
    }
  }
  std::vector<int> triangles;
  triangles.reserve(static_cast<std::size_t>(6 * n));
  for (int s = 0; s < n; ++s) {
    const int c = 2 * s;
    // Even indices are outer points and odd ones inner, so segment 0 becomes 0, 1, 3 and 3, 2, 0,
    // both wound the same way.
    triangles.insert(triangles.end(), {c, c + 1, c + 3, c + 3, c + 2, c});
  }
  auto mesh = std::make_shared<Mesh>("SecretPatrolRing");
  mesh->SetVertices(vertices);
  mesh->SetUVs(uvs);
  mesh->SetTriangles(triangles);
  // The cached mesh is replaced, not rewritten, so a renderer still holding the old one sees no
  // change.
  _cacheMesh = std::move(mesh);
  return _cacheMesh;
}

// ---------------------------------------------------------------- patrol

void SecretPatrolBehaviour::CreateRoute() {
  auto mesh = _creator.CreateMesh(RadiusX, RadiusY, _segments, _angleDegree, _width);
  if (!Route.Get()) return;
  auto* renderer = Route->GetComponent<zarn::engine::MeshRenderer>();
  if (!renderer) renderer = Route->AddComponent<zarn::engine::MeshRenderer>();
  if (renderer) renderer->sharedMesh = std::move(mesh);
}

void SecretPatrolBehaviour::PlaceAt(float degrees) {
  if (!Patrol.Get() || !Route.Get()) return;
  // Read again at each call, so the marker follows a route that moves. Half the width off each
  // radius gives the middle line: 100 and 5 give 97.5.
  _myPos = Route->GetTransform().LocalPosition();
  const float theta = degrees * Mathf::Deg2Rad;
  Patrol->GetTransform().SetLocalPosition(Vector3(_myPos.x + (RadiusX - _width / 2.0f) * std::cos(theta),
                                                  _myPos.y + (RadiusY - _width / 2.0f) * std::sin(theta), 0.0f));
}

// Progress 0 is the full angle and 1 is angle 0, so the marker runs clockwise: 0.25 of 360 degrees
// stands at 270.
void SecretPatrolBehaviour::SetPatrolPos() { PlaceAt(_angleDegree * (1.0f - Progress)); }

// The marker is placed before the angle moves, so the first placement is at angle 0. At 6 degrees
// a second a round takes 60 seconds. The angle keeps falling below zero, which sine and cosine
// accept.
void SecretPatrolBehaviour::OnFrame() {
  if (!Patrol.Get()) return;
  PlaceAt(_currAngle);
  _currAngle -= Speed * zarn::engine::Time::DeltaTime();
}

void SecretPatrolBehaviour::OnMessage(std::string_view message) {
  using P = SecretPatrolBehaviour;
  RunNamed<P>(*this, message, {{"CreateRoute", [](P& p) { p.CreateRoute(); }}, {"SetPatrolPos", [](P& p) { p.SetPatrolPos(); }}});
}

void SecretPatrolBehaviour::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "SecretPatrolBehaviour");
  f.Read("Route", routePath_);
  f.Read("Patrol", patrolPath_);
  f.Read("RadiusX", RadiusX);
  f.Read("RadiusY", RadiusY);
  f.Read("Speed", Speed);
  f.Read("Progress", Progress);
  f.Read("segments", _segments);
  f.Read("width", _width);
  f.Read("angleDegree", _angleDegree);
}

void SecretPatrolBehaviour::OnCreated() {
  // An empty path leaves the reference as it was.
  if (!routePath_.empty()) Route = ResolveRef(Object(), routePath_);
  if (!patrolPath_.empty()) Patrol = ResolveRef(Object(), patrolPath_);
}

void SecretPatrolManagerBehaviour::Deserialize(const zarn::io::Json& fields) { ReadPaths(fields, "PatrolList", "SecretPatrolManagerBehaviour", paths_); }
void SecretPatrolManagerBehaviour::OnCreated() { ResolvePaths(Object(), paths_, PatrolList); }

ZARN_COMPONENT(SecretPatrolBehaviour);
ZARN_COMPONENT(SecretPatrolManagerBehaviour);

}  // namespace ZarnAux
