#pragma once
// Stand-in for the device's vibration motor: counts the vibrations asked for.
namespace zarn::device {

class Vibrator {
public:
  static void Vibrate() noexcept;
  [[nodiscard]] static int Count() noexcept;
  static void Reset() noexcept;
};

}  // namespace zarn::device
