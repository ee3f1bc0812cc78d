// The portable kernel. One iteration, every operation rounded to double on
// its own (the build never contracts a product and a sum into a fused
// multiply-add, and this file asks for nothing more):
//
//   xx = x * x,  yy = y * y,  xy = x * y
//   m  = xx + yy             (|z|^2 of the z that entered the iteration)
//   x  = (xx - yy) + cx
//   y  = xy * 2.0 + cy       (xy * 2.0 is bit for bit xy + xy)
//
// Chains pixels in flight, each with its own iteration count n (1 for z1 =
// c): a chain whose m exceeds 4.0 writes n, one that reaches n = 2400 leaves
// the buffer's 2400, and either takes the next column of the row.
#include "kernels/portable_kernel.h"

#include "core/scenes.h"

namespace orv {
namespace {

// Pixels in flight: enough independent multiply and add chains to fill the
// floating-point pipes of a common core (latency about four cycles, two
// pipes), few enough that every chain stays in registers.
constexpr int Chains = 4;

struct Chain {
  double x, y, cx;
  uint32_t n;
  int32_t column;  // -1: no column left for this chain
};

// Starts the chain on column `column`, or parks it when the row has none left.
inline void Start(Chain& chain, const PortableConstants& constants, double cy, int32_t column) {
  if (column >= ImageSize) {
    chain.column = -1;
    return;
  }
  chain.cx = constants.pixelStep * column + constants.x0;
  chain.x = chain.cx;
  chain.y = cy;
  chain.n = 1;
  chain.column = column;
}

}  // namespace

void PortableKernel(const PortableConstants& constants, double cy, uint32_t* rowBuffer) {
  Chain chains[Chains];
  int32_t next = 0;
  for (Chain& chain : chains) Start(chain, constants, cy, next++);
  int running = Chains < ImageSize ? Chains : ImageSize;
  while (running > 0) {
    for (Chain& chain : chains) {
      if (chain.column < 0) continue;
      const double xx = chain.x * chain.x;
      const double yy = chain.y * chain.y;
      const double xy = chain.x * chain.y;
      const double m = xx + yy;
      if (m > BailoutSquared || chain.n == IterationLimit) {
        // Escaped at n, or at the limit: the buffer holds 2400 already.
        if (m > BailoutSquared) rowBuffer[chain.column] = chain.n;
        Start(chain, constants, cy, next++);
        if (chain.column < 0) --running;
        continue;
      }
      chain.x = (xx - yy) + chain.cx;
      chain.y = xy * 2.0 + cy;
      ++chain.n;
    }
  }
}

}  // namespace orv
