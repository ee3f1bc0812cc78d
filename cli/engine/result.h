// What a command found, the one record every report reads (the console, the
// JSON, any export to come): the context, what ran where, and the runs, each
// with what was measured of it. The JSON mirrors it key by key:
// docs/result-format.md.
//
// A run is what the command measures one at a time: a timed run of `run`,
// a pass of `stress`, the passes at one thread count of `scaling`. Each has
// the fields its command measures and leaves the others empty.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/engine/validation.h"
#include "cli/host/machine.h"
#include "kernels/kernel_choice.h"

namespace orv::cli {

// What ran where: the head of every report and of every JSON document.
struct ResultContext {
  std::string command;    // "run", "stress" or "scaling"
  std::string version;    // of orvmark
  std::string processor;  // its brand
  KernelId kernel = KernelId::SixLane;
  int threads = 0;  // run, stress: the workers; scaling: the most threads measured, one a processor
  // run, stress: the workers that started, threads or fewer where the system
  // let no more start (run: the fewest of any run); 0 where not told.
  int threadsStarted = 0;
  int passes = 0;   // run: passes of the eight scenes a run; scaling: passes at each thread count
  // run: the least time a run must last (--min-time), its passes raised until
  // it does; 0: none, the passes as asked.
  std::chrono::seconds minTime{0};
  std::chrono::seconds duration{0};  // stress: the duration asked for
  // run: distinct processors the workers were bound to, what this process may
  // use (affinity mask and quota), and the quota in whole processors.
  int usedProcessors = 0;
  int availableProcessors = 0;
  std::optional<int> quotaProcessors;
  // The machine, read before the first timed run; its clock measured before
  // the first and after the last.
  MachineFacts machine;
  // run: untimed passes before the first timed run of each figure.
  int warmupPasses = 0;
  // scaling: the processors its threads take, in order (the first n for n
  // threads; empty where unbound), and where that order begins another kind
  // of core or the SMT siblings, up to its most threads.
  std::vector<int> processorOrder;
  std::vector<OrderMark> orderMarks;

  // threadsStarted, or threads where it was not told.
  int StartedThreads() const { return threadsStarted > 0 ? threadsStarted : threads; }
};

// How long the workers of one or more jobs were inside them, summed over the
// workers, in nanoseconds: each worker's share of a job's span (from just
// before the job was handed out to just after its last worker returned) is
// its time starting (until it entered the job), busy (rendering and
// claiming) and waiting (after its last piece, for the others' last ones).
struct WorkerTimes {
  int64_t span = 0;  // the job's span once per worker
  int64_t starting = 0;
  int64_t busy = 0;
  int64_t waiting = 0;

  WorkerTimes& operator+=(const WorkerTimes& other);
  // Each part's share of the span, 0 with no span.
  double BusyShare() const;
  double StartingShare() const;
  double WaitingShare() const;
};

struct RunRecord {
  int threads = 0;
  bool complete = true;  // stress, scaling: false for the last, ended by the time or a stop before its end
  int64_t nanoseconds = 0;  // run, stress: its time; scaling: its passes' times together
  uint64_t iterations = 0;  // every count of it
  double speed = 0;  // million iterations per second: iterations over the time; scaling: the median of its passes
  std::vector<WrongSum> wrongSums;         // run: each wrong sum, checked after the run
  std::vector<WrongScene> wrongScenes;  // stress, scaling: each wrong scene, as it was seen
  // scaling: each pass's speed, and the run's speed over the one-thread run's
  // and that over its threads (1.0 for perfect scaling).
  std::vector<double> passSpeeds;
  double speedUp = 0;
  double efficiency = 0;
  // The workers' times in the timed span (run: the run; stress: the pass;
  // scaling: its passes).
  WorkerTimes workers;
  // run: the iterations counted on each processor, by its number (-1: by
  // workers not bound to one); they add up to `iterations`.
  std::map<int, uint64_t> processorIterations;

  bool Valid() const { return wrongSums.empty() && wrongScenes.empty(); }
  double Seconds() const { return static_cast<double>(nanoseconds) * 1e-9; }
};

// Iterations per cycle on each processor: a speed in million iterations per
// second over the processors that made it and the clock in MHz; none without
// a clock or processors.
std::optional<double> IterationsPerCycle(double speed, int processors, std::optional<double> mhz);

// A run that took `time` for `iterations`, its speed from them (MillionsPerSecond).
RunRecord TimedRecord(int threads, std::chrono::nanoseconds time, uint64_t iterations);

// run without --threads: one worker's runs on one kind of core.
struct OneCoreFigure {
  std::string kind;      // the kind's name (CoreKind); "" where the worker was left unbound
  int processor = -1;    // the processor it was bound to; -1: none
  std::vector<RunRecord> runs;

  std::vector<double> Speeds() const;  // of its runs, in order
};

// The share of a run's work that one kind of core did.
struct KindWork {
  std::string kind;         // its name; "" for processors no kind lists
  int processors = 0;       // of the kind the workers were bound to
  uint64_t iterations = 0;  // counted on them, over every run
  double share = 0;         // of every iteration of the runs, 0 to 1
};

struct BenchmarkResult {
  ResultContext context;
  // run: the timed runs on the threads asked for (every processor by
  // default), in the order they ran; stress: the passes; scaling: the counts.
  std::vector<RunRecord> runs;
  // run without --threads: the same runs on one worker bound to one
  // processor, a figure for each kind of core the run may use, the fastest
  // kind's first (on the first processor of the order the run takes them,
  // the one whose clock is measured); one on a machine of one kind; empty
  // with --threads.
  std::vector<OneCoreFigure> oneCore;
  // stress, scaling: the signal that ended the command early, 0 if it ran to
  // its end; stress: how long it ran.
  int stopSignal = 0;
  double elapsedSeconds = 0;

  // run: what a run must count, and what one counted: the first run not as
  // expected, else the expected.
  uint64_t ExpectedIterations() const;
  uint64_t Iterations() const;
  // Every run valid, the one-core runs' too (run has at least one: --runs
  // is 1 or more).
  bool Valid() const;
  // The speeds of the complete runs, in order.
  std::vector<double> Speeds() const;
  // The fastest kind's one-core speeds; none without one-core figures.
  std::vector<double> OneCoreSpeeds() const;
  std::vector<const RunRecord*> CompleteRuns() const;
  // run: the processors that made the speed of `runs`: the distinct
  // processors the workers were bound to, or the workers where unbound.
  int UsedProcessors() const { return context.usedProcessors > 0 ? context.usedProcessors : context.StartedThreads(); }
  // stress, scaling: every wrong scene, in the order seen.
  std::vector<WrongScene> WrongScenes() const;
  // run: the share of the runs' iterations each kind of core counted, in
  // the machine's order of kinds (those the workers were bound to), then
  // processors no kind lists; none where the workers were not bound.
  std::vector<KindWork> WorkByKind() const;
};

// What a stress run's passes add up to, as its summary and its JSON tell
// them: the complete passes, those with a wrong scene (the unfinished last
// one included), every iteration counted, in complete passes or not, and
// those of them in the scenes of an unfinished last pass.
struct PassCounts {
  int passes = 0;
  int failedPasses = 0;
  bool unfinished = false;
  uint64_t iterations = 0;
  uint64_t unfinishedIterations = 0;
};
PassCounts CountPasses(const BenchmarkResult& result);

// The wrong rows of these scenes counted by the processor that computed
// them; -1 for rows whose processor is unknown.
std::map<int, int> WrongRowsByProcessor(const std::vector<WrongScene>& wrongScenes);

}  // namespace orv::cli
