// The schedule model's replay (schedule_model.h): lanes, workers, policies.
#include "tools/schedule_model.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <queue>
#include <tuple>

#include "core/scenes.h"

namespace orv::model {

int64_t Occupancy(const KernelShape& kernel, uint32_t count) {
  int64_t steps = count;
  if (kernel.lateRefill && count < IterationLimit) ++steps;
  return (steps + kernel.turn - 1) / kernel.turn * kernel.turn;
}

double PieceSteps(const KernelShape& kernel, const uint32_t* counts, int n) {
  // Each pixel in order to the lane free first (the lowest at a tie).
  std::vector<int64_t> freeAt(static_cast<size_t>(kernel.lanes), 0);
  std::vector<bool> used(freeAt.size(), false);
  for (int i = 0; i < n; ++i) {
    const auto lane = std::min_element(freeAt.begin(), freeAt.end()) - freeAt.begin();
    freeAt[static_cast<size_t>(lane)] += Occupancy(kernel, counts[i]);
    used[static_cast<size_t>(lane)] = true;
  }
  if (!kernel.scalarTail) return static_cast<double>(*std::max_element(freeAt.begin(), freeAt.end()));
  // The first lane done once every column is handed out ends the loop; the
  // others finish one after another.
  int64_t end = std::numeric_limits<int64_t>::max();
  for (size_t l = 0; l < freeAt.size(); ++l) {
    if (used[l]) end = std::min(end, freeAt[l]);
  }
  if (end == std::numeric_limits<int64_t>::max()) return 0;
  double tail = 0;
  for (size_t l = 0; l < freeAt.size(); ++l) {
    if (used[l]) tail += static_cast<double>(freeAt[l] - end) * kernel.tailStep;
  }
  return static_cast<double>(end) + tail;
}

namespace {

struct Piece {
  int scene;
  int row;
  int column0;
  int column1;
};

double FixedCost(const Costs& costs, const Piece& p) {
  return costs.claimNs + costs.pixelNs * (p.column1 - p.column0);
}

// The pieces of one job in claim order, and the counter they are claimed from.
struct Job {
  const Workload& workload;
  Policy policy;
  int segments;
  int scene;      // Today: the job's scene
  int64_t count;  // pieces in all
  int64_t next;   // the next piece the counter hands out

  Piece At(int64_t k) const {
    const int64_t perScene = static_cast<int64_t>(workload.rows) * segments;
    const int slot = static_cast<int>(k / perScene);
    const int64_t within = k % perScene;
    const int segment = static_cast<int>(within % segments);
    const int columns = workload.columns;
    return Piece{policy == Policy::Today ? scene : workload.scenes - 1 - slot % workload.scenes,
                 static_cast<int>(within / segments), segment * columns / segments,
                 (segment + 1) * columns / segments};
  }
  bool Claim(Piece& piece) {
    if (next >= count) return false;
    piece = At(next++);
    return true;
  }
};

// The steps of each piece replayed alone, worked out once.
class PieceStepCache {
 public:
  PieceStepCache(const Workload& workload, const KernelShape& kernel, int segments)
      : workload_(workload), kernel_(kernel), segments_(segments),
        steps_(static_cast<size_t>(workload.scenes) * workload.rows * segments, -1.0) {}
  double Steps(const Piece& p) {
    const int segment = p.column0 * segments_ / workload_.columns;
    double& s = steps_[(static_cast<size_t>(p.scene) * workload_.rows + p.row) * segments_ + segment];
    if (s < 0) s = PieceSteps(kernel_, workload_.Row(p.scene, p.row) + p.column0, p.column1 - p.column0);
    return s;
  }

