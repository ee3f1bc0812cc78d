/*
 * Works out how many steps each pixel of a scene takes to escape, and keeps the counts for the
 * process. SceneCounts looks in a cache shared under one lock, then, for the product rule, in a
 * file written beforehand, and computes on a pool of threads if neither serves. WriteSceneCounts
 * always computes, so an earlier file is never its source. Both rest on EscapeCount, with
 * ColumnReal and RowImaginary turning a pixel into a point.
 */
#include "tests/support/reference.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace orv::reference {
namespace {

// The scenes by their bit patterns, kept apart from the code under test.
struct View {
  uint64_t x0, x1, y0;
};
constexpr View Views[8] = {
    {0xBFF434D4C6534D3C, 0xBFF4310249DEDBAA, 0x3FDA1798495DA386},
    {0xBFE77E0478E6CBF0, 0xBFE7814B55442F78, 0x3FCA97EEC50A1B10},
    {0xBFE7CBE65B9A8D73, 0xBFE7C7E01B936A65, 0x3FC0DA27439CFE73},
    {0xBFE4404FE18DE4F0, 0xBFE4390A79C6CE47, 0x3FD9A3CBDE444D62},
    {0xBFE44FF6ECCDFEC0, 0xBFE38B62F0A3192F, 0x3FD89620CC90659E},
    {0xBFE7B45ED8F721FA, 0xBFE776F09A29BA3C, 0x3FCA2E155D5682C5},
    {0xBFBC37659CE7D7C0, 0xBFB86CB966BE7AFA, 0x3FEE59A30984E400},
    {0xC002000000000000, 0x4002000000000000, 0xC002000000000000},
};

double X0(int scene) { return std::bit_cast<double>(Views[scene].x0); }
double Y0(int scene) { return std::bit_cast<double>(Views[scene].y0); }
// Column 599 lies one step short of x1. The last scene, from -2.25 to 2.25, has a step of about
// 4.5 / 600 = 0.0075, and its rows use the same step.
double Step(int scene) {
  return std::fabs(std::bit_cast<double>(Views[scene].x1) - X0(scene)) / 600.0;
}

constexpr int Scenes = static_cast<int>(std::size(Views));
constexpr size_t ScenePixels = 600 * 600;
constexpr size_t SceneBytes = ScenePixels * sizeof(uint32_t);

// The file of every scene's counts by the product rule that this build
// writes (tests/support/CMakeLists.txt), or "" where it writes none.
constexpr const char* WrittenCounts = ORVMARK_REFERENCE_COUNTS;

// The counts of a scene on all processors.
void ComputeSceneCounts(int scene, RealParts rule, std::vector<uint32_t>& counts) {
  counts.assign(ScenePixels, 0);
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      // Of 8 threads, thread 1 takes rows 1, 9, 17 and so on, which spreads slow regions over the
      // pool. No two threads write the same element, so counts needs no lock.
      for (int row = static_cast<int>(t); row < 600; row += static_cast<int>(threads)) {
        const double cy = RowImaginary(scene, row);
        for (int column = 0; column < 600; ++column) {
          counts[row * 600 + column] = EscapeCount(ColumnReal(scene, column, rule), cy);
        }
      }
    });
  }
  for (std::thread& worker : pool) worker.join();
}

// The scene's counts from the written file; false where there is none or it
// is not whole.
bool ReadWrittenCounts(int scene, std::vector<uint32_t>& counts) {
  if (WrittenCounts[0] == '\0') return false;
  std::ifstream in(WrittenCounts, std::ios::binary);
  in.seekg(0, std::ios::end);
  if (!in || in.tellg() != static_cast<std::streamoff>(Scenes * SceneBytes)) return false;
  counts.assign(ScenePixels, 0);
  in.seekg(static_cast<std::streamoff>(scene * SceneBytes));
  in.read(reinterpret_cast<char*>(counts.data()), static_cast<std::streamsize>(SceneBytes));
  return static_cast<bool>(in);
}

}  // namespace

uint32_t EscapeCount(double cx, double cy) {
  double x = cx;
  double y = cy;
  for (uint32_t k = 1; k <= 2400; ++k) {
    // c itself is tested first, so c = 3 gives 1. c = 1 runs through 1, 2, 5 and gives 3, since
    // exactly 4.0 has not escaped.
    if (x * x + y * y > 4.0) return k;
    const double nx = x * x - y * y + cx;
    y = 2.0 * x * y + cy;
    x = nx;
  }
  return 2400;
}

double ColumnReal(int scene, int column, RealParts rule) {
  const double s = Step(scene);
  const double x0 = X0(scene);
  if (rule == RealParts::FirstSixByAdditions && column < 6) {
    const double stride = s + s;
    // Column 5 is x0 + s, then two strides of 2s. Each addition rounds, so the last bits can
    // differ from s * 5 + x0; a product here would lose that difference.
    double real = x0 + ((column & 1) ? s : 0.0);
    for (int pair = 0; pair < column / 2; ++pair) real = real + stride;
    return real;
  }
  return s * column + x0;
}

double RowImaginary(int scene, int row) { return Step(scene) * row + Y0(scene); }

const std::vector<uint32_t>& SceneCounts(int scene, RealParts rule) {
  static std::mutex guard;
  static std::map<std::pair<int, RealParts>, std::vector<uint32_t>> cache;
  // Held while counts are worked out, so a second caller waits for them. References handed out
  // stay valid, as a map does not move its elements and none is erased.
  std::lock_guard<std::mutex> lock(guard);
  auto [it, fresh] = cache.try_emplace({scene, rule});
  std::vector<uint32_t>& counts = it->second;
  if (!fresh) return counts;
  // The file holds the product rule alone. A failed read may leave counts partly filled, but
  // ComputeSceneCounts assigns them all anew.
  if (rule != RealParts::ProductRule || !ReadWrittenCounts(scene, counts)) ComputeSceneCounts(scene, rule, counts);
  return counts;
}

bool WriteSceneCounts(const char* path) {
  const std::string partial = std::string(path) + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    std::vector<uint32_t> counts;
    for (int scene = 0; scene < Scenes; ++scene) {
      ComputeSceneCounts(scene, RealParts::ProductRule, counts);
      out.write(reinterpret_cast<const char*>(counts.data()), static_cast<std::streamsize>(SceneBytes));
    }
    // A failed write leaves the stream failed, so this one test covers them all. The block's end
    // closes the file before it is renamed.
    if (!out.flush()) return false;
  }
  return std::rename(partial.c_str(), path) == 0;
}

}  // namespace orv::reference
