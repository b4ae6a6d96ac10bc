#pragma once
// What the panel manager needs of the parts above it and of the start-up
// object's registry: the low-memory mark, the panels' sounds, the main city
// (whose presence shows the header), the battle panel's back key, the
// loading panel's background choice and tip, the channel's floating menu and
// the build's language. The start-up library installs its own
// (UIManager::SetServices); each default keeps the manager working alone
// (no city, no battle panel, no sound, a device with enough memory) and
// reports its first use once (seam UIManagerServices).
//
// Main thread.
#include <string>
#include <vector>

namespace ZarnGameUI {

class UIManagerServices {
public:
  virtual ~UIManagerServices() = default;

  // The device has less than 1025 MB of memory: the panel cache holds 3.
  [[nodiscard]] virtual bool IsLowMemoryDevice();
  // Plays a sound of the audio table once, at volume 1, the music not paused.
  virtual void PlayAudio(int audioId);
  // Resumes the background music and the sound effects (when switched on).
  virtual void ResumeAudio();
  // The main city is loaded (the start-up object's main scene is set): the
  // header shows over it.
  [[nodiscard]] virtual bool HasMainCity();
  // Switches the main city's environment on or off behind full-screen panels.
  virtual void SetMainCityEnvironment(bool on);
  // Hands the device back key to the battle panel when it exists and is
  // active; false when there is none to take it.
  virtual bool BackKeyToBattlePanel();
  // The current map level's loading backgrounds (empty: the generic ones)
  // and a loading tip of it.
  [[nodiscard]] virtual std::vector<int> LoadingBackgrounds();
  [[nodiscard]] virtual std::string LoadingTip();
  // Shows or hides the channel's floating menu.
  virtual void ToggleFloatingMenu(bool show);
  // The build's language is English.
  [[nodiscard]] virtual bool IsEnglishLanguage();
};

}  // namespace ZarnGameUI
