#pragma once
// Render targets of the recording render device. A target is described by
// its descriptor and exists on the device only between Create() and
// Release(); every creation is counted (GraphicsDevice::Counters), so a frame
// that re-creates a target shows it. The temporary pool lends targets by
// descriptor and keeps returned ones for the next request of the same kind.
// Main thread only; without a running engine nothing is logged or counted.
#include "platform/engine/RenderTextureFormat.h"
#include "platform/engine/Texture.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zarn::engine {

struct RenderTextureDescriptor {
  int width = 0;
  int height = 0;
  RenderTextureFormat colorFormat = RenderTextureFormat::ARGB32;
  int depthBufferBits = 0;
  RenderTextureMemoryless memoryless = RenderTextureMemoryless::None;
  bool sRGB = false;
  friend bool operator==(const RenderTextureDescriptor&, const RenderTextureDescriptor&) = default;
};

// Engine objects owned by code rather than by a scene: bits.
enum class HideFlags : std::uint8_t { None = 0, HideAndDontSave = 1, DontUnloadUnusedAsset = 2 };
[[nodiscard]] constexpr HideFlags operator|(HideFlags a, HideFlags b) noexcept {
  return static_cast<HideFlags>(static_cast<int>(a) | static_cast<int>(b));
}

class RenderTexture final : public Texture {
public:
  explicit RenderTexture(const RenderTextureDescriptor& descriptor, std::string name = "RenderTexture");
  ~RenderTexture() override;

  [[nodiscard]] const RenderTextureDescriptor& Descriptor() const noexcept { return descriptor_; }
  [[nodiscard]] int Width() const noexcept override { return descriptor_.width; }
  [[nodiscard]] int Height() const noexcept override { return descriptor_.height; }
  [[nodiscard]] RenderTextureFormat Format() const noexcept { return descriptor_.colorFormat; }
  [[nodiscard]] const std::string& TextureName() const noexcept override { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Whether the device holds it now.
  [[nodiscard]] bool IsCreated() const noexcept { return created_; }
  // Allocates it on the device. False, with an error in the log (once a
  // target), for a size below 1 x 1, depth bits other than 0, 16, 24 or 32, or
  // a colour format the device cannot render into; true at once when it is
  // already created.
  bool Create();
  // Frees it on the device (nothing when it is not created).
  void Release();
  // Tells the device that its contents need not be kept (no load from main
  // memory before the next pass).
  void DiscardContents();

  [[nodiscard]] FilterMode GetFilterMode() const noexcept { return filterMode_; }
  void SetFilterMode(FilterMode mode);
  HideFlags hideFlags = HideFlags::None;

  // A created target of the descriptor from the pool: a returned one when
  // there is one, else a new one (a creation). Null when the descriptor is
  // refused, as by Create().
  [[nodiscard]] static std::shared_ptr<RenderTexture> GetTemporary(const RenderTextureDescriptor& descriptor);
  // Back to the pool; a target the pool did not lend is ignored with a warning.
  static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& target);

private:
  RenderTextureDescriptor descriptor_;
  std::string name_;
  FilterMode filterMode_ = FilterMode::Bilinear;
  bool created_ = false;
  bool refusalLogged_ = false;  // a target asked again each frame logs its refusal once
};

}  // namespace zarn::engine
