#pragma once
// What an animator can play: its layers, its parameters with their defaults,
// and its clips, each reached by a state name and optionally by a trigger,
// with a length in seconds and named animation events at clip times. Read
// from the "fields" of an Animator in a template description:
//
//   { "layers": ["Base Layer", "HitRunLayer"],      (default: one base layer)
//     "layerWeights": [1, 0],                       (default: 1 for the base, 0 for the rest)
//     "defaultState": "Idle",                       (default: the first clip of layer 0)
//     "parameters": { "Speed": 0.0, "Direction": 0, "IsHitAndRun": false,
//                     "AttackSpeed": 1.0, "Attack": "trigger" },
//     "clips": [ { "state": "Attack", "clip": "attack01", "trigger": "Attack",
//                  "layer": 0, "length": 0.8, "loop": false,
//                  "speedParameter": "AttackSpeed", "next": "Idle",
//                  "events": [ { "time": 0.3, "function": "OnAttackAnimationEvent",
//                                "float": 0, "int": 0, "string": "" } ] } ] }
//
// Parameter defaults: a number with a fraction (or written 1.0) is a float, a
// whole number an int, true/false a bool, "trigger" a trigger. "layer" is an
// index or a layer name; "clip" defaults to the state name. Shared by every
// animator made from one template; never changed after it is read.
#include "platform/io/JsonFwd.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::engine {

struct AnimationEvent {
  float time = 0.0f;  // seconds into the clip
  std::string function;
  float floatParameter = 0.0f;
  int intParameter = 0;
  std::string stringParameter;
};

struct AnimationClip {
  std::string state;
  std::string clip;
  std::string trigger;  // empty: started by Play only
  int layer = 0;
  float length = 1.0f;
  bool loop = false;
  std::string speedParameter;  // float parameter the playback rate is multiplied by
  std::string next;            // state that follows when a non-looping clip ends
  std::vector<AnimationEvent> events;  // by time
};

struct AnimatorParameterDefault {
  enum class Kind { Float, Int, Bool, Trigger };
  std::string name;
  Kind kind = Kind::Float;
  float value = 0.0f;  // ints and bools as 0/1
};

class AnimationClipTable {
public:
  // Null, with the reason in `error`, when the description is malformed.
  [[nodiscard]] static std::shared_ptr<const AnimationClipTable> Parse(const zarn::io::Json& fields,
                                                                       std::string& error);

  [[nodiscard]] const std::vector<std::string>& Layers() const noexcept { return layers_; }
  [[nodiscard]] const std::vector<float>& LayerWeights() const noexcept { return weights_; }
  [[nodiscard]] const std::vector<AnimationClip>& Clips() const noexcept { return clips_; }
  [[nodiscard]] const std::vector<AnimatorParameterDefault>& Parameters() const noexcept { return parameters_; }
  // The clip that the default state plays, or null.
  [[nodiscard]] const AnimationClip* DefaultClip() const noexcept {
    return defaultIndex_ < 0 ? nullptr : &clips_[static_cast<std::size_t>(defaultIndex_)];
  }

  // The state on that layer (-1: the first layer that has it), or null.
  [[nodiscard]] const AnimationClip* FindState(std::string_view state, int layer = -1) const noexcept;
  [[nodiscard]] const AnimationClip* FindTrigger(std::string_view trigger) const noexcept;
  // The first clip of that clip name, or null.
  [[nodiscard]] const AnimationClip* FindClip(std::string_view clip) const noexcept;

private:
  std::vector<std::string> layers_{"Base Layer"};
  std::vector<float> weights_{1.0f};
  std::vector<AnimatorParameterDefault> parameters_;
  std::vector<AnimationClip> clips_;
  int defaultIndex_ = -1;
};

}  // namespace zarn::engine
