#pragma once
// An animator: plays the clips of its clip table (AnimationClipTable.h) on
// layers, keeps float, int, bool and trigger parameters by name, and sends the
// clips' animation events to the AnimationEventReceiver components of its
// object. The engine advances every active animator once per frame, after the
// routines (Engine.h).
//
// Playback: a clip's time grows by the frame's scaled time x Speed() x the
// clip's speed parameter (when it names one that exists; 1 otherwise). Speed 0
// freezes every layer. A clip started during a frame (Play, a trigger, the
// `next` of a clip that ended) stands at its start time in that frame and
// moves from the next, so an event at 0.3 s fires 0.3 s of scaled time after
// the call. An event fires in the frame whose advance reaches its time; an
// event at the start time of a clip fires in its first advance. A looping clip
// fires its events on every turn; a non-looping clip stops at its end and
// goes on with its `next` state when it has one. Negative rates play
// backwards without events. Events on layers other than the base layer fire
// only while the layer's weight is above 0.
//
// Triggers: SetTrigger starts the clip that the trigger names at once (the
// trigger is used up); a trigger that no clip names stays set until
// ResetTrigger. Parameters that the table does not declare are made by their
// first Set; ResetParameters puts declared ones back to their defaults and
// drops the rest. Activating the animator (again) does that too and goes back
// to the default state with the table's layer weights.
//
// Scene fields: the clip table (AnimationClipTable.h) and "speed".
#include "platform/engine/AnimationClipTable.h"
#include "platform/engine/Component.h"
#include "platform/engine/detail/ReceiverCache.h"
#include "platform/io/JsonFwd.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::engine {

namespace detail {
class AnimatorSystem;
}

// Mixed into a component that handles the animation events of its object's
// animator, by name.
class AnimationEventReceiver {
public:
  virtual ~AnimationEventReceiver() = default;
  // True when the receiver knows the event's function.
  virtual bool OnAnimationEvent(const AnimationEvent& event) = 0;
};

// A receiver that hands each event to the handler registered under its
// function name; unknown names are left to other receivers.
//
//   class ActorFrames : public Component, public NamedAnimationEvents {
//     void OnCreated() override { On("OnActorDead", [this](const AnimationEvent&) { ... }); }
//   };
class NamedAnimationEvents : public AnimationEventReceiver {
public:
  using Handler = std::function<void(const AnimationEvent&)>;
  // Replaces an earlier handler of that name.
  void On(std::string function, Handler handler);
  bool OnAnimationEvent(const AnimationEvent& event) override;

private:
  std::vector<std::pair<std::string, Handler>> handlers_;
};

struct AnimatorStateInfo {
  std::string_view state;  // empty when the layer plays nothing
  std::string_view clip;
  float normalizedTime = 0.0f;  // 0 at the start, 1 at the end; beyond 1 after loops
  float length = 0.0f;
  bool loop = false;
};

class Animator final : public Component {
public:
  Animator();
  ~Animator() override;

  // Replaces the clip table and goes back to its default state.
  void SetClipTable(std::shared_ptr<const AnimationClipTable> table);
  [[nodiscard]] const AnimationClipTable* ClipTable() const noexcept { return table_.get(); }

  void SetFloat(std::string_view name, float value);
  [[nodiscard]] float GetFloat(std::string_view name) const noexcept;
  void SetInteger(std::string_view name, int value);
  [[nodiscard]] int GetInteger(std::string_view name) const noexcept;
  void SetBool(std::string_view name, bool value);
  [[nodiscard]] bool GetBool(std::string_view name) const noexcept;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  [[nodiscard]] bool IsTriggerSet(std::string_view name) const noexcept;
  [[nodiscard]] bool HasParameter(std::string_view name) const noexcept;
  void ResetParameters();

  [[nodiscard]] int LayerCount() const noexcept { return static_cast<int>(layers_.size()); }
  // -1 when there is no such layer.
  [[nodiscard]] int GetLayerIndex(std::string_view name) const noexcept;
  [[nodiscard]] float GetLayerWeight(int layer) const noexcept;
  void SetLayerWeight(int layer, float weight);

  [[nodiscard]] float Speed() const noexcept { return speed_; }
  void SetSpeed(float speed) noexcept { speed_ = speed; }

  // Starts the state on that layer (-1: the first layer that has it) at a
  // normalised time; an unknown state is a warning and changes nothing.
  void Play(std::string_view state, int layer = -1, float normalizedTime = 0.0f);
  [[nodiscard]] AnimatorStateInfo GetCurrentState(int layer = 0) const noexcept;
  [[nodiscard]] bool IsInState(std::string_view state, int layer = 0) const noexcept;
  // Length of the first clip of that name; 0 when there is none.
  [[nodiscard]] float GetClipLength(std::string_view clip) const noexcept;

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnActivated() override;
  void OnDeactivated() override;

private:
  friend class detail::AnimatorSystem;
  struct Parameter {
    std::string name;
    AnimatorParameterDefault::Kind kind;
    float value = 0.0f;
    bool declared = false;
    float initial = 0.0f;
  };
  struct Layer {
    const AnimationClip* clip = nullptr;
    double time = 0.0;
    float weight = 0.0f;
    bool fresh = true;          // no advance yet: an event at the start time still fires
    int startedFrame = -1;      // frame it was started in (-1: between frames)
    std::uint64_t play = 0;     // which start this is, to notice a restart from an event
    // Taken from the clip when it starts, so that a frame that only moves the
    // layer on reads the layer and not its clip.
    bool loop = false;
    bool quiet = false;         // a looping clip without events
    bool scaled = false;        // the clip names a speed parameter
    // The speed parameter's place in the parameters (-1: none of that name),
    // found while the parameters were those of `boundResets` and `boundCount`.
    int speedParameter = -1;
    std::uint32_t boundResets = 0, boundCount = 0;
  };

  Parameter* Find(std::string_view name) noexcept;
  const Parameter* Find(std::string_view name) const noexcept;
  Parameter* Writable(std::string_view name, AnimatorParameterDefault::Kind kind);
  void Rebind();
  void Start(int layer, const AnimationClip& clip, float normalizedTime);
  [[nodiscard]] float RateOf(Layer& l) noexcept;
  void Advance(double dt, int frame);
  void AdvanceFrom(std::size_t firstLayer, double dt, int frame);
  // Moves a layer on that can fire no event nor end its clip (one playing
  // backwards, or a looping clip with no events to fire); false, the layer
  // untouched, for any other.
  static bool MoveOnly(Layer& l, std::size_t li, double dt, double rate) noexcept;
  // Fires the clip's events in the window; false when an event restarted the
  // layer or switched the animator off.
  bool Fire(int layer, std::uint64_t play, const AnimationClip& clip, double from, double to, bool inclusive);
  void Dispatch(const AnimationEvent& event, const AnimationClip& clip);

  std::shared_ptr<const AnimationClipTable> table_;
  std::vector<Parameter> parameters_;
  std::vector<Layer> layers_;
  float speed_ = 1.0f;
  // Counts ResetParameters. The parameters only grow between two resets, so
  // this count and their number tell one list of parameters from another.
  std::uint32_t parameterResets_ = 0;
  std::uint64_t plays_ = 0;
  detail::ReceiverCache<AnimationEventReceiver> receivers_;  // starts so far, on any layer
};

}  // namespace zarn::engine
