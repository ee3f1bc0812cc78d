// orvmark-render: renders one scene the way the benchmark does (16 row
// workers claiming rows, the chosen kernel, an 800 x 600 frame) into memory,
// and writes what the screen would show and what the kernel counted.
//
//   orvmark-render --scene N --kernel NAME [--png FILE] [--counts FILE]
//   orvmark-render --help | --version
//
//   --scene N        scene 0 ... 7
//   --kernel NAME    pair (x87, orvmark-fpu), six-lane (SSE2, orvmark-sse2),
//                    avx2 or avx512 (where the processor has the set)
//   --png FILE       the 800 x 600 frame as an 8-bit RGB PNG, margins black
//                    (through libpng where it is found, else by orvmark's
//                    own encoder, tools/png_writer.h)
//   --counts FILE    the 600 x 600 escape counts, little-endian uint32, row-major
//
// Each option once; FILE "-" is standard output (one of the two at most),
// the two files not one. Prints the sum of the scene's counts, on standard
// error where standard output has a file. --help (else --version) prints and ends
// with exit code 0, whatever else is given. Bad arguments or a file that
// cannot be written: one line on stderr, exit code 2. The files are written
// as orvmark writes its own (cli/host/output_file.h): a regular target as a
// pending file put in place only once both are complete (one that fails
// undoes the ones before it, so a failed run leaves nothing behind and every
// earlier file as it was); a symbolic link followed; a device, FIFO or
// descriptor (/dev/stdout) written itself.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cli/host/command_line.h"
#include "cli/host/output_file.h"
#include "cli/host/standard_streams.h"
#include "core/instruction_sets.h"
#include "core/row_worker.h"
#include "core/scene_run.h"
#include "core/scenes.h"
#include "kernels/kernel_bindings.h"
#include "kernels/kernel_choice.h"
#include "tools/png_writer.h"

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

// --help: what the options are, in the layout help2man reads (its man page
// is made from it), the kernels named from those built in.
std::string HelpText() {
  std::string kernels;
  for (size_t i = 0; i < Kernels.size(); ++i) {
    kernels += (i == 0 ? "" : i + 1 == Kernels.size() ? " or " : ", ") + std::string(FactsOf(Kernels[i].id).name);
  }
  return "orvmark-render: one scene of the benchmark rendered as the benchmark renders it, into a PNG and its "
         "escape counts\n"
         "Usage: orvmark-render --scene N --kernel NAME [--png FILE] [--counts FILE]\n"
         "\n"
         "Options:\n"
         "  --scene N        the scene, 0 to 7\n"
         "  --kernel NAME    the kernel, " + kernels + " (one this processor runs)\n"
         "  --png FILE       write the 800 x 600 frame as an 8-bit RGB PNG to FILE (- : standard output)\n"
         "  --counts FILE    write the 600 x 600 escape counts, little-endian 32-bit, row after row, to FILE "
         "(- : standard output)\n"
         "  --help           print this help and exit\n"
         "  --version        print the version and exit\n"
         "\n"
         "Prints the sum of the scene's counts, on standard error where standard output takes a file.\n";
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "orvmark-render: %s\n", message.c_str());
  return UsageError;
}

// The frame as an 8-bit RGB PNG; empty when it cannot be made.
std::string PngBytes() {
  static uint8_t rgb[FrameHeight * FrameWidth * 3];
  for (int i = 0; i < FrameHeight * FrameWidth; ++i) {
    rgb[3 * i + 0] = static_cast<uint8_t>(Frame[i] >> 16);
    rgb[3 * i + 1] = static_cast<uint8_t>(Frame[i] >> 8);
    rgb[3 * i + 2] = static_cast<uint8_t>(Frame[i]);
  }
  return PngFile(rgb, FrameWidth, FrameHeight);
}

// The counts, little-endian uint32, row-major.
std::string CountsBytes() {
  std::string bytes(ImageSize * ImageSize * 4, '\0');
  for (int i = 0; i < ImageSize * ImageSize; ++i) {
    for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<char>(static_cast<uint8_t>(Counts[i] >> (8 * b)));
  }
  return bytes;
}

bool ParseScene(const char* text, int& scene) {
  if (text[0] < '0' || text[0] > '9' || text[1] != '\0') return false;
  scene = text[0] - '0';
  return scene < SceneCount;
}

