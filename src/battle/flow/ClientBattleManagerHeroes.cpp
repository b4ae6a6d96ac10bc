// The hero configuration of a client battle: which heroes take part in each
// game mode, and the avatars and skills they register for preloading.
#include "battle/flow/BattleManager.h"
#include "battle/flow/ClientBattleManager.h"
#include "battle/heroes/BattleAttributeManager.h"
#include "battle/heroes/EnemyHero.h"
#include "battle/heroes/Hero.h"
#include "battle/heroes/TeamSoulHero.h"
#include "platform/engine/Asset.h"
#include "platform/engine/Log.h"
#include "platform/io/Json.h"
#include "shell/AssetLoader.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <charconv>
#include <set>
#include <string>

namespace ZarnGamePlay {

using AssetBundleManagement::AssetLoader;
using AssetBundleManagement::AssetUnloadMode;
using zarn::engine::Log;
using zarn::io::JsonNode;

namespace {

// The saved state of the crusade grid in the player data store.
std::string CrusadeBase(int gridId) { return "crusadeData&&sceneInfo&&" + std::to_string(gridId) + "&&data"; }

// A number, or a number written as text; nothing otherwise.
std::optional<double> AsNumber(const JsonNode& node) {
  if (auto value = node.AsDouble()) return value;
  if (auto text = node.AsString()) {
    double value = 0;
    const char* end = text->data() + text->size();
    // The whole text has to be a number: "12" gives 12, while "12a" or a text with a leading space
    // gives nothing.
    if (auto [ptr, ec] = std::from_chars(text->data(), end, value); ec == std::errc() && ptr == end) return value;
  }
  return std::nullopt;
}

// Count + 1 on an existing entry, else a new entry of count 1.
BattleManager::PreloadTemplateData& Register(std::map<int, BattleManager::PreloadTemplateData>& table, int key,
                                             bool resident, int skinId) {
  auto [entry, added] = table.try_emplace(key);
  auto& data = entry->second;
  data.Count = added ? 1 : data.Count + 1;
  // Resident wins whatever the order: an entry first made for an enemy becomes resident when one
  // of the player's heroes shares it, and a later enemy does not turn it back. The skin is
  // different, as the last registration sets it.
  if (added || resident) data.UnloadMode = static_cast<int>(resident ? AssetUnloadMode::Resident : AssetUnloadMode::Normal);
  data.SkinId = skinId;
  return data;
}

void SortByFormation(ClientBattleManager::HeroList& heroes) {
  // Heroes with the same FormationNumber keep the order they were added in, so slots and actor ids
  // come out the same each time. Entries are followed without a test, which holds because AddHero
  // drops null heroes.
  std::stable_sort(heroes.begin(), heroes.end(),
                   [](const auto& a, const auto& b) { return ClientBattleManager::ComparisonHeros(*a, *b) < 0; });
}

}  // namespace

// Prepares the data first and asks for assets last. The callback runs once the loads have been
// requested, so it does not mean that the base assets have arrived.
void ClientBattleManager::PreparePreloadResources(const std::function<void()>& callBackFunc) {
  InitBattleData();
  BattleAttributeManager& attributes = BattleAttributeManager::GetInstance();
  attributes.CalculateBattleTeamAttributes();
  attributes.CalculateMapLevelAttributes();
  ConfigBattleHeroes();
  PreloadActorBaseAsset();
  if (callBackFunc) callBackFunc();
}

// The player's heroes come first because the profession step works out its bonus from them. The
// preload step comes last, since it walks the lists the others fill; the team soul registers its
// own skills.
void ClientBattleManager::ConfigBattleHeroes() {
  ConfigPlayerHero();
  ConfigEnemyHero();
  ConfigPlotHero();
  ConfigProfessionNPCHeroes();
  ConfigFunnyModeHero();
  ConfigTeamSoulHero();
  ArrangementHeroDataForPreload();
}

// A hero that could not be made is dropped here, so the lists filled through this method hold no
// null entries, though they can be shorter than the ids they came from.
void ClientBattleManager::AddHero(HeroList& list, HeroPtr hero, BattleSide side) const {
  if (!hero) return;
  hero->InitHeroInfo(side, false);
  list.push_back(std::move(hero));
}

int ClientBattleManager::ComparisonHeros(const Hero& a, const Hero& b) {
  const float fa = a.CharacterItem->FormationNumber;
  const float fb = b.CharacterItem->FormationNumber;
  return fa < fb ? -1 : (fa > fb ? 1 : 0);
}

void ClientBattleManager::ConfigPlayerHero() {
  _playerHeroes.clear();
  _teachModeHeroes.clear();
  const MapLevelItem& level = MapLevel();
  const BattleHeroSource& source = *heroSource_;
  auto plotHeroes = [&](const MapLevelItemData::IntList& ids, HeroList& into) {
    // A level without this list counts as one with an empty list, so no heroes are added and
    // nothing fails.
    for (int id : ids.value_or(std::vector<int>{})) AddHero(into, source.MakePlotHero(id), BattleSide::Player);
  };
  auto ownHeroes = [&] {
    for (const HeroPtr& hero : OwnTeamHeroes()) AddHero(_playerHeroes, hero, BattleSide::Player);
  };
  switch (const BattleModules module = Module()) {
    case BattleModules::PVE_Teach:
      IsInTeachGuide = true;
      plotHeroes(level->PlayerTeam, _playerHeroes);
      plotHeroes(level->TeachNpc, _teachModeHeroes);
      break;
    case BattleModules::PVE_Guide: plotHeroes(level->PlayerTeam, _playerHeroes); break;
    case BattleModules::PVE_UltimateTraining:
      for (int id : level->PlayerTeam.value_or(std::vector<int>{})) {
        // In this mode the player's side is made from enemy records; only the side passed to
        // AddHero makes them the player's.
        AddHero(_playerHeroes, source.MakeEnemyHero(id), BattleSide::Player);
      }
      break;
    case BattleModules::PVE_RaceChallenge:
      ownHeroes();
      plotHeroes(level->NPC, _playerHeroes);
      // The level's heroes are sorted in among the player's own and not kept at the end. This
      // order becomes the order of PlayerTeam and so decides the slots.
      SortByFormation(_playerHeroes);
      break;
    case BattleModules::PVP_Simulator:
    case BattleModules::PVE_Arena:
    case BattleModules::PVE_DUEL: ownHeroes(); break;
    default:
      if (!_experienceCards.empty()) {
        for (int id : _experienceCards) {
          HeroPtr hero = source.MakeEnemyHero(id);
          // The mark is set before AddHero initialises the hero. The cast gives null both for a
          // missing hero and for one of another class, and such heroes go on unmarked.
          if (auto* enemy = dynamic_cast<EnemyHero*>(hero.get())) enemy->IsProfessionSuperHero = true;
          AddHero(_playerHeroes, std::move(hero), BattleSide::Player);
        }
        _experienceCards.clear();  // the cards serve one battle
      } else {
        ownHeroes();
      }
      if (module == BattleModules::PVE_UltimateChallenge) {
        // The bonus is worked out before the level's heroes join, so they are not part of the list
        // it is based on.
        BattleAttributeManager::GetInstance().CalculateNPCAttributeBonus(_playerHeroes);
        for (int id : level->NPC.value_or(std::vector<int>{})) {
          AddHero(_playerHeroes, source.MakeEnemyHero(id), BattleSide::Player);
        }
        SortByFormation(_playerHeroes);
      }
      break;
  }
}

// Keeps the order of the team's ids and leaves out repeats and unknown heroes: ids 4, 4, 9 give
// heroes 4 and 9. The result can be empty, which CheckPlayerTeam can tell beforehand.
ClientBattleManager::HeroList ClientBattleManager::OwnTeamHeroes() const {
  HeroList heroes;
  std::set<int> named;
  for (int cid : heroSource_->PlayerTeamIds()) {
    // A team is a set of heroes: a repeat would be a second unit of the same
    // hero, sharing its hit points and shield.
    if (!named.insert(cid).second) {
      Log::Warning("client battle: team hero {} is named more than once; the repeat is left out", cid);
      continue;
    }
    HeroPtr hero = heroSource_->OwnHero(cid);
    if (!hero) {
      Log::Error("client battle: team hero {} is not in the hero cache and is left out", cid);
      continue;
    }
    heroes.push_back(std::move(hero));
  }
  return heroes;
}

// Follows the same choice of modes as ConfigPlayerHero, so a mode added there needs its answer
// here too, or CheckPlayerTeam will judge a team the battle does not use.
bool ClientBattleManager::UsesOwnTeam() const {
  switch (Module()) {
    case BattleModules::PVE_Teach:
    case BattleModules::PVE_Guide:
    case BattleModules::PVE_UltimateTraining: return false;
    case BattleModules::PVE_RaceChallenge:
    case BattleModules::PVP_Simulator:
    case BattleModules::PVE_Arena:
    case BattleModules::PVE_DUEL: return true;
    // ConfigPlayerHero empties the cards once it has used them, and from then on the answer here
    // is true. Ask before the heroes are configured if it is to hold for this battle.
    default: return _experienceCards.empty();
  }
}

std::string ClientBattleManager::CheckPlayerTeam() const {
  if (!UsesOwnTeam()) return {};
  const std::vector<int> ids = heroSource_->PlayerTeamIds();
  if (ids.empty()) return "the player's team is empty";
  for (int cid : ids) {
    // One known hero is enough, because OwnTeamHeroes leaves out the unknown ones and the battle
    // can start with the rest. No text in the result means the team can be used.
    if (heroSource_->OwnHero(cid)) return {};
  }
  return fmt::format("none of the team's heroes ({}) is the player's", fmt::join(ids, ", "));
}

// The position is the enemy's place in the saved or configured list, not in the wave, which may
// have lost members. The saved HP may be a number or text, so "0" also means dead, while a value
// that cannot be read counts as alive.
bool ClientBattleManager::CrusadeEnemyDead(std::size_t position) const {
  const JsonNode hp =
      heroSource_->PlayerData(CrusadeBase(CrusadeGridID) + "&&enemyInfo&&" + std::to_string(position) + "&&HP");
  if (!hp) return false;  // no saved HP: alive
  const std::optional<double> value = AsNumber(hp);
  return value && *value <= 0;
}

void ClientBattleManager::ConfigEnemyHero() {
  _enemyHeroes.clear();
  const BattleHeroSource& source = *heroSource_;
  auto serverHeroes = [&](const JsonNode& array, bool crusade) {
    // The wave is added before the array is checked, so a missing opponent still leaves one wave,
    // an empty one.
    HeroList& wave = _enemyHeroes.emplace_back();
    if (!array.IsArray()) {
      Log::Error("client battle: the opponent's hero array is missing; the battle has no enemies");
      return;
    }
    const std::vector<HeroPtr> heroes = source.AddCrusadeHeros(array);
    for (std::size_t k = 0; k < heroes.size(); ++k) {
      if (!heroes[k]) {
        Log::Error("client battle: opponent hero {} could not be made and is left out", k);
        continue;
      }
      if (crusade) {
        if (CrusadeEnemyDead(k)) continue;
        // The index counts places in the server's array, including heroes that were dead or could
        // not be made. If hero 1 of three is dead, the wave holds two heroes with indexes 0 and 2,
        // which still match their saved entries.
        heroes[k]->CrusadeIndex = static_cast<int>(k);
      }
      AddHero(wave, heroes[k], BattleSide::Enemy);
    }
  };
  switch (const BattleModules module = Module()) {
    case BattleModules::PVE_Crusade_Hero:
      serverHeroes(source.PlayerData(CrusadeBase(CrusadeGridID) + "&&player&&user_hero"), true);
      break;
    case BattleModules::PVP_Simulator: {
      HeroList& wave = _enemyHeroes.emplace_back();
      for (int cid : PVPSimulatorEnemyIds) {
        const HeroPtr own = source.OwnHero(cid);
        if (!own) {
          Log::Error("client battle: simulated opponent {} is not in the hero cache and is left out", cid);
          continue;
        }
        const zarn::io::Json empty = zarn::io::Json::object();
        // The opponent is described in JSON and made by InstantiateHero instead of using the
        // cached hero. That one may also be in the player's team, and AddHero would set it to the
        // enemy side.
        const zarn::io::Json json{{"heroId", own->Item->ItemID},     {"battlePoint", own->BattlePoint()},
                                  {"qualityId", own->QualityItem->ItemID}, {"level", own->Level()},
                                  {"attrs", zarn::io::Json::array()}, {"skills", empty},
                                  {"talents", empty},                 {"friendshipSkill", empty},
                                  {"plate", empty},                   {"soulId", 0},
                                  {"cid", cid}};
        AddHero(wave, source.InstantiateHero(JsonNode::FromJson(json)), BattleSide::Enemy);
      }
      break;
    }
    case BattleModules::PVE_Arena:
    case BattleModules::PVE_DUEL: serverHeroes(ArenaEnemyData.Get("heros"), false); break;
    default:
      for (const std::vector<int>& row : MapLevel()->EnemyIds.value_or(std::vector<std::vector<int>>{})) {
        HeroList& wave = _enemyHeroes.emplace_back();
        for (std::size_t j = 0; j < row.size(); ++j) {
          // Column j is the saved position, so skipping a dead monster does not shift the ones
          // after it. A row whose monsters are all dead still leaves an empty wave, and the wave
          // numbers stay in step with the rows.
          if (module == BattleModules::PVE_Crusade_Monster && CrusadeEnemyDead(j)) continue;
          AddHero(wave, source.MakeEnemyHero(row[j]), BattleSide::Enemy);
        }
      }
      break;
  }
}

void ClientBattleManager::ConfigPlotHero() {
  _plotHeroes.clear();
  for (int id : MapLevel()->NPCIds) AddHero(_plotHeroes, heroSource_->MakePlotHero(id), BattleSide::Player);
}

void ClientBattleManager::ConfigProfessionNPCHeroes() {
  _professionNPCHeroes.clear();
  if (Module() != BattleModules::PVE_ProfessionChallenge) return;
  BattleAttributeManager::GetInstance().CalculateNPCAttributeBonus(_playerHeroes);
  for (const std::vector<int>& row : MapLevel()->ProfessionNPC.value_or(std::vector<std::vector<int>>{})) {
    // Only the first column of a row is a hero id for this list; further columns are not read
    // here.
    if (!row.empty()) AddHero(_professionNPCHeroes, heroSource_->MakeEnemyHero(row[0]), BattleSide::Player);
  }
}

void ClientBattleManager::ConfigFunnyModeHero() {
  _hostageHeroes.clear();
  _stratagemHeroes.clear();
  _thiefHeros.clear();
  _bossBattleHeros.clear();
  const BattleHeroSource& source = *heroSource_;
  constexpr std::size_t kThiefIdColumn = 4;
  for (const std::vector<int>& row : MapLevel()->OtherIds) {
    if (row.empty()) continue;
    // Column 0 says what the row describes and so how the rest is read. For hostages and
    // stratagems all later columns are hero ids, so two ids after the type make two heroes. Other
    // types are passed over.
    switch (static_cast<BattleFunnyTypes>(row[0])) {
      case BattleFunnyTypes::Hotstage:
        for (std::size_t i = 1; i < row.size(); ++i) AddHero(_hostageHeroes, source.MakePlotHero(row[i]), BattleSide::Player);
        break;
      case BattleFunnyTypes::Stratagem:
        for (std::size_t i = 1; i < row.size(); ++i) AddHero(_stratagemHeroes, source.MakeEnemyHero(row[i]), BattleSide::Enemy);
        break;
      case BattleFunnyTypes::Thief: {
        // The hero id is in column 4, so a thief row needs at least five columns. The check comes
        // before anything is stored, which keeps a short row out of both maps.
        if (row.size() <= kThiefIdColumn) {
          Log::Error("client battle: a thief row of level {} has {} columns and is ignored", MapLevel()->ItemID, row.size());
          break;
        }
        const int key = row[1];
        // The whole row is kept under the key from column 1, the same key its hero is filed under,
        // so several rows with one key form a group.
        _thiefParams[key].push_back(row);
        AddHero(_thiefHeros[key], source.MakePlotHero(row[kThiefIdColumn]), BattleSide::Enemy);
        break;
      }
      default: break;
    }
  }
  for (const std::vector<float>& row : MapLevel()->NpcData) {
    // The rows hold floats, so the id is converted back to a whole number. InstantiateHeros reads
    // the angle and distance from the same rows.
    if (!row.empty()) AddHero(_bossBattleHeros, source.MakePlotHero(static_cast<int>(row[0])), BattleSide::Player);
  }
}

void ClientBattleManager::ConfigTeamSoulHero() {
  _teamSoulHero = heroSource_->MakeTeamSoulHero();
  BattleManager* coordinator = Coordinator();
  if (!_teamSoulHero || !coordinator) return;
  for (int skillId : _teamSoulHero->UsingSkills.value_or(std::vector<int>{})) {
    // A skill that is already registered only gains a count and keeps its unload mode and skin. A
    // new one starts as Normal, and the registration of the heroes that follows can still make it
    // Resident.
    auto [entry, added] = coordinator->PreloadSkillData.try_emplace(skillId);
    if (added) {
      entry->second = {1, static_cast<int>(AssetUnloadMode::Normal), 0};
    } else {
      ++entry->second.Count;
    }
  }
}

// One call to Register for each hero makes Count the number of users: two enemies with the same
// ItemCID leave a count of 2. The coordinator is used without a test, so the caller has to check
// it, as ArrangementHeroDataForPreload does.
void ClientBattleManager::ArrangeHeroes(const HeroList& heroes) {
  BattleManager& coordinator = *Coordinator();
  for (const HeroPtr& hero : heroes) {
    const bool own = hero->IsMyHero();
    Register(coordinator.PreloadAvatarData, hero->Item->ItemCID, own, hero->SkinId());
    for (int skillId : hero->UsingSkills.value_or(std::vector<int>{})) {
      Register(coordinator.PreloadSkillData, skillId, own, hero->SkinId());
    }
  }
}

void ClientBattleManager::ArrangementHeroDataForPreload() {
  if (!Coordinator()) return;
  for (const HeroList* list : {&_playerHeroes, &_teachModeHeroes, &_plotHeroes, &_professionNPCHeroes, &_hostageHeroes,
                               &_bossBattleHeros}) {
    ArrangeHeroes(*list);
  }
  for (const auto& [key, heroes] : _thiefHeros) ArrangeHeroes(heroes);
  for (const HeroList& wave : _enemyHeroes) ArrangeHeroes(wave);
}

// Asks for the four templates that units are made from. MakeUnit passes them on to the factory, so
// they have to be in their fields before the battle field is set up.
void ClientBattleManager::PreloadActorBaseAsset() {
  zarn::engine::Handle<ClientBattleManager> self(this);
  using Field = std::shared_ptr<zarn::engine::TemplateAsset> ClientBattleManager::*;
  for (auto [path, field] : {std::pair<const char*, Field>{"ZarnTemplates/Avatar/HeroBase", &ClientBattleManager::_clientActorBaseAsset},
                             std::pair<const char*, Field>{"ZarnTemplates/Avatar/ThiefBase", &ClientBattleManager::_thiefActorBaseAsset},
                             std::pair<const char*, Field>{"ZarnTemplates/Avatar/StratagemBase", &ClientBattleManager::_stratagemActorBaseAsset},
                             std::pair<const char*, Field>{"ZarnTemplates/Avatar/TeamSoulBase", &ClientBattleManager::_teamSoulActorBaseaAsset}}) {
    // A copy of the binding: clang 14 cannot capture a structured binding.
    AssetLoader::Instance().LoadAssetAsync(path, [self, member = field](const AssetLoader::AssetPtr& asset) {
      // The load may finish after the manager has gone, so the field is written only if the handle
      // still finds it.
      if (ClientBattleManager* owner = self.Get()) owner->*member = zarn::engine::AssetAs<zarn::engine::TemplateAsset>(asset);
    }, AssetUnloadMode::Resident);
  }
}

}  // namespace ZarnGamePlay
