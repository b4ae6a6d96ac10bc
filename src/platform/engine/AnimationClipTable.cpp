/*
 * Reads an animator's description into a clip table and looks clips up in it. Parse takes the
 * layers first, because weights, clip layers, next states and the default state are each checked
 * against what was read before. The helpers report a bad value by throwing, and Parse turns the
 * exception into a null result with a message, so a half-read table never gets out. The lookups
 * walk the clips in their written order, return the first match and point into the table, so a
 * result is valid only while the table lives.
 */
#include "platform/engine/AnimationClipTable.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zarn::engine {
namespace {

using Json = zarn::io::Json;

void Fail(const std::string& what) { throw std::runtime_error(what); }

// With the layers "Base Layer" and "HitRunLayer", both the name "HitRunLayer" and the number 1
// give 1; a clip without a layer goes to 0.
int ReadLayer(const Json& clip, const std::vector<std::string>& layers, const std::string& where) {
  if (!clip.contains("layer")) return 0;
  const Json& layer = clip.at("layer");
  if (layer.is_string()) {
    auto it = std::find(layers.begin(), layers.end(), layer.get<std::string>());
    if (it == layers.end()) Fail(where + ": no layer named '" + layer.get<std::string>() + "'");
    return static_cast<int>(it - layers.begin());
  }
  int index = layer.get<int>();
  if (index < 0 || index >= static_cast<int>(layers.size())) Fail(where + ": layer " + std::to_string(index) + " does not exist");
  return index;
}

AnimatorParameterDefault ReadParameter(const std::string& name, const Json& value) {
  using Kind = AnimatorParameterDefault::Kind;
  AnimatorParameterDefault p{name};
  if (value.is_boolean()) {
    p.kind = Kind::Bool;
    p.value = value.get<bool>() ? 1.0f : 0.0f;
  } else if (value.is_number_integer()) {
    // Tested before the general number case, which whole numbers would match too: 0 lands here,
    // 0.0 below.
    p.kind = Kind::Int;
    p.value = static_cast<float>(value.get<int>());
  } else if (value.is_number()) {
    p.kind = Kind::Float;
    p.value = value.get<float>();
  } else if (value == "trigger") {
    // The value stays 0, so a trigger starts out unset.
    p.kind = Kind::Trigger;
  } else {
    Fail("parameter '" + name + "': a number, true/false or \"trigger\" is needed");
  }
  return p;
}

}  // namespace

std::shared_ptr<const AnimationClipTable> AnimationClipTable::Parse(const Json& fields, std::string& error) {
  try {
    auto table = std::make_shared<AnimationClipTable>();
    if (fields.contains("layers")) {
      table->layers_ = fields.at("layers").get<std::vector<std::string>>();
      if (table->layers_.empty()) Fail("an animator needs at least one layer");
    }
    table->weights_.assign(table->layers_.size(), 0.0f);
    // Index 0 exists: the list is either the built-in single layer or was just found not empty.
    // Three layers give 1, 0, 0.
    table->weights_[0] = 1.0f;
    if (fields.contains("layerWeights")) {
      auto weights = fields.at("layerWeights").get<std::vector<float>>();
      if (weights.size() != table->layers_.size()) Fail("layerWeights needs one weight per layer");
      table->weights_ = std::move(weights);
    }
    if (fields.contains("parameters")) {
      for (const auto& [name, value] : fields.at("parameters").items()) table->parameters_.push_back(ReadParameter(name, value));
    }
    if (fields.contains("clips")) {
      for (const Json& c : fields.at("clips")) {
        AnimationClip clip;
        clip.state = c.at("state").get<std::string>();
        std::string where = "clip of state '" + clip.state + "'";
        clip.clip = c.value("clip", clip.state);
        clip.trigger = c.value("trigger", std::string());
        clip.layer = ReadLayer(c, table->layers_, where);
        clip.length = c.value("length", clip.length);
        // Playback divides by the length, so 0 must not get in.
        if (!std::isfinite(clip.length) || clip.length <= 0.0f) Fail(where + ": the length must be above 0");
        clip.loop = c.value("loop", false);
        clip.speedParameter = c.value("speedParameter", std::string());
        clip.next = c.value("next", std::string());
        if (c.contains("events")) {
          for (const Json& e : c.at("events")) {
            AnimationEvent event;
            event.time = e.at("time").get<float>();
            event.function = e.at("function").get<std::string>();
            event.floatParameter = e.value("float", 0.0f);
            event.intParameter = e.value("int", 0);
            event.stringParameter = e.value("string", std::string());
            if (event.function.empty() || !(event.time >= 0.0f)) Fail(where + ": an event needs a name and a time from 0");
            clip.events.push_back(std::move(event));
          }
          // Playback stops at the first event past its window and so needs them by time; events at
          // equal times keep their written order.
          std::stable_sort(clip.events.begin(), clip.events.end(),
                           [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
        }
        table->clips_.push_back(std::move(clip));
      }
    }
    // Runs after all clips are read, so that a clip may name a next state written further down.
    for (const AnimationClip& clip : table->clips_) {
      if (!clip.next.empty() && !table->FindState(clip.next, clip.layer)) {
        Fail("clip of state '" + clip.state + "': next state '" + clip.next + "' is not on its layer");
      }
    }
    std::string defaultState = fields.value("defaultState", std::string());
    for (std::size_t i = 0; i < table->clips_.size(); ++i) {
      const AnimationClip& clip = table->clips_[i];
      // Without a name the first base-layer clip wins: clips on layers 1, 0, 0 give index 1. With
      // none on layer 0 the index stays -1, which is an error only when a name was given.
      if (clip.layer == 0 && (defaultState.empty() || clip.state == defaultState)) {
        table->defaultIndex_ = static_cast<int>(i);
        break;
      }
    }
    if (!defaultState.empty() && table->defaultIndex_ < 0) Fail("default state '" + defaultState + "' is not on the base layer");
    return table;
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

const AnimationClip* AnimationClipTable::FindState(std::string_view state, int layer) const noexcept {
  for (const AnimationClip& clip : clips_) {
    if (clip.state == state && (layer < 0 || clip.layer == layer)) return &clip;
  }
  return nullptr;
}

const AnimationClip* AnimationClipTable::FindTrigger(std::string_view trigger) const noexcept {
  // Clips without a trigger hold an empty one, so an empty name would match them.
  if (trigger.empty()) return nullptr;
  for (const AnimationClip& clip : clips_) {
    if (clip.trigger == trigger) return &clip;
  }
  return nullptr;
}

const AnimationClip* AnimationClipTable::FindClip(std::string_view name) const noexcept {
  for (const AnimationClip& clip : clips_) {
    if (clip.clip == name) return &clip;
  }
  return nullptr;
}

}  // namespace zarn::engine
