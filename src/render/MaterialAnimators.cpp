/*
 * Drives material values from a particle system's size or from engine time, and gives two skinned
 * models material copies of their own. The three animating components write to the renderer's
 * shared material, so other renderers holding the same material object show the change too. Values
 * are worked out afresh on each frame and not added up, so a skipped frame leaves no drift. The
 * copying component runs once, on its first frame.
 */
#include "render/MaterialAnimators.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Material.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Shader.h"
#include "platform/engine/Time.h"

#include <cmath>

ZARN_COMPONENT(ParticleSystemParameterAnimation);
ZARN_COMPONENT(ScrollUV);
ZARN_COMPONENT(PellumarWaterBasic);
ZARN_COMPONENT(MaterialsManager);

using zarn::engine::Shader;

void ParticleSystemParameterAnimation::OnActivated() {
  ps_ = GetComponent<zarn::engine::ParticleSystem>();
  const auto* renderer = GetComponent<zarn::engine::Renderer>();
  material_ = renderer ? renderer->sharedMaterial : nullptr;
}

void ParticleSystemParameterAnimation::OnFrame() {
  static const int particleSize = Shader::PropertyToID("_ParticleSize");
  float s = fixedSize;
  if (enableSizeAnimation) {
    const zarn::engine::ParticleSystem* system = ps_.Get();
    if (!system) return;
    // Normalises the simulated time by the duration: 2 seconds into a 5 second system samples the
    // curve at 0.4. A duration of zero samples the curve's start instead of dividing by it.
    const float t = system->duration > 0.0f ? static_cast<float>(system->SimulatedTime()) / system->duration : 0.0f;
    s = system->EvaluateSizeOverLifetime(t) * system->startSize;
    size_ = s;
  }
  if (material_) material_->SetVector(particleSize, {1.0f / s, s, 0, 0});
}

void ScrollUV::OnFirstFrame() { r_ = GetComponent<zarn::engine::Renderer>(); }

void ScrollUV::OnFrame() {
  static const int mainTexST = Shader::PropertyToID("_MainTex_ST");
  const zarn::engine::Renderer* renderer = r_.Get();
  if (!renderer || !renderer->sharedMaterial) return;
  zarn::engine::Material& material = *renderer->sharedMaterial;
  const auto time = static_cast<float>(zarn::engine::Time::Now());
  // The current value is read first because x and y hold the tiling, which must survive; only the
  // offset in z and w is replaced.
  auto st = material.HasProperty(mainTexST) ? material.GetVector(mainTexST) : zarn::engine::Vector4{1, 1, 0, 0};
  st.z = time * scrollSpeed_X;
  st.w = time * scrollSpeed_Y;
  material.SetVector(mainTexST, st);
}

float PellumarWaterBasic::Wrap(float value) noexcept {
  // fmod keeps the sign of its input, so negative results are shifted up: -5 becomes 55, while 125
  // becomes 5.
  const float wrapped = std::fmod(value, 60.0f);
  return wrapped < 0.0f ? wrapped + 60.0f : wrapped;
}

void PellumarWaterBasic::OnFrame() {
  static const int waveSpeed = Shader::PropertyToID("_WaveSpeed");
  static const int waveScale = Shader::PropertyToID("_WaveScale");
  static const int waveOffset = Shader::PropertyToID("_WaveOffset");
  const auto* renderer = GetComponent<zarn::engine::Renderer>();
  if (!renderer || !renderer->sharedMaterial) return;
  zarn::engine::Material& material = *renderer->sharedMaterial;
  const zarn::engine::Vector4 speed = material.GetVector(waveSpeed);
  // With a wave scale of 2 at 30 seconds k is 3, so a speed component of 25 gives 75, which wraps
  // to 15.
  const float k = material.GetFloat(waveScale) * static_cast<float>(zarn::engine::Time::Now()) / 20.0f;
  material.SetVector(waveOffset, {Wrap(speed.x * k), Wrap(speed.y * k), Wrap(speed.z * k), Wrap(speed.w * k)});
}

void MaterialsManager::OnFirstFrame() {
  // Taking a renderer's own material makes it unique to that renderer.
  const auto own = [](const zarn::engine::SceneObject* object) -> std::shared_ptr<zarn::engine::Material> {
    auto* renderer = object ? object->GetComponent<zarn::engine::SkinnedMeshRenderer>() : nullptr;
    if (!renderer || !renderer->sharedMaterial) return nullptr;
    // The renderer and the returned pointer share one copy, so later edits through myMat1 or
    // myMat2 show on the model.
    renderer->sharedMaterial = zarn::engine::Material::CopyOf(*renderer->sharedMaterial);
    return renderer->sharedMaterial;
  };
  myMat1 = own(obj1.Get());
  myMat2 = own(obj2.Get());
}
