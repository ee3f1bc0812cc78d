// The worker's row loop (RowLoop in core/row_worker.h) for a vector kernel
// whose lanes live in memory between its runs of steps: the NEON and SVE
// kernels (neon_kernel.cpp, sve_kernel.cpp). Each gives the loop its Steps,
// which load the lanes into vector registers, iterate until some lane is
// found outside or the deadline comes, store them back and list the lanes
// found outside; the loop hands out columns, counts and refills lanes one by
// one in plain C++ on those lanes' memory, and finishes rows.
//
//   z1 = c = (cx, cy), z(k+1) = z(k)^2 + c; the count of a pixel is the first
//   k <= 2400 with |z(k)|^2 > 4.0, and 2400 when there is none.
//
// One step gives every lane one iteration and tests its m = x*x + y*y > 4.0;
// the loop keeps one step counter g and a start step per lane, so that a lane
// finished at step g has the count g - start + 1. The deadline, the earliest
// start + 2399, is the only step at which a lane can reach the limit; it is
// allowed to be early (a lane that set it may have escaped since): at a
// deadline where no lane is at the limit it is worked out again.
//
// Column c of the worker's q-th row (in the order claimed, q from 0) is
// ticket 1024 q + c; its count goes to entry ticket mod 8192 of eight rows'
// buffers. Tickets are handed out in order; the row after the one being
// handed out is claimed ahead where its buffer is free, so that lanes run on
// from one row into the next. A row is finished once every column of it is
// handed out and every count of it written (each row slot keeps how many of
// its tickets are still in flight). A lane that finds no ticket is parked at
// c = z = 0, which never escapes, until a column comes free.
//
// Everything here has internal linkage: each instruction-set unit that
// includes it has its own copy, compiled with that unit's flags, so that no
// code built for one set can be linked where another's is called.
#pragma once

#include <cstdint>

#include "core/row_worker.h"
#include "core/scenes.h"
#include "kernels/wide_kernel.h"

