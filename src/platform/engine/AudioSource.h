#pragma once
// An audio source stand-in: plays its clip, advancing with the unscaled frame
// time times its pitch, in the frame step; a looping source wraps, another
// stops at the clip's end. Nothing is heard: the source keeps its state and
// records the latest requests it was given (kKeptRequests), for tests; a
// source played all through a long session keeps no growing record. Sources
// of one object are in creation order (GetComponents).
#include "platform/engine/Component.h"
#include "platform/io/JsonFwd.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace zarn::engine {

class AudioClip;

class AudioSource : public Component {
public:
  [[nodiscard]] const std::shared_ptr<AudioClip>& Clip() const noexcept { return clip_; }
  // A new clip stops the source and rewinds it.
  void SetClip(std::shared_ptr<AudioClip> clip);
  bool loop = false;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool playOnAwake = true;

  void Play();
  void Pause();
  void UnPause();
  void Stop();
  [[nodiscard]] bool IsPlaying() const noexcept { return playing_; }
  [[nodiscard]] bool IsPaused() const noexcept { return paused_; }
  // Seconds into the clip.
  [[nodiscard]] double Time() const noexcept { return time_; }
  static constexpr std::size_t kKeptRequests = 32;
  // "Play", "Pause", "UnPause", "Stop", in order: the latest kKeptRequests.
  [[nodiscard]] const std::vector<std::string>& Requests() const noexcept { return requests_; }

  AudioSource() { requests_.reserve(kKeptRequests); }

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnActivated() override;
  void OnFrame() override;

private:
  void Record(const char* request);

  std::shared_ptr<AudioClip> clip_;
  bool playing_ = false;
  bool paused_ = false;
  double time_ = 0.0;
  std::vector<std::string> requests_;
};

}  // namespace zarn::engine
