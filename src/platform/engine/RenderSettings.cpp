/*
 * Reads and writes fog, shadow quality and the texture limit on the current GraphicsDevice, and
 * keeps no copy of its own. Each setter stores the value on the device and then records a log
 * entry with the same value, even when nothing changed.
 */
#include "platform/engine/RenderSettings.h"

#include "platform/engine/GraphicsDevice.h"

namespace zarn::engine {

FogSettings RenderSettings::Fog() {
  const GraphicsDevice* device = GraphicsDevice::TryCurrent();
  return device ? device->fog : FogSettings{};
}

void RenderSettings::SetFog(const FogSettings& fog) {
  GraphicsDevice* device = GraphicsDevice::TryCurrent();
  if (!device) return;
  device->fog = fog;
  GraphicsLogEntry entry{GraphicsCall::Fog};
  // Slots are told apart by position alone: the ints hold enabled and mode, the floats the four
  // colour channels and then the start and end distances. Code that reads Fog entries depends on
  // this order.
  entry.ints[0] = fog.enabled;
  entry.ints[1] = static_cast<int>(fog.mode);
  entry.floats[0] = fog.color.r;
  entry.floats[1] = fog.color.g;
  entry.floats[2] = fog.color.b;
  entry.floats[3] = fog.color.a;
  entry.floats[4] = fog.startDistance;
  entry.floats[5] = fog.endDistance;
  device->Record(entry);
}

ShadowQuality QualitySettings::Shadows() {
  const GraphicsDevice* device = GraphicsDevice::TryCurrent();
  return device ? device->shadows : ShadowQuality::All;
}

void QualitySettings::SetShadows(ShadowQuality quality) {
  GraphicsDevice* device = GraphicsDevice::TryCurrent();
  if (!device) return;
  device->shadows = quality;
  GraphicsLogEntry entry{GraphicsCall::Shadows};
  entry.ints[0] = static_cast<int>(quality);
  device->Record(entry);
}

int QualitySettings::MasterTextureLimit() {
  const GraphicsDevice* device = GraphicsDevice::TryCurrent();
  return device ? device->masterTextureLimit : 0;
}

void QualitySettings::SetMasterTextureLimit(int limit) {
  GraphicsDevice* device = GraphicsDevice::TryCurrent();
  if (!device) return;
  // Stored as given, with no range check here.
  device->masterTextureLimit = limit;
  GraphicsLogEntry entry{GraphicsCall::TextureLimit};
  entry.ints[0] = limit;
  device->Record(entry);
}

}  // namespace zarn::engine
