/*
 * Turns a scroll view's panel into a pixel rectangle and hands it to the render facade as a
 * stencil-test area. Both Scissor forms pass through SetUp and then Open, while ScissorByRenderer
 * needs neither and leaves the stored rectangle as it was. Shaders are swapped before the area is
 * enabled, and the swapped materials stay in place after it closes. CurrentObj is shared by the
 * instances and decides whose deactivation closes an area.
 */
#include "ui/ScrollViewScissor.h"

#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Material.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIScrollView.h"
#include "render/PellumarRenderMasterControlAgent.h"

namespace ZarnGameUI {

using zarn::engine::Log;
using zarn::engine::Renderer;
using Facade = ZarnRender::PellumarRenderMasterControlAgent;

ZARN_COMPONENT(ScrollViewScissor);

namespace {

Facade* FacadeFor(const zarn::engine::SceneObject& object) {
  Facade* facade = Facade::OnMainCamera();
  if (!facade) Log::Warning("scroll view \"{}\": no render facade on the main camera, nothing is clipped", object.Name());
  return facade;
}

}  // namespace

bool ScrollViewScissor::SetUp() {
  // A held scroll view also means that scale and ratio are done. Assigning scrollView from outside
  // would therefore skip their calculation and leave both at 1.
  if (scrollView.Get()) return true;
  auto* view = GetComponent<zarn::ui::UIScrollView>();
  const zarn::ui::UIRoot* root = zarn::ui::UIRoot::First();
  const int screenHeight = zarn::engine::Application::ScreenHeight();
  if (!view || !view->Panel() || !root || screenHeight <= 0 || root->GetTransform().LocalScale().x == 0.0f) {
    Log::Error("scroll view \"{}\" cannot clip: it needs a scroll view with its panel, a UI root and a screen",
               Object().Name());
    return false;
  }
  scrollView = view;
  scale = 1.0f / root->GetTransform().LocalScale().x;
  ratio = static_cast<float>(root->ActiveHeight()) / static_cast<float>(screenHeight);
  return true;
}

void ScrollViewScissor::Scissor() {
  if (!SetUp()) return;
  const zarn::engine::Vector3 at = scrollView->GetTransform().Position();
  Open(at.x, at.y);
}

void ScrollViewScissor::Scissor(float posX, float posY) {
  if (SetUp()) Open(posX, posY);
}

void ScrollViewScissor::Open(float posX, float posY) {
  const zarn::ui::UIPanel* panel = scrollView->Panel();
  const zarn::ui::UIRoot* root = zarn::ui::UIRoot::First();
  if (!panel || !root) return;
  const zarn::engine::Vector2 size = panel->ViewSize();
  const auto screenWidth = static_cast<float>(zarn::engine::Application::ScreenWidth());
  const auto activeHeight = static_cast<float>(root->ActiveHeight());
  // World (0, 0) maps to the screen's centre. On 2560 x 1440 with active height 720 (ratio 0.5)
  // and scale 360, a 400 x 300 view at (0.5, 0.25) gives w = 800, h = 600, x = 880 + 360 = 1240
  // and y = 420 - 180 = 240. The y term is subtracted because world y grows upward and the
  // rectangle counts downward.
  w = size.x / ratio;
  h = size.y / ratio;
  x = (screenWidth - w) * 0.5f + scale * posX / ratio;
  y = (activeHeight - size.y) / ratio * 0.5f - scale * posY / ratio;
  Facade* facade = FacadeFor(Object());
  // The rectangle is already stored at this point, but without a facade CurrentObj and the
  // materials stay untouched.
  if (!facade) return;
  SwapShaders(true);
  CurrentObj = &Object();
  Log::Message("open scissor => areaID:{} name:{}", areaID, Object().Name());
  facade->EnableSTArea(areaID, x, y, w, h);
}

void ScrollViewScissor::ScissorByRenderer(Renderer* renderer, bool isOnlyScissorParticle) {
  Facade* facade = FacadeFor(Object());
  if (!facade) return;
  SwapShaders(isOnlyScissorParticle);
  CurrentObj = &Object();
  Log::Message("open scissor => {}", Object().Name());
  facade->EnableSTArea(areaID, renderer);
}

void ScrollViewScissor::SwapShaders(bool particlesOnly) {
  if (particlesOnly) {
    // A particle system draws through the renderer on its own object.
    for (auto* system : Object().GetComponentsInChildren<zarn::engine::ParticleSystem>(true))
      if (auto* renderer = system->GetComponent<Renderer>()) SwapShader(*renderer);
    return;
  }
  for (auto* renderer : Object().GetComponentsInChildren<Renderer>(true)) SwapShader(*renderer);
}

void ScrollViewScissor::SwapShader(Renderer& renderer) {
  // A disabled renderer is passed over and keeps its material until a clip is opened while it is
  // enabled.
  if (!renderer.Enabled() || !renderer.sharedMaterial || !renderer.sharedMaterial->GetShader()) return;
  Facade* facade = Facade::OnMainCamera();
  auto variant = facade ? facade->GetSTShader(areaID, renderer.sharedMaterial->GetShader()) : nullptr;
  if (!variant) return;
  // The material may be shared with objects outside this scroll view, so the variant goes on a
  // copy; setting it on the original would clip those objects too.
  auto copy = zarn::engine::Material::CopyOf(*renderer.sharedMaterial);
  copy->SetShader(std::move(variant));
  renderer.sharedMaterial = std::move(copy);
}

void ScrollViewScissor::OnDeactivated() {
  // After another object has opened a clip, this one's deactivation must not act, since both may
  // use the same areaID.
  if (CurrentObj.Get() != &Object()) return;
  Log::Message("close..{}", Object().Name());
  if (Facade* facade = FacadeFor(Object())) facade->DisableSTArea(areaID);
}

void ScrollViewScissor::DisableAllSTAreas() {
  if (Facade* facade = Facade::OnMainCamera()) facade->DisableAllSTAreas();
}

}  // namespace ZarnGameUI
