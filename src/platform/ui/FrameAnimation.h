#pragma once
// A sprite-frame animation: on its first frame the object pops in (scale 0.5
// to 2 in 0.3 s, then 2 to 1 in 0.3 s); from then on the sprite steps through
// CommonName + "1" ... CommonName + ImageCount, one frame every FireRate
// seconds of game time, and starts again at the first (the frame after the
// last changes nothing, so a loop takes one frame more).
//
// Fields: "FireRate" (0.033), "ImageCount", "CommonName".
#include "platform/engine/Component.h"
#include "platform/io/JsonFwd.h"

#include <string>

namespace zarn::ui {

class FrameAnimation : public engine::Component {
public:
  static constexpr float kPopDuration = 0.3f;

  float FireRate = 0.033f;
  int ImageCount = 0;
  std::string CommonName;

  [[nodiscard]] bool Playing() const noexcept { return _play; }

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnFirstFrame() override;
  void OnFrame() override;

private:
  bool _play = false;
  int i = 0;
  double nextFire = 0.0;
};

}  // namespace zarn::ui
