/*
 * Queues draws and later replays them as entries in the graphics device's log. Both draw methods
 * append to one list, so Execute keeps the order of the calls, and since it leaves the list
 * untouched, the same filling can run again. Queued meshes and materials are kept alive by shared
 * pointers, while a renderer is held through a handle.
 */
#include "platform/engine/CommandBuffer.h"

#include "platform/engine/GraphicsDevice.h"
#include "platform/engine/Material.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/SceneObject.h"

namespace zarn::engine {

void CommandBuffer::DrawMesh(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, int subMesh, int pass) {
  commands_.push_back(Command{true, std::move(mesh), nullptr, std::move(material), subMesh, pass});
}

void CommandBuffer::DrawRenderer(Renderer* renderer, std::shared_ptr<Material> material, int subMesh, int pass) {
  commands_.push_back(Command{false, nullptr, renderer, std::move(material), subMesh, pass});
}

void CommandBuffer::Execute(CameraEvent event) const {
  GraphicsDevice* device = GraphicsDevice::TryCurrent();
  if (!device) return;
  GraphicsLogEntry run{GraphicsCall::RunBuffer};
  run.names[0] = device->Name(name_);
  run.ints[0] = static_cast<int>(event);
  // Recorded ahead of the draws, and even for an empty list.
  device->Record(run);
  for (const Command& command : commands_) {
    GraphicsLogEntry draw{command.drawsMesh ? GraphicsCall::BufferDrawMesh : GraphicsCall::BufferDrawRenderer};
    // Names are read at run time, not when queued. A null mesh, renderer or material just leaves
    // its name unset; the draw is still logged and counted.
    if (command.drawsMesh) {
      if (command.mesh) draw.names[0] = device->Name(command.mesh->Name());
    } else if (const Renderer* renderer = command.renderer.Get()) {
      draw.names[0] = device->Name(renderer->Object().Name());
    }
    if (command.material) draw.names[1] = device->Name(command.material->Name());
    draw.ints[0] = command.subMesh;
    draw.ints[1] = command.pass;
    device->Record(draw);
    device->MutableCounters().draws += 1;
  }
}

}  // namespace zarn::engine
