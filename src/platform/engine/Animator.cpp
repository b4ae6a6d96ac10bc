/*
 * Plays clips on layers, keeps named parameters and sends animation events to receivers. Start
 * puts a clip onto a layer, whether for Play, a trigger, the default state or a finished clip's
 * next state. Each frame AnimatorSystem calls Advance on its animators; layers that merely move
 * are settled by MoveOnly, and the first that may fire or end goes to AdvanceFrom, which calls
 * Fire and through it Dispatch. Handlers run inside that pass and may restart layers or swap the
 * table, so state is written before they run and checked after.
 */
#include "platform/engine/Animator.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/detail/AnimatorSystem.h"
#include "platform/engine/detail/WalkAhead.h"
#include "platform/engine/detail/World.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace zarn::engine {

ZARN_COMPONENT(Animator);

namespace {

using Kind = AnimatorParameterDefault::Kind;

// Clip times within this of an event's time count as reaching it.
constexpr double kEventTolerance = 1e-5;
// More turns of a looping clip than this in one frame are not fired one by one.
constexpr int kMaxTurnsPerAdvance = 64;

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Float: return "float";
    case Kind::Int: return "int";
    case Kind::Bool: return "bool";
    case Kind::Trigger: return "trigger";
  }
  return "?";
}

}  // namespace

void NamedAnimationEvents::On(std::string function, Handler handler) {
  for (auto& [name, existing] : handlers_) {
    if (name == function) {
      existing = std::move(handler);
      return;
    }
  }
  handlers_.emplace_back(std::move(function), std::move(handler));
}

bool NamedAnimationEvents::OnAnimationEvent(const AnimationEvent& event) {
  for (const auto& [name, handler] : handlers_) {
    if (name == event.function) {
      if (handler) handler(event);
      return true;
    }
  }
  return false;
}

Animator::Animator() = default;
Animator::~Animator() = default;

// ---------------------------------------------------------------- set-up

void Animator::SetClipTable(std::shared_ptr<const AnimationClipTable> table) {
  table_ = std::move(table);
  Rebind();
}

void Animator::Deserialize(const zarn::io::Json& fields) {
  speed_ = fields.value("speed", speed_);
  std::string error;
  auto table = AnimationClipTable::Parse(fields, error);
  if (!table) throw std::runtime_error("the clip table cannot be read: " + error);
  SetClipTable(std::move(table));
}

// Layers hold bare pointers into the table, so they are rebuilt with it. Their play numbers are 0
// or newly counted, by which a Fire still running on an old layer notices the change.
void Animator::Rebind() {
  ResetParameters();
  layers_.clear();
  if (!table_) return;
  for (float weight : table_->LayerWeights()) layers_.push_back(Layer{nullptr, 0.0, weight});
  if (const AnimationClip* clip = table_->DefaultClip()) Start(0, *clip, 0.0f);
}

void Animator::OnActivated() {
  Rebind();
  detail::World::Get().animators->Add(*this);
  receivers_.Of(Object());  // found now rather than at the first event, in the middle of a fight
}

void Animator::OnDeactivated() {
  if (auto* world = detail::World::TryGet()) world->animators->Remove(*this);
}

// ---------------------------------------------------------------- parameters

