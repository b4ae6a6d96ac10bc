#pragma once
// The kinds of items, consumables and item boxes, as the item tables code them.

namespace ZarnGamePlay {

// ItemItem.Type.
enum class ItemType : int {
  Consumable = 1,
  Equipment = 2,
  Equipment_Material = 3,
  HeroPiece = 4,
  Money = 5,
  Other = 6,
  Hero = 7,
  StarSoul = 8,
  StarSoulDebris = 9,
  StarSoulCommonDebris = 10,
  EquipAwakeMaterial = 13,
  ArtifactDebris = 14,
  SpecialDropItem = 16,
};

// ConsumableItem.Type; 0 for the record of no consumable (id -1).
enum class ConsumableType : int { Exp = 1, ItemBox = 2, RecipeProp = 4 };

// ItemBoxItem.Type.
enum class ItemBoxType : int { Fixed = 1, Rondom = 2, Choose = 3 };

}  // namespace ZarnGamePlay
