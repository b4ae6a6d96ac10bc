/*
 * Tells whether two spheres, capsules or oriented boxes touch, and how far along a ray one of them
 * is first met. Overlaps sorts the pair by kind and reduces every pairing but box against box to a
 * squared distance compared with a reach. RayDistance hands the ray to one routine per kind, and
 * the capsule's builds on the sphere's. Neither reads min or max, so ComputeBounds need not run
 * before them. Box axes must be unit length and perpendicular, because coordinates are taken by
 * plain dot products.
 */
#include "platform/engine/detail/Geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zarn::engine::detail {
namespace {

// Compared with squared lengths and products of them: a segment counts as a point when shorter
// than about 1e-6, not 1e-12.
constexpr float kParallel = 1e-12f;
// Tolerance of the touching tests: shapes that meet exactly count as touching
// even after rounding.
constexpr float kTouch = 1e-6f;

float Component(const Vector3& v, int i) noexcept { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

// Sums the squares of the parts of the point that lie beyond the faces, so a point inside gives
// exactly 0. With half extents 1, 1, 1, local coordinates 3, -2, 0.5 leave 2, -1, 0 and give 5.
float PointBoxSqrDistance(const Vector3& p, const WorldShape& box) noexcept {
  Vector3 local = p - box.center;
  float sqr = 0.0f;
  for (int i = 0; i < 3; ++i) {
    float d = Vector3::Dot(local, box.axes[i]);
    float h = Component(box.halfExtents, i);
    float excess = d > h ? d - h : (d < -h ? d + h : 0.0f);
    sqr += excess * excess;
  }
  return sqr;
}

// The distance from a point on a line to a convex box is convex along the
// line, so a golden-section search finds the segment's nearest point.
float SegmentBoxSqrDistance(const Vector3& a, const Vector3& b, const WorldShape& box) noexcept {
  Vector3 d = b - a;
  auto f = [&](float t) { return PointBoxSqrDistance(a + d * t, box); };
  if (d.SqrMagnitude() < kParallel) return f(0.0f);
  // This ratio lets each cut reuse one inner point, so a step costs one evaluation. On 0..1 the
  // points are 0.382 and 0.618; cutting to 0..0.618 makes the old 0.382 the new upper point, as
  // 0.618 * 0.618 = 0.382.
  constexpr float kInvPhi = 0.6180339887f;
  float lo = 0.0f, hi = 1.0f;
  float x1 = hi - kInvPhi * (hi - lo), x2 = lo + kInvPhi * (hi - lo);
  float f1 = f(x1), f2 = f(x2);
  // A value of 0 means the segment enters the box and nothing smaller exists. Otherwise 40 cuts
  // leave an interval of about 4e-9, below float precision near 1.
  for (int i = 0; i < 40 && f1 > 0.0f && f2 > 0.0f; ++i) {
    if (f1 < f2) {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - kInvPhi * (hi - lo);
      f1 = f(x1);
    } else {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + kInvPhi * (hi - lo);
      f2 = f(x2);
    }
  }
  // The search samples inside the interval, so a minimum at an end is only approached; the ends
  // are evaluated here.
  return std::min({f1, f2, f(0.0f), f(1.0f)});
}

// Separating-axis test of two oriented boxes (the 15 axes of face normals and
// edge cross products).
bool BoxesOverlap(const WorldShape& s, const WorldShape& t) noexcept {
  float r[3][3], absR[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r[i][j] = Vector3::Dot(s.axes[i], t.axes[j]);
      // The padding matters when two edges are nearly parallel: their cross product almost
      // vanishes, both sides of the test are near 0, and rounding alone could show a gap.
      absR[i][j] = std::fabs(r[i][j]) + 1e-6f;
    }
  }
  Vector3 d = t.center - s.center;
  // The centre offset in the frame of s; the offsets along the other axes are built from it and r.
  float tr[3] = {Vector3::Dot(d, s.axes[0]), Vector3::Dot(d, s.axes[1]), Vector3::Dot(d, s.axes[2])};
  float ha[3] = {s.halfExtents.x, s.halfExtents.y, s.halfExtents.z};
  float hb[3] = {t.halfExtents.x, t.halfExtents.y, t.halfExtents.z};
  for (int i = 0; i < 3; ++i) {
    float rb = hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2];
    if (std::fabs(tr[i]) > ha[i] + rb + kTouch) return false;
  }
  for (int j = 0; j < 3; ++j) {
    float ra = ha[0] * absR[0][j] + ha[1] * absR[1][j] + ha[2] * absR[2][j];
    float dist = tr[0] * r[0][j] + tr[1] * r[1][j] + tr[2] * r[2][j];
    if (std::fabs(dist) > ra + hb[j] + kTouch) return false;
  }
  for (int i = 0; i < 3; ++i) {
    int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      // On the cross product of edge i of s and edge j of t, neither of those edges adds to its
      // box's radius, so two half extents per box remain. Radii and distance share the factor of
      // the axis length, so it is not normalised.
      float ra = ha[i1] * absR[i2][j] + ha[i2] * absR[i1][j];
      float rb = hb[j1] * absR[i][j2] + hb[j2] * absR[i][j1];
      float dist = tr[i2] * r[i1][j] - tr[i1] * r[i2][j];
      if (std::fabs(dist) > ra + rb + kTouch) return false;
    }
  }
  return true;
}

