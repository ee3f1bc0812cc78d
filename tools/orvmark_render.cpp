// orvmark-render: renders one scene the way the benchmark does (16 row
// workers claiming rows, the chosen kernel, an 800 x 600 frame) into memory,
// and writes what the screen would show and what the kernel counted.
//
//   orvmark-render --scene N --kernel NAME [--png FILE] [--counts FILE]
//
//   --scene N        scene 0 ... 7
//   --kernel NAME    pair (x87, orvmark-fpu), six-lane (SSE2, orvmark-sse2),
//                    avx2 or avx512 (where the processor has the set)
//   --png FILE       the 800 x 600 frame as an 8-bit RGB PNG, margins black
//   --counts FILE    the 600 x 600 escape counts, little-endian uint32, row-major
//
// Prints the sum of the scene's counts. Bad arguments or a file that cannot
// be written: one line on stderr, exit code 2. A target must be a regular file
// or not exist yet. Files are written under a temporary name beside their
// target and renamed into place only once both are complete; a rename that
// fails undoes the ones before it, so a failed run leaves nothing behind and
// every earlier file as it was.
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>

#include "core/instruction_sets.h"
#include "core/row_worker.h"
#include "core/scene_run.h"
#include "core/scenes.h"
#include "kernels/kernel_bindings.h"
#include "kernels/kernel_choice.h"

namespace orv {
namespace {

constexpr int UsageError = 2;

uint32_t Frame[FrameHeight * FrameWidth];      // the screen, 0x00RRGGBB, margins stay black
uint32_t Counts[ImageSize * ImageSize];        // the kernel's counts, row-major
double RowImaginaryParts[ImageSize];           // cy of each row, to know a row by its cy

// Wraps a kernel's binding and keeps a copy of every row's counts.
template <class Kernel>
struct RecordingBinding {
  using Constants = typename Kernel::Constants;
  static void Prepare(Constants& constants, double x0, double pixelStep) {
    Kernel::Prepare(constants, x0, pixelStep);
  }
  static void Row(const Constants& constants, double cy, uint32_t* rowBuffer) {
    Kernel::Row(constants, cy, rowBuffer);
    const double* found =
        std::lower_bound(std::begin(RowImaginaryParts), std::end(RowImaginaryParts), cy);
    if (found != std::end(RowImaginaryParts) && *found == cy) {
      std::memcpy(&Counts[(found - RowImaginaryParts) * ImageSize], rowBuffer,
                  ImageSize * sizeof(uint32_t));
    }
  }
};

// The kernels this tool can render with (kernels/kernel_bindings.h), each recording its rows.
struct KernelChoice {
  KernelId id;
  ThreadBody worker;
};
constexpr auto Kernels = EveryKernelBinding([]<class Kernel>(std::type_identity<Kernel>, KernelId id) {
  return KernelChoice{id, RowWorker<RecordingBinding<Kernel>>};
});

int Fail(const std::string& message) {
  std::fprintf(stderr, "orvmark-render: %s\n", message.c_str());
  return UsageError;
}

// A file being written under a temporary name beside its target.
struct PendingFile {
  std::string target;
  std::string temporary;
  std::string kept;  // the target as it was, while the new file is being put in place
  std::FILE* stream = nullptr;
};

// A name beside the target that nothing has yet.
std::string FreeNameBeside(const std::string& target, const char* kind) {
  static std::random_device entropy;
  return target + kind + std::to_string(entropy() % 1000000u);
}

// Opens the temporary file; the message says why not when it cannot. A
// directory or a device in the target's place is refused before any work:
// renaming onto a directory fails only at the end, and onto a device (such
// as /dev/null, run as root) would replace it.
bool OpenPending(PendingFile& file, const std::string& target, std::string& message) {
  file.target = target;
  struct stat existing;
  if (stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    message = "cannot write " + target + ": " +
              (S_ISDIR(existing.st_mode) ? std::strerror(EISDIR) : "not a regular file");
    return false;
  }
  for (int attempt = 0; attempt < 16 && !file.stream; ++attempt) {
    file.temporary = FreeNameBeside(target, ".tmp");
    file.stream = std::fopen(file.temporary.c_str(), "wbx");  // never an existing file
    if (!file.stream && errno != EEXIST) break;
  }
  if (!file.stream) {
    message = "cannot write " + target + ": " + std::strerror(errno);
    file.temporary.clear();
  }
  return file.stream != nullptr;
}

void Discard(PendingFile& file) {
  if (file.stream) std::fclose(file.stream);
  file.stream = nullptr;
  if (!file.temporary.empty()) std::remove(file.temporary.c_str());
  file.temporary.clear();
}

// Puts one written file in place, keeping an existing target under a second
// name (a hard link) until every file is in place.
bool Place(PendingFile& file) {
  struct stat existing;
  if (lstat(file.target.c_str(), &existing) == 0) {
    for (int attempt = 0; attempt < 16 && file.kept.empty(); ++attempt) {
      const std::string name = FreeNameBeside(file.target, ".old");
      if (link(file.target.c_str(), name.c_str()) == 0) {
        file.kept = name;
      } else if (errno != EEXIST) {
        return false;
      }
    }
    if (file.kept.empty()) return false;
  }
  if (std::rename(file.temporary.c_str(), file.target.c_str()) != 0) {
    if (!file.kept.empty()) std::remove(file.kept.c_str());
    file.kept.clear();
    return false;
  }
  file.temporary.clear();
  return true;
}

// Takes back a file Place put in place: the earlier target returns, or the
// name is free again where there was none.
void Unplace(PendingFile& file) {
  if (file.kept.empty()) {
    std::remove(file.target.c_str());
  } else {
    std::rename(file.kept.c_str(), file.target.c_str());
  }
  file.kept.clear();
}

// Every written file in place, or none and every target as it was.
bool PlaceAll(PendingFile* const* files, int count, std::string& failed) {
  for (int i = 0; i < count; ++i) {
    if (files[i]->temporary.empty() || Place(*files[i])) continue;
    failed = files[i]->target;
    for (int j = i - 1; j >= 0; --j) Unplace(*files[j]);
    return false;
  }
  for (int i = 0; i < count; ++i) {
    if (!files[i]->kept.empty()) std::remove(files[i]->kept.c_str());
  }
  return true;
}

bool WritePng(std::FILE* stream) {
  static uint8_t rgb[FrameHeight * FrameWidth * 3];
  for (int i = 0; i < FrameHeight * FrameWidth; ++i) {
    rgb[3 * i + 0] = static_cast<uint8_t>(Frame[i] >> 16);
    rgb[3 * i + 1] = static_cast<uint8_t>(Frame[i] >> 8);
    rgb[3 * i + 2] = static_cast<uint8_t>(Frame[i]);
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = FrameWidth;
  image.height = FrameHeight;
  image.format = PNG_FORMAT_RGB;
  const bool written = png_image_write_to_stdio(&image, stream, 0, rgb, FrameWidth * 3, nullptr) != 0;
  png_image_free(&image);
  return written;
}

bool WriteCounts(std::FILE* stream) {
  static uint8_t bytes[ImageSize * ImageSize * 4];
  for (int i = 0; i < ImageSize * ImageSize; ++i) {
    for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<uint8_t>(Counts[i] >> (8 * b));
  }
  return std::fwrite(bytes, 1, sizeof bytes, stream) == sizeof bytes;
}

bool ParseScene(const char* text, int& scene) {
  if (text[0] < '0' || text[0] > '9' || text[1] != '\0') return false;
  scene = text[0] - '0';
  return scene < SceneCount;
}

int Main(int argc, char** argv) {
  InitInstructionSets();
  int scene = -1;
  const KernelChoice* kernel = nullptr;
  const char* pngPath = nullptr;
  const char* countsPath = nullptr;

  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option != "--scene" && option != "--kernel" && option != "--png" && option != "--counts") {
      return Fail("unknown option '" + option + "'");
    }
    if (i + 1 == argc) return Fail(option + " needs a value");
    const char* value = argv[++i];
    if (option == "--scene") {
      if (!ParseScene(value, scene)) return Fail("scene must be 0 to 7, not '" + std::string(value) + "'");
    } else if (option == "--kernel") {
      kernel = nullptr;
      const std::optional<KernelId> id = KernelNamed(value);
      for (const KernelChoice& choice : Kernels) {
        if (id == choice.id) kernel = &choice;
      }
      if (!kernel) return Fail("unknown kernel '" + std::string(value) + "'");
      if (!KernelRuns(kernel->id, ProcessorInstructionSets)) {
        return Fail("this processor cannot run the " + std::string(value) + " kernel (no " +
                    std::string(FactsOf(kernel->id).unit) + ")");
      }
    } else if (option == "--png") {
      pngPath = value;
    } else {
      countsPath = value;
    }
  }
  if (scene < 0 || !kernel) {
    return Fail("usage: orvmark-render --scene N --kernel NAME [--png FILE] [--counts FILE]");
  }

