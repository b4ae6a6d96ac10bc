#pragma once
// A console reporter that keeps the time and the counters of every benchmark
// it reports (the median where runs are repeated, else the single run), so that a benchmark
// program can print its figures beside their goals once the runs are done.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zarn::bench {

class TimesReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string name = run.run_name.str();
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (median) medians_.insert(name);
      if (median || (run.run_type == Run::RT_Iteration && !medians_.contains(name))) {
        times_[name] = run.GetAdjustedRealTime();
        for (const auto& [counter, value] : run.counters) counters_[name + "." + counter] = value.value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The time of a benchmark in its own unit; NaN when it did not run.
  [[nodiscard]] double Time(const std::string& name) const {
    const auto it = times_.find(name);
    return it == times_.end() ? std::nan("") : it->second;
  }

  // A counter of a benchmark ("ratio" of "BM_x"), as Time picks its run; NaN when absent.
  [[nodiscard]] double Counter(const std::string& name, const std::string& counter) const {
    const auto it = counters_.find(name + "." + counter);
    return it == counters_.end() ? std::nan("") : it->second;
  }

private:
  std::map<std::string, double> times_;
  std::map<std::string, double> counters_;
  std::set<std::string> medians_;
};

// "met" or "missed" for a figure that should be at most its goal.
inline const char* AtMost(double figure, double goal) { return figure <= goal ? "met" : "missed"; }

}  // namespace zarn::bench