std::optional<float> RaySphere(const Ray& ray, const Vector3& c, float radius) noexcept {
  Vector3 m = ray.origin - c;
  float a = Vector3::Dot(ray.direction, ray.direction);
  float b = Vector3::Dot(m, ray.direction);
  float cc = Vector3::Dot(m, m) - radius * radius;
  if (cc <= 0.0f) return 0.0f;  // starts inside
  // From outside, b > 0 means the ray leads away from the centre.
  if (b > 0.0f || a < kParallel) return std::nullopt;
  float disc = b * b - a * cc;
  if (disc < 0.0f) return std::nullopt;
  // The smaller root is the entry. From 5 units away, with a direction of length 2 towards the
  // centre and radius 1: a = 4, b = -10, cc = 24, disc = 4, so t = (10 - 2) / 4 = 2.
  return (-b - std::sqrt(disc)) / a;
}

std::optional<float> RayCapsule(const Ray& ray, const WorldShape& s) noexcept {
  // Needed before the surface tests: an origin inside the middle part may lie outside both end
  // spheres, and its side root is negative.
  if ((ClosestPointOnSegment(ray.origin, s.a, s.b) - ray.origin).SqrMagnitude() <= s.radius * s.radius) return 0.0f;
  std::optional<float> best;
  auto keep = [&best](std::optional<float> t) {
    if (t && (!best || *t < *best)) best = t;
  };
  keep(RaySphere(ray, s.a, s.radius));
  keep(RaySphere(ray, s.b, s.radius));
  Vector3 axis = s.b - s.a;
  float length = axis.Magnitude();
  if (length > 1e-6f) {
    Vector3 n = axis / length;
    Vector3 o = ray.origin - s.a;
    // Without the parts along the axis the side becomes a circle, solved as in RaySphere. A ray
    // parallel to the axis leaves a near 0 and can enter only through an end.
    Vector3 dp = ray.direction - n * Vector3::Dot(ray.direction, n);
    Vector3 op = o - n * Vector3::Dot(o, n);
    float a = Vector3::Dot(dp, dp);
    if (a > kParallel) {
      float b = Vector3::Dot(op, dp);
      float c = Vector3::Dot(op, op) - s.radius * s.radius;
      float disc = b * b - a * c;
      if (disc >= 0.0f) {
        float t = (-b - std::sqrt(disc)) / a;
        float along = Vector3::Dot(o + ray.direction * t, n);
        // The root belongs to an endless cylinder; beyond the core segment the end spheres decide.
        if (t >= 0.0f && along >= 0.0f && along <= length) keep(t);
      }
    }
  }
  return best;
}

std::optional<float> RayBox(const Ray& ray, const WorldShape& box) noexcept {
  Vector3 o = ray.origin - box.center;
  // Starting tmin at 0 gives 0 for an origin inside, and rejects a box behind the ray, whose tmax
  // turns negative.
  float tmin = 0.0f, tmax = Mathf::Infinity;
  for (int i = 0; i < 3; ++i) {
    float origin = Vector3::Dot(o, box.axes[i]);
    float dir = Vector3::Dot(ray.direction, box.axes[i]);
    float h = Component(box.halfExtents, i);
    if (std::fabs(dir) < 1e-9f) {
      if (std::fabs(origin) > h) return std::nullopt;
      continue;
    }
    float t1 = (-h - origin) / dir, t2 = (h - origin) / dir;
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return std::nullopt;
  }
  return tmin;
}

}  // namespace

