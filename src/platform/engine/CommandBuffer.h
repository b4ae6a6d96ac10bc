#pragma once
// A list of draws that a camera runs at one point of its render (attached
// with Camera::AddCommandBuffer). Filling a buffer records nothing; each run
// records the buffer and its draws in the device's frame log. Clearing keeps
// the list's storage, so refilling a buffer allocates nothing.
#include "platform/engine/Handle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::engine {

class Material;
class Mesh;
class Renderer;

// The points of a camera's render where attached buffers run, in that order.
enum class CameraEvent : std::uint8_t { BeforeForwardOpaque, AfterForwardOpaque, AfterForwardAlpha };
inline constexpr int kCameraEventCount = 3;

[[nodiscard]] constexpr std::string_view CameraEventName(CameraEvent event) noexcept {
  switch (event) {
    case CameraEvent::BeforeForwardOpaque: return "before opaque objects";
    case CameraEvent::AfterForwardOpaque: return "after opaque objects";
    case CameraEvent::AfterForwardAlpha: return "after transparent objects";
  }
  return "?";
}

class CommandBuffer {
public:
  struct Command {
    bool drawsMesh = true;       // else a renderer
    std::shared_ptr<Mesh> mesh;
    Handle<Renderer> renderer;
    std::shared_ptr<Material> material;
    int subMesh = 0;
    int pass = 0;
  };

  explicit CommandBuffer(std::string name) : name_(std::move(name)) {}

  [[nodiscard]] const std::string& Name() const noexcept { return name_; }
  void Clear() noexcept { commands_.clear(); }
  // With an identity transform (the full-screen quads place their vertices in
  // clip space themselves).
  void DrawMesh(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, int subMesh = 0, int pass = 0);
  void DrawRenderer(Renderer* renderer, std::shared_ptr<Material> material, int subMesh = 0, int pass = 0);
  [[nodiscard]] const std::vector<Command>& Commands() const noexcept { return commands_; }

  // Records the buffer's draws in the frame log (a camera runs it at its point).
  void Execute(CameraEvent event) const;

private:
  std::string name_;
  std::vector<Command> commands_;
};

}  // namespace zarn::engine
