/*
 * Keeps built records in one dictionary per getter and serves every getter from them. The list in
 * StaticConfigManager.def is expanded four times, into the dictionaries, their clearing, their
 * counting and the getters, so one entry there adds a record kind to all four.
 */
#include "records/StaticConfigManager.h"

#include "records/AllRecords.h"
#include "records/RecordCache.h"

#include "shell/TimeManager.h"

#include <mutex>

namespace ZarnGamePlay {

namespace {

// The key under which a getter looks up and keeps the record of an id: the id
// itself, unless the record kind says otherwise (VIP level 0 is kept as -1).
template <class Record> int CacheKeyOf(int id) {
  if constexpr (requires { Record::CacheKey(id); })
    return Record::CacheKey(id);
  else
    return id;
}

}  // namespace

// One dictionary per getter, named after it.
struct StaticConfigManager::Dictionaries {
#define ZARN_VALUE_RECORD(getter, Record) RecordCache<Record> getter;
#define ZARN_SHARED_RECORD(getter, Record) RecordCache<std::shared_ptr<Record>> getter;
#define ZARN_NAMED_RECORD(getter, Record) RecordCache<Record, std::string> getter;
#include "records/StaticConfigManager.def"

  void Clear() noexcept {
// The macros are redefined before each inclusion with a different body, so the .def file has to
// undefine them at its end.
#define ZARN_VALUE_RECORD(getter, Record) getter.Clear();
#define ZARN_SHARED_RECORD(getter, Record) getter.Clear();
#define ZARN_NAMED_RECORD(getter, Record) getter.Clear();
#include "records/StaticConfigManager.def"
  }

  [[nodiscard]] std::size_t Count() const noexcept {
    std::size_t count = 0;
#define ZARN_VALUE_RECORD(getter, Record) count += getter.Count();
#define ZARN_SHARED_RECORD(getter, Record) count += getter.Count();
#define ZARN_NAMED_RECORD(getter, Record) count += getter.Count();
#include "records/StaticConfigManager.def"
    return count;
  }
};

StaticConfigManager& StaticConfigManager::GetInstance() {
  // The lock makes two threads that ask first receive the same instance. If construction throws,
  // the pointer stays null and the next call tries again.
  static std::mutex lock;
  static std::unique_ptr<StaticConfigManager> instance;
  const std::lock_guard guard(lock);
  if (!instance) instance = std::make_unique<StaticConfigManager>();
  return *instance;
}

StaticConfigManager::StaticConfigManager() : dictionaries_(std::make_unique<Dictionaries>()) {}
// Defined here because destroying the unique_ptr needs the complete Dictionaries type.
StaticConfigManager::~StaticConfigManager() = default;

// Shared records that callers still hold stay alive, but later getters return newly built objects.
void StaticConfigManager::InitConfigData() noexcept { dictionaries_->Clear(); }

void StaticConfigManager::ConnectClock(zarn::engine::Handle<TimeManager> clock) noexcept { clock_ = std::move(clock); }

int StaticConfigManager::ServerZoneOffset() const noexcept {
  const TimeManager* clock = clock_.Get();
  // Without a clock the offset is 0, so dates are read as UTC.
  return clock ? clock->GMTOffset : 0;
}

std::size_t StaticConfigManager::CachedRecordCount() const noexcept { return dictionaries_->Count(); }

#define ZARN_VALUE_RECORD(getter, Record) \
  Record StaticConfigManager::getter(int id) { return dictionaries_->getter.Get(CacheKeyOf<Record>(id)); }
// Uses the id as the key directly; a CacheKey on a shared kind would have no effect.
#define ZARN_SHARED_RECORD(getter, Record) \
  std::shared_ptr<Record> StaticConfigManager::getter(int id) { return dictionaries_->getter.Get(id); }
#define ZARN_NAMED_RECORD(getter, Record) \
  Record StaticConfigManager::getter(const std::string& name) { return dictionaries_->getter.Get(name); }
#include "records/StaticConfigManager.def"

}  // namespace ZarnGamePlay
