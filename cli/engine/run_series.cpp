/*
 * Runs the figures one after another, every processor's first, each run on a newly built
 * RunEngine. The first run also settles the context: the processors used and, with a least time,
 * the passes that every later run repeats; only then is the listener's started called. Each run is
 * then measured, checked, stored and reported, and a false answer from the listener returns the
 * result gathered so far.
 */
#include "cli/engine/run_series.h"

#include <algorithm>
#include <utility>

#include "cli/engine/run_engine.h"
#include "cli/engine/timed_run.h"

namespace orv::cli {
namespace {

// One figure of the series: its workers, where its runs go, its kind.
struct Figure {
  Series series;
  OneCoreTarget target;  // one-core: its kind and processor
};

}  // namespace

BenchmarkResult RunSeries(const RunPlan& plan, const RunListener& listener) {
  BenchmarkResult result;
  result.context = plan.context;
  ResultContext& context = result.context;
  std::vector<Figure> figures{{Series::AllProcessors, {}}};
  if (plan.oneCore) {
    if (plan.oneCoreTargets.empty()) figures.push_back({Series::OneCore, {"", -1}});
    for (const OneCoreTarget& target : plan.oneCoreTargets) figures.push_back({Series::OneCore, target});
  }
  // Figure f keeps its runs in oneCore[f - 1]. The entries exist before the first run, so a series
  // ended early still lists the figures it never reached, with no runs.
  for (size_t f = 1; f < figures.size(); ++f) {
    result.oneCore.push_back({figures[f].target.kind, figures[f].target.processor, {}});
  }
  int number = 0;  // of the run across every figure, as a planted fault counts them
  for (size_t f = 0; f < figures.size(); ++f) {
    const Figure& figure = figures[f];
    const bool oneCore = figure.series == Series::OneCore;
    EngineSetup setup;
    setup.kernel = context.kernel;
    setup.threads = oneCore ? 1 : context.threads;
    setup.processors = plan.processors;
    if (oneCore) {
      setup.processors.clear();
      if (figure.target.processor >= 0) setup.processors.push_back(figure.target.processor);
    }
    std::vector<RunRecord>& records = f == 0 ? result.runs : result.oneCore[f - 1].runs;
    for (int run = 1; run <= plan.runs; ++run) {
      ++number;
      // setup serves all runs of the figure, so a fault set for the run before must be cleared.
      // With 3 runs a figure, fault run 4 is the first one-core run.
      setup.fault.reset();
      if (plan.fault && plan.fault->run == number) setup.fault = plan.fault->row;
      RunEngine engine(setup);
      if (!oneCore) {
        context.threadsStarted = run == 1 ? engine.Threads() : std::min(context.threadsStarted, engine.Threads());
      }
      if (number == 1) {
        context.usedProcessors = engine.DistinctProcessors();
        // With a least time, the passes are found on the first figure before
        // anything is told, warmed up; every figure runs them.
        if (context.minTime.count() > 0) {
          WarmUp(engine, context.warmupPasses);
          context.passes = PassesForMinimumTime(engine, context.passes, context.minTime);
        }
        if (listener.started && !listener.started(result)) return result;
      }
      // Skipped where the search for the passes has already warmed up this engine.
      if (run == 1 && !(number == 1 && context.minTime.count() > 0)) WarmUp(engine, context.warmupPasses);
      std::optional<TimedRun> timed;
      // timed stays empty until measure has run, and the code below reads it unconditionally, so
      // timedRun must call measure before it returns.
      const std::function<void()> measure = [&] { timed = MeasureRun(engine, context.passes); };
      if (listener.timedRun && !oneCore) {
        listener.timedRun(run, measure);
      } else {
        measure();
      }
      RunRecord record =
          TimedRecord(engine.Threads(), std::chrono::nanoseconds(timed->nanoseconds), timed->sums.Iterations());
      record.workers = timed->workers;
      record.processorIterations = std::move(timed->processorIterations);
      record.wrongSums = CheckRun(context.kernel, timed->sums);
      records.push_back(std::move(record));
      // Asked after the push, so the run that ends the series is in the result.
      if (listener.ended && !listener.ended(figure.series, figure.target.kind, run, records.back())) return result;
    }
  }
  return result;
}

}  // namespace orv::cli
