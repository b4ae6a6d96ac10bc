// The shared fixtures of the engine tests (EngineFixture.h).
#include "EngineFixture.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"

#include <nlohmann/json.hpp>

namespace zarn::engine::testing {

ZARN_COMPONENT(Recorder);

std::vector<std::string>& Trace() {
  static std::vector<std::string> trace;
  return trace;
}

void Recorder::Deserialize(const zarn::io::Json& fields) { label = fields.value("label", std::string()); }

void Recorder::Note(const std::string& what) {
  // Without a label the object's name stands in, so an entry reads "o1.OnFrame" for a recorder on
  // the object "o1".
  Trace().push_back((label.empty() ? Object().Name() : label) + "." + what);
}

EngineTest::EngineTest() {
  Trace().clear();
  engine = std::make_unique<Engine>();
  SceneManager::AddSource(source);
}

EngineTest::~EngineTest() {
  // The engine goes first, so that whatever recorders note while it is torn down is cleared as
  // well.
  engine.reset();
  Trace().clear();
}

void EngineTest::Frames(int n, double dt) {
  for (int i = 0; i < n; ++i) engine->Frame(dt);
}

std::vector<std::string> EngineTest::TraceOf(const std::string& part) {
  std::vector<std::string> out;
  for (const auto& line : Trace()) {
    if (line.find(part) != std::string::npos) out.push_back(line);
  }
  return out;
}

std::vector<std::string> EngineTest::TraceFrom(const std::string& label, const std::string& other) {
  std::vector<std::string> out;
  for (const auto& line : Trace()) {
    // The whole text before the first dot must match: label "a" takes "a.OnFrame" but not
    // "ba.OnFrame", which TraceOf("a.") would also return. A label that itself contains a dot
    // never matches.
    std::string owner = line.substr(0, line.find('.'));
    if (owner == label || (!other.empty() && owner == other)) out.push_back(line);
  }
  return out;
}

}  // namespace zarn::engine::testing
