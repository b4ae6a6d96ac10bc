/*
 * Tracks whether a render target exists on the device, and records its creation, release, discards
 * and filter changes in the device's log. The temporary pool is a list on the device: GetTemporary
 * marks an entry as lent, creating a target when none fits, and ReleaseTemporary clears the mark.
 * Without a device, targets still switch between created and released, but there is no pool.
 */
#include "platform/engine/RenderTexture.h"

#include "platform/engine/GraphicsDevice.h"
#include "platform/engine/Log.h"

#include <fmt/format.h>

#include <algorithm>

namespace zarn::engine {
namespace {

void RecordTarget(GraphicsCall call, const RenderTexture& target, int value = 0) {
  GraphicsDevice* device = GraphicsDevice::TryCurrent();
  if (!device) return;
  GraphicsLogEntry entry{call};
  entry.names[0] = device->TextureName(&target);
  entry.ints[0] = value;
  device->Record(entry);
}

// Why the device cannot create a target of the descriptor; empty when it can.
std::string Refusal(const RenderTextureDescriptor& d) {
  // The checks run in order and the first failure is the one reported. The format is checked last
  // and only when there is a device to ask.
  if (d.width < 1 || d.height < 1) return fmt::format("its size {}x{} is not at least 1x1", d.width, d.height);
  if (d.depthBufferBits != 0 && d.depthBufferBits != 16 && d.depthBufferBits != 24 && d.depthBufferBits != 32)
    return fmt::format("{} depth bits is none of 0, 16, 24 and 32", d.depthBufferBits);
  const GraphicsDevice* device = GraphicsDevice::TryCurrent();
  if (device && !device->Capabilities().renderable.Has(d.colorFormat))
    return fmt::format("the device cannot render into {}", RenderTextureFormatName(d.colorFormat));
  return {};
}

}  // namespace

RenderTexture::RenderTexture(const RenderTextureDescriptor& descriptor, std::string name)
    : descriptor_(descriptor), name_(std::move(name)) {}

RenderTexture::~RenderTexture() {
  // Gives a target destroyed while created its release entry in the log.
  if (created_) Release();
}

bool RenderTexture::Create() {
  if (created_) return true;
  if (const std::string why = Refusal(descriptor_); !why.empty()) {
    // The flag is never reset, so later failures of this target return false silently, though each
    // call checks the descriptor again.
    if (!refusalLogged_) Log::Error("render target {} not created: {}", name_, why);
    refusalLogged_ = true;
    return false;
  }
  // Set before the device check, so a target counts as created even when there is no device to
  // count or log it.
  created_ = true;
  GraphicsDevice* device = GraphicsDevice::TryCurrent();
  if (!device) return true;
  device->MutableCounters().targetCreations += 1;
  GraphicsLogEntry entry{GraphicsCall::CreateTarget};
  entry.names[0] = device->TextureName(this);
  entry.ints[0] = descriptor_.width;
  entry.ints[1] = descriptor_.height;
  entry.ints[2] = descriptor_.depthBufferBits;
  // Packs three values into one int: format in the low 8 bits, memoryless mode from bit 8, sRGB at
  // bit 16. ARGBHalf (2) with memoryless Depth (2) and sRGB gives 2 + 512 + 65536 = 66050.
  entry.ints[3] = static_cast<int>(descriptor_.colorFormat) | static_cast<int>(descriptor_.memoryless) << 8 |
                  static_cast<int>(descriptor_.sRGB) << 16;
  device->Record(entry);
  return true;
}

void RenderTexture::Release() {
  if (!created_) return;
  created_ = false;
  RecordTarget(GraphicsCall::ReleaseTarget, *this);
}

void RenderTexture::DiscardContents() { RecordTarget(GraphicsCall::DiscardTarget, *this); }

void RenderTexture::SetFilterMode(FilterMode mode) {
  filterMode_ = mode;
  RecordTarget(GraphicsCall::FilterTarget, *this, static_cast<int>(mode));
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(const RenderTextureDescriptor& descriptor) {
  GraphicsDevice* device = GraphicsDevice::TryCurrent();
  if (device) {
    for (auto& pooled : device->temporaries) {
      // Every descriptor field must match. A pooled target that its borrower has released is
      // passed over, since the caller is promised a created one.
      if (pooled.lent || pooled.target->Descriptor() != descriptor || !pooled.target->IsCreated()) continue;
      pooled.lent = true;
      RecordTarget(GraphicsCall::LendTarget, *pooled.target);
      return pooled.target;
    }
  }
  // The pool's targets are numbered in the order it made them.
  const std::size_t number = device ? device->temporaries.size() + 1 : 0;
  // With three targets in the pool the next is "temporary 4". A refused target never joins the
  // pool, so its number is used again; without a device the number is 0.
  auto target = std::make_shared<RenderTexture>(descriptor, fmt::format("temporary {}", number));
  if (!target->Create()) return nullptr;
  if (!device) return target;
  device->MutableCounters().temporaryCreations += 1;
  device->temporaries.push_back({target, true});
  RecordTarget(GraphicsCall::LendTarget, *target);
  return target;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& target) {
  if (!target) return;
  GraphicsDevice* device = GraphicsDevice::TryCurrent();
  if (!device) return;
  const auto it = std::find_if(device->temporaries.begin(), device->temporaries.end(),
                               [&](const auto& pooled) { return pooled.target == target; });
  // A second return of the same target also ends here, because its lent mark is already cleared.
  if (it == device->temporaries.end() || !it->lent) {
    Log::Warning("render target {} given back to the temporary pool, which did not lend it; ignored", target->name_);
    return;
  }
  // The target stays created and in the list, which is what lets GetTemporary lend it again
  // without a new creation.
  it->lent = false;
  RecordTarget(GraphicsCall::ReturnTarget, *target);
}

}  // namespace zarn::engine
