/*
 * Turns flight progress into local points, with one formula per curve kind. GuidanceSystem passes
 * its reset on to the curve; while steering, it writes the current distance to Range and then
 * calls PointAt, where the curves first move their end point to that Range. Values drawn or
 * measured at reset or creation stay in members, so a path keeps its character while the target
 * moves. Arc and Parabolic also carry values from one PointAt to the next, so one curve object
 * serves one flight at a time.
 */
#include "battle/actors/warheads/BallisticCurves.h"

#include "battle/actors/Actor.h"
#include "battle/actors/warheads/WarHead.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"
#include "platform/io/Json.h"
#include "shell/CtrlUtilities.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace OvixAI {

using zarn::engine::Quaternion;
using ZarnGamePlay::Actor;

namespace {

// Each call advances the battle's shared stream, so adding, dropping or reordering draws changes
// what later draws yield.
float Draw(float min, float max) { return Actor::Services().Battle->Random().Range(min, max); }

Vector3 QuadraticBezier(float t, const Vector3& p0, const Vector3& p1, const Vector3& p2) {
  const float u = 1 - t;
  return p0 * (u * u) + p1 * (2 * t * u) + p2 * (t * t);
}

}  // namespace

void BallisticCurve::Deserialize(const zarn::io::Json& fields) { Range = fields.value("Range", Range); }

void BallisticCurve::ResetEnds() noexcept {
  _startPoint = Vector3();
  _endPoint = Vector3(0, 0, Range);
}

Vector3 BallisticCurve::Straight(float p) noexcept {
  _endPoint.z = Range;
  return _startPoint + (_endPoint - _startPoint) * p;
}

// --- Parabolic

void Parabolic::ResetData() {
  ResetEnds();
  _needRefreshHeight = true;
}

Vector3 Parabolic::PointAt(float p) {
  const Vector3 line = Straight(p);
  if (_needRefreshHeight) {
    // Kept for the whole flight, so a changing Range does not make the arc bob. Range 6 gives a
    // peak of 5 and a top of 1.5; Range 30 is clamped to 8, a top of 2.4.
    _heightPeak = std::clamp(Range / 1.2f, MIN_VALUE, MAX_VALUE);
    _needRefreshHeight = false;
  }
  _curPos = Vector3(line.x, (1.2f * p - 1.2f * p * p) * _heightPeak, line.z);
  return _curPos;
}

// --- Arc

void Arc::ResetData() {
  ResetEnds();
  _randomX = Draw(3, 10);
  _randomY = Draw(1, 10);
  _randomPercent = Draw(0.25f, 0.4f);
  _maxOffsetZ = 3;
  const float v = Draw(-1, 1);
  _positiveX = v >= -0.3f && v <= 0.3f ? 0.0f : (v < 0 ? -1.0f : 1.0f);
  // Fits the parabola in PointAt: z is 0 at p 0 and at _randomPercent, and -_maxOffsetZ halfway
  // between, at _hItem.
  _aItem = _maxOffsetZ * 4 / (_randomPercent * _randomPercent);
  _hItem = _randomPercent * 0.5f;
}

Vector3 Arc::PointAt(float p) {
  _endPoint.z = Range;
  if (p <= _randomPercent) {
    const float c = p - p * p;
    _offsetX = c * _randomX * _positiveX;
    _offsetY = c * _randomY;
    _curPos = Vector3(_offsetX, _offsetY, _startPoint.z + _aItem * (p - _hItem) * (p - _hItem) - _maxOffsetZ);
  } else {
    // Falls from 1 to 0 over the rest of the flight, shrinking the offsets left by the last step
    // of the first part; progress must therefore rise from step to step.
    const float back = (p - 1) / (_randomPercent - 1);
    _curPos = Vector3(back * _offsetX, back * _offsetY, Range * (p - _randomPercent) / (1 - _randomPercent));
  }
  return _curPos;
}

// --- Snake and Spiral

