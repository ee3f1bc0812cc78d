// orvmark-model: predicts a run's efficiency for T workers of one speed
// under three schedules, by replaying every piece of the run through a
// kernel's lanes (tools/schedule_model.h):
//   today    orvmark 0.53's, a job per scene: rows by the workers' index,
//            then in order, and a wait at every scene's end;
//   run      orvmark 0.54's, one job per timed run, rows claimed in order
//            across scenes and passes, no wait;
//   run+seg  the same with each row cut into S equal column segments.
// Efficiency is the work (every row's cost, lanes full) over T times the
// time until the last worker ends; "today/1" is today's speed-up over one
// worker, divided by T (what `orvmark scaling` reports as efficiency).
//
//   orvmark-model [--kernel K|all] [--threads 15,64,...] [--passes P]
//                 [--segments S|auto] [--pieces-per-thread M] [--counts FILE]
//                 [--step-ns NS] [--claim-ns NS] [--pixel-ns NS]
//                 [--switch-ns NS] [--wait-ns NS] [--tail-step F]
//                 [--claim-ahead on|off] [--drain on|off] [--sve-bits B]
//                 [--fit-pass-ns NS]
//
//   --kernel       avx512, avx2, six-lane, pair, portable, neon, sve or all (default)
//   --threads      the worker counts of the table (default 15,64,128,192,384,1024)
//   --passes       passes of a run (default 10)
//   --segments     S, a divisor of 600, or auto (default): the smallest
//                  divisor with 600 S >= M T pieces a scene, M of
//                  --pieces-per-thread (default 4)
//   --counts FILE  the 8 x 600 x 600 escape counts, uint32 in host byte
//                  order, scene after scene, row-major (else worked out with
//                  the portable kernel on every processor allowed)
//   --step-ns      the time of one step of every lane (one kernel only;
//                  defaults below, per kernel)
//   --claim-ahead  off: a rows-in-flight kernel claims a row only when a
//                  lane finds no column left (on, the default: the row after
//                  the one it begins, as the kernels do)
//   --drain        off: a rows-in-flight kernel's lanes run on into a row of
//                  another scene (on, the default: drained first, as the
//                  kernels do)
//   --sve-bits     the SVE vector length (default 128)
//   --fit-pass-ns  one worker's measured time of one pass (one kernel only):
//                  prints the step time that makes today's replay of one
//                  worker take it, and nothing else
//
// Bad arguments: one line on standard error, exit code 2.
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/scenes.h"
#include "kernels/portable_kernel.h"
#include "tools/schedule_model.h"