int Main(int argc, char** argv) {
  // A file opened later must not take a closed standard descriptor; a reader
  // of standard output gone is told as a failed write, not by SIGPIPE.
  cli::OpenStandardDescriptors();
  cli::IgnoreBrokenPipes();
  InitInstructionSets();
  int scene = -1;
  const KernelChoice* kernel = nullptr;
  const char* pngPath = nullptr;
  const char* countsPath = nullptr;

  // --help, else --version, wherever it is: nothing else is looked at.
  const std::vector<std::string> words(argv + 1, argv + argc);
  const bool help = std::find(words.begin(), words.end(), "--help") != words.end();
  if (help || std::find(words.begin(), words.end(), "--version") != words.end()) {
    const std::string text = help ? HelpText() : "orvmark-render " ORVMARK_VERSION "\n";
    if (const int error = cli::WriteAll(STDOUT_FILENO, text)) {
      return Fail("cannot write standard output: " + std::string(std::strerror(error)));
    }
    return 0;
  }

  std::vector<std::string> given;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option != "--scene" && option != "--kernel" && option != "--png" && option != "--counts") {
      return Fail("unknown option '" + option + "'");
    }
    // A second value would silently replace the first.
    if (std::find(given.begin(), given.end(), option) != given.end()) return Fail(option + " is given twice");
    given.push_back(option);
    if (i + 1 == argc) return Fail(option + " needs a value");
    const char* value = argv[++i];
    if (option == "--scene") {
      if (!ParseScene(value, scene)) return Fail("scene must be 0 to 7, not '" + std::string(value) + "'");
    } else if (option == "--kernel") {
      kernel = nullptr;
      const std::optional<KernelId> id = KernelNamed(value);
      if (!id) return Fail("unknown kernel '" + std::string(value) + "'");
      if (!KernelRuns(*id, ProcessorInstructionSets)) {
        const std::optional<std::string_view> foreign = ForeignArchitecture(*id, ProcessorInstructionSets);
        const std::string why = foreign ? std::string(*foreign) : "no " + std::string(FactsOf(*id).unit);
        return Fail("this processor cannot run the " + std::string(value) + " kernel (" + why + ")");
      }
      for (const KernelChoice& choice : Kernels) {
        if (*id == choice.id) kernel = &choice;
      }
      if (!kernel) return Fail("the " + std::string(value) + " kernel is not built into this program");
    } else if (option == "--png") {
      pngPath = value;
    } else {
      countsPath = value;
    }
  }
  if (scene < 0 || !kernel) {
    return Fail("usage: orvmark-render --scene N --kernel NAME [--png FILE] [--counts FILE]");
  }

  // "-" is standard output, for one of them; two files must be two, or the
  // one written last would win.
  const bool pngOut = pngPath && std::string(pngPath) == "-";
  const bool countsOut = countsPath && std::string(countsPath) == "-";
  if (pngOut && countsOut) return Fail("--png and --counts both ask for standard output; one of them can have it");
  if (pngPath && countsPath && !pngOut && !countsOut && cli::SameFileTarget(pngPath, countsPath)) {
    return Fail("--png and --counts name the same file: " + std::string(countsPath));
  }

  // Both files are opened before any work, so a bad path costs no render.
  std::unique_ptr<cli::PendingFile> png;
  std::unique_ptr<cli::PendingFile> counts;
  try {
    if (pngPath && !pngOut) png = std::make_unique<cli::PendingFile>(pngPath);
    if (countsPath && !countsOut) counts = std::make_unique<cli::PendingFile>(countsPath);
  } catch (const std::runtime_error& e) {
    return Fail(e.what());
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

  std::string pngBytes;
  std::string countsBytes;
  if (pngPath) {
    pngBytes = PngBytes();
    if (pngBytes.empty()) return Fail("cannot write " + std::string(pngPath) + ": the PNG could not be made");
  }
  if (countsPath) countsBytes = CountsBytes();
  // Standard output's first: it cannot be taken back, the files can be left unwritten.
  if (pngOut || countsOut) {
    if (const int error = cli::WriteAll(STDOUT_FILENO, pngOut ? pngBytes : countsBytes)) {
      return Fail("cannot write standard output: " + std::string(std::strerror(error)));
    }
  }
  std::vector<std::pair<cli::PendingFile*, const std::string*>> files;
  if (png) files.push_back({png.get(), &pngBytes});
  if (counts) files.push_back({counts.get(), &countsBytes});
  try {
    cli::CommitTogether(files);
  } catch (const std::runtime_error& e) {
    return Fail(e.what());
  }

  std::fprintf(pngOut || countsOut ? stderr : stdout, "%u\n", ProgramRun.PassTotal.load());
  return 0;
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
  // The arguments as UTF-8, whatever the system's code page (Windows).
  std::vector<std::string> arguments = orv::cli::CommandLineArguments(argc, argv);
  std::vector<char*> words;
  for (std::string& argument : arguments) words.push_back(argument.data());
  words.push_back(nullptr);
  return orv::Main(static_cast<int>(arguments.size()), words.data());
}
