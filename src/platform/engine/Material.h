#pragma once
// A material: a shader with property values and keywords of its own. A
// material asset comes from a bundle (".mat": its shader's name, the authored
// properties, optionally its "keywords"); code makes materials from a shader. Values are set by
// property id (Shader::PropertyToID) and every change is recorded in the
// device's frame log.
#include "platform/engine/Asset.h"
#include "platform/engine/Color.h"
#include "platform/engine/GraphicsDeviceNameNumber.h"
#include "platform/engine/Vector4.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::engine {

class Shader;
class Texture;

class Material final : public Asset {
public:
  // A loaded material: its shader is found by name when first asked for.
  Material(std::string name, std::string shaderName, nlohmann::json properties);
  // A material of the shader, named after it unless a name is given.
  explicit Material(std::shared_ptr<zarn::engine::Shader> shader, std::string name = {});
  // A new material with the source's shader, property values and keywords,
  // named "<source> (Instance)".
  [[nodiscard]] static std::shared_ptr<Material> CopyOf(const Material& source);

  [[nodiscard]] const std::string& ShaderName() const noexcept { return shaderName_; }
  // The authored properties of a loaded material.
  [[nodiscard]] const nlohmann::json& Properties() const noexcept { return properties_; }
  // Null when the device knows no shader of its name.
  [[nodiscard]] const std::shared_ptr<zarn::engine::Shader>& GetShader() const;
  // The shader's render queue; the opaque queue without a shader.
  [[nodiscard]] int RenderQueue() const;
  // The shader the material draws with from now on (null keeps no shader).
  void SetShader(std::shared_ptr<zarn::engine::Shader> shader);
  // The other material's shader (by name, also one the device does not know).
  void SetShaderOf(const Material& other);
  // Every property value of the source (its set values and its authored ones)
  // set on this material too; the shader and keywords stay.
  void CopyPropertiesFromMaterial(const Material& source);
  // Whether the material has a value for the property (set, or authored).
  [[nodiscard]] bool HasProperty(int id) const;

  void SetFloat(int id, float value);
  void SetVector(int id, const Vector4& value);
  void SetColor(int id, const Color& value);
  void SetTexture(int id, std::shared_ptr<Texture> texture);
  // 0, zero and null for a value never set.
  [[nodiscard]] float GetFloat(int id) const;
  [[nodiscard]] Vector4 GetVector(int id) const;
  [[nodiscard]] std::shared_ptr<Texture> GetTexture(int id) const;

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  [[nodiscard]] bool IsKeywordEnabled(std::string_view keyword) const;
  // The enabled keywords, and replacing the whole set.
  [[nodiscard]] const std::vector<std::string>& ShaderKeywords() const noexcept { return keywords_; }
  void SetShaderKeywords(std::vector<std::string> keywords);

private:
  struct Value {
    int id = 0;
    Vector4 vector;  // a float in x
    std::shared_ptr<Texture> texture;
  };
  Value& Slot(int id);
  [[nodiscard]] const Value* Find(int id) const;
  void Release() noexcept override;

  std::string shaderName_;
  nlohmann::json properties_;
  mutable std::shared_ptr<zarn::engine::Shader> shader_;
  mutable bool shaderLookedUp_ = false;
  std::vector<Value> values_;
  std::size_t nextSlot_ = 0;  // the slot after the last one Slot gave
  std::vector<std::string> keywords_;  // enabled ones
  // The number of the material's name in the device's table (its name never changes).
  GraphicsDeviceNameNumber nameNumber_;
};

}  // namespace zarn::engine
