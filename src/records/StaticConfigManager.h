#pragma once
// The record cache: the one place where the rest of the client gets its
// configuration records. One dictionary per record kind; a record is built
// from its table row the first time its id is asked for and kept until the
// whole cache is emptied (InitConfigData, at every network start-up), so each
// row is decoded once per table load. Value records are handed out as copies
// (which share their arrays and maps with the cached record), shared records
// as the cached object itself.
//
// A record that cannot be built (an id that its table lacks, a table that is
// not loaded, a malformed cell) leaves its dictionary as it was; the error
// reaches the caller, and asking again tries again.
//
// Only the creation of the shared instance is locked; the getters and
// InitConfigData run on the main thread.
//
// Getter names are the ones the scripts call, letter for letter; the list is
// StaticConfigManager.def.
#include "platform/engine/Handle.h"

#include <cstddef>
#include <memory>
#include <string>

namespace ZarnGamePlay {

class TimeManager;
#define ZARN_VALUE_RECORD(getter, Record) class Record;
#define ZARN_SHARED_RECORD(getter, Record) class Record;
#define ZARN_NAMED_RECORD(getter, Record) class Record;
#include "records/StaticConfigManager.def"

class StaticConfigManager {
public:
  // The shared instance, created on the first call. Every call takes the
  // class's lock.
  [[nodiscard]] static StaticConfigManager& GetInstance();

  // A cache of its own, starting empty; not the shared instance.
  StaticConfigManager();
  ~StaticConfigManager();
  StaticConfigManager(const StaticConfigManager&) = delete;
  StaticConfigManager& operator=(const StaticConfigManager&) = delete;

  // Empties every dictionary. Records handed out keep their values; the next
  // request for any id builds its record from the tables loaded at that time.
  void InitConfigData() noexcept;

  // The number of records held, over all dictionaries.
  [[nodiscard]] std::size_t CachedRecordCount() const noexcept;

#define ZARN_VALUE_RECORD(getter, Record) [[nodiscard]] Record getter(int id);
#define ZARN_SHARED_RECORD(getter, Record) [[nodiscard]] std::shared_ptr<Record> getter(int id);
#define ZARN_NAMED_RECORD(getter, Record) [[nodiscard]] Record getter(const std::string& name);
#include "records/StaticConfigManager.def"

  // The server clock whose zone offset turns the records' date texts into time
  // stamps; without one (or once it is gone) dates are read as UTC.
  void ConnectClock(zarn::engine::Handle<TimeManager> clock) noexcept;
  // The connected clock's zone offset in seconds east of UTC, 0 without one.
  [[nodiscard]] int ServerZoneOffset() const noexcept;

private:
  struct Dictionaries;
  std::unique_ptr<Dictionaries> dictionaries_;
  zarn::engine::Handle<TimeManager> clock_;
};

}  // namespace ZarnGamePlay