 private:
  const Workload& workload_;
  const KernelShape& kernel_;
  int segments_;
  std::vector<double> steps_;
};

// A worker's lanes in stream time (ns of steps, no fixed costs): a min-heap
// of the time each lane is free.
struct Lanes {
  std::vector<double> freeAt;
  void Reset(int lanes, double at) { freeAt.assign(static_cast<size_t>(lanes), at); }
  double First() const { return freeAt.front(); }
  // A pixel to the lane free first; returns when it starts.
  double Take(double duration) {
    std::pop_heap(freeAt.begin(), freeAt.end(), std::greater<>());
    const double start = freeAt.back();
    freeAt.back() = start + duration;
    std::push_heap(freeAt.begin(), freeAt.end(), std::greater<>());
    return start;
  }
  // Every lane done, from `handed` (when the last pixel was handed out) on,
  // no lane refilled: the stream time the last lane is done.
  double Drain(const KernelShape& kernel, double handed) const {
    std::vector<double> left;
    for (double f : freeAt) {
      if (f > handed) left.push_back(f);
    }
    if (left.empty()) return handed;
    if (kernel.lanesPerVector <= 0) return *std::max_element(left.begin(), left.end());
    // Packed: a step of v vectors costs v / (all vectors) of a full step,
    // never less than latencyVectors' share.
    std::sort(left.begin(), left.end());
    const double allVectors = static_cast<double>(kernel.lanes) / kernel.lanesPerVector;
    double at = handed;    // wall of the drain
    double done = handed;  // steps done so far, in full-step time
    for (size_t i = 0; i < left.size(); ++i) {
      const int running = static_cast<int>(left.size() - i);
      const int vectors = std::max((running + kernel.lanesPerVector - 1) / kernel.lanesPerVector,
                                   std::min(kernel.latencyVectors, static_cast<int>(allVectors)));
      at += (left[i] - done) * vectors / allVectors;
      done = left[i];
    }
    return at;
  }
};

struct Worker {
  int scene = -1;  // the scene its constants are prepared for
  Piece next{};    // claiming ahead: the piece it begins to hand out at its event
  Lanes lanes;
  double offset = 0;  // wall = stream time + offset (the fixed costs so far)
  double handed = 0;  // the stream time its last pixel was handed out
};

// One job on `threads` workers started at `start`; returns when the last ends.
double RunJob(Job& job, const KernelShape& kernel, const Costs& costs, PieceStepCache& cache, int threads,
              double start) {
  std::vector<Worker> workers(static_cast<size_t>(threads));
  // (time, order of arrival, worker): the earliest first.
  using Event = std::tuple<double, int64_t, int>;
  std::priority_queue<Event, std::vector<Event>, std::greater<>> events;
  int64_t arrival = 0;
  double last = start;
  const auto at = [&](double wall, int index) { events.emplace(wall, arrival++, index); };

  // A row-at-a-time worker runs the piece it holds from `from`; its next
  // event is its next claim.
  const auto runPiece = [&](Worker& w, int index, const Piece& p, double from) {
    double cost = cache.Steps(p) * costs.stepNs + FixedCost(costs, p);
    if (w.scene != p.scene) cost += costs.switchNs;
    w.scene = p.scene;
    at(from + cost, index);
  };
  // A rows-in-flight worker: begins a scene with empty lanes at wall `from`;
  // hands out a piece (its fixed cost, then its pixels to the lanes); ends,
  // its lanes drained.
  const auto beginScene = [&](Worker& w, const Piece& p, double from) {
    w.scene = p.scene;
    w.lanes.Reset(kernel.lanes, 0);
    w.offset = from + costs.switchNs;
    w.handed = 0;
  };
  const auto handOut = [&](Worker& w, const Piece& p) {
    w.offset += FixedCost(costs, p);
    const uint32_t* counts = job.workload.Row(p.scene, p.row);
    for (int c = p.column0; c < p.column1; ++c) {
      w.handed = w.lanes.Take(static_cast<double>(Occupancy(kernel, counts[c])) * costs.stepNs);
    }
  };
  // Lanes that run on into the next piece, of another scene too where the
  // kernel does not drain at a switch (its constants prepared all the same).
  const auto runOn = [&](Worker& w, const Piece& p) {
    if (w.scene != p.scene) w.offset += costs.switchNs;
    w.scene = p.scene;
  };
  const auto drained = [&](const Worker& w) { return w.lanes.Drain(kernel, w.handed) + w.offset; };

  // Every worker's first piece: Today's row by index, else one claimed.
  for (int i = 0; i < threads; ++i) {
    Worker& w = workers[static_cast<size_t>(i)];
    Piece p{};
    bool has;
    if (job.policy == Policy::Today) {
      has = i < job.workload.rows;
      if (has) p = job.At(i);
    } else {
      has = job.Claim(p);
    }
    if (!has) continue;
    if (!kernel.rowsInFlight) {
      runPiece(w, i, p, start);
    } else if (kernel.claimAhead) {
      beginScene(w, p, start);
      w.next = p;
      at(w.offset, i);
    } else {
      beginScene(w, p, start);
      handOut(w, p);
      at(w.lanes.First() + w.offset, i);
    }
  }
  if (job.policy == Policy::Today) job.next = std::min<int64_t>(threads, job.count);

  while (!events.empty()) {
    const double time = std::get<0>(events.top());
    const int index = std::get<2>(events.top());
    events.pop();
    Worker& w = workers[static_cast<size_t>(index)];
    Piece claimed{};
    const bool has = job.Claim(claimed);
    if (!kernel.rowsInFlight) {
      // Claims when it has finished a piece.
      if (has) {
        runPiece(w, index, claimed, time);
      } else {
        last = std::max(last, time);
      }
    } else if (kernel.claimAhead) {
      // Begins to hand out w.next, having claimed the piece after it.
      handOut(w, w.next);
      if (has && (claimed.scene == w.scene || !kernel.drainsAtSceneSwitch)) {
        runOn(w, claimed);
        w.next = claimed;
        at(w.lanes.First() + w.offset, index);
      } else if (has) {
        beginScene(w, claimed, drained(w));
        w.next = claimed;
        at(w.offset, index);
      } else {
        last = std::max(last, drained(w));
      }
    } else {
      // A lane is free and no column is left: claims then.
      if (!has) {
        last = std::max(last, drained(w));
        continue;
      }
      if (claimed.scene == w.scene || !kernel.drainsAtSceneSwitch) {
        runOn(w, claimed);
      } else {
        beginScene(w, claimed, drained(w));
      }
      handOut(w, claimed);
      at(w.lanes.First() + w.offset, index);
    }
  }
  return last;
}

}  // namespace

double Work(const Workload& workload, const KernelShape& kernel, const Costs& costs, int passes) {
  double pass = 0;
  for (int s = 0; s < workload.scenes; ++s) {
    for (int r = 0; r < workload.rows; ++r) {
      const uint32_t* counts = workload.Row(s, r);
      double steps;
      if (kernel.rowsInFlight) {
        int64_t occupied = 0;
        for (int c = 0; c < workload.columns; ++c) occupied += Occupancy(kernel, counts[c]);
        steps = static_cast<double>(occupied) / kernel.lanes;
      } else {
        steps = PieceSteps(kernel, counts, workload.columns);
      }
      pass += steps * costs.stepNs + costs.claimNs + costs.pixelNs * workload.columns;
    }
  }
  return pass * passes;
}

Outcome Simulate(const Workload& workload, const KernelShape& kernel, const Costs& costs, const Schedule& schedule,
                 int threads) {
  const int segments = schedule.policy == Policy::Today ? 1 : schedule.segments;
  PieceStepCache cache(workload, kernel, segments);
  Outcome outcome;
  outcome.workNs = Work(workload, kernel, costs, schedule.passes);
  double t = 0;
  if (schedule.policy == Policy::Today) {
    for (int pass = 0; pass < schedule.passes; ++pass) {
      for (int scene = workload.scenes - 1; scene >= 0; --scene) {
        Job job{workload, Policy::Today, 1, scene, workload.rows, 0};
        t = RunJob(job, kernel, costs, cache, threads, t + costs.waitNs);
      }
    }
  } else {
    Job job{workload, Policy::Run, segments, 0,
            static_cast<int64_t>(workload.scenes) * workload.rows * segments * schedule.passes, 0};
    t = RunJob(job, kernel, costs, cache, threads, costs.waitNs);
  }
  outcome.makespanNs = t;
  return outcome;
}

}  // namespace orv::model
