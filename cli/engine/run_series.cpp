#include "cli/engine/run_series.h"

#include <algorithm>
#include <utility>

#include "cli/engine/run_engine.h"
#include "cli/engine/timed_run.h"

namespace orv::cli {

BenchmarkResult RunSeries(const RunPlan& plan, const RunListener& listener) {
  BenchmarkResult result;
  result.context = plan.context;
  ResultContext& context = result.context;
  std::vector<Series> series{Series::AllProcessors};
  if (plan.oneCore) series.push_back(Series::OneCore);
  int number = 0;  // of the run across both figures, as a planted fault counts them
  for (const Series figure : series) {
    const bool oneCore = figure == Series::OneCore;
    EngineSetup setup;
    setup.kernel = context.kernel;
    setup.threads = oneCore ? 1 : context.threads;
    setup.processors = plan.processors;
    if (oneCore && !plan.processors.empty()) setup.processors.assign(1, plan.processors.front());
    std::vector<RunRecord>& records = oneCore ? result.oneCoreRuns : result.runs;
    for (int run = 1; run <= plan.runs; ++run) {
      ++number;
      setup.fault.reset();
      if (plan.fault && plan.fault->run == number) setup.fault = plan.fault->row;
      RunEngine engine(setup);
      if (!oneCore) {
        context.threadsStarted = run == 1 ? engine.Threads() : std::min(context.threadsStarted, engine.Threads());
      }
      if (number == 1) {
        context.usedProcessors = engine.DistinctProcessors();
        // With a least time, the passes are found on the first figure before
        // anything is told, warmed up; both figures run them.
        if (context.minTime.count() > 0) {
          WarmUp(engine, context.warmupPasses);
          context.passes = PassesForMinimumTime(engine, context.passes, context.minTime);
        }
        if (listener.started && !listener.started(result)) return result;
      }
      if (run == 1 && !(number == 1 && context.minTime.count() > 0)) WarmUp(engine, context.warmupPasses);
      std::optional<TimedRun> timed;
      const std::function<void()> measure = [&] { timed = MeasureRun(engine, context.passes); };
      if (listener.timedRun && !oneCore) {
        listener.timedRun(run, measure);
      } else {
        measure();
      }
      RunRecord record =
          TimedRecord(engine.Threads(), std::chrono::nanoseconds(timed->nanoseconds), timed->sums.Iterations());
      record.workers = timed->workers;
      record.wrongSums = CheckRun(context.kernel, timed->sums);
      records.push_back(std::move(record));
      if (listener.ended && !listener.ended(figure, run, records.back())) return result;
    }
  }
  return result;
}

}  // namespace orv::cli
