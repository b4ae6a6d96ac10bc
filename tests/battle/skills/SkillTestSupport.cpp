/*
 * Feeds the skill tests with tables, skills, casters and frames, and records what skills post on
 * the notification bus. The constructor installs the fake battle and subscribes a recorder; the
 * destructor undoes both, because the bus and the battle services are shared by the whole process.
 * A test loads its tables first, then makes skills, runs frames and takes the recorded events,
 * which empties the record.
 */
#include "SkillTestSupport.h"

#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

namespace skills_test {

using ZarnNotification::ArgKeys;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;
using ZarnNotification::ZarnEventArgs;

struct SkillTest::Recorder {
  void OnCD(const std::any*, ZarnEventArgs* e) { Add("cd", e); }
  void OnReady(const std::any*, ZarnEventArgs* e) { Add("ready", e); }
  void OnInterrupt(const std::any*, ZarnEventArgs* e) { Add("interrupt", e); }
  void Add(const std::string& name, ZarnEventArgs* e) {
    // A key the event does not carry leaves the default in place, so a leftCDTime of -1 means that
    // no time was sent, while 0 is a real value.
    Posted p{name};
    const auto& data = e->Data();
    if (const int* v = data.Get(ArgKeys::skillId)) p.skillId = *v;
    if (const int* v = data.Get(ArgKeys::actorId)) p.actorId = *v;
    if (const float* v = data.Get(ArgKeys::leftCDTime)) p.leftCDTime = *v;
    if (const bool* v = data.Get(ArgKeys::isInitCD)) p.isInitCD = *v;
    events.push_back(p);
  }
  std::vector<Posted> events;
};

SkillTest::SkillTest() : recorder_(std::make_shared<Recorder>()) {
  ZarnGamePlay::Skill::SetBattleServices(battle);
  auto& bus = NotificationCenter::GetInstance();
  bus.AddEventHandler(Events::SKILL_IS_CD, EventHandler::Bind<&Recorder::OnCD>(recorder_));
  bus.AddEventHandler(Events::SKILL_IS_READY, EventHandler::Bind<&Recorder::OnReady>(recorder_));
  bus.AddEventHandler(Events::SKILL_ADD_INTERRUPT_COUNT, EventHandler::Bind<&Recorder::OnInterrupt>(recorder_));
}

SkillTest::~SkillTest() {
  auto& bus = NotificationCenter::GetInstance();
  // Binding the same method to the same recorder again identifies the handler to remove, so
  // recorder_ must still be the object used in the constructor.
  bus.RemoveEventHandler(Events::SKILL_IS_CD, EventHandler::Bind<&Recorder::OnCD>(recorder_));
  bus.RemoveEventHandler(Events::SKILL_IS_READY, EventHandler::Bind<&Recorder::OnReady>(recorder_));
  bus.RemoveEventHandler(Events::SKILL_ADD_INTERRUPT_COUNT, EventHandler::Bind<&Recorder::OnInterrupt>(recorder_));
  // Ends every skill's battle so that none stays on the hook.
  bus.PostNotification(Events::BATTLE_MODE_QUIT);
  // Cleared last, so the battle is still installed while skills react to the quit notification.
  ZarnGamePlay::Skill::SetBattleServices(nullptr);
}

void SkillTest::LoadSkills(const std::vector<Json>& rows, std::vector<records_test::TableRows> more) {
  Json table = Json::array();
  for (const auto& row : rows) table.push_back(row);
  // Tables in `more` are appended after the three that are loaded for each test.
  std::vector<records_test::TableRows> tables{
      {"skill_base", table}, {"skill_effect", Json::array()}, {"buff_base", Json::array()}};
  for (auto& t : more) tables.push_back(std::move(t));
  records_test::LoadTables(tables);
  Cache().InitConfigData();
}

std::shared_ptr<ZarnGamePlay::Skill> SkillTest::Make(int id, int level, bool withOwner) {
  auto skill = ZarnGamePlay::InstanceDataObject::Create<ZarnGamePlay::Skill>(id);
  if (withOwner) skill->SetOwner(owner);
  skill->SetLevel(level);
  return skill;
}

std::shared_ptr<FakeCaster> SkillTest::AddCaster(int id) {
  auto caster = std::make_shared<FakeCaster>();
  caster->id = id;
  battle->casters.push_back(caster);
  return caster;
}

void SkillTest::Frame(float dt) {
  // InvokeHandlers takes no dt, so the engine has to advance first for the hooked skills to see
  // this frame's time.
  engine.Frame(dt);
  ZarnDaemon::SceneBehaviourSimulator::InvokeHandlers();
}

std::vector<Posted> SkillTest::TakeEvents() {
  std::vector<Posted> out;
  // Swapping with an empty vector makes each call return just the events since the one before.
  out.swap(recorder_->events);
  return out;
}

}  // namespace skills_test
