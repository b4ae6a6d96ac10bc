#pragma once
// The main city's look: the theme the player chose (or the automatic one by
// the hour of the server day) and the scene rendering controllers, one per
// kind of 3D screen, that the city switches between.
namespace ZarnGameUI {

enum class MainSceneThemeTypes : int { Normal_Day = 1, Normal_Night = 2, Auto = 3 };

enum class SceneRenderingControllerTypes : int {
  NormalDay = 1,
  NormalNight = 2,
  HeroInfo = 3,
  Drunby = 4,
  BossChallenge = 5,
  AllianceBoss = 6,
  DrawCard = 7,
  WorldBoss = 8,
  Team5pBoss = 9,
};

}  // namespace ZarnGameUI
