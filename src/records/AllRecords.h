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
#include "records/items/ItemRecords.h"
#include "records/equipment/EquipmentRecords.h"
#include "records/artifacts/ArtifactRecords.h"
#include "records/alliance/AllianceRecords.h"
#include "records/arena/ArenaRecords.h"
#include "records/teams/TeamRecords.h"
#include "records/bosses/BossRecords.h"
#include "records/crusade/CrusadeRecords.h"
#include "records/professions/ProfessionRecords.h"
#include "records/panels/PanelRecords.h"
#include "records/vip/VipRecords.h"
#include "records/shops/ShopRecords.h"
#include "records/activities/ActivityRecords.h"