void Snake::Deserialize(const zarn::io::Json& fields) {
  BallisticCurve::Deserialize(fields);
  Radius = fields.value("Radius", Radius);
  CycleRange = fields.value("CycleRange", CycleRange);
  DampingStartAt = fields.value("DampingStartAt", DampingStartAt);
}

void Snake::OnCreated() {
  ResetEnds();
  // A share of progress, not a length: Range 30 and CycleRange 2 give 15 waves however far the
  // target moves. A Range of 0 keeps the default and avoids the division.
  if (Range != 0) _cyclePercentage = CycleRange / Range;
}

// With DampingStartAt 0.5, p 0.75 gives 0.5. A start of 1 or more means no damping, which also
// avoids dividing by zero; past p 1 the factor turns negative.
float Snake::Damping(float p) const noexcept { return p >= DampingStartAt && DampingStartAt < 1 ? (1 - p) / (1 - DampingStartAt) : 1.0f; }

Vector3 Snake::PointAt(float p) {
  const Vector3 line = Straight(p);
  const float a = std::sin(2 * std::numbers::pi_v<float> * p / _cyclePercentage);
  return {a * Radius * Damping(p), line.y, line.z};
}

Vector3 Spiral::PointAt(float p) {
  const Vector3 line = Straight(p);
  const float a = std::numbers::pi_v<float> * p / _cyclePercentage;
  const float damping = Damping(p);
  // The cosine is 1 at p 0, so the spiral starts Radius above the line, not on it.
  return {std::sin(2 * a) * Radius * damping, std::cos(2 * a) * Radius * damping, line.z};
}

// --- Bezier

void Bezier::ResetData() {
  ResetEnds();
  const int k = Actor::Services().Battle->Random().Range(0, 2);
  _rotate = k == 1 ? Draw(-80, -60) : Draw(60, 80);
  up = GetTransform().Up();
}

Vector3 Bezier::PointAt(float p) {
  _endPoint.z = Range;
  const Vector3 control = Vector3::Lerp(_startPoint, _endPoint, _middleProgress) +
                          (Quaternion::AngleAxis(_rotate, (_startPoint - _endPoint).Normalized()) * up) * _bezierHigh;
  _curPos = QuadraticBezier(std::min(p, 1.0f), _startPoint, control, _endPoint);
  return _curPos;
}

// --- BezierPower3

void BezierPower3::OnCreated() {
  _warHead = GetComponent<ZarnGamePlay::WarHead>();
  ResetData();
}

void BezierPower3::ResetData() {
  ResetEnds();
  up = GetTransform().Up();
}

Vector3 BezierPower3::PointAt(float p) {
  _endPoint.z = Range;
  const float d = ZarnAux::CtrlUtilities::DistanceForXZ(_startPoint, _endPoint);
  // Read at every step, so an index set after the reset still counts. Index 2 gives 160, which the
  // next line moves to 250.
  _rotate = static_cast<float>(_warHead ? _warHead->ExplosionFlag : 0) * 80.0f;
  if (_rotate >= 136 && _rotate <= 224) _rotate += 90;
  const Vector3 c1 = Vector3::Lerp(_startPoint, _endPoint, _middleProgress1) +
                     (Quaternion::AngleAxis(_rotate, (_startPoint - _endPoint).Normalized()) * up) * (d * _bezierHigh1);
  // Negating both angle and axis gives the same turn as for c1, so -up puts c2 on the opposite
  // side and the path bends like an S. At Range 10, c1 lies 6 units out and c2 4 units the other
  // way.
  const Vector3 c2 = Vector3::Lerp(_endPoint, _startPoint, _middleProgress2) +
                     (Quaternion::AngleAxis(-_rotate, (_endPoint - _startPoint).Normalized()) * -up) * (d * _bezierHigh2);
  _curPos = CalculateCubicBezierPoint(std::min(p, 1.0f), _startPoint, c1, c2, _endPoint);
  return _curPos;
}

Vector3 BezierPower3::CalculateCubicBezierPoint(float t, const Vector3& p0, const Vector3& p1, const Vector3& p2,
                                                const Vector3& p3) noexcept {
  const float u = 1 - t;
  return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

}  // namespace OvixAI