namespace orv {
namespace {

constexpr int UsageError = 2;

// What each kernel does with its lanes (kernels/*.cpp, kernels/*.h), and
// the time of its step. The measured defaults: 2027-01-02, AMD EPYC (Zen 3,
// family 25) of a 15-processor VM, one worker on processors 8-14,
//   orvmark --kernel K --threads 1 --passes 3 --runs 3 --warmup 1 --json FILE
// the median run's nanoseconds over 3 (one pass), given to --fit-pass-ns
// (pair: --passes 1, the median of 3 runs); the costs beside the steps as
// in DefaultCosts.
struct KernelEntry {
  model::KernelShape shape;
  double stepNs;
  const char* where;  // where stepNs comes from
};

std::vector<KernelEntry> Kernels(int sveBits) {
  const int sveLanes = 4 * (sveBits / 64);
  std::vector<KernelEntry> k;
  // Eight vectors of eight lanes, rows in flight, a refill a step after its
  // test; draining, the lanes packed into as few vectors as hold them (a
  // step of fewer than four vectors taken as no faster: the latency of an
  // iteration's chain of a multiply, a multiply and an add against eight
  // vectors' worth of operations on two pipes of each kind). No processor
  // here has AVX-512: its step is assumed from a Zen 5's one-core speed of
  // about 8.5 G iterations/s (15 processors of one measured about 116 G/s
  // against 128 G/s at full scaling), 64 lanes / 8.5 G/s.
  k.push_back({{.name = "avx512", .lanes = 64, .rowsInFlight = true, .claimAhead = true, .lateRefill = true,
                .lanesPerVector = 8, .latencyVectors = 4}, 7.5, "assumed: a Zen 5 core's 8.5 G iterations/s"});
  // Six vectors of four lanes, rows in flight, a refill a step after its test.
  k.push_back({{.name = "avx2", .lanes = 24, .rowsInFlight = true, .claimAhead = true, .lateRefill = true}, 5.3712, "measured: one worker, 226.20 ms a pass"});
  // Three pairs of two lanes, two iterations a turn, a row at a time, the
  // lanes still running at a row's end finishing one at a time.
  k.push_back({{.name = "six-lane", .lanes = 6, .turn = 2, .scalarTail = true}, 3.4571, "measured: one worker, 594.81 ms a pass"});
  // Two x87 slots, the same pattern.
  k.push_back({{.name = "pair", .lanes = 2, .turn = 2, .scalarTail = true}, 9.1733, "measured: one worker, 4594.8 ms a pass"});
  // Four chains, a row at a time, a finished chain taking the next column.
  k.push_back({{.name = "portable", .lanes = 4}, 4.3607, "measured: one worker, 1095.06 ms a pass"});
  // ARM: four vectors of two lanes (NEON) and of sveBits / 64 lanes (SVE),
  // rows in flight. Not measured here: taken as fast per lane as avx2's.
  k.push_back({{.name = "neon", .lanes = 8, .rowsInFlight = true, .claimAhead = true, .lateRefill = true}, 5.3712 * 8 / 24, "assumed: avx2's time per lane"});
  k.push_back({{.name = "sve", .lanes = sveLanes, .rowsInFlight = true, .claimAhead = true, .lateRefill = true}, 5.3712 * sveLanes / 24, "assumed: avx2's time per lane"});
  return k;
}

// The costs beside the steps, measured 2027-01-02 on the same machine where
// a figure says so: a row's colours and sum written as RenderRows writes
// them (a loop over reference counts into an 800 x 600 frame through a
// 2401-entry table: 0.65 ns a pixel), an uncontended fetch_add (2.3 ns); a
// scene's start on a worker (its constants and lanes set up, a few hundred
// operations) and a job's start (the workers woken and the last one
// awaited) are estimates, not measured.
model::Costs DefaultCosts() {
  model::Costs c;
  c.claimNs = 2.3;
  c.pixelNs = 0.65;
  c.switchNs = 300;
  c.waitNs = 20000;
  return c;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "orvmark-model: %s\n", message.c_str());
  return UsageError;
}

std::optional<double> Number(const char* text, double least) {
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (errno != 0 || end == text || *end != '\0' || !(v >= least) || v > 1e15) return std::nullopt;
  return v;
}

std::optional<int> Whole(const std::string& text, int least, int most) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const int v = std::atoi(text.c_str());
  if (v < least || v > most) return std::nullopt;
  return v;
}

// The counts of every scene by the portable kernel, rows shared out among
// as many threads as the process may use processors.
model::Workload ComputeCounts() {
  model::Workload w{SceneCount, ImageSize, ImageSize, {}};
  w.counts.assign(static_cast<size_t>(SceneCount) * ImageSize * ImageSize, IterationLimit);
  cpu_set_t allowed;
  int threads = 1;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) threads = std::max(1, CPU_COUNT(&allowed));
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&w, t, threads] {
      for (int i = t; i < SceneCount * ImageSize; i += threads) {
        const Scene& s = SceneTable[i / ImageSize];
        const double step = PixelStep(s);
        const PortableConstants constants{s.x0, step};
        PortableKernel(constants, PixelCoordinate(step, i % ImageSize, s.y0),
                       w.counts.data() + static_cast<size_t>(i) * ImageSize);
      }
    });
  }
  for (std::thread& t : pool) t.join();
  return w;
}

std::optional<model::Workload> ReadCounts(const char* path) {
  model::Workload w{SceneCount, ImageSize, ImageSize, {}};
  w.counts.resize(static_cast<size_t>(SceneCount) * ImageSize * ImageSize);
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return std::nullopt;
  const size_t read = std::fread(w.counts.data(), sizeof(uint32_t), w.counts.size(), f);
  const bool more = std::fgetc(f) != EOF;
  std::fclose(f);
  if (read != w.counts.size() || more) return std::nullopt;
  for (uint32_t n : w.counts) {
    if (n < 1 || n > IterationLimit) return std::nullopt;
  }
  return w;
}

