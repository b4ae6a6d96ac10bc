#include "records/StaticConfigManager.h"

#include "records/AllRecords.h"
#include "records/RecordCache.h"

#include <mutex>

namespace ZarnGamePlay {

// One dictionary per getter, named after it.
struct StaticConfigManager::Dictionaries {
#define ZARN_VALUE_RECORD(getter, Record) RecordCache<Record> getter;
#define ZARN_SHARED_RECORD(getter, Record) RecordCache<std::shared_ptr<Record>> getter;
#include "records/StaticConfigManager.def"

  void Clear() noexcept {
#define ZARN_VALUE_RECORD(getter, Record) getter.Clear();
#define ZARN_SHARED_RECORD(getter, Record) getter.Clear();
#include "records/StaticConfigManager.def"
  }

  [[nodiscard]] std::size_t Count() const noexcept {
    std::size_t count = 0;
#define ZARN_VALUE_RECORD(getter, Record) count += getter.Count();
#define ZARN_SHARED_RECORD(getter, Record) count += getter.Count();
#include "records/StaticConfigManager.def"
    return count;
  }
};

StaticConfigManager& StaticConfigManager::GetInstance() {
  static std::mutex lock;
  static std::unique_ptr<StaticConfigManager> instance;
  const std::lock_guard guard(lock);
  if (!instance) instance = std::make_unique<StaticConfigManager>();
  return *instance;
}

StaticConfigManager::StaticConfigManager() : dictionaries_(std::make_unique<Dictionaries>()) {}
StaticConfigManager::~StaticConfigManager() = default;

void StaticConfigManager::InitConfigData() noexcept { dictionaries_->Clear(); }

std::size_t StaticConfigManager::CachedRecordCount() const noexcept { return dictionaries_->Count(); }

#define ZARN_VALUE_RECORD(getter, Record) \
  Record StaticConfigManager::getter(int id) { return dictionaries_->getter.Get(id); }
#define ZARN_SHARED_RECORD(getter, Record) \
  std::shared_ptr<Record> StaticConfigManager::getter(int id) { return dictionaries_->getter.Get(id); }
#include "records/StaticConfigManager.def"

}  // namespace ZarnGamePlay
