#pragma once
// The scripts' play-through of the game, run by the client with
// --play-through: started once the main city is in (the scripts'
// "StartPlayThrough"), its lines taken each frame ("TakePlayThroughLines":
// "in the main city" once settled there, each battle's start and result,
// then "completed" or "failed: <why>"), and what the client holds compared
// from the first of those lines to the completion: the bus handlers, the
// routines, the object pool's queues and idle template copies and the copies
// lent out. A play-through that completes with any of them changed has left
// something behind, and fails.
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zarn::script {
class State;
}

namespace zarn::client {

// What a play-through must leave as it found it.
struct HeldCounts {
  std::size_t handlers = 0;  // without the client battle's own, held between battles
  std::size_t routines = 0;
  std::vector<std::size_t> queues;  // the pool's queues of battle data
  std::map<std::string, std::size_t> idleCopies;
  std::size_t lentCopies = 0;

  [[nodiscard]] static HeldCounts Take();
  friend bool operator==(const HeldCounts&, const HeldCounts&) = default;
  // "handlers 12, routines 3, pool queues 0/0/0/0/0/0, idle copies 40, lent copies 2".
  [[nodiscard]] std::string Describe() const;
};

class PlayThrough {
public:
  enum class Stage { Waiting, Running, Completed, Failed };

  // Where the scripts are: their state once they are up, else null.
  using Scripts = std::function<zarn::script::State*()>;

  // print hears each line of the scripts, and the counts at the start and end;
  // the scripts are the script host's unless others are given.
  explicit PlayThrough(std::function<void(const std::string&)> print, Scripts scripts = HostScripts())
      : print_(std::move(print)), scripts_(std::move(scripts)) {}

  // The script host's state while its start-up has succeeded.
  [[nodiscard]] static Scripts HostScripts();

  // Starts the scripts' play-through once they are up; false while they are not.
  bool Start();
  // Takes the scripts' lines; call once a frame while running.
  void Poll();

  [[nodiscard]] Stage CurrentStage() const noexcept { return stage_; }
  // Why the play-through has not completed (its stage, or the failure), "" once it has.
  [[nodiscard]] std::string Unfinished() const;

private:
  void Line(const std::string& line);

  std::function<void(const std::string&)> print_;
  Scripts scripts_;
  Stage stage_ = Stage::Waiting;
  std::string why_;
  bool settled_ = false;  // the scripts said they were in the main city: before_ holds
  HeldCounts before_;
};

}  // namespace zarn::client
