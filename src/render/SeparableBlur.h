#pragma once
// The separable blur several stages share: a first pass into a half-size
// target that reads the input's channels, a horizontal pass at half size, a
// vertical one at a quarter and a last horizontal one into the destination,
// which write the output's channels. It runs at half and quarter resolution
// whatever the destination's size; its three intermediates are kept between
// frames.
#include "render/PostEffectPasses.h"
#include "render/RenderEnums.h"

#include "platform/engine/RenderTextureFormat.h"

#include <memory>

namespace zarn::engine {
class Material;
class RenderTexture;
class Shader;
class Texture;
}  // namespace zarn::engine

namespace ZarnRender {

class SeparableBlur {
public:
  using TargetRef = std::shared_ptr<zarn::engine::RenderTexture>;

  struct Passes {
    BlurShaderPass first;       // reads the input's channels
    BlurShaderPass vertical;    // write the output's channels
    BlurShaderPass horizontal;
    friend bool operator==(const Passes&, const Passes&) = default;
  };
  // Taps other than 9 count as 3. Channels with no pass of their own read
  // through the 9-tap RGBA pass and write through the single-channel pair.
  [[nodiscard]] static Passes PassesFor(ShaderProcessingChannel input, ShaderProcessingChannel output,
                                        int taps) noexcept;

  // The blur material of the shader (none without one: blurs then do nothing).
  void SetUp(const std::shared_ptr<zarn::engine::Shader>& shader);
  // Blurs src into dest (null: the screen), intermediates of format drtf.
  void DoBlur(const std::shared_ptr<zarn::engine::Texture>& src, const TargetRef& dest, ShaderProcessingChannel ic,
              ShaderProcessingChannel oc, zarn::engine::RenderTextureFormat drtf, int taps, float blurSize);

  // Gives the intermediates back.
  void Release();

  [[nodiscard]] const std::shared_ptr<zarn::engine::Material>& BlurMaterial() const noexcept { return blurMaterial; }

  float blurSpreadLayer0 = 0.6f;
  float blurSpreadLayer1 = 0.59f;
  TargetRef blurRT01;
  TargetRef blurRT02;
  TargetRef blurRT03;

private:
  std::shared_ptr<zarn::engine::Material> blurMaterial;
};

}  // namespace ZarnRender
