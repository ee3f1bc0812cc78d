// The run command's measurement: the timed runs of one figure after another,
// each on fresh workers started and bound before its clock starts, the first
// of each figure after the warm-up, every run's sums checked as it ends.
// Every processor's figure first (the threads asked for, worker i on
// processors[i % size]), then, where the plan asks for it, the one-core
// figures: the same runs on one worker bound to the first processor of each
// kind of core, the fastest kind first. The listener hears of each step as
// it happens; the engine writes no text.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/engine/planted_fault.h"
#include "cli/engine/result.h"

namespace orv::cli {

// Where one one-core figure runs: a kind of core and its processor.
using OneCoreTarget = KindProcessor;

struct RunPlan {
  // The result's head as the command settled it; the engine reads the
  // kernel, threads, passes and warm-up passes from it and fills in the
  // workers it started and the processors they were bound to.
  ResultContext context;
  int runs = 3;  // of each figure
  // The affinity mask's, in the order the run takes them (the fastest kind
  // first, one processor a core before the SMT siblings); empty: workers
  // left unbound.
  std::vector<int> processors;
  // The one-core figures after every processor's: one for each target, in
  // order; with no targets, one on a worker left unbound.
  bool oneCore = false;
  std::vector<OneCoreTarget> oneCoreTargets;
  // A count to make wrong (test builds): its run counts those of every
  // processor's figure from 1, then those of the one-core figure.
  std::optional<PlantedFault> fault;
};

enum class Series { AllProcessors, OneCore };

// What a run series tells as it goes; any of them may be empty. `started`
// and `ended` return whether the series goes on: false ends it at once (a
// report no one can read any more).
struct RunListener {
  // Once, when the first run's workers are started and bound, before the
  // warm-up: the result so far, its context complete (the fewest workers a
  // later run starts may lower threadsStarted), no run yet.
  std::function<bool(const BenchmarkResult&)> started;
  // Around each timed run of every processor's figure, after its warm-up:
  // handed the run (from 1) and the measurement, which it must call once. A
  // cluster meets its ranks there and reads its own clock around it.
  std::function<void(int run, const std::function<void()>& measure)> timedRun;
  // Each run as it ends, numbered from 1 in its figure, its sums checked;
  // `kind` names the one-core figure's kind ("" for every processor's, and
  // for a one-core figure on a worker left unbound).
  std::function<bool(Series series, const std::string& kind, int run, const RunRecord& record)> ended;
};

// Runs the series. The result holds the plan's context (completed as above),
// the runs of every processor's figure and, with oneCore, the one-core
// figures; fewer runs where the listener ended the series early.
BenchmarkResult RunSeries(const RunPlan& plan, const RunListener& listener);

}  // namespace orv::cli
