/*
 * Steps a source through playing, paused and stopped with two flags and a position in seconds. The
 * request methods log each call first, even one that then changes nothing, and update the state
 * after. OnFrame moves the position only while a clip is playing, and wraps or stops at the clip's
 * end.
 */
#include "platform/engine/AudioSource.h"

#include "platform/engine/Asset.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace zarn::engine {
ZARN_COMPONENT(AudioSource);

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  clip_ = std::move(clip);
  playing_ = paused_ = false;
  time_ = 0.0;
}

void AudioSource::Record(const char* request) {
  // The oldest goes first; the record keeps the storage it was made with.
  if (requests_.size() == kKeptRequests) requests_.erase(requests_.begin());
  requests_.emplace_back(request);
}

void AudioSource::Play() {
  Record("Play");
  if (!clip_) return;
  if (!paused_) time_ = 0.0;  // play restarts, except from a pause
  playing_ = true;
  paused_ = false;
}

void AudioSource::Pause() {
  Record("Pause");
  if (!playing_) return;
  playing_ = false;
  paused_ = true;
}

void AudioSource::UnPause() {
  Record("UnPause");
  if (!paused_) return;
  playing_ = true;
  paused_ = false;
}

void AudioSource::Stop() {
  Record("Stop");
  playing_ = paused_ = false;
  time_ = 0.0;
}

void AudioSource::Deserialize(const zarn::io::Json& fields) {
  loop = fields.value("loop", loop);
  volume = fields.value("volume", volume);
  pitch = fields.value("pitch", pitch);
  playOnAwake = fields.value("playOnAwake", playOnAwake);
}

void AudioSource::OnActivated() {
  if (playOnAwake && clip_) Play();
}

void AudioSource::OnFrame() {
  if (!playing_ || !clip_) return;
  const double length = clip_->Length();
  time_ += static_cast<double>(Time::UnscaledDeltaTime()) * std::fabs(pitch);
  if (time_ < length) return;
  // Wrapping keeps the overshoot: in a 2 s clip, 1.9 plus a step of 0.3 gives 2.2, which becomes
  // 0.2. A clip of no length stops even when looping, since fmod by zero gives NaN.
  if (loop && length > 0.0) {
    time_ = std::fmod(time_, length);
  } else {
    playing_ = false;
    time_ = 0.0;
  }
}

}  // namespace zarn::engine
