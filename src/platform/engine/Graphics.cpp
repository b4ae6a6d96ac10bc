/*
 * Changes the drawing state of the current render device and records each command as a log entry.
 * Names go in as numbers issued by the device, other values into the int and float slots that
 * GraphicsDevice::Describe reads back. No pixels are produced here; blits and mesh draws are
 * logged and counted. Without a device, commands return at once and queries answer null or false.
 */
#include "platform/engine/Graphics.h"

#include "platform/engine/GraphicsDevice.h"
#include "platform/engine/Material.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/RenderTexture.h"

namespace zarn::engine {
namespace {

void Put(float* out, float a, float b, float c, float d) {
  out[0] = a;
  out[1] = b;
  out[2] = c;
  out[3] = d;
}

}  // namespace

void Graphics::SetRenderTarget(std::shared_ptr<RenderTexture> target) {
  GraphicsDevice* device = GraphicsDevice::TryCurrent();
  if (!device) return;
  GraphicsLogEntry entry{GraphicsCall::SetTarget};
  // The name must be taken before the move below, which leaves target null.
  entry.names[0] = device->TextureName(target.get());
  device->Record(entry);
  device->activeTarget = std::move(target);
}

std::shared_ptr<RenderTexture> Graphics::ActiveRenderTarget() {
  const GraphicsDevice* device = GraphicsDevice::TryCurrent();
  return device ? device->activeTarget : nullptr;
}

void Graphics::Clear(bool clearDepth, bool clearColor, const Color& color) {
  GraphicsDevice* device = GraphicsDevice::TryCurrent();
  if (!device) return;
  GraphicsLogEntry entry{GraphicsCall::Clear};
  // Depth goes in slot 0 and colour in slot 1, the order Describe expects. The colour values are
  // stored even for a depth-only clear, where Describe leaves them out.
  entry.ints[0] = clearDepth;
  entry.ints[1] = clearColor;
  Put(entry.floats, color.r, color.g, color.b, color.a);
  device->Record(entry);
}

void Graphics::SetViewport(const Rect& pixels) {
  GraphicsDevice* device = GraphicsDevice::TryCurrent();
  if (!device) return;
  device->viewport = pixels;
  GraphicsLogEntry entry{GraphicsCall::Viewport};
  Put(entry.floats, pixels.x, pixels.y, pixels.width, pixels.height);
  device->Record(entry);
}

void Graphics::SetInvertCulling(bool on) {
  GraphicsDevice* device = GraphicsDevice::TryCurrent();
  if (!device) return;
  device->invertCulling = on;
  GraphicsLogEntry entry{GraphicsCall::InvertCulling};
  entry.ints[0] = on;
  device->Record(entry);
}

bool Graphics::InvertCulling() {
  const GraphicsDevice* device = GraphicsDevice::TryCurrent();
  return device && device->invertCulling;
}

void Graphics::Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& dest,
                    const std::shared_ptr<Material>& material, int pass) {
  GraphicsDevice* device = GraphicsDevice::TryCurrent();
  if (!device) return;
  // dest stays the active target after the blit. The change gets no SetTarget entry of its own;
  // the Blit entry names the target.
  device->activeTarget = dest;
  GraphicsLogEntry entry{GraphicsCall::Blit};
  entry.names[0] = device->TextureName(source.get());
  entry.names[1] = device->TextureName(dest.get());
  if (material) entry.names[2] = device->Name(material->Name());
  entry.ints[0] = pass;
  device->Record(entry);
  device->MutableCounters().draws += 1;
}

void Graphics::DrawMeshNow(const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& material, int pass) {
  GraphicsDevice* device = GraphicsDevice::TryCurrent();
  if (!device) return;
  GraphicsLogEntry entry{GraphicsCall::DrawMesh};
  // A null mesh or material leaves its name slot as it was initialised; the draw is still logged
  // and counted.
  if (mesh) entry.names[0] = device->Name(mesh->Name());
  if (material) entry.names[1] = device->Name(material->Name());
  entry.ints[0] = pass;
  device->Record(entry);
  device->MutableCounters().draws += 1;
}

}  // namespace zarn::engine
