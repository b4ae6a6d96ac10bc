/*
 * Builds the item records that are plain copies of their cells: each constructor passes its table,
 * the id and the record's field list to ReadRecord, and the base class takes the result. No derive
 * function is passed, unlike in ItemRecordsDerived.cpp.
 */
#include "records/items/ItemRecords.h"

#include "records/items/ItemRecordFields.h"

#include "config/Configs.h"

namespace ZarnGamePlay {

ItemHeroItem::ItemHeroItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::ItemHero, id, item_hero_item::kFields)) {}

ItemSkinItem::ItemSkinItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::ItemSkin, id, item_skin_item::kFields)) {}

ItemDonateItem::ItemDonateItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::ItemDonate, id, item_donate_item::kFields)) {}

ItemWishItem::ItemWishItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::ItemWish, id, item_wish_item::kFields)) {}

ItemComposeItem::ItemComposeItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::ItemCompose, id, item_compose_item::kFields)) {}

ItemDropBonusItem::ItemDropBonusItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::ItemDropBonus, id, item_drop_bonus_item::kFields)) {}

// Has no default constructor, unlike the value records above, so a recipe cannot be made without
// an id.
RecipeItem::RecipeItem(int id) : SharedRecord(ReadRecord<DataType>(Configs::ItemRecipe, id, recipe_item::kFields)) {}

}  // namespace ZarnGamePlay
