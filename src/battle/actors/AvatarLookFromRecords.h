#pragma once
// The look of a unit's avatar read from the records: the hero record's
// character, its template for the hero's skin, the size, and for map units
// (enemy and story heroes) the size and colour of their map-enemy record.
// The default of ActorServices::LookOf.
#include "battle/actors/ActorServices.h"

namespace ZarnGamePlay {

[[nodiscard]] AvatarLook AvatarLookFromRecords(const Actor& actor, int itemId);
// The same, written over `look` (every field set again) into the storage its
// texts already have, so that a unit born again allocates no new paths.
void FillAvatarLookFromRecords(const Actor& actor, int itemId, AvatarLook& look);

}  // namespace ZarnGamePlay