Animator::Parameter* Animator::Find(std::string_view name) noexcept {
  for (Parameter& p : parameters_) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

const Animator::Parameter* Animator::Find(std::string_view name) const noexcept {
  return const_cast<Animator*>(this)->Find(name);
}

// The pointer holds only until the next parameter is added, since that may move the list. Null
// means the name exists with another kind, and the setters then change nothing.
Animator::Parameter* Animator::Writable(std::string_view name, Kind kind) {
  Parameter* p = Find(name);
  if (!p) return &parameters_.emplace_back(Parameter{std::string(name), kind});
  if (p->kind != kind) {
    Log::Error("Animator on '{}': parameter '{}' is a {}, not a {}; left as it is", Object().Name(), name,
               KindName(p->kind), KindName(kind));
    return nullptr;
  }
  return p;
}

void Animator::SetFloat(std::string_view name, float value) {
  if (Parameter* p = Writable(name, Kind::Float)) p->value = value;
}

float Animator::GetFloat(std::string_view name) const noexcept {
  const Parameter* p = Find(name);
  return p && p->kind == Kind::Float ? p->value : 0.0f;
}

void Animator::SetInteger(std::string_view name, int value) {
  if (Parameter* p = Writable(name, Kind::Int)) p->value = static_cast<float>(value);
}

int Animator::GetInteger(std::string_view name) const noexcept {
  const Parameter* p = Find(name);
  return p && p->kind == Kind::Int ? static_cast<int>(p->value) : 0;
}

void Animator::SetBool(std::string_view name, bool value) {
  if (Parameter* p = Writable(name, Kind::Bool)) p->value = value ? 1.0f : 0.0f;
}

bool Animator::GetBool(std::string_view name) const noexcept {
  const Parameter* p = Find(name);
  return p && p->kind == Kind::Bool && p->value != 0.0f;
}

void Animator::SetTrigger(std::string_view name) {
  Parameter* p = Writable(name, Kind::Trigger);
  if (!p) return;
  const AnimationClip* clip = table_ ? table_->FindTrigger(name) : nullptr;
  if (clip && clip->layer < LayerCount()) {
    p->value = 0.0f;  // used up by the clip it starts
    Start(clip->layer, *clip, 0.0f);
  } else {
    // Advance does not look at triggers, so this one starts nothing later; it only answers
    // IsTriggerSet.
    p->value = 1.0f;
  }
}

void Animator::ResetTrigger(std::string_view name) {
  Parameter* p = Find(name);
  if (p && p->kind == Kind::Trigger) p->value = 0.0f;
}

bool Animator::IsTriggerSet(std::string_view name) const noexcept {
  const Parameter* p = Find(name);
  return p && p->kind == Kind::Trigger && p->value != 0.0f;
}

bool Animator::HasParameter(std::string_view name) const noexcept { return Find(name) != nullptr; }

void Animator::ResetParameters() {
  parameters_.clear();
  ++parameterResets_;
  // Room for a few parameters made by their first set (a trigger the scripts
  // pull in the middle of a battle), so that set needs no heap.
  constexpr std::size_t kUndeclaredRoom = 4;
  parameters_.reserve((table_ ? table_->Parameters().size() : 0) + kUndeclaredRoom);
  if (!table_) return;
  for (const AnimatorParameterDefault& d : table_->Parameters()) {
    parameters_.push_back(Parameter{d.name, d.kind, d.kind == Kind::Trigger ? 0.0f : d.value, true, d.value});
  }
}

// ---------------------------------------------------------------- layers and states

int Animator::GetLayerIndex(std::string_view name) const noexcept {
  if (!table_) return -1;
  const auto& names = table_->Layers();
  auto it = std::find(names.begin(), names.end(), name);
  return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

float Animator::GetLayerWeight(int layer) const noexcept {
  return layer >= 0 && layer < LayerCount() ? layers_[static_cast<std::size_t>(layer)].weight : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
  if (layer < 0 || layer >= LayerCount()) {
    Log::Warning("Animator on '{}': no layer {}", Object().Name(), layer);
    return;
  }
  layers_[static_cast<std::size_t>(layer)].weight = Mathf::Clamp01(weight);
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
  const AnimationClip* clip = table_ ? table_->FindState(state, layer) : nullptr;
  if (!clip || clip->layer >= LayerCount()) {
    Log::Warning("Animator on '{}': no state '{}' to play", Object().Name(), state);
    return;
  }
  Start(clip->layer, *clip, normalizedTime);
}

void Animator::Start(int layer, const AnimationClip& clip, float normalizedTime) {
  Layer& l = layers_[static_cast<std::size_t>(layer)];
  l.clip = &clip;
  l.loop = clip.loop;
  l.quiet = clip.loop && clip.events.empty();
  l.scaled = !clip.speedParameter.empty();
  l.boundCount = ~std::uint32_t{0};  // no parameters are that many: found at the first advance
  l.time = static_cast<double>(std::isfinite(normalizedTime) ? normalizedTime : 0.0f) * clip.length;
  l.fresh = true;
  detail::World* world = detail::World::TryGet();
  // Advance skips a layer started in the frame it is called with, so the clip stands still until
  // the next one; -1 lets the first advance move it.
  l.startedFrame = world && world->InFrame() ? world->time.frameCount : -1;
  // Counted over all layers and not set back by a reset, so each start has its own number.
  l.play = ++plays_;
}

AnimatorStateInfo Animator::GetCurrentState(int layer) const noexcept {
  if (layer < 0 || layer >= LayerCount()) return {};
  const Layer& l = layers_[static_cast<std::size_t>(layer)];
  if (!l.clip) return {};
  // The time of a looping clip is not wrapped: 1.2 s in a clip of 0.8 s gives 1.5. The names are
  // views into the table.
  return {l.clip->state, l.clip->clip, static_cast<float>(l.time / l.clip->length), l.clip->length, l.clip->loop};
}

bool Animator::IsInState(std::string_view state, int layer) const noexcept {
  AnimatorStateInfo info = GetCurrentState(layer);
  return !info.state.empty() && info.state == state;
}

float Animator::GetClipLength(std::string_view clip) const noexcept {
  const AnimationClip* c = table_ ? table_->FindClip(clip) : nullptr;
  return c ? c->length : 0.0f;
}

// ---------------------------------------------------------------- playback

float Animator::RateOf(Layer& l) noexcept {
  if (!l.scaled) return speed_;
  // The place found last holds while the parameters are the same list.
  const auto count = static_cast<std::uint32_t>(parameters_.size());
  // Keeps an index, not a pointer, because adding a parameter can move the list. The count matters
  // also when nothing was found: a parameter made later by its first set is then picked up.
  if (l.boundResets != parameterResets_ || l.boundCount != count) {
    const Parameter* found = Find(l.clip->speedParameter);
    l.speedParameter = found ? static_cast<int>(found - parameters_.data()) : -1;
    l.boundResets = parameterResets_;
    l.boundCount = count;
  }
  if (l.speedParameter < 0) return speed_;
  const Parameter& p = parameters_[static_cast<std::size_t>(l.speedParameter)];
  // With speed 2 and a parameter of 0.5 the rate is 1; a missing parameter or one that is no float
  // leaves it at 2.
  return p.kind == Kind::Float ? speed_ * p.value : speed_;
}

bool Animator::MoveOnly(Layer& l, std::size_t li, double dt, double rate) noexcept {
  const bool fires = li == 0 || l.weight > 0.0f;
  const bool backwards = rate < 0.0;
  // A forward clip that does not loop is refused even on a layer that fires no events, since it
  // has to stop at its end and go on to its next state.
  if (!backwards && !(l.loop && (!fires || l.quiet))) return false;
  const double to = l.time + dt * rate;
  l.fresh = false;
  l.time = backwards && !l.loop ? std::max(0.0, to) : to;
  return true;
}

void Animator::Advance(double dt, int frame) {
  if (speed_ == 0.0f || dt <= 0.0) return;
  // Most layers of most animators only move on; the first one that may fire
  // an event or end its clip goes on in AdvanceFrom.
  for (std::size_t li = 0; li < layers_.size(); ++li) {
    Layer& l = layers_[li];
    if (!l.clip || l.startedFrame == frame) continue;
    const double rate = RateOf(l);
    if (rate == 0.0 || MoveOnly(l, li, dt, rate)) continue;
    // This layer has not moved yet, so AdvanceFrom can start with it; it finishes the layers after
    // it too, hence the return.
    AdvanceFrom(li, dt, frame);
    return;
  }
}

void Animator::AdvanceFrom(std::size_t firstLayer, double dt, int frame) {
  // An event that swaps the table must not free the clip being played: the
  // table is held from here on (most frames of most animators get no further
  // than Advance).
  const std::shared_ptr<const AnimationClipTable> keep = table_;
  for (int li = static_cast<int>(firstLayer); li < LayerCount(); ++li) {
    Layer& l = layers_[static_cast<std::size_t>(li)];
    if (!l.clip || l.startedFrame == frame) continue;
    const AnimationClip& clip = *l.clip;
    double rate = RateOf(l);
    // Asked again for each layer because an event fired below may have changed the speed, a
    // parameter or this layer's weight.
    if (rate == 0.0 || MoveOnly(l, static_cast<std::size_t>(li), dt, rate)) continue;
    // Forwards, and either a clip that ends or a looping one whose events fire.
    const double from = l.time;
    const double to = from + dt * rate;
    const bool inclusive = l.fresh;
    const std::uint64_t play = l.play;
    const bool fires = li == 0 || l.weight > 0.0f;
    // The flag and the time are written before any event runs; written afterwards, they would
    // overwrite what Start sets when a handler calls Play.
    l.fresh = false;
    const double length = clip.length;
    if (clip.loop) {
      l.time = to;
      auto first = static_cast<long long>(std::floor(from / length));
      // Each turn gets a window relative to its own start. With length 0.8, a step from 0.7 to 0.9
      // gives turn 0 the window 0.7 to 0.9, which fires an event at 0.75, and turn 1 the window
      // -0.1 to 0.1, which fires one at 0.05.
      auto last = static_cast<long long>(std::floor((to + kEventTolerance) / length));
      // The time has already moved its full way, so turns beyond the cap lose their events rather
      // than fire them later.
      last = std::min(last, first + kMaxTurnsPerAdvance);
      for (long long turn = first; turn <= last; ++turn) {
        double base = static_cast<double>(turn) * length;
        if (!Fire(li, play, clip, from - base, to - base, inclusive && turn == first)) break;
      }
      continue;
    }
    // A finished clip with no next state stays here; the start of its window is then its end, so
    // an event there does not fire again.
    l.time = std::min(to, length);
    if (fires && !Fire(li, play, clip, from, l.time, inclusive)) continue;
    // Layers of weight 0 get here as well, as only events depend on the weight. A step from 0.75
    // to 0.85 ends a clip of 0.8 s, and the 0.05 s left over are dropped.
    if (to + kEventTolerance >= length && !clip.next.empty() && layers_[static_cast<std::size_t>(li)].play == play) {
      if (const AnimationClip* next = table_->FindState(clip.next, li)) Start(li, *next, 0.0f);
    }
  }
}

// The window leaves out its start and takes in its end, both shifted by the tolerance, so
// successive frames meet without firing an event twice. For an event at 0.3, a frame ending at
// 0.299995 fires it, and the next, starting there, skips it. A clip's first advance passes
// inclusive, so that an event at its start time fires too.
bool Animator::Fire(int layer, std::uint64_t play, const AnimationClip& clip, double from, double to, bool inclusive) {
  for (const AnimationEvent& event : clip.events) {
    double t = event.time;
    if (t > to + kEventTolerance) break;
    if (inclusive ? t < from - kEventTolerance : t <= from + kEventTolerance) continue;
    Dispatch(event, clip);
    // The handler may have switched the animator off or rebuilt the layers, so the size is tested
    // before the layer is read. Another play number means the remaining events belong to a clip no
    // longer playing.
    if (!IsActiveAndEnabled() || layers_.size() <= static_cast<std::size_t>(layer) ||
        layers_[static_cast<std::size_t>(layer)].play != play) {
      return false;
    }
  }
  return true;
}

void Animator::Dispatch(const AnimationEvent& event, const AnimationClip& clip) {
  bool handled = false;
  SceneObject& object = Object();
  // Sending an event starts no other event, so the cached list holds still.
  for (auto [c, receiver] : receivers_.Of(object)) {
    if (!c->IsActiveAndEnabled()) continue;
    try {
      // The receiver is called first: with the sides swapped, receivers after the first that knows
      // the event would not get it.
      handled = receiver->OnAnimationEvent(event) || handled;
    } catch (const std::exception& e) {
      // Counts as handled, so the error is not followed by a warning about a missing receiver; the
      // other receivers still get the event.
      handled = true;
      Log::Error("{}.OnAnimationEvent('{}') on '{}' threw: {}", c->TypeName(), event.function, object.Name(), e.what());
    } catch (...) {
      handled = true;
      Log::Error("{}.OnAnimationEvent('{}') on '{}' threw an unknown exception", c->TypeName(), event.function,
                 object.Name());
    }
  }
  if (!handled) {
    Log::Warning("animation event '{}' of clip '{}' on '{}' has no receiver", event.function, clip.clip, object.Name());
  }
}

// ---------------------------------------------------------------- the system

namespace detail {

// An animator removed and added again during a pass finds its old entry nulled and gets a new one
// past the count, so it waits for the next frame.
void AnimatorSystem::Add(Animator& animator) {
  if (std::find(animators_.begin(), animators_.end(), &animator) == animators_.end()) animators_.push_back(&animator);
}

void AnimatorSystem::Remove(Animator& animator) {
  auto it = std::find(animators_.begin(), animators_.end(), &animator);
  if (it == animators_.end()) return;
  // Erasing during the pass would shift later animators onto indices already visited, and one
  // would miss the frame.
  if (advancing_) {
    *it = nullptr;
    removed_ = true;
  } else {
    animators_.erase(it);
  }
}

void AnimatorSystem::Advance(double dt, int frame) {
  advancing_ = true;
  const std::size_t count = animators_.size();  // ones added meanwhile start next frame
  // A large battle's animators do not stay in the caches from one frame to the
  // next: each one's fields are asked for two animators ahead and its layers
  // and parameters one ahead (read from the list as it stands).
  WalkAhead(
      count,
      [this](std::size_t at) {
        if (const Animator* a = animators_[at]) {
          __builtin_prefetch(&a->parameters_);
          __builtin_prefetch(&a->speed_);
        }
      },
      [this](std::size_t at) {
        if (const Animator* a = animators_[at]) {
          __builtin_prefetch(a->layers_.data());
          __builtin_prefetch(a->parameters_.data());
        }
      },
      [&](std::size_t at) {
        if (Animator* a = animators_[at]) a->Advance(dt, frame);
      });
  advancing_ = false;
  if (removed_) std::erase(animators_, nullptr);
  removed_ = false;
}

std::size_t AnimatorSystem::Count() const noexcept {
  return static_cast<std::size_t>(std::count_if(animators_.begin(), animators_.end(), [](Animator* a) { return a; }));
}

}  // namespace detail
}  // namespace zarn::engine
