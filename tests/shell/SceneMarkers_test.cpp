/*
 * Loads scenes written as JSON text through an in-memory source and checks what their marker
 * components hold afterwards. The fixture registers the text, loads the scene, runs one frame and
 * finds the "markers" object, whose components the tests then read. One scene has usable values
 * throughout; the other has dangling paths and a reversed range, which must be logged without
 * stopping the load.
 */
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/MemorySceneSource.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "shell/SceneMarkers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace zarn::engine;

namespace {

// References are written as paths from the scene's root, so "triggers/one" is the child "one" of
// "triggers". Their targets stand after the object that refers to them, so the load also has to
// resolve references to objects listed later.
constexpr const char* kScene = R"({"objects": [
  {"name": "markers", "components": [
    {"type": "Layers"},
    {"type": "Properties", "fields": {"TriggerName": "camera_trigger_1", "TriggerGo": "triggers/one",
                                      "PositionName": "maincamera_position", "PositionGo": "maincamera_position",
                                      "ShowInInspector": true}},
    {"type": "MinMaxRangeAttribute", "fields": {"field": "Following_distance", "minLimit": 2, "maxLimit": 12.5}},
    {"type": "SceneAudioBehaviour", "fields": {"SceneAudioList": ["audio/river", "audio/wind"]}},
    {"type": "SceneElementsAudio", "fields": {"AudioId": 4012, "AudioName": "river_loop"}}]},
  {"name": "triggers", "children": [{"name": "one"}]},
  {"name": "maincamera_position"},
  {"name": "audio", "children": [{"name": "river"}, {"name": "wind"}]}]})";

struct SceneMarkers : testing::Test {
  // Returns void because the ASSERT macros need it; a failed one leaves this function, not the
  // test that called it.
  void Load(const std::string& description) {
    source->AddScene("Markers", description);
    SceneManager::AddSource(source);
    ASSERT_TRUE(SceneManager::LoadScene("Markers"));
    engine.Frame(0.02);
    object = SceneObject::Find("markers");
    ASSERT_NE(object, nullptr);
  }

  // Declared ahead of the engine, so it is constructed first and destroyed last, and is in place
  // for the engine's whole life.
  LogCapture log;
  Engine engine;
  std::shared_ptr<MemorySceneSource> source = std::make_shared<MemorySceneSource>();
  // Null until Load has found the object.
  SceneObject* object = nullptr;
};

}  // namespace

TEST_F(SceneMarkers, ASceneCarryingEveryMarkerLoadsWithoutAWarning) {
  Load(kScene);
  // Relies on the log levels being ordered, with Warning above the harmless ones; the line's text
  // is printed on failure.
  for (const auto& line : log.Lines()) EXPECT_LT(line.level, LogLevel::Warning) << line.text;

  EXPECT_NE(object->GetComponent<ZarnAux::Layers>(), nullptr);
  const auto* properties = object->GetComponent<ZarnAux::PropertiesEntry>();
  ASSERT_NE(properties, nullptr);
  EXPECT_EQ(properties->value.TriggerName, "camera_trigger_1");
  // Compares pointers: the reference must lead to the very object in the scene, not to an equal
  // one.
  EXPECT_EQ(properties->value.TriggerGo.Get(), SceneObject::FindByPath("triggers/one"));
  EXPECT_EQ(properties->value.PositionName, "maincamera_position");
  EXPECT_EQ(properties->value.PositionGo.Get(), SceneObject::Find("maincamera_position"));
  EXPECT_TRUE(properties->value.ShowInInspector);
  const auto* range = object->GetComponent<MinMaxRangeEntry>();
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->field, "Following_distance");
  // The scene gives this limit as the whole number 2, which must arrive as a float like the 12.5
  // beside it.
  EXPECT_FLOAT_EQ(range->range.minLimit, 2.0f);
  EXPECT_FLOAT_EQ(range->range.maxLimit, 12.5f);
  const auto* audio = object->GetComponent<SceneAudioBehaviour>();
  ASSERT_NE(audio, nullptr);
  ASSERT_EQ(audio->SceneAudioList.size(), 2u);
  // The list keeps the order of the scene's text: index 0 is the river, index 1 the wind.
  EXPECT_EQ(audio->SceneAudioList[1].Get(), SceneObject::FindByPath("audio/wind"));
  const auto* element = object->GetComponent<SceneElementsAudio>();
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->AudioId, 4012);
  EXPECT_EQ(element->AudioName, "river_loop");
}

TEST_F(SceneMarkers, BadValuesAreLoggedAndTheSceneStillLoads) {
  Load(R"({"objects": [{"name": "markers", "components": [
    {"type": "SceneAudioBehaviour", "fields": {"SceneAudioList": ["audio/missing"]}},
    {"type": "Properties", "fields": {"TriggerGo": "nowhere"}},
    {"type": "MinMaxRangeAttribute", "fields": {"field": "speed", "minLimit": 5, "maxLimit": 1}}]}]})");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "no scene object at \"audio/missing\""));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "no scene object at \"nowhere\""));
  // A reversed range, 5 above 1, is logged as an error, while a path that leads nowhere is only a
  // warning.
  EXPECT_TRUE(log.Contains(LogLevel::Error, "minLimit 5 is above maxLimit 1"));
  const auto* audio = object->GetComponent<SceneAudioBehaviour>();
  // An unresolved path keeps its place in the list as an empty reference, so the size stays 1 and
  // later entries would not shift.
  ASSERT_EQ(audio->SceneAudioList.size(), 1u);
  EXPECT_FALSE(audio->SceneAudioList[0]);
  EXPECT_FALSE(object->GetComponent<ZarnAux::PropertiesEntry>()->value.TriggerGo);
  // A default-made record sets nothing; the annotation keeps its two limits.
  const ZarnAux::Properties blank;
  EXPECT_TRUE(blank.TriggerName.empty());
  EXPECT_FALSE(blank.ShowInInspector);
  const MinMaxRangeAttribute annotation(0.5f, 3.0f);
  EXPECT_FLOAT_EQ(annotation.minLimit, 0.5f);
  EXPECT_FLOAT_EQ(annotation.maxLimit, 3.0f);
}
