/*
 * Builds the table of grab sizes by storing each named size at the index given by its enum value.
 */
#include "render/ScreenGrabSettings.h"

namespace ZarnRender {

OvixScreenGrabSizeArray DefaultScreenGrabSizes() noexcept {
  OvixScreenGrabSizeArray sizes{};
  const auto set = [&sizes](OvixScreenGrabSize index, int width, int height) {
    // The index is not checked, so enum values must stay below kScreenGrabSizeCount; the highest,
    // 17, fits the 18 entries.
    sizes[static_cast<std::size_t>(index)] = {width, height};
  };
  set(OvixScreenGrabSize::_4096x2304, 4096, 2304);
  set(OvixScreenGrabSize::_8192x4608, 8192, 4608);
  set(OvixScreenGrabSize::_iPhone8Plus, 1920, 1080);
  set(OvixScreenGrabSize::_iPhoneXR, 1792, 828);
  set(OvixScreenGrabSize::_iPhoneXS, 2436, 1125);
  set(OvixScreenGrabSize::_iPhoneXSMax, 2688, 1242);
  set(OvixScreenGrabSize::_iPadPro10, 2048, 1536);
  set(OvixScreenGrabSize::_iPadPro11, 2388, 1668);
  set(OvixScreenGrabSize::_iPadPro13, 2732, 2048);
  return sizes;
}

}  // namespace ZarnRender
