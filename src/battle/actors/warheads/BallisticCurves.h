#pragma once
// The flight curves of projectiles: components that map flight progress p to
// a point of the flight's local frame (origin at the launch position, +z
// toward the target, +x to its right, +y up). The start is (0, 0, 0) and the
// end (0, 0, Range); the guidance component sets Range to the current
// distance before every PointAt, so the end always sits on the target.
// Progress may pass 1: the curves carry on past the target, except the two
// Bezier curves, which hold at the end. Random shapes (Arc, Bezier) are drawn
// from the battle's random stream at each ResetData. Main thread only.
#include "battle/actors/warheads/WarHeadTypes.h"
#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"

namespace ZarnGamePlay {
class WarHead;
}

namespace OvixAI {

using zarn::engine::Vector3;

class BallisticCurve : public zarn::engine::Component {
public:
  float Range = 30;

  // Sets the shape up for the next flight.
  virtual void ResetData() {}
  // The local point at progress p; the base stays at the origin.
  virtual Vector3 PointAt(float percentage) { return {}; }
  [[nodiscard]] ZarnGamePlay::BallisticCurveType Type() const noexcept { return _type; }

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  explicit BallisticCurve(ZarnGamePlay::BallisticCurveType type) noexcept : _type(type) {}
  // Start and end again, the end at the current Range.
  void ResetEnds() noexcept;
  // The straight point at p: start + (end - start) x p, with the end at Range.
  Vector3 Straight(float p) noexcept;

  ZarnGamePlay::BallisticCurveType _type;
  Vector3 _startPoint;
  Vector3 _endPoint{0, 0, 30};
};

class Linear final : public BallisticCurve {
public:
  Linear() noexcept : BallisticCurve(ZarnGamePlay::BallisticCurveType::Linear) {}
  Vector3 PointAt(float percentage) override { return Straight(percentage); }

protected:
  void OnCreated() override { ResetEnds(); }
};

// An arc over the line whose top, at p 0.5, is 0.3 x the height peak; the
// peak is Range / 1.2 within [3, 8], taken once per flight.
class Parabolic final : public BallisticCurve {
public:
  static constexpr float MIN_VALUE = 3;
  static constexpr float MAX_VALUE = 8;
  Parabolic() noexcept : BallisticCurve(ZarnGamePlay::BallisticCurveType::Parabolic) {}
  void ResetData() override;
  Vector3 PointAt(float percentage) override;
  [[nodiscard]] float HeightPeak() const noexcept { return _heightPeak; }

private:
  float _heightPeak = 0;
  bool _needRefreshHeight = true;  // the first flight takes its height too
  Vector3 _curPos;
};

// A swing back behind the launch point and up (sideways too unless
// _positiveX is 0) for the first part of the flight, then a straight run in.
class Arc final : public BallisticCurve {
public:
  Arc() noexcept : BallisticCurve(ZarnGamePlay::BallisticCurveType::Arc) {}
  void ResetData() override;
  Vector3 PointAt(float percentage) override;
  [[nodiscard]] float PositiveX() const noexcept { return _positiveX; }

protected:
  void OnCreated() override { ResetData(); }

private:
  float _offsetX = 0, _offsetY = 0, _randomX = 0, _randomY = 0, _positiveX = 0, _randomPercent = 0.25f;
  Vector3 _curPos;
  float _maxOffsetZ = 3, _aItem = 0, _hItem = 0;
};

// Side waves (Snake) or circles (Spiral) of Radius round the line, damped to
// nothing from DampingStartAt on; their length is CycleRange of the Range
// the template has when the component is created.
class Snake : public BallisticCurve {
public:
  float Radius = 2;
  float CycleRange = 2;
  float DampingStartAt = 0.5f;
  Snake() noexcept : Snake(ZarnGamePlay::BallisticCurveType::Snake) {}
  Vector3 PointAt(float percentage) override;
  void Deserialize(const zarn::io::Json& fields) override;

protected:
  explicit Snake(ZarnGamePlay::BallisticCurveType type) noexcept : BallisticCurve(type) {}
  void OnCreated() override;
  [[nodiscard]] float Damping(float p) const noexcept;
  float _cyclePercentage = 0.1f;
};

class Spiral final : public Snake {
public:
  Spiral() noexcept : Snake(ZarnGamePlay::BallisticCurveType::Spiral) {}
  Vector3 PointAt(float percentage) override;
};

// A quadratic Bezier curve whose control point leans 60 to 80 degrees to one
// side of the object's up direction, _bezierHigh units out.
class Bezier final : public BallisticCurve {
public:
  Bezier() noexcept : BallisticCurve(ZarnGamePlay::BallisticCurveType::Bezier) {}
  void ResetData() override;
  Vector3 PointAt(float percentage) override;

private:
  Vector3 _curPos;
  float _rotate = 0;
  float _bezierHigh = 6;
  float _middleProgress = 0.05f;
  Vector3 up = Vector3::Up();
};

// A cubic Bezier curve whose two control points turn round the line by the
// warhead's explosion index x 80 degrees (90 more between 136 and 224), so
// the bullets of one volley fan out; their height scales with the distance.
class BezierPower3 final : public BallisticCurve {
public:
  BezierPower3() noexcept : BallisticCurve(ZarnGamePlay::BallisticCurveType::BezierPower3) {}
  void ResetData() override;
  Vector3 PointAt(float percentage) override;
  [[nodiscard]] float Rotate() const noexcept { return _rotate; }
  static Vector3 CalculateCubicBezierPoint(float t, const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3) noexcept;

protected:
  void OnCreated() override;

private:
  Vector3 _curPos;
  float _rotate = 0;
  float _bezierHigh1 = 0.6f, _bezierHigh2 = 0.4f;
  float _middleProgress1 = 0.5f, _middleProgress2 = 0.5f;
  Vector3 up = Vector3::Up();
  ZarnGamePlay::WarHead* _warHead = nullptr;
};

}  // namespace OvixAI
