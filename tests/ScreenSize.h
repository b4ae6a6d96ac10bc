#pragma once
// Gives the current engine another screen size, its other facts kept (for
// tables of cases that change the screen under a running scene).
#include "platform/engine/Application.h"

namespace zarn::testing {

inline void SetScreenSize(int width, int height) {
  engine::ApplicationFacts facts = engine::Application::Facts();
  facts.screenWidth = width;
  facts.screenHeight = height;
  engine::Application::SetFacts(facts);
}

}  // namespace zarn::testing
