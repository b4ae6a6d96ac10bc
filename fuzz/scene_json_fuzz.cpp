// Scene descriptions arrive inside downloaded bundles: any bytes must give a
// loaded scene or a logged refusal, never a crash.
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/MemorySceneSource.h"
#include "platform/engine/SceneManager.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zarn::engine::Engine* engine = [] {
    zarn::engine::Log::SetEnabled(false);
    return new zarn::engine::Engine();
  }();
  static auto source = [] {
    auto s = std::make_shared<zarn::engine::MemorySceneSource>();
    zarn::engine::SceneManager::AddSource(s);
    return s;
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  source->AddScene("fuzz", text);
  if (zarn::engine::SceneManager::LoadScene("fuzz")) engine->Frame(0.02);
  zarn::engine::SceneManager::Instantiate(zarn::engine::Template::Parse(text, "fuzz"));
  engine->Frame(0.02);
  return 0;
}
