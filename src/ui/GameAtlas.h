#pragma once
// The names of the game's shared UI atlases.
namespace ZarnGameUI {

struct GameAtlas {
  static constexpr const char* BuffIconAtlas = "BuffIcon";
  static constexpr const char* BattleMainUIAtlas = "BattleUIAtlas";
  static constexpr const char* CountDownUIAtlas = "CountDownUI";
  static constexpr const char* BorderBoxAtlas = "BorderBox";
};

}  // namespace ZarnGameUI
