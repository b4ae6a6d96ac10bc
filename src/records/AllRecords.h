#pragma once
// Every record kind of the record cache (StaticConfigManager.def), for the
// cache's dictionaries and the script bindings. A new record kind adds its
// header here and its line to the .def file.
#include "records/buffs/BuffItem.h"
#include "records/buffs/BuffSkinItem.h"
#include "records/skills/SkillCondition.h"
#include "records/skills/SkillEffectItem.h"
#include "records/skills/SkillEffectSkinItem.h"
#include "records/skills/SkillItem.h"
#include "records/skills/SkillSkinItem.h"

#include "records/buffs/ModeBuffRecords.h"
#include "records/heroes/HeroAttributeItem.h"
#include "records/heroes/HeroCharacterItem.h"
#include "records/heroes/HeroCharacterSkinItem.h"
#include "records/heroes/HeroGrowthRecords.h"
#include "records/heroes/HeroItem.h"
#include "records/heroes/HeroQualityItem.h"
#include "records/heroes/HeroSupportRecords.h"
#include "records/maps/MapEnemyRecords.h"
#include "records/maps/MapLevelItem.h"
#include "records/maps/MapProgressRecords.h"
#include "records/presentation/PresentationRecords.h"
#include "records/skills/SkillLevelRecords.h"
