#pragma once
// The shake of a speech bubble: a short moment after the bubble appears, a
// Shake bubble jitters around its place, in x and y within Range, for Time
// seconds, and comes back to where it stood; a Normal one stays still.
// Fields: "Time" (0.8), "Range" (0.1), "Type" ("Normal" or "Shake").
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace ZarnGamePlay {

enum class DialogEffectType : int { Normal = 0, Shake = 1 };

class DialogEffect : public zarn::engine::Component {
public:
  static constexpr float kStartDelay = 0.1f;

  float Time = 0.8f;
  float Range = 0.1f;
  DialogEffectType Type = DialogEffectType::Normal;

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnFirstFrame() override;

private:
  zarn::engine::Routine Shake();
};

}  // namespace ZarnGamePlay
