#pragma once
// What the battle asked of the camera beyond its pose: shakes (range and
// seconds) and the update steps after units were transferred, each with the
// frame it came in.
#include "platform/engine/RecorderLog.h"

namespace zarn::engine {

class CameraRecorder {
public:
  struct Shake {
    float range = 0.0f;
    float seconds = 0.0f;
    int frame = 0;
  };
  struct TransferUpdate {
    int frame = 0;
  };

  void RecordShake(float range, float seconds);
  void RecordTransferUpdate();

  [[nodiscard]] const RecorderLog<Shake>& Shakes() const noexcept { return shakes_; }
  [[nodiscard]] const RecorderLog<TransferUpdate>& TransferUpdates() const noexcept { return transfers_; }

private:
  RecorderLog<Shake> shakes_;
  RecorderLog<TransferUpdate> transfers_;
};

}  // namespace zarn::engine
