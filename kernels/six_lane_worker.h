// The row worker of orvmark-sse2: RowWorker (core/row_worker.h) bound to the
// six-lane kernel, compiled apart from the program's entry. On 32-bit x86
// this worker and the kernel are the only code built for SSE2, so that the
// entry, the SSE2 test and the refusal run on any x86 processor.
#pragma once

#include <cstdint>

namespace orv {

// The body of every worker thread of orvmark-sse2.
void SixLaneRowWorker(int32_t worker);

}  // namespace orv
