/*
 * Reduces a carrier and its surroundings to a flat map from text to number, so that a test can
 * compare moments in a buff's life without knowing which field a row touches. Snapshot only reads;
 * the test takes one before the offer and others during and after the run, and passes pairs to
 * Diff, where an empty text means no residue. Both snapshots must come from the same carrier and
 * services, with the call log left whole between them, since the balances are counted over the
 * entire log.
 */
#pragma once
// Everything a lasting buff row may leave on its carrier, flattened to named
// numbers: the manager's counters, maps and lists, the hero's battle
// attributes and shields, the battle's team attributes and precedence list,
// and the balance of the actor's state calls (a start not yet ended counts
// 1). Two snapshots compare by Diff, which names what differs.
#include "BuffFixture.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

namespace buffs_test {

using CarrierState = std::map<std::string, double>;

inline CarrierState Snapshot(FakeActor& carrier, FakeServices& services) {
  CarrierState s;
  const BuffManager& m = *carrier.manager;
  // Pairs a label with a pointer to member, so one loop reads them all. A counter added to the
  // manager needs a row here, or what it leaves behind goes unseen.
  const std::pair<const char*, int BuffManager::*> counters[] = {
      {"CanNotAttack", &BuffManager::CanNotAttack_Counter},
      {"CanNotMove", &BuffManager::CanNotMove_Counter},
      {"CanNotCast", &BuffManager::CanNotCast_Counter},
      {"Freeze", &BuffManager::Freeze_Counter},
      {"Invincible", &BuffManager::Invincible_Counter},
      {"ImmunePhysical", &BuffManager::ImmunePhysical_Counter},
      {"Immune_All_Effect", &BuffManager::Immune_All_Effect_Counter},
      {"Immune_All_Buff", &BuffManager::Immune_All_Buff_Counter},
      {"ImmuneSpell", &BuffManager::ImmuneSpell_Counter},
      {"NotDie", &BuffManager::NotDie_Counter},
      {"RebounceDamage", &BuffManager::RebounceDamage_Counter},
      {"BeCharmed", &BuffManager::BeCharmed_Counter},
      {"Filter_Passivity_Skill", &BuffManager::Filter_Passivity_Skill_Counter},
      {"Filter_Initiative_Skill", &BuffManager::Filter_Initiative_Skill_Counter},
      {"Moving_To_Target_Pos", &BuffManager::Moving_To_Target_Pos_Counter},
      {"Moving_Around_Target", &BuffManager::Moving_Around_Target_Counter},
      {"CanNot_BeSelected", &BuffManager::CanNot_BeSelected_Counter},
      {"CanNot_BeSelected_By_Enemy", &BuffManager::CanNot_BeSelected_By_Enemy_Counter},
      {"CanNot_BeSelected_By_Allies", &BuffManager::CanNot_BeSelected_By_Allies_Counter},
      {"CanNot_BeSelected_Except_Self", &BuffManager::CanNot_BeSelected_Except_Self_Counter},
      {"CanNot_Selected_By_Auto_Release", &BuffManager::CanNot_Selected_By_Auto_Release},
      {"CanNot_BeSelected_By_Random", &BuffManager::CanNot_BeSelected_By_Random_Counter},
  };
  for (const auto& [name, counter] : counters) s[name] = m.*counter;
  s["BulletRotationSpeed"] = m.BulletRotationSpeed;
  // These keys exist only while the map holds an entry. An entry that stays at zero still compares
  // equal to none, because Diff reads a missing name as 0.
  for (const auto& [code, count] : m.AbnormalBuffs) s["AbnormalBuffs " + std::to_string(static_cast<int>(code))] = count;
  for (const auto& [code, count] : m.CanImmuneBuffs) s["CanImmuneBuffs " + std::to_string(code)] = count;
  for (const auto& [id, count] : m.CanImmuneBuffIds) s["CanImmuneBuffIds " + std::to_string(id)] = count;
  // Only the sizes are kept from here on, so a leftover entry is noticed but a swap of one entry
  // for another is not. A zeroed record still counts as one.
  s["ImplicationLinks"] = static_cast<double>(m.ImplicationLinkBuffsDic.size());
  s["ReboundBuffKeys"] = static_cast<double>(m.ReboundBuffKeys().size());
  s["ExtraAttackBuffKeys"] = static_cast<double>(m.ExtraAttackBuffKeys().size());
  s["ChangeAllDamageAttrEffects"] = static_cast<double>(m.ChangeAllDamageAttrEffects.size());
  s["ChangeFormulaAttrByBuffType"] = static_cast<double>(m.ChangeFormulaAttrByBuffType.size());
  s["ExtraSkillEffectParams"] = static_cast<double>(m.ExtraSkillEffectParamDic.size());
  s["AverageDamageLinkBuffKey"] = m.AverageDamageLinkBuffKey();
  // Only presence is recorded, as 0 or 1; a changed value inside does not show.
  s["DamageShare"] = m.CurrentDamageShare().has_value();
  s["AttackEnemyBeCured"] = m.AttackEnemyBeCured.has_value();
  s["CureEnemyBeAttacked"] = m.CureEnemyBeAttacked.has_value();

  const Hero& hero = *carrier.hero;
  for (int k = 0; k < kAttributesCount; ++k) s["attribute " + std::to_string(k)] = (*hero.BattleAttributes)[k];
  s["ShieldData"] = hero.ShieldData.ShieldValue;
  s["CountShieldData"] = hero.CountShieldData.ShieldValue;
  s["ClickShieldData"] = hero.ClickShieldData.ShieldValue;
  s["ShieldSuckCureData"] = hero.ShieldSuckCureData.ShieldValue;

  const auto& team = services.TeamBuffAffectAttributes();
  for (std::size_t k = 0; k < team.size(); ++k) s["team " + std::to_string(k)] = team[k];
  const auto& precedence = services.PrecedenceCampTargetIds();
  // Counts how often the carrier is listed, so an id added twice and removed once still leaves 1.
  s["precedence"] = static_cast<double>(std::count(precedence.begin(), precedence.end(), carrier.actorId));

  s["CanNotCastSkill"] = carrier.CanNotCastSkill();
  s["winds"] = carrier.winds;
  // Starts minus ends: two starts and one end give 1, and an end without its start gives -1, so a
  // surplus undo is reported as well.
  const auto balance = [&carrier](const std::string& start, const std::string& end) {
    return static_cast<double>(carrier.Calls(start).size()) - static_cast<double>(carrier.Calls(end).size());
  };
  s["abnormal states"] = balance("state:", "state-");
  s["colours"] = balance("color:", "color-");
  s["sheep"] = balance("sheep:", "sheep-");
  s["click buttons"] = balance("click:", "click-");
  return s;
}

// "name: before -> after" for every entry that differs (a missing one reads 0).
inline std::string Diff(const CarrierState& before, const CarrierState& after) {
  // A name seen on one side only keeps the 0 that the map gives a new pair, which is how missing
  // entries read as 0. The map also sorts the names, so the text is stable.
  std::map<std::string, std::pair<double, double>> both;
  for (const auto& [name, value] : before) both[name].first = value;
  for (const auto& [name, value] : after) both[name].second = value;
  std::ostringstream out;
  for (const auto& [name, values] : both) {
    // The comparison is exact, so an attribute has to return to the very same value. The text
    // shows six significant digits, so a tiny drift can print as two equal numbers and still count
    // as a difference. One raised counter reads "NotDie: 0 -> 1; ".
    if (values.first != values.second) out << name << ": " << values.first << " -> " << values.second << "; ";
  }
  return out.str();
}

}  // namespace buffs_test
