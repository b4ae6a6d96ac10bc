/*
 * Keeps a fixed set of area slots, each with an enabled flag, a quad and an optional renderer, and
 * records the enabled ones into a single command buffer. Enable and Disable only edit a slot and
 * raise the dirty flag; Rebuild later records the buffer afresh and moves it onto the camera it is
 * given. SetUp must run first, because it makes the quads and the buffer that the other methods
 * use. GetSTShader stands apart from this state and picks a shader by name alone.
 */
#include "render/StencilTestAreas.h"

#include "render/QuadMesh.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Log.h"
#include "platform/engine/Material.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/Shader.h"

#include <string>

namespace ZarnRender {

using zarn::engine::Log;
using zarn::engine::Vector3;

namespace {

constexpr const char* kPaintingBufferName = "StencilTestAreasPainting";
constexpr const char* kEnableRectHead = "[Error] Calling EnableSTArea(int, float, float, float, float), areaID must be in [0, ";
constexpr const char* kEnableRendererHead = "[Error] Calling EnableSTArea(int, Renderer), areaID must be in [0, ";
constexpr const char* kDisableHead = "[Error] Calling DisableSTArea(int), areaID must be in [0, ";
constexpr const char* kGetShaderHead = "[Error] Calling GetSTShader(Shader, int), areaID must be in [0, ";

}  // namespace

// Completes the message head, which stops just before the upper bound: an areaID of 9 logs "[0,
// 7], current value is 9". Callers return on false before they index an array or raise the dirty
// flag.
bool StencilTestAreas::InRange(int areaID, const char* head) {
  if (areaID >= 0 && areaID < stencilTestAreaMaxCapacity) return true;
  Log::Error("{}{}], current value is {}", head, stencilTestAreaMaxCapacity - 1, areaID);
  return false;
}

void StencilTestAreas::SetUp(const ShaderRef& painter) {
  // Comes before the buffer is replaced below, since the camera can only be rid of the buffer
  // object it was given.
  Detach();
  stencilBufferPaintMaterial = painter ? std::make_shared<zarn::engine::Material>(painter) : nullptr;
  for (int i = 0; i < stencilTestAreaMaxCapacity; ++i) {
    const auto index = static_cast<std::size_t>(i);
    stencilTestAreasEnabled[index] = false;
    stencilTestAreasMeshes[index] = MakeQuadMesh("stencilTestArea" + std::to_string(i));
    stencilTestAreasRenderers[index] = nullptr;
  }
  stencilTestAreaPaintingCommandBuffer = std::make_shared<zarn::engine::CommandBuffer>(kPaintingBufferName);
  stencilTestAreasIsDirty = false;
}

// Works from the remembered camera, so callers need not know where the buffer hangs. When that
// handle yields no camera only the bookkeeping is reset, and a second call in a row changes
// nothing.
void StencilTestAreas::Detach() {
  if (zarn::engine::Camera* camera = attachedTo_.Get(); camera && isStencilTestAreaPaintingCommandBufferAttachedToCamera) {
    camera->RemoveCommandBuffer(zarn::engine::CameraEvent::BeforeForwardOpaque, stencilTestAreaPaintingCommandBuffer);
  }
  isStencilTestAreaPaintingCommandBufferAttachedToCamera = false;
  attachedTo_ = nullptr;
}

void StencilTestAreas::Enable(int areaID, float x, float y, float w, float h, const zarn::engine::Camera* uiCamera,
                              float screenHeight) {
  if (!InRange(areaID, kEnableRectHead)) return;
  const auto index = static_cast<std::size_t>(areaID);
  stencilTestAreasIsDirty = true;
  stencilTestAreasEnabled[index] = true;
  // Rebuild prefers a renderer to the quad, so one left from an earlier call would hide the new
  // rectangle.
  stencilTestAreasRenderers[index] = nullptr;
  if (!uiCamera) {
    Log::Warning("stencil-test area {}: no UI camera to place the rectangle through; it keeps its last shape", areaID);
    return;
  }
  // Screen points count y from the bottom, the arguments from the top. With y 50, h 80 and a
  // screen 720 high, top is 670 and the lower edge 590.
  const float top = screenHeight - y;
  const Vector3 corners[] = {
      uiCamera->ScreenToWorldPoint({x, top, 0}),            // top-left
      uiCamera->ScreenToWorldPoint({x, top - h, 0}),        // bottom-left
      uiCamera->ScreenToWorldPoint({x + w, top, 0}),        // top-right
      uiCamera->ScreenToWorldPoint({x + w, top - h, 0}),    // bottom-right
  };
  stencilTestAreasMeshes[index]->SetVertices(corners);
}

void StencilTestAreas::Enable(int areaID, zarn::engine::Renderer* renderer) {
  if (!InRange(areaID, kEnableRendererHead)) return;
  const auto index = static_cast<std::size_t>(areaID);
  stencilTestAreasIsDirty = true;
  stencilTestAreasEnabled[index] = true;
  // The quad keeps its last rectangle, which Rebuild falls back to when this handle yields no
  // renderer.
  stencilTestAreasRenderers[index] = renderer;
}

void StencilTestAreas::Disable(int areaID) {
  if (!InRange(areaID, kDisableHead)) return;
  const auto index = static_cast<std::size_t>(areaID);
  stencilTestAreasIsDirty = true;
  stencilTestAreasEnabled[index] = false;
  stencilTestAreasRenderers[index] = nullptr;
}

void StencilTestAreas::DisableAll() {
  // Raises the dirty flag even if no area was enabled; the next Rebuild then records an empty
  // buffer and leaves it off the camera.
  for (int i = 0; i < stencilTestAreaMaxCapacity; ++i) Disable(i);
}

void StencilTestAreas::Rebuild(zarn::engine::Camera* uiCamera) {
  if (!stencilTestAreasIsDirty || !stencilTestAreaPaintingCommandBuffer) return;
  stencilTestAreasIsDirty = false;
  auto& buffer = *stencilTestAreaPaintingCommandBuffer;
  // Recording appends, so the commands of the previous rebuild have to go first.
  buffer.Clear();
  int painted = 0;
  for (int i = 0; i < stencilTestAreaMaxCapacity; ++i) {
    const auto index = static_cast<std::size_t>(i);
    if (!stencilTestAreasEnabled[index]) continue;
    if (zarn::engine::Renderer* renderer = stencilTestAreasRenderers[index].Get()) {
      buffer.DrawRenderer(renderer, stencilBufferPaintMaterial, 0, i);
    } else {
      buffer.DrawMesh(stencilTestAreasMeshes[index], stencilBufferPaintMaterial, 0, i);
    }
    ++painted;
  }
  // Taking the buffer off before adding it keeps it from hanging on a camera twice, and releases
  // the former camera when uiCamera is a different one.
  Detach();
  if (painted > 0 && uiCamera) {
    uiCamera->AddCommandBuffer(zarn::engine::CameraEvent::BeforeForwardOpaque, stencilTestAreaPaintingCommandBuffer);
    attachedTo_ = uiCamera;
    isStencilTestAreaPaintingCommandBufferAttachedToCamera = true;
  }
}

StencilTestAreas::ShaderRef StencilTestAreas::GetSTShader(int areaID, const ShaderRef& shader,
                                                          const PipelineShaders& shaders) {
  if (!InRange(areaID, kGetShaderHead)) return shader;
  if (!shader) {
    Log::Error("[Error] Calling GetSTShader(Shader, int), shader passed in is null");
    return nullptr;
  }
  const auto index = static_cast<std::size_t>(areaID);
  const std::string& name = shader->Name();
  ShaderRef candidate;
  // Matches a part of the name, so a variant whose name contains the common name is recognised too
  // and can be exchanged for another area's.
  if (name.find(PipelineShaderNames::transparentUnlitCommonShaderName) != std::string::npos) {
    candidate = shaders.transparentUnlitCommonST[index];
  } else if (name.find(PipelineShaderNames::spritesDefaultShaderName) != std::string::npos) {
    candidate = shaders.spritesDefaultST[index];
  } else {
    return nullptr;
  }
  // Equal names mean the shader already is this area's variant, so there is nothing to exchange.
  if (!candidate || candidate->Name() == name) return nullptr;
  return candidate;
}

}  // namespace ZarnRender
