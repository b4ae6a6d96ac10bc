// The plots of the sample plot battle's scene (content/bundles/scenes/
// BattleScene_9804.json): each part ends within the time its events are
// authored to take, on the virtual clock, so that no sample plot can hold a
// battle.
#include "PlotFixture.h"
#include "../SourceDir.h"

#include "platform/io/Json.h"

#include <fstream>
#include <sstream>

namespace plot_test {
namespace {

// The seconds from a part's start by which an event has counted: its time,
// and what its type takes after it.
double AuthoredEnd(const zarn::io::Json& event) {
  const double at = event.value("EventTime", 0.0);
  switch (static_cast<EventTypes>(event.value("EventType", 0))) {
    case EventTypes::Dialogue: {
      double lines = 0;
      for (const auto& close : event.value("CloseTime", std::vector<double>{1.0})) lines += close + 0.2;
      return at + lines;
    }
    case EventTypes::CameraShake: return at + event.value("ShakeTime", 0.0);
    // The fake's animations all last the same.
    case EventTypes::PlayAnimation: return at + FakePlotServices().animationLength;
    case EventTypes::Face: return at + event.value("CloseFaceTime", 1.0);
    // A turn comes within a degree in about a second (5 x frame time a step).
    case EventTypes::Rotation: return at + 2.0;
    case EventTypes::PlayCameraPath:
    case EventTypes::ObjectAppear:
    case EventTypes::ShowObject:
    case EventTypes::PlayAudio: return at;
    default:
      ADD_FAILURE() << "a sample plot event of type " << event.value("EventType", 0)
                    << " waits on the battle or a touch; give it a watch here";
      return at;
  }
}

void CollectParts(const zarn::io::Json& object, std::map<std::string, double>& parts) {
  for (const auto& component : object.value("components", zarn::io::Json::array())) {
    if (component.value("type", "") != "PlotPartBehaviour") continue;
    double end = 0;
    for (const auto& event : component["fields"].value("PlotEventList", zarn::io::Json::array())) end = std::max(end, AuthoredEnd(event));
    parts[object.value("name", "")] = end;
  }
  for (const auto& child : object.value("children", zarn::io::Json::array())) CollectParts(child, parts);
}

class SamplePlotsTest : public PlotFixture {};

TEST_F(SamplePlotsTest, EveryPartEndsWithinItsAuthoredTime) {
  std::ifstream in(zarn::testing::SourceDir() / "content/bundles/scenes/BattleScene_9804.json");
  ASSERT_TRUE(in) << "the sample plot scene is missing";
  std::stringstream text;
  text << in.rdbuf();
  const zarn::io::Json scene = zarn::io::Json::parse(text.str());
  const zarn::io::Json* rootJson = nullptr;
  for (const auto& object : scene["objects"]) {
    if (object.value("name", "") == "plot_manager") rootJson = &object;
  }
  ASSERT_NE(rootJson, nullptr);
  std::map<std::string, double> authored;
  CollectParts(*rootJson, authored);
  ASSERT_FALSE(authored.empty());

  services->type = BattleTypes::PLOT;
  SceneObject* made = zarn::engine::SceneManager::Instantiate(zarn::engine::Template::Parse(rootJson->dump(), "plots"));
  ASSERT_NE(made, nullptr);
  Frame();  // the avatar markers spawn their avatars
  PlotManagerBehaviour& root = *made->GetComponent<PlotManagerBehaviour>();
  for (const auto& plot : root.PlotList) {
    for (const auto& part : plot->PlotPartList) {
      SCOPED_TRACE(part->Object().Name());
      ASSERT_TRUE(authored.count(part->Object().Name()));
      part->Object().SetActive(true);
      part->StartPlot();
      // Seconds of the engine's frame clock, which the fixture's frames
      // advance (not the wall clock).
      const double frameSeconds = TimeUntilCount(*part, static_cast<int>(part->PlotEventList.size()), 30.0);
      EXPECT_GE(frameSeconds, 0.0) << "the part did not end";
      EXPECT_LE(frameSeconds, authored[part->Object().Name()] + 0.05);
      Frame();
      EXPECT_FALSE(part->Enabled());
    }
    EXPECT_TRUE(plot->Played);
  }
  EXPECT_GE(services->Count("avatar 9101 as 1"), 1);
}

}  // namespace
}  // namespace plot_test
