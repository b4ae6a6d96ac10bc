#pragma once
// The material state of a model's renderers, as the character material code
// sets it: a material preset (0 the plain look), a special-effect preset, a
// tint and the soft silhouette. Holds the current state and a bounded log of
// every change for tests.
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/RecorderLog.h"

namespace zarn::engine {

class MaterialRecorder final : public Component {
public:
  struct State {
    int preset = 0;
    int specialEffectPreset = 0;
    Color tint = Color::White();
    bool softSilhouette = false;
    friend bool operator==(const State&, const State&) = default;
  };

  void ChangeMaterial(int preset) { Change([&](State& s) { s.preset = preset; }); }
  void ChangeSpecialEffect(int preset) { Change([&](State& s) { s.specialEffectPreset = preset; }); }
  void SetTint(const Color& tint) { Change([&](State& s) { s.tint = tint; }); }
  void EnableSoftSilhouette() { Change([](State& s) { s.softSilhouette = true; }); }
  void DisableSoftSilhouette() { Change([](State& s) { s.softSilhouette = false; }); }

  [[nodiscard]] const State& Current() const noexcept { return state_; }
  [[nodiscard]] const RecorderLog<State>& History() const noexcept { return log_; }

private:
  template <class F>
  void Change(F&& change) {
    change(state_);
    log_.Record(state_);
  }

  State state_;
  RecorderLog<State> log_{64};
};

}  // namespace zarn::engine
