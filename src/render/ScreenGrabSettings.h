#pragma once
// The screen-grab settings of the shading-debug pipeline: which layers a
// grab shows and at which size. A grab renders the scene target at that size
// with the kind's layers into a temporary target (the UI only with
// Everything; AvatarAndFX clears to the grab's background colour); nothing in
// the client starts one.
#include "platform/engine/Color.h"

#include <array>

namespace ZarnRender {

enum class OvixScreenGrabCameraMask : int { Everything = 0, NoUI = 1, NoUISkillFX = 2, SceneOnly = 3, AvatarAndFX = 4 };

enum class OvixScreenGrabSize : int {
  _4096x2304 = 0,
  _8192x4608 = 1,
  _iPhone8Plus = 11,
  _iPhoneXR = 12,
  _iPhoneXS = 13,
  _iPhoneXSMax = 14,
  _iPadPro10 = 15,
  _iPadPro11 = 16,
  _iPadPro13 = 17,
};

struct OvixScreenSize {
  int width = 0;
  int height = 0;
  friend constexpr bool operator==(const OvixScreenSize&, const OvixScreenSize&) = default;
};

inline constexpr int kScreenGrabSizeCount = 18;
using OvixScreenGrabSizeArray = std::array<OvixScreenSize, kScreenGrabSizeCount>;

// Every scene layer of the best tier; the same; without ParticleFX; without
// Units and ParticleFX; only Units and ParticleFX.
inline constexpr std::array<int, 5> kScreenGrabCameraMasks = {1980435, 1980435, 1972243, 1968147, 12288};

// The sizes by OvixScreenGrabSize (entries 2 to 10 are 0 x 0).
[[nodiscard]] OvixScreenGrabSizeArray DefaultScreenGrabSizes() noexcept;

struct ScreenGrabSettings {
  bool enableScreenGrab = false;
  bool continuousGrab = false;
  int continuousGrabSerialNumber = 1;
  zarn::engine::Color screenGrabBGColor = zarn::engine::Color::Black();
  OvixScreenGrabCameraMask ovixScreenGrabCameraMask = OvixScreenGrabCameraMask::Everything;
  OvixScreenGrabSize ovixScreenGrabSize = OvixScreenGrabSize::_4096x2304;
};

}  // namespace ZarnRender
