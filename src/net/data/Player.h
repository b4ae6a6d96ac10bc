#pragma once
// The signed-in player's own values, on the start-up object: each property is
// read from the player data store at every access ("player_info&&level" and
// the rest), beside a few values that the scripts set. Before the first
// enter-game reply the numbers read 0 and the name is empty.
#include "platform/engine/Component.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZarnGamePlay {

class ActivityMonthCard;
class VipItem;

class Player : public zarn::engine::Component {
public:
  int UID = 0;
  std::string ZoneName;
  std::vector<int> AllHeros;       // "cid" of every own hero, in the order added
  std::vector<int> PlayerTeamIds;  // the current team, set by the scripts
  static inline const std::vector<int> ExpPotion{1001, 1002, 1003, 1004, 1005, 1006};
  std::function<int(int, int)> OnSort;

  [[nodiscard]] std::string Name() const;
  [[nodiscard]] int Coin() const { return Value("coin"); }
  [[nodiscard]] int Diamonds() const { return Value("diamond"); }
  [[nodiscard]] int Energy() const { return Value("energy"); }
  [[nodiscard]] int EnergyCTS() const { return Value("energyCTS"); }
  [[nodiscard]] int Training() const { return Value("trainingMoney"); }
  [[nodiscard]] int Honor() const { return Value("honorMoney"); }
  [[nodiscard]] int Crusade() const { return Value("crusadeMoney"); }
  [[nodiscard]] int Alliance() const { return Value("allianceMoney"); }
  [[nodiscard]] int AllianceDKP() const { return Value("allianceDkp"); }
  [[nodiscard]] int HeroSoul() const { return Value("heroSoul"); }
  [[nodiscard]] int Heart() const { return Value("heartCoin"); }
  [[nodiscard]] int MagicStone() const { return Value("magicStone"); }
  [[nodiscard]] int Level() const { return Value("level"); }
  [[nodiscard]] int XP() const { return Value("xp"); }
  [[nodiscard]] int VipPoint() const { return Value("vipPoint"); }
  [[nodiscard]] int VipLevel() const { return Value("vipLevel"); }
  [[nodiscard]] int BattlePower() const { return Value("battlePoint"); }
  [[nodiscard]] int KnowledgeLevel() const { return Value("knowledgeLevel"); }
  [[nodiscard]] int Avatar() const { return Value("avatar"); }
  [[nodiscard]] int AvatarFrame() const { return Value("avatarFrame"); }
  [[nodiscard]] int KnowledgeXp() const { return Value("knowledgeXp"); }
  [[nodiscard]] int TalentEnergy() const { return Value("talentEnergy"); }
  [[nodiscard]] int SuitMoney() const { return Value("suitMoney"); }
  [[nodiscard]] int LegendMark() const { return Value("legendMark"); }
  [[nodiscard]] int DispatchXp() const { return Value("dispatchXp"); }
  [[nodiscard]] int SkillPoint() const { return 0; }

  // The record of the stored VIP level (level 0 asks for id -1).
  [[nodiscard]] VipItem GetVipItem() const;
  [[nodiscard]] std::string CurrentFormationName() const;
  void SetCurrentFormationName(std::string name) { _currentFormationName = std::move(name); }
  // The month cards still running: the same list at every read, refilled.
  const std::vector<ActivityMonthCard>& MonthCard();

  void SortAllHeros();
  void SetSkillPoint(int skillPoint);
  void SetEnergyCTS(int energyCTS);
  void SetEnergy(int energy);

  Player();
  ~Player() override;

protected:
  void OnCreated() override;
  void OnDestroyed() override;

private:
  [[nodiscard]] static int Value(std::string_view key);
  std::optional<std::string> _currentFormationName;
  std::vector<ActivityMonthCard> _monthCard;
};

}  // namespace ZarnGamePlay