namespace orv::refilled_rows {
namespace {

constexpr int32_t Columns = ImageSize;
constexpr int32_t LastIteration = IterationLimit - 1;  // a lane started at s reaches the limit at s + 2399
constexpr int32_t Parked = 1 << 30;                    // start of a parked lane: never at the limit
constexpr int32_t NoTicket = -1;                       // the ticket of a parked lane
constexpr int RowSlots = RowsInFlight::Slots;          // rows in flight
constexpr int32_t TicketsPerRow = 1024;                // column c of row q: ticket 1024 q + c
constexpr int32_t RowGap = TicketsPerRow - Columns;    // from a row's last column to the next row's first
constexpr int32_t EntryBits = RowSlots * TicketsPerRow - 1;  // a ticket's entry in the buffers
static_assert((RowSlots & (RowSlots - 1)) == 0 && (TicketsPerRow & (TicketsPerRow - 1)) == 0 &&
              TicketsPerRow >= Columns);

// The lanes, lane l of vector v at index v * (lanes a vector) + l.
template <int MostLanes>
struct alignas(64) Lanes {
  double x[MostLanes];
  double y[MostLanes];
  double cx[MostLanes];  // 0 in a parked lane
  double cy[MostLanes];  // 0 in a parked lane
  int32_t start[MostLanes];   // the step of the lane's first iteration; Parked
  int32_t ticket[MostLanes];  // NoTicket in a parked lane
  int32_t outside[MostLanes];  // the lanes Steps found outside, in lane order
};

// Steps(lanes, g, deadline): from step g on, one step after another until
// one in which a lane's m is above 4.0, or until the deadline step, whichever
// comes first; leaves g at that step and returns how many lanes it found
// outside there, listed in lanes.outside.
//
// The worker's rows from loop.Claim, `laneCount` lanes (at most MostLanes),
// each row's counts to loop.Finish once they are all written.
template <int MostLanes, class Steps>
void RefilledRows(const WideConstants& constants, const RowLoop& loop, int laneCount, Steps steps) {
  RowsInFlight rows;
  if (!rows.Claim(loop)) return;

  Lanes<MostLanes> s;
  alignas(64) uint32_t counts[RowSlots * TicketsPerRow];  // the rows' buffers
  int32_t inFlight[RowSlots] = {};  // each row slot's tickets handed out and not yet counted
  for (int l = 0; l < laneCount; ++l) {
    s.x[l] = s.y[l] = s.cx[l] = s.cy[l] = 0.0;
    s.start[l] = Parked;
    s.ticket[l] = NoTicket;
  }
  double rowCy = rows.cy[0];  // the cy of the row being handed out
  double nextRowCy = rowCy;   // of the row claimed after it
  int32_t next = 0;           // the next ticket to hand out
  int32_t limit = Columns;    // the first ticket past the rows claimed
  int running = 0;            // lanes not parked

  // Lane l takes the next ticket, its first iteration at step `first`, with
  // z = c; or is parked where there is none.
  const auto take = [&](int l, int32_t first) {
    const bool wasRunning = s.start[l] != Parked;
    if (next < limit) {
      const double cx = constants.pixelStep * static_cast<double>(next & (TicketsPerRow - 1)) + constants.x0;
      s.x[l] = s.cx[l] = cx;
      s.y[l] = s.cy[l] = rowCy;
      s.start[l] = first;
      s.ticket[l] = next;
      ++inFlight[(next / TicketsPerRow) % RowSlots];
      running += wasRunning ? 0 : 1;
      ++next;
      if ((next & (TicketsPerRow - 1)) == Columns && next < limit) {
        // Into the row claimed ahead.
        next += RowGap;
        rowCy = nextRowCy;
      }
    } else {
      s.x[l] = s.y[l] = s.cx[l] = s.cy[l] = 0.0;
      s.start[l] = Parked;
      s.ticket[l] = NoTicket;
      running -= wasRunning ? 1 : 0;
    }
  };
  // Lane l finished at step g: its count, g - start + 1, then the next ticket.
  const auto finish = [&](int l, int32_t g) {
    const int32_t ticket = s.ticket[l];
    counts[ticket & EntryBits] = static_cast<uint32_t>(g - s.start[l] + 1);
    --inFlight[(ticket / TicketsPerRow) % RowSlots];
    take(l, g + 1);
  };

  int32_t deadline = Parked + LastIteration;
  for (int32_t g = 1;; ++g) {
    // The rows whose columns are all handed out and counted: finished, in
    // the order claimed.
    while (rows.finished < rows.claimed) {
      const int slot = rows.finished % RowSlots;
      if (next < rows.finished * TicketsPerRow + Columns || inFlight[slot] != 0) break;
      loop.Finish(loop.context, rows.row[slot], &counts[slot * TicketsPerRow]);
      ++rows.finished;
    }
    // The row after the one being handed out, claimed ahead where its
    // buffer is free; where every column of the current row is handed out,
    // the next ticket is its first.
    const int32_t current = next / TicketsPerRow;
    if (rows.left && rows.claimed == current + 1 && rows.claimed - rows.finished < RowSlots) {
      if (rows.Claim(loop)) {
        limit = current * TicketsPerRow + TicketsPerRow + Columns;
        nextRowCy = rows.cy[(current + 1) % RowSlots];
        if ((next & (TicketsPerRow - 1)) == Columns) {
          next += RowGap;
          rowCy = nextRowCy;
        }
      }
    }
    if (!rows.left && next >= limit && running == 0) return;
    // Parked lanes take tickets where there are some.
    if (running < laneCount && next < limit) {
      for (int l = 0; l < laneCount && next < limit; ++l) {
        if (s.start[l] == Parked) take(l, g);
      }
      deadline = deadline < g + LastIteration ? deadline : g + LastIteration;
    }
    // Every lane parked, a row's buffer awaited: the rows before it are
    // finished at the top of the loop.
    if (running == 0) continue;

    const int found = steps(s, g, deadline);
    for (int k = 0; k < found; ++k) finish(s.outside[k], g);
    if (g == deadline) {
      // The lanes that started at g - 2399 have had their 2400 iterations
      // (those just refilled start at g + 1); then the next deadline.
      int32_t earliest = Parked;
      for (int l = 0; l < laneCount; ++l) {
        if (s.start[l] == g - LastIteration) finish(l, g);
        earliest = s.start[l] < earliest ? s.start[l] : earliest;
      }
      deadline = earliest + LastIteration;
    }
  }
}

}  // namespace
}  // namespace orv::refilled_rows
