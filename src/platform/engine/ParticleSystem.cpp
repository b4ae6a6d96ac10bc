/*
 * Tracks play state, elapsed time and recent requests without simulating particles. Play, Stop,
 * Clear and Simulate go through Apply, which runs the request on this system or on those of the
 * subtree, and each is recorded before any state changes. SetPlaying changes the flag together
 * with the wish for frame calls, and OnFrame moves the clock on.
 */
#include "platform/engine/ParticleSystem.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/FrameWalk.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace zarn::engine {
ZARN_COMPONENT(ParticleSystem);

std::vector<std::string> ParticleSystem::Requests() const {
  std::vector<std::string> out;
  const std::size_t kept = std::min(requestCount_, kKeptRequests);
  out.reserve(kept);
  // Runs from the oldest kept request to the newest. After 20 requests i goes from 4 to 19,
  // reading slots 4 to 15 and then 0 to 3, the same modulo by which Record writes.
  for (std::size_t i = requestCount_ - kept; i < requestCount_; ++i) {
    const Request& r = requests_[i % kKeptRequests];
    switch (r.kind) {
      case Request::Kind::Play: out.emplace_back("Play"); break;
      case Request::Kind::Stop: out.emplace_back("Stop"); break;
      case Request::Kind::Clear: out.emplace_back("Clear"); break;
      case Request::Kind::Simulate:
        out.push_back(fmt::format("Simulate({}, {})", r.t, r.restart ? "restart" : "continue"));
        break;
    }
  }
  return out;
}

// The requests are kept in place, the oldest overwritten: recording takes no
// allocation and a long-lived pooled effect no growing memory.
void ParticleSystem::Record(const Request& request) { requests_[requestCount_++ % kKeptRequests] = request; }

template <class F> void ParticleSystem::Apply(bool withChildren, F&& request) {
  if (!withChildren) {
    request(*this);
    return;
  }
  // This system gets no call of its own here; it is reached as part of the list.
  for (ParticleSystem* system : Object().GetComponentsInChildren<ParticleSystem>(true)) request(*system);
}

void ParticleSystem::Play(bool withChildren) {
  Apply(withChildren, [](ParticleSystem& p) {
    p.Record({Request::Kind::Play});
    p.SetPlaying(true);
  });
}

void ParticleSystem::Stop(bool withChildren) {
  Apply(withChildren, [](ParticleSystem& p) {
    p.Record({Request::Kind::Stop});
    // The elapsed time stays, so a later Play goes on from it.
    p.SetPlaying(false);
  });
}

void ParticleSystem::Clear(bool withChildren) {
  // Only recorded: neither the clock nor the playing state changes.
  Apply(withChildren, [](ParticleSystem& p) { p.Record({Request::Kind::Clear}); });
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart) {
  Apply(withChildren, [t, restart](ParticleSystem& p) {
    p.Record({Request::Kind::Simulate, restart, t});
    // From 2.0 seconds, a t of 0.5 gives 2.5 when continuing and 0.5 on restart. simulationSpeed
    // is not applied here, unlike in OnFrame.
    p.time_ = (restart ? 0.0 : p.time_) + t;
    p.SetPlaying(false);  // a simulated system is paused until played
  });
}

// Keys must be in ascending time, as the first key at or after t ends the segment. With (0, 1),
// (0.5, 2), (1, 0), t = 0.75 gives 2 - 2 * 0.25 / 0.5 = 1. Outside the keys the nearest end value
// holds.
float ParticleSystem::EvaluateSizeOverLifetime(float t) const noexcept {
  if (sizeOverLifetime.empty()) return 1.0f;
  if (t <= sizeOverLifetime.front().first) return sizeOverLifetime.front().second;
  for (std::size_t i = 1; i < sizeOverLifetime.size(); ++i) {
    const auto& [t1, v1] = sizeOverLifetime[i];
    if (t <= t1) {
      const auto& [t0, v0] = sizeOverLifetime[i - 1];
      // The test keeps the division from a zero or negative span.
      return t1 > t0 ? v0 + (v1 - v0) * (t - t0) / (t1 - t0) : v1;
    }
  }
  return sizeOverLifetime.back().second;
}

void ParticleSystem::Deserialize(const zarn::io::Json& fields) {
  // An absent field keeps its present value.
  simulationSpeed = fields.value("simulationSpeed", simulationSpeed);
  playOnAwake = fields.value("playOnAwake", playOnAwake);
}

void ParticleSystem::SetPlaying(bool playing) noexcept {
  playing_ = playing;
  // Only a playing system has anything to do in a frame: the many parked or
  // paused ones stay out of the frame walk.
  SetOnFrameWanted(*this, playing);
}

// Activation starts a stopped system again when playOnAwake is set, and leaves no entry among the
// requests.
void ParticleSystem::OnActivated() { SetPlaying(playing_ || playOnAwake); }

void ParticleSystem::OnFrame() {
  // Summed in double, so that short frames still count after a long time. At speed 2 a frame of
  // 0.02 seconds adds 0.04.
  if (playing_) time_ += static_cast<double>(Time::DeltaTime()) * simulationSpeed;
}

}  // namespace zarn::engine
