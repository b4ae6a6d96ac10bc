/*
 * Drives the scripts' play-through and judges whether it left the client as it found it. Start
 * calls into the scripts once they are up, and Poll then fetches their lines and feeds them to
 * Line, which moves the stage along. The line that reports the main city takes a first HeldCounts,
 * and the completion line takes a second that must equal it. Once the stage is Completed or Failed
 * it stays so.
 */
#include "apps/client/PlayThrough.h"

#include "battle/flow/ClientBattleManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/detail/World.h"
#include "platform/script/Function.h"
#include "platform/script/State.h"
#include "shell/NotificationCenter.h"
#include "shell/PoolManager.h"
#include "shell/SceneObjectProperties.h"
#include "ui/HostBindLua.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace zarn::client {

namespace {

constexpr const char* kStart = "StartPlayThrough";
constexpr const char* kTakeLines = "TakePlayThroughLines";
// These texts are an agreement with the scripts. The other two must match a whole line, while this
// one is a prefix: "failed: no battle" gives the reason "no battle".
constexpr std::string_view kFailed = "failed: ";
constexpr std::string_view kSettled = "in the main city";
constexpr std::string_view kCompleted = "completed";

}  // namespace

PlayThrough::Scripts PlayThrough::HostScripts() {
  // The state is looked up on each call and not kept, so the scripts may come up after this
  // function was made.
  return [] {
    auto& host = ZarnGameUI::HostBindLua::GetInstance();
    return host.IsLuaStartupSuccess ? host.LuaEntranceState() : nullptr;
  };
}

HeldCounts HeldCounts::Take() {
  HeldCounts counts;
  counts.handlers = ZarnNotification::NotificationCenter::GetInstance().HandlerCount();
  // With 15 handlers on the bus, 3 of them the client battle's, 12 are counted.
  if (const auto* client = ZarnGamePlay::ClientBattleManager::Instance.Get()) counts.handlers -= client->SubscriptionCount();
  auto* engine = zarn::engine::Engine::Current();
  if (!engine) return counts;
  counts.routines = engine->GetWorld().routines.PendingCount();
  for (const zarn::engine::Component* component : engine->GetWorld().Components()) {
    const auto* copy = dynamic_cast<const ZarnGamePlay::SceneObjectProperties*>(component);
    counts.lentCopies += copy && !copy->IsIdle;
  }
  if (const auto* pool = ZarnGamePlay::PoolManager::Instance.Get()) {
    const auto q = pool->QueuedCounts();
    counts.queues = {q.skillEffects, q.buffs, q.serverBuffs, q.buffData, q.actorLists, q.intLists};
    // Kept per template, so one copy fewer of one and one more of another is a difference although
    // the sum agrees. A new template with no idle copies also counts as one.
    for (const auto& [key, idle] : pool->TemplatePools) counts.idleCopies[key] = idle.size();
  }
  return counts;
}

std::string HeldCounts::Describe() const {
  std::size_t idle = 0;
  for (const auto& [key, count] : idleCopies) idle += count;
  return fmt::format("handlers {}, routines {}, pool queues {}, idle copies {} of {} templates, lent copies {}", handlers,
                     routines, fmt::join(queues, "/"), idle, idleCopies.size(), lentCopies);
}

// Can be called every frame: after the first attempt it just returns true. True does not mean
// success, since a failed call also returns it; the stage tells.
bool PlayThrough::Start() {
  if (stage_ != Stage::Waiting) return true;
  zarn::script::State* scripts = scripts_();
  if (!scripts) return false;
  stage_ = Stage::Running;
  if (!zarn::script::Function::Global(*scripts, kStart).Call()) {
    stage_ = Stage::Failed;
    why_ = std::string("the scripts' \"") + kStart + "\" could not be called";
  }
  return true;
}

void PlayThrough::Poll() {
  if (stage_ != Stage::Running) return;
  zarn::script::State* scripts = scripts_();
  const auto lines = scripts ? zarn::script::Function::Global(*scripts, kTakeLines).Invoke<std::vector<std::string>>()
                             : std::nullopt;
  // An empty list is a frame without news; only a missing state or a failed call ends up here.
  if (!lines) {
    stage_ = Stage::Failed;
    why_ = std::string("the scripts' \"") + kTakeLines + "\" could not be called";
    return;
  }
  for (const std::string& line : *lines) Line(line);
}

void PlayThrough::Line(const std::string& line) {
  print_(line);
  // Lines that follow the end in the same batch are still printed, but no longer judged.
  if (stage_ != Stage::Running) return;
  if (line == kSettled && !settled_) {
    settled_ = true;
    before_ = HeldCounts::Take();
    print_("held at the start: " + before_.Describe());
  } else if (line.starts_with(kFailed)) {
    stage_ = Stage::Failed;
    why_ = line.substr(kFailed.size());
  } else if (line == kCompleted) {
    // Without the first count, before_ would hold only zeros and the comparison would mean
    // nothing.
    if (!settled_) {
      stage_ = Stage::Failed;
      why_ = "it completed without saying it was in the main city";
      return;
    }
    const HeldCounts after = HeldCounts::Take();
    print_("held at the end: " + after.Describe());
    stage_ = after == before_ ? Stage::Completed : Stage::Failed;
    if (stage_ == Stage::Failed) why_ = "it left behind what it did not find (" + after.Describe() + "; at the start " + before_.Describe() + ")";
  }
}

std::string PlayThrough::Unfinished() const {
  switch (stage_) {
    case Stage::Waiting: return "it never started (the main city was not reached with the scripts up)";
    case Stage::Running: return "it was still running";
    case Stage::Completed: return "";
    case Stage::Failed: return why_;
  }
  return why_;
}

}  // namespace zarn::client
