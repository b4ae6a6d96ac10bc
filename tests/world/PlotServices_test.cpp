// The story's own look-ups on the client's objects.
#include "world/PlotServices.h"

#include "battle/actors/Actor.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

#include <gtest/gtest.h>

#include <memory>

using zarn::engine::SceneObject;

namespace {

class PlotServicesTest : public ::testing::Test {
protected:
  std::unique_ptr<zarn::engine::Engine> engine = std::make_unique<zarn::engine::Engine>();
  ZarnGamePlay::PlotServices services;
};

TEST_F(PlotServicesTest, AUnitsPartIsWhatTheUnitGivesAndAnotherObjectsIsItsLocators) {
  // A unit without an avatar has no locators: every part is its own place,
  // so a bubble and a ring have something to follow.
  SceneObject& unit = SceneObject::Create("unit");
  unit.AddComponent<ZarnGamePlay::Actor>();
  for (const int part : {4, 6}) {
    SCOPED_TRACE(part);
    EXPECT_EQ(services.Locator(unit, part), &unit);
  }
  // An object that is no unit: the locator its avatar authors, or nothing.
  SceneObject& prop = SceneObject::Create("prop");
  SceneObject& model = SceneObject::Create("model", &prop);
  SceneObject& head = SceneObject::Create("head_2", &model);
  auto* locator = model.AddComponent<ZarnGamePlay::ComponentLocator>();
  locator->CollectBodyPartsLocator(model.GetTransform());
  EXPECT_EQ(services.Locator(prop, 4), &head);
  EXPECT_EQ(services.Locator(prop, 6), nullptr);
  EXPECT_EQ(services.Locator(prop, 99), nullptr);
}

}  // namespace