  // Both files are opened before any work, so a bad path costs no render.
  PendingFile png;
  PendingFile counts;
  std::string message;
  if (pngPath && !OpenPending(png, pngPath, message)) return Fail(message);
  if (countsPath && !OpenPending(counts, countsPath, message)) {
    Discard(png);
    return Fail(message);
  }

  // The scene, rendered as the benchmark renders it.
  const Scene& view = SceneTable[scene];
  const double step = PixelStep(view);
  for (int r = 0; r < ImageSize; ++r) RowImaginaryParts[r] = PixelCoordinate(step, r, view.y0);
  BuildColourTable();
  ProgramRun.FrameTarget = FrameTargetView{reinterpret_cast<uint8_t*>(Frame), FrameWidth * 4};
  ProgramRun.SceneIndex = scene;
  ProgramRun.PassTotal.store(0);
  RunScene(kernel->worker);

  bool ok = true;
  std::string failed;
  if (png.stream) {
    const bool written = WritePng(png.stream);
    ok = std::fclose(png.stream) == 0 && written;
    png.stream = nullptr;
    if (!ok) failed = png.target;
  }
  if (ok && counts.stream) {
    const bool written = WriteCounts(counts.stream);
    ok = std::fclose(counts.stream) == 0 && written;
    counts.stream = nullptr;
    if (!ok) failed = counts.target;
  }
  PendingFile* const written[] = {&png, &counts};
  if (ok) ok = PlaceAll(written, 2, failed);
  if (!ok) {
    Discard(png);
    Discard(counts);
    return Fail("cannot write " + failed);
  }

  std::printf("%u\n", ProgramRun.PassTotal.load());
  return 0;
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) { return orv::Main(argc, argv); }
