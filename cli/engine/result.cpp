/*
 * Turns the run records a command leaves behind into the figures its reports print: totals,
 * speeds, validity, time shares and faults by processor. The work is computed from the records on
 * each call and nothing is cached, so an answer follows whatever the records hold at that moment.
 * Speeds come from complete runs alone, while validity, wrong scenes and iteration totals take in
 * an unfinished last run too.
 */
#include "cli/engine/result.h"

#include <algorithm>

#include "cli/engine/speed.h"

namespace orv::cli {

// Summing the raw times before taking shares weights each job by its span: 50 busy of 100 plus 270
// of 300 gives 320 / 400 = 0.8, not the mean 0.7.
WorkerTimes& WorkerTimes::operator+=(const WorkerTimes& other) {
  span += other.span;
  starting += other.starting;
  busy += other.busy;
  waiting += other.waiting;
  return *this;
}

namespace {

double Share(int64_t part, int64_t span) {
  return span > 0 ? static_cast<double>(part) / static_cast<double>(span) : 0;
}

}  // namespace

double WorkerTimes::BusyShare() const { return Share(busy, span); }
double WorkerTimes::StartingShare() const { return Share(starting, span); }
double WorkerTimes::WaitingShare() const { return Share(waiting, span); }

RunRecord TimedRecord(int threads, std::chrono::nanoseconds time, uint64_t iterations) {
  RunRecord run;
  run.threads = threads;
  run.nanoseconds = time.count();
  run.iterations = iterations;
  run.speed = MillionsPerSecond(iterations, time);
  return run;
}

// The cast comes before the product so that it is computed in 64 bits.
uint64_t BenchmarkResult::ExpectedIterations() const {
  return static_cast<uint64_t>(context.passes) * FactsOf(context.kernel).passTotal;
}

uint64_t BenchmarkResult::Iterations() const {
  for (const RunRecord& run : runs) {
    if (run.iterations != ExpectedIterations()) return run.iterations;
  }
  return ExpectedIterations();
}

// The millions in speed and MHz cancel: 4800 on 4 processors at 3000 MHz is 4800 / 4 / 3000 = 0.4.
std::optional<double> IterationsPerCycle(double speed, int processors, std::optional<double> mhz) {
  if (!mhz || *mhz <= 0 || processors <= 0) return std::nullopt;
  return speed / processors / *mhz;
}

bool BenchmarkResult::Valid() const {
  const auto valid = [](const RunRecord& r) { return r.Valid(); };
  const auto figureValid = [&valid](const OneCoreFigure& f) { return std::all_of(f.runs.begin(), f.runs.end(), valid); };
  return std::all_of(runs.begin(), runs.end(), valid) && std::all_of(oneCore.begin(), oneCore.end(), figureValid);
}

// Iterations by unbound workers (-1) belong to no kind, so a single such entry empties the whole
// answer.
std::vector<KindWork> BenchmarkResult::WorkByKind() const {
  std::map<int, uint64_t> counted;
  uint64_t total = 0;
  for (const RunRecord& run : runs) {
    for (const auto& [processor, iterations] : run.processorIterations) {
      counted[processor] += iterations;
      total += iterations;
    }
  }
  if (counted.empty() || counted.contains(-1)) return {};
  std::vector<KindWork> work;
  // Erasing each processor once added keeps it from being counted under two kinds, and leaves in
  // the map just those no kind lists. Only the last entry is compared, so a kind's processors must
  // come in succession.
  const auto add = [&](const std::string& kind, int processor) {
    if (work.empty() || work.back().kind != kind) work.push_back({kind});
    ++work.back().processors;
    work.back().iterations += counted[processor];
    counted.erase(processor);
  };
  for (const CoreKind& kind : context.machine.coreKinds) {
    for (int processor : kind.processors) {
      if (counted.contains(processor)) add(kind.name, processor);
    }
  }
  while (!counted.empty()) add("", counted.begin()->first);
  for (KindWork& kind : work) {
    kind.share = total > 0 ? static_cast<double>(kind.iterations) / static_cast<double>(total) : 0;
  }
  return work;
}

std::vector<double> OneCoreFigure::Speeds() const {
  std::vector<double> speeds;
  for (const RunRecord& run : runs) speeds.push_back(run.speed);
  return speeds;
}

std::vector<double> BenchmarkResult::OneCoreSpeeds() const {
  return oneCore.empty() ? std::vector<double>{} : oneCore.front().Speeds();
}

std::vector<double> BenchmarkResult::Speeds() const {
  std::vector<double> speeds;
  for (const RunRecord* run : CompleteRuns()) speeds.push_back(run->speed);
  return speeds;
}

// The pointers lead into runs, so they hold only while that vector is neither changed nor
// destroyed.
std::vector<const RunRecord*> BenchmarkResult::CompleteRuns() const {
  std::vector<const RunRecord*> complete;
  for (const RunRecord& run : runs) {
    if (run.complete) complete.push_back(&run);
  }
  return complete;
}

std::vector<WrongScene> BenchmarkResult::WrongScenes() const {
  std::vector<WrongScene> all;
  for (const RunRecord& run : runs) all.insert(all.end(), run.wrongScenes.begin(), run.wrongScenes.end());
  return all;
}

// An unfinished pass with a wrong scene counts as failed but not as a pass, so failedPasses can
// exceed passes.
PassCounts CountPasses(const BenchmarkResult& result) {
  PassCounts counts;
  for (const RunRecord& run : result.runs) {
    if (run.complete) ++counts.passes;
    if (!run.wrongScenes.empty()) ++counts.failedPasses;
    counts.iterations += run.iterations;
    if (!run.complete) {
      counts.unfinished = true;
      counts.unfinishedIterations += run.iterations;
    }
  }
  return counts;
}

// A row wrong in several passes counts once for each.
std::map<int, int> WrongRowsByProcessor(const std::vector<WrongScene>& wrongScenes) {
  std::map<int, int> counts;
  for (const WrongScene& scene : wrongScenes) {
    for (const WrongRow& row : scene.rows) ++counts[row.processor];
  }
  return counts;
}

}  // namespace orv::cli
