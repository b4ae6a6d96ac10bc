#pragma once
// Small components that animate a material of their own object, and one that
// gives two skinned models private material copies.
//   ParticleSystemParameterAnimation  "_ParticleSize" = (1 / s, s, 0, 0) with
//                                      s the system's current particle size
//   ScrollUV                          scrolls the main texture's offset
//   PellumarWaterBasic                "_WaveOffset" from "_WaveSpeed" and "_WaveScale"
//   MaterialsManager                  private copies of obj1's and obj2's materials
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

#include <memory>

namespace zarn::engine {
class Material;
class ParticleSystem;
class Renderer;
}  // namespace zarn::engine

class ParticleSystemParameterAnimation : public zarn::engine::Component {
public:
  bool enableSizeAnimation = true;
  float fixedSize = 1.0f;
  [[nodiscard]] float Size() const noexcept { return size_; }

protected:
  void OnActivated() override;
  void OnFrame() override;

private:
  zarn::engine::Handle<zarn::engine::ParticleSystem> ps_;
  std::shared_ptr<zarn::engine::Material> material_;
  float size_ = 0.0f;
};

class ScrollUV : public zarn::engine::Component {
public:
  float scrollSpeed_X = 0.5f;  // texture units per second
  float scrollSpeed_Y = 0.5f;

protected:
  void OnFirstFrame() override;
  void OnFrame() override;

private:
  zarn::engine::Handle<zarn::engine::Renderer> r_;
};

class PellumarWaterBasic : public zarn::engine::Component {
public:
  // Each component of the offset wrapped into [0, 60).
  [[nodiscard]] static float Wrap(float value) noexcept;

protected:
  void OnFrame() override;
};

class MaterialsManager : public zarn::engine::Component {
public:
  zarn::engine::Handle<zarn::engine::SceneObject> obj1;
  zarn::engine::Handle<zarn::engine::SceneObject> obj2;
  std::shared_ptr<zarn::engine::Material> myMat1;
  std::shared_ptr<zarn::engine::Material> myMat2;

protected:
  void OnFirstFrame() override;
};
