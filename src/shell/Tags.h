#pragma once
// Engine tag names that the game gives to its scene objects. Each constant's
// value is its own name.
namespace ZarnAux {

struct Tags {
  // Kind and side of a battle actor's object.
  static constexpr const char* Boss = "Boss";
  static constexpr const char* Player = "Player";
  static constexpr const char* Hostage = "Hostage";
  static constexpr const char* Alliance = "Alliance";
  static constexpr const char* Enemy = "Enemy";
  static constexpr const char* Summon = "Summon";
  static constexpr const char* Npc = "Npc";
  // Formation rows, also the names of an actor's place in the formation.
  static constexpr const char* FrontRow = "FrontRow";
  static constexpr const char* MiddleRow = "MiddleRow";
  static constexpr const char* MiddleRowA = "MiddleRowA";
  static constexpr const char* MiddleRowB = "MiddleRowB";
  static constexpr const char* BackRow = "BackRow";
  // Other scene objects; the code looks up only SceneRenderingController.
  static constexpr const char* Input = "Input";
  static constexpr const char* RTPointLight = "RTPointLight";
  static constexpr const char* RTDirLight = "RTDirLight";
  static constexpr const char* RTSpotLight = "RTSpotLight";
  static constexpr const char* Decal = "Decal";
  static constexpr const char* ReflectionProbe = "ReflectionProbe";
  static constexpr const char* SceneRenderingController = "SceneRenderingController";
  static constexpr const char* TeamLight = "TeamLight";
  static constexpr const char* DynamicRTDirLight = "DynamicRTDirLight";
  static constexpr const char* StaticRTDirLight = "StaticRTDirLight";
};

// Render layer numbers. 3, 6, 7 and 27 to 30 have no member.
enum class LayersID : int {
  Default = 0,
  TransparentFX = 1,
  IgnoreRaycast = 2,
  Water = 4,
  UI = 5,
  WidgetUI = 8,  // the UI toolkit's widgets
  SceneEditor = 9,
  Blocks = 10,
  Terrain = 11,
  Units = 12,
  ParticleFX = 13,
  ParticleFXLF = 14,
  AuxCamera1 = 15,
  AuxCamera2 = 16,
  Default1 = 17,
  TransparentFX1 = 18,
  Default2 = 19,
  TransparentFX2 = 20,
  Decal = 21,
  IBLProxy = 22,
  OSD = 23,
  ReflectionProxy = 24,
  LightSourceProxy = 25,
  ObjectPoolLayer = 26,  // idle pooled objects
  LightmapBakingAux = 31,
};

}  // namespace ZarnAux
