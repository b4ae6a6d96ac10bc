#pragma once
// Shaders, shader property ids and the device's global shader state.
//
// A shader is found by its name among the shaders the device knows (the
// application's built-in shader list, "Shaders" of the resources, and those a
// test adds, GraphicsDevice::AddShader). Property ids are the engine's numbers
// for property names: one id per name for the whole process, so tables of ids
// computed once stay valid. Global keywords and values belong to the current
// engine's device; every change is recorded in its frame log, and without a
// running engine they change nothing.
#include "platform/engine/Color.h"
#include "platform/engine/Vector4.h"

#include <memory>
#include <string>
#include <string_view>

namespace zarn::engine {

class Texture;

class Shader {
public:
  // The render queue of opaque geometry; above 2500 the shader is transparent.
  static constexpr int kGeometryQueue = 2000;

  Shader(std::string name, int renderQueue = kGeometryQueue) : name_(std::move(name)), renderQueue_(renderQueue) {}

  [[nodiscard]] const std::string& Name() const noexcept { return name_; }
  [[nodiscard]] int RenderQueue() const noexcept { return renderQueue_; }

  // The device's shader of that name, or null (no engine, or none known).
  [[nodiscard]] static std::shared_ptr<Shader> Find(std::string_view name);

  // The id of a property name (the same name always gives the same id), and
  // the name of an id ("" for an id never given out). Any thread.
  [[nodiscard]] static int PropertyToID(std::string_view name);
  [[nodiscard]] static std::string PropertyName(int id);

  static void EnableKeyword(std::string_view keyword);
  static void DisableKeyword(std::string_view keyword);
  [[nodiscard]] static bool IsKeywordEnabled(std::string_view keyword);

  static void SetGlobalFloat(int id, float value);
  static void SetGlobalVector(int id, const Vector4& value);
  static void SetGlobalColor(int id, const Color& value);
  static void SetGlobalTexture(int id, std::shared_ptr<Texture> texture);
  // 0, zero and null for a value never set.
  [[nodiscard]] static float GetGlobalFloat(int id);
  [[nodiscard]] static Vector4 GetGlobalVector(int id);
  [[nodiscard]] static std::shared_ptr<Texture> GetGlobalTexture(int id);

private:
  std::string name_;
  int renderQueue_;
};

}  // namespace zarn::engine
