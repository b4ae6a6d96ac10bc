#pragma once
// Shared test fixtures: an engine per test with an in-memory scene source, and
// a component that records its callbacks into one trace.
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MemorySceneSource.h"
#include "platform/engine/SceneManager.h"
#include "platform/io/JsonFwd.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zarn::engine::testing {

// The callbacks of every Recorder, in order, as "label.Callback".
std::vector<std::string>& Trace();

// Records each callback it gets. Scene field: "label" (default: its object's name).
class Recorder : public Component {
public:
  std::string label;
  int frames = 0;
  int physicsSteps = 0;

  void Deserialize(const zarn::io::Json& fields) override;
  void Note(const std::string& what);

protected:
  void OnCreated() override { Note("OnCreated"); }
  void OnActivated() override { Note("OnActivated"); }
  void OnFirstFrame() override { Note("OnFirstFrame"); }
  void OnPhysicsStep() override { ++physicsSteps; }
  void OnFrame() override {
    ++frames;
    Note("OnFrame");
  }
  void OnLateFrame() override { Note("OnLateFrame"); }
  void OnDeactivated() override { Note("OnDeactivated"); }
  void OnDestroyed() override { Note("OnDestroyed"); }
  void OnPause(bool paused) override { Note(paused ? "OnPause(true)" : "OnPause(false)"); }
  void OnQuit() override { Note("OnQuit"); }
};

class EngineTest : public ::testing::Test {
protected:
  EngineTest();
  ~EngineTest() override;

  // Runs n frames of dt seconds.
  void Frames(int n, double dt = 0.02);
  // The trace entries that contain `part`.
  [[nodiscard]] static std::vector<std::string> TraceOf(const std::string& part);
  // The trace entries of the recorders with these labels.
  [[nodiscard]] static std::vector<std::string> TraceFrom(const std::string& label, const std::string& other = "");

  std::shared_ptr<MemorySceneSource> source = std::make_shared<MemorySceneSource>();
  std::unique_ptr<Engine> engine;
};

}  // namespace zarn::engine::testing