Vector3 ClosestPointOnSegment(const Vector3& p, const Vector3& a, const Vector3& b) noexcept {
  Vector3 ab = b - a;
  float sqr = ab.SqrMagnitude();
  if (sqr < kParallel) return a;
  return a + ab * Mathf::Clamp01(Vector3::Dot(p - a, ab) / sqr);
}

float SegmentSegmentSqrDistance(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2) noexcept {
  Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  float a = d1.SqrMagnitude(), e = d2.SqrMagnitude(), f = Vector3::Dot(d2, r);
  float s = 0.0f, t = 0.0f;
  if (a <= kParallel && e <= kParallel) return r.SqrMagnitude();
  if (a <= kParallel) {
    t = Mathf::Clamp01(f / e);
  } else {
    float c = Vector3::Dot(d1, r);
    if (e <= kParallel) {
      s = Mathf::Clamp01(-c / a);
    } else {
      float b = Vector3::Dot(d1, d2);
      float denom = a * e - b * b;
      // The nearest points of the endless lines, with s held to its segment. For parallel lines
      // denom is about 0, so s starts at 0 and t follows from it.
      s = denom > kParallel ? Mathf::Clamp01((b * f - c * e) / denom) : 0.0f;
      t = (b * s + f) / e;
      // Once t is pinned to an end of the second segment, s must be found again for that end, or
      // the distance could come out too large.
      if (t < 0.0f) {
        t = 0.0f;
        s = Mathf::Clamp01(-c / a);
      } else if (t > 1.0f) {
        t = 1.0f;
        s = Mathf::Clamp01((b - c) / a);
      }
    }
  }
  return ((p1 + d1 * s) - (p2 + d2 * t)).SqrMagnitude();
}

void ComputeBounds(WorldShape& shape) noexcept {
  switch (shape.kind) {
    case WorldShape::Kind::Sphere: {
      Vector3 r{shape.radius, shape.radius, shape.radius};
      shape.min = shape.center - r;
      shape.max = shape.center + r;
      break;
    }
    case WorldShape::Kind::Capsule: {
      Vector3 r{shape.radius, shape.radius, shape.radius};
      shape.min = Vector3::Min(shape.a, shape.b) - r;
      shape.max = Vector3::Max(shape.a, shape.b) + r;
      break;
    }
    case WorldShape::Kind::Box: {
      Vector3 e;
      for (int i = 0; i < 3; ++i) {
        const Vector3& axis = shape.axes[i];
        float h = Component(shape.halfExtents, i);
        // Each axis adds its reach along x, y and z: a box with half extents 1 and 1, turned 45
        // degrees in their plane, reaches 0.707 + 0.707 = 1.414.
        e += Vector3{std::fabs(axis.x), std::fabs(axis.y), std::fabs(axis.z)} * h;
      }
      shape.min = shape.center - e;
      shape.max = shape.center + e;
      break;
    }
  }
}

bool Overlaps(const WorldShape& first, const WorldShape& second) noexcept {
  using Kind = WorldShape::Kind;
  const WorldShape* s = &first;
  const WorldShape* t = &second;
  // Depends on the order in which Kind lists its values; the cases below handle only sorted pairs.
  if (s->kind > t->kind) std::swap(s, t);  // sphere < capsule < box
  auto within = [](float sqrDistance, float reach) { return sqrDistance <= reach * reach + kTouch; };
  switch (s->kind) {
    case Kind::Sphere:
      if (t->kind == Kind::Sphere) return within((s->center - t->center).SqrMagnitude(), s->radius + t->radius);
      if (t->kind == Kind::Capsule) {
        return within((ClosestPointOnSegment(s->center, t->a, t->b) - s->center).SqrMagnitude(),
                      s->radius + t->radius);
      }
      return within(PointBoxSqrDistance(s->center, *t), s->radius);
    case Kind::Capsule:
      if (t->kind == Kind::Capsule) return within(SegmentSegmentSqrDistance(s->a, s->b, t->a, t->b), s->radius + t->radius);
      return within(SegmentBoxSqrDistance(s->a, s->b, *t), s->radius);
    case Kind::Box:
      return BoxesOverlap(*s, *t);
  }
  return false;
}

std::optional<float> RayDistance(const Ray& ray, const WorldShape& shape) noexcept {
  switch (shape.kind) {
    case WorldShape::Kind::Sphere:
      return RaySphere(ray, shape.center, shape.radius);
    case WorldShape::Kind::Capsule:
      return RayCapsule(ray, shape);
    case WorldShape::Kind::Box:
      return RayBox(ray, shape);
  }
  return std::nullopt;
}

}  // namespace zarn::engine::detail
