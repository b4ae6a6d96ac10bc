/*
 * Builds an avatar's look from the hero record of the item id and, when the hero has one, a
 * map-enemy record that decides size and colour. The value form only wraps the filling form.
 * Filling resets the look first, so a hero record that cannot be read leaves those defaults and
 * nothing of an earlier unit.
 */
#include "battle/actors/AvatarLookFromRecords.h"

#include "battle/actors/Actor.h"
#include "battle/heroes/EnemyHero.h"
#include "battle/heroes/PlotHero.h"
#include "platform/engine/Log.h"
#include "records/RecordErrors.h"
#include "records/StaticConfigManager.h"
#include "records/heroes/HeroItem.h"
#include "records/maps/MapEnemyRecords.h"

namespace ZarnGamePlay {

AvatarLook AvatarLookFromRecords(const Actor& actor, int itemId) {
  AvatarLook look;
  FillAvatarLookFromRecords(actor, itemId, look);
  return look;
}

void FillAvatarLookFromRecords(const Actor& actor, int itemId, AvatarLook& look) {
  // What a look without records has; the texts keep their storage.
  look.TemplateURL.clear();
  // Taken from a fresh look, so that the default is kept in one place, in the type itself.
  look.ScalingSize = AvatarLook{}.ScalingSize;
  look.AvatarColor = 0;
  look.DeadParticleFX.clear();
  look.Quality = 0;
  look.DeathAudio = 0;
  look.InitialState = 0;
  HeroItem item;
  try {
    item = StaticConfigManager::GetInstance().GetHeroItemByItemID(itemId);
  } catch (const TableError& error) {
    // No look: the actor logs the missing template and makes no avatar.
    zarn::engine::Log::Error("actor {}: hero record {} cannot be read: {}", actor.ActorId, itemId, error.what());
    return;
  }
  const HeroCharacterItem& character = item->CharacterItem;
  const Hero* hero = actor.GetHero().get();
  // Without a hero the look is that of skin 0.
  const int skin = hero ? hero->SkinId() : 0;
  character.CopyTemplateURLBySkin(skin, look.TemplateURL);
  look.DeadParticleFX.assign(character->DeadParticleFX);
  look.Quality = character->Quality;
  look.DeathAudio = character.DeathAudioBySkin(skin);
  look.InitialState = static_cast<int>(character->InitialState);
  // Stays null until a record is really at hand; null means the hero record's size and colour 0.
  const MapEnemyItem* mapEnemy = nullptr;
  // Declared out here because `mapEnemy` may point at it after the branch that fills it has ended.
  MapEnemyItem byId;
  if (const auto* enemy = dynamic_cast<const EnemyHero*>(hero)) mapEnemy = &enemy->MapEnemyItem();
  else if (const auto* plot = dynamic_cast<const PlotHero*>(hero)) mapEnemy = &plot->MapEnemyItem;
  else if (const int mapEnemyId = hero ? hero->MapEnemyItemId() : 0; mapEnemyId != 0) {
    // A server-driven unit names its map-enemy record by id.
    try {
      byId = StaticConfigManager::GetInstance().GetMapEnemyItemByItemID(mapEnemyId);
      // Set only after the lookup has returned, so a throw leaves the pointer null and the hero's
      // size applies.
      mapEnemy = &byId;
    } catch (const std::exception& error) {
      zarn::engine::Log::Error("actor {}: map-enemy record {} cannot be read: {}; the hero's size is used", actor.ActorId,
                               mapEnemyId, error.what());
    }
  }
  // A hero can carry a map-enemy record that was not built; it must not be read and counts as
  // none.
  if (mapEnemy && mapEnemy->IsBuilt()) {
    look.ScalingSize = (*mapEnemy)->ScalingSize;
    look.AvatarColor = (*mapEnemy)->AvatarColor;
  } else {
    look.ScalingSize = item->ScalingSize;
  }
  if (look.ScalingSize == 0) look.ScalingSize = 1;  // a stored 0 reads as 1
}

}  // namespace ZarnGamePlay