// The smallest divisor S of the columns with rows * S >= perThread * threads.
int AutoSegments(int threads, int perThread) {
  for (int s = 1; s < ImageSize; ++s) {
    if (ImageSize % s == 0 && static_cast<int64_t>(ImageSize) * s >= static_cast<int64_t>(perThread) * threads) {
      return s;
    }
  }
  return ImageSize;
}

struct Options {
  std::string kernel = "all";
  std::vector<int> threads{15, 64, 128, 192, 384, 1024};
  int passes = 10;
  int segments = 0;  // 0: auto
  int perThread = 4;
  const char* counts = nullptr;
  std::optional<double> stepNs;
  std::optional<double> fitPassNs;
  int sveBits = 128;
  double tailStep = 1.0;  // every scalarTail kernel's
  bool claimAhead = true;  // every rows-in-flight kernel's
  bool drain = true;       // every rows-in-flight kernel's
  model::Costs costs = DefaultCosts();
};

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
  using namespace orv;
  // The options, each with its value.
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (i + 1 >= argc) return Fail("missing value of " + name);
    const char* value = argv[++i];
    const auto positive = [&](double least) { return Number(value, least); };
    if (name == "--kernel") {
      o.kernel = value;
    } else if (name == "--threads") {
      o.threads.clear();
      std::string list = value;
      size_t at = 0;
      for (;;) {
        const size_t comma = list.find(',', at);
        const auto t = Whole(list.substr(at, comma == std::string::npos ? std::string::npos : comma - at), 1, 100000);
        if (!t) return Fail(std::string("--threads takes counts 1 to 100000, comma-separated, not ") + value);
        o.threads.push_back(*t);
        if (comma == std::string::npos) break;
        at = comma + 1;
      }
    } else if (name == "--passes") {
      const auto p = Whole(value, 1, 1000);
      if (!p) return Fail(std::string("--passes takes 1 to 1000, not ") + value);
      o.passes = *p;
    } else if (name == "--segments") {
      if (std::string(value) == "auto") {
        o.segments = 0;
      } else {
        const auto s = Whole(value, 1, ImageSize);
        if (!s || ImageSize % *s != 0) return Fail(std::string("--segments takes auto or a divisor of 600, not ") + value);
        o.segments = *s;
      }
    } else if (name == "--pieces-per-thread") {
      const auto m = Whole(value, 1, 1000);
      if (!m) return Fail(std::string("--pieces-per-thread takes 1 to 1000, not ") + value);
      o.perThread = *m;
    } else if (name == "--counts") {
      o.counts = value;
    } else if (name == "--claim-ahead" || name == "--drain") {
      const std::string v = value;
      if (v != "on" && v != "off") return Fail(name + " takes on or off, not " + v);
      (name == "--drain" ? o.drain : o.claimAhead) = v == "on";
    } else if (name == "--sve-bits") {
      const auto b = Whole(value, 128, 2048);
      if (!b || *b % 128 != 0) return Fail(std::string("--sve-bits takes 128 to 2048 in steps of 128, not ") + value);
      o.sveBits = *b;
    } else {
      double* cost = name == "--claim-ns"    ? &o.costs.claimNs
                     : name == "--pixel-ns"  ? &o.costs.pixelNs
                     : name == "--switch-ns" ? &o.costs.switchNs
                     : name == "--wait-ns"   ? &o.costs.waitNs
                     : name == "--tail-step" ? &o.tailStep
                                             : nullptr;
      const bool strict = name == "--step-ns" || name == "--fit-pass-ns";
      if (cost == nullptr && !strict) return Fail("unknown option " + name);
      const auto v = positive(strict ? 1e-9 : 0.0);
      if (!v) return Fail(name + " takes a number of at least " + (strict ? "0 (not 0)" : "0") + ", not " + value);
      if (name == "--step-ns") {
        o.stepNs = v;
      } else if (name == "--fit-pass-ns") {
        o.fitPassNs = v;
      } else {
        *cost = *v;
      }
    }
  }
  std::vector<KernelEntry> kernels = Kernels(o.sveBits);
  if (o.kernel != "all") {
    const auto k = std::find_if(kernels.begin(), kernels.end(),
                                [&](const KernelEntry& e) { return o.kernel == e.shape.name; });
    if (k == kernels.end()) return Fail("--kernel takes avx512, avx2, six-lane, pair, portable, neon, sve or all, not " + o.kernel);
    kernels = {*k};
  }
  if ((o.stepNs || o.fitPassNs) && kernels.size() != 1) return Fail("--step-ns and --fit-pass-ns need one --kernel");
  if (o.stepNs) kernels[0].stepNs = *o.stepNs, kernels[0].where = "given";
  for (KernelEntry& k : kernels) {
    k.shape.tailStep = o.tailStep;
    k.shape.claimAhead = k.shape.rowsInFlight && o.claimAhead;
    k.shape.drainsAtSceneSwitch = o.drain;
  }

  // The counts: from the file, or worked out.
  model::Workload workload;
  if (o.counts != nullptr) {
    auto read = ReadCounts(o.counts);
    if (!read) return Fail(std::string("cannot read 8 x 600 x 600 counts (1 to 2400) from ") + o.counts);
    workload = std::move(*read);
  } else {
    workload = ComputeCounts();
  }

  // A fit: the step time at which one worker's pass, today, takes the time given.
  if (o.fitPassNs) {
    model::Costs c = o.costs;
    c.stepNs = 1.0;
    const model::Schedule one{model::Policy::Today, 1, 1};
    const double withSteps = model::Simulate(workload, kernels[0].shape, c, one, 1).makespanNs;
    c.stepNs = 0.0;
    const double without = model::Simulate(workload, kernels[0].shape, c, one, 1).makespanNs;
    std::printf("%s: %.0f steps a pass, %.0f ns beside them: step %.4f ns\n", kernels[0].shape.name,
                withSteps - without, without, (*o.fitPassNs - without) / (withSteps - without));
    return 0;
  }

  // A table per kernel: efficiency under each policy at each thread count.
  const model::Costs& c = o.costs;
  std::printf("Costs: claim %.2f ns, pixel %.2f ns, scene start %.0f ns, job start %.0f ns, tail step %.2f; %d passes\n",
              c.claimNs, c.pixelNs, c.switchNs, c.waitNs, o.tailStep, o.passes);
  for (const KernelEntry& k : kernels) {
    model::Costs costs = o.costs;
    costs.stepNs = k.stepNs;
    std::printf("\n%s: %d lanes, %s%s; step %.4g ns (%s)\n", k.shape.name, k.shape.lanes,
                !k.shape.rowsInFlight ? "a row at a time"
                : k.shape.claimAhead  ? "rows in flight, claimed one ahead"
                                      : "rows in flight, claimed when needed",
                k.shape.rowsInFlight && !k.shape.drainsAtSceneSwitch ? ", run on across scenes" : "", k.stepNs,
                k.where);
    std::printf("Threads    today      run   run+seg  segments   today/1\n");
    const model::Schedule todayOne{model::Policy::Today, 1, o.passes};
    const double oneWorker = model::Simulate(workload, k.shape, costs, todayOne, 1).makespanNs;
    for (int t : o.threads) {
      const int s = o.segments != 0 ? o.segments : AutoSegments(t, o.perThread);
      const model::Outcome today = model::Simulate(workload, k.shape, costs, todayOne, t);
      const model::Outcome run = model::Simulate(workload, k.shape, costs, {model::Policy::Run, 1, o.passes}, t);
      const model::Outcome seg = s == 1 ? run : model::Simulate(workload, k.shape, costs, {model::Policy::Run, s, o.passes}, t);
      std::printf("%7d   %6.4f   %6.4f    %6.4f  %8d    %6.4f\n", t, today.Efficiency(t), run.Efficiency(t),
                  seg.Efficiency(t), s, oneWorker / (t * today.makespanNs));
    }
  }
  return 0;
}
