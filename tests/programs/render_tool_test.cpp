// orvmark-render run as a program: its refusals, and its outputs (to files
// and to standard output) against the reference and the colour table.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/instruction_sets.h"
#include "core/scenes.h"
#include "kernels/kernel_choice.h"
#include "tests/support/file_flags.h"
#include "tests/support/frame_check.h"
#include "tests/support/program_harness.h"
#include "tests/support/reference.h"
#include "tests/support/scene_sums.h"
#include "tests/support/text_files.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

using program_harness::Ended;
using test_text::ReadFile;

// Each case in a directory of its own, where the tool's targets are made
// and what it leaves is looked at.
class RenderTool : public testing::Test {
 protected:
  // The arguments are one string, which the harness turns into the program's argument list. The
  // program starts in directory_.Root(), while Leftovers looks under dir_, so the tests name their
  // targets by full path below dir_.
  Ended Render(const std::string& arguments) {
    return program_harness::Run(program_harness::Arguments(ORVMARK_RENDER, arguments), directory_.Root(),
                                std::chrono::seconds(120));
  }

  // Everything in the test's directory and below it, sorted.
  std::vector<std::string> Leftovers() {
    // Directories, links and pipes are listed by name like plain files, and a link to a directory
    // is not entered. A temporary file that the tool forgot would therefore show here too.
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir_)) {
      names.push_back(entry.path().lexically_relative(dir_).string());
    }
    // Directory iteration has no fixed order. Sorting lets the tests compare with a literal list,
    // which must itself be written in sorted order.
    std::sort(names.begin(), names.end());
    return names;
  }

  program_harness::TestDirectory directory_{"orvmark-render-test-"};
  // Taken from directory_, so it must stay declared after it: members are initialised in the order
  // of their declaration.
  const fs::path dir_ = directory_.Work();
};

TEST_F(RenderTool, RefusesBadArgumentsWithOneLineAndExitCodeTwo) {
  struct Case {
    std::string arguments;
    const char* why;
  };
  // In the way of some targets, made anew for every case: a directory and a
  // named pipe.
  const std::vector<std::string> fixture = {"pipe", "taken"};
  // DIR stands for the test's directory and is filled in before the run. The pairs with one
  // writable and one unwritable target matter most: the writable one must not appear just because
  // it was looked at first.
  const Case cases[] = {
      {"", "nothing given"},
      {"--kernel pair", "no scene"},
      {"--scene 3", "no kernel"},
      {"--scene 8 --kernel pair", "scene out of range"},
      {"--scene -1 --kernel pair", "negative scene"},
      {"--scene 1x --kernel pair", "scene not a number"},
      {"--scene 2 --kernel quad", "unknown kernel"},
      {"--scene 2 --kernel pair --frames 3", "unknown option"},
      {"--scene 2 --kernel pair --png", "option without its value"},
      {"--scene 2 --kernel pair --png DIR/no/such/dir/f.png", "png in a directory that does not exist"},
      {"--scene 2 --kernel pair --png DIR/f.png --counts DIR/no/such/f.bin",
       "counts unwritable: the png must not be left either"},
      {"--scene 6 --kernel pair --counts DIR/taken", "counts onto a directory"},
      {"--scene 6 --kernel pair --png DIR/f.png --counts DIR/taken",
       "png writable, counts onto a directory: the png must not be left either"},
      {"--scene 6 --kernel pair --png DIR/taken --counts DIR/f.bin", "png onto a directory"},
      {"--scene 1 --scene 2 --kernel pair", "scene given twice"},
      {"--scene 1 --kernel pair --kernel six-lane", "kernel given twice"},
      {"--scene 6 --kernel pair --counts DIR/a --counts DIR/b", "counts given twice"},
      {"--scene 6 --kernel pair --png DIR/same --counts DIR/same", "both in one file"},
      {"--scene 6 --kernel pair --png - --counts -", "both on standard output"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::string arguments = c.arguments;
    // Replaces one DIR per turn, so "--png DIR/same --counts DIR/same" takes two. The search
    // starts from the front again each time, and so ends only if the directory's own path does not
    // contain DIR.
    for (size_t at; (at = arguments.find("DIR")) != std::string::npos;) {
      arguments.replace(at, 3, dir_.string());
    }
    fs::create_directory(dir_ / "taken");
    ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0600), 0);
    const Ended run = Render(arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    // With a start of 0, rfind can match at the very beginning only, which makes this a test for
    // the prefix.
    EXPECT_EQ(run.err.rfind("orvmark-render: ", 0), 0u) << run.err;
    // The first newline must be the last character, so the message is one whole line. On empty
    // output both sides would be npos and agree; the prefix check above is what rules that out.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    // Equal to the fixture means that no target and no temporary file was left, and that "taken"
    // is still there with nothing in it.
    EXPECT_EQ(Leftovers(), fixture);
    // The listing holds names alone; a plain file put in the pipe's place would pass it and fail
    // here.
    EXPECT_TRUE(fs::is_fifo(dir_ / "pipe"));
    // Clears the way for the next case: mkfifo fails on a name that already exists.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
  }
}

TEST_F(RenderTool, HelpOrVersionAnywhereEndsAtOnceWithExitCodeZero) {
  struct Case {
    std::string arguments;
    bool help;  // else the version
    const char* why;
  };
  // The case with DIR/f.png would leave that file if the tool rendered before it looked for
  // --help, and the check of the leftovers would then fail.
  const Case cases[] = {
      {"--help", true, "help alone"},
      {"--version", false, "version alone"},
      {"--scene 9 --kernel quad --help", true, "help after arguments that would be refused"},
      {"--version --png DIR/f.png --help", true, "help wins over the version, and nothing is rendered"},
      {"--frames 3 --version", false, "version after an unknown option"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::string arguments = c.arguments;
    for (size_t at; (at = arguments.find("DIR")) != std::string::npos;) arguments.replace(at, 3, dir_.string());
    const Ended run = Render(arguments);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    if (!c.help) {
      // ORVMARK_VERSION has to be a string literal, since the compiler joins it with its
      // neighbours here.
      EXPECT_EQ(run.out, "orvmark-render " ORVMARK_VERSION "\n");
      continue;
    }
    // The usage line, every option on a line of its own, and the x86
    // kernels this test's build has among those --kernel names.
    EXPECT_NE(run.out.find("\nUsage: orvmark-render --scene N --kernel NAME [--png FILE] [--counts FILE]\n"),
              std::string::npos) << run.out;
    // The newline and two blanks before an option tie it to the start of a line, and the blank at
    // its end keeps a longer word from matching.
    for (const char* option : {"--scene N ", "--kernel NAME ", "--png FILE ", "--counts FILE ", "--help ", "--version "}) {
      EXPECT_NE(run.out.find(std::string("\n  ") + option), std::string::npos) << option;
    }
    // kernelLine is the position of the newline before the line, so the search for the line's end
    // starts one character later. Kernel names elsewhere in the help text do not count.
    const size_t kernelLine = run.out.find("\n  --kernel NAME ");
    const std::string kernels = run.out.substr(kernelLine, run.out.find('\n', kernelLine + 1) - kernelLine);
    for (const char* kernel : {"pair", "six-lane", "portable"}) {
      EXPECT_NE(kernels.find(kernel), std::string::npos) << kernel << " in" << kernels;
    }
  }
}

TEST_F(RenderTool, TargetThatCannotBeReplacedLeavesEveryTargetAsItWas) {
  // The png is put in place first; the counts target is an immutable file,
  // which passes every check before the render and cannot be replaced at
  // the end. The png must then be the earlier file again.
  const fs::path image = dir_ / "f.png";
  const fs::path counts = dir_ / "locked.counts";
  // Each unnamed stream is closed at the end of its statement, so both texts are in their files
  // before the flag is set and the tool starts.
  std::ofstream(image) << "earlier png";
  std::ofstream(counts) << "earlier counts";
  if (!file_flags::SetImmutable(counts, true)) GTEST_SKIP() << "cannot make a file immutable here (needs root and ext4 or the like)";
  const Ended run = Render("--scene 6 --kernel pair --png " + image.string() + " --counts " + counts.string());
  // Cleared straight after the run, before anything is checked: an immutable file cannot be
  // deleted, and would stay behind when the test's directory is cleared away.
  file_flags::SetImmutable(counts, false);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  // Compared as far as the colon and blank; the reason that follows is left open.
  EXPECT_EQ(run.err.rfind("orvmark-render: cannot write " + counts.string() + ": ", 0), 0u) << run.err;
  EXPECT_EQ(ReadFile(image), "earlier png");
  EXPECT_EQ(ReadFile(counts), "earlier counts");
  // Neither a temporary file nor a saved copy of the earlier png may remain.
  EXPECT_EQ(Leftovers(), (std::vector<std::string>{"f.png", "locked.counts"}));
}

// The counts file holds the scene's 600 x 600 reference counts, row-major,
// as little-endian 32-bit words.
void ExpectCountsFile(const fs::path& counts, int scene, reference::RealParts rule) {
  const std::string bytes = ReadFile(counts);
  // 1,440,000 bytes. A wrong size ends this function, but not the test that called it, and keeps
  // the loop below from reading past the end of a short file.
  ASSERT_EQ(bytes.size(), 600u * 600u * 4u);
  const std::vector<uint32_t>& expected = reference::SceneCounts(scene, rule);
  int wrong = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    const auto* p = reinterpret_cast<const unsigned char*>(&bytes[4 * i]);
    // The lowest byte comes first: 10 27 00 00 in hexadecimal is 0x2710, or 10000. The bytes are
    // read as unsigned so that values from 0x80 up are not sign-extended, and the top one is
    // widened before its shift because it could overflow an int.
    const uint32_t n = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
    // wrong goes up on a mismatch only, as && stops at the first false. The first five are
    // printed, the rest just counted, so a wholly wrong file does not give 360,000 messages.
    if (n != expected[i] && ++wrong <= 5) ADD_FAILURE() << "pixel " << i << ": " << n;
  }
  EXPECT_EQ(wrong, 0);
}

// The same rule as orvmark's: a device or a FIFO in a target's place is
// written itself, a symbolic link is followed and its file replaced. The
// device is the null device, made in the test's own directory.
TEST_F(RenderTool, DeviceFifoAndLinkTargetsAreWrittenThrough) {
  // Making a device node needs a privilege that the test may not have. The result is kept so that
  // the pipe and link cases run either way. Device 1, 3 is the null device on Linux.
  const bool mknodAllowed = mknod((dir_ / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  if (mknodAllowed) {
    const Ended device = Render("--scene 6 --kernel pair --png " + (dir_ / "null").string());
    EXPECT_EQ(device.exitCode, 0) << device.err;
    // Had the tool renamed a finished file over the target, a plain file would stand here now.
    EXPECT_TRUE(fs::is_character_file(dir_ / "null"));
    EXPECT_EQ(Leftovers(), std::vector<std::string>{"null"});
    fs::remove(dir_ / "null");
  }

  // The counts are larger than a pipe holds: a reader takes them as they come.
  ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  // Without O_NONBLOCK this open would wait for a writer, and the writer is not started until
  // later. With the reading end already open, the tool's own open for writing does not have to
  // wait either.
  const int reader = open((dir_ / "pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::string sent;
  // The thread writes to sent, so sent may not be read before the join. No ASSERT may stand
  // between here and the join: it would leave the function with the thread still joinable, which
  // ends the whole program.
  std::thread drain([&] { sent = test_text::ReadFifo(reader, 600u * 600u * 4u, std::chrono::seconds(60)); });
  std::ofstream(dir_ / "earlier.png") << "earlier png";
  // The link's target is relative and is resolved from the link's own directory, not from where
  // the tool runs.
  fs::create_symlink("earlier.png", dir_ / "link.png");
  const Ended run = Render("--scene 6 --kernel pair --counts " + (dir_ / "pipe").string() + " --png " +
                           (dir_ / "link.png").string());
  drain.join();
  close(reader);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(fs::is_fifo(dir_ / "pipe"));
  // ExpectCountsFile reads a file, so what came through the pipe is stored in one first.
  std::ofstream(dir_ / "sent.counts", std::ios::binary) << sent;
  ExpectCountsFile(dir_ / "sent.counts", 6, reference::RealParts::ProductRule);
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.png"));
  // A PNG starts with the byte 0x89 and then these three letters. Had the earlier text remained,
  // "arl" would be found here.
  EXPECT_EQ(ReadFile(dir_ / "earlier.png").substr(1, 3), "PNG");
  EXPECT_EQ(Leftovers(), (std::vector<std::string>{"earlier.png", "link.png", "pipe", "sent.counts"}));
  // Left to the end because GTEST_SKIP returns from the test; the pipe and link checks have been
  // made by then.
  if (!mknodAllowed) GTEST_SKIP() << "mknod is not permitted here: the device case was left out";
}

// "-" is standard output, as for orvmark: the file's bytes alone there, the
// sum on standard error, no file named "-". /dev/stdout is standard output's
// descriptor, written where it stands: the PNG, then the sum.
TEST_F(RenderTool, StandardOutputTakesEitherFile) {
  // The sum is printed in decimal with a newline. It goes to standard error in the two runs with
  // "-", and to standard output in the others.
  const std::string sum = std::to_string(scene_sums::ProductRule[6]) + "\n";
  const Ended counts = Render("--scene 6 --kernel pair --counts -");
  ASSERT_EQ(counts.exitCode, 0) << counts.err;
  EXPECT_EQ(counts.err, sum);
  std::ofstream(dir_ / "sent.counts", std::ios::binary) << counts.out;
  ExpectCountsFile(dir_ / "sent.counts", 6, reference::RealParts::ProductRule);
  // This file is the test's own and must go before the listing, which is to show what the tool
  // left.
  fs::remove(dir_ / "sent.counts");
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});

  const Ended image = Render("--scene 6 --kernel pair --png - --counts " + (dir_ / "c.counts").string());
  ASSERT_EQ(image.exitCode, 0) << image.err;
  EXPECT_EQ(image.out.substr(0, 4), "\x89PNG");
  EXPECT_EQ(image.err, sum);
  EXPECT_EQ(Leftovers(), std::vector<std::string>{"c.counts"});
  fs::remove(dir_ / "c.counts");

  const Ended device = Render("--scene 6 --kernel pair --png /dev/stdout");
  ASSERT_EQ(device.exitCode, 0) << device.err;
  // The PNG whole (its last chunk, IEND, and that chunk's CRC), then the sum.
  const std::string end = std::string("IEND\xAE\x42\x60\x82", 8) + sum;
  EXPECT_EQ(device.out.substr(0, 4), "\x89PNG");
  // The size is compared first because the subtraction after it would wrap round on output shorter
  // than the expected end. On failure the last 20 bytes at most are printed.
  EXPECT_TRUE(device.out.size() > end.size() && device.out.substr(device.out.size() - end.size()) == end)
      << "ends with " << device.out.substr(device.out.size() - std::min<size_t>(device.out.size(), 20));
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(RenderTool, CountsFileHoldsTheSceneRowMajorLittleEndian) {
  const fs::path counts = dir_ / "scene6.counts";
  const Ended run = Render("--scene 6 --kernel pair --counts " + counts.string());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, std::to_string(scene_sums::ProductRule[6]) + "\n");
  ExpectCountsFile(counts, 6, reference::RealParts::ProductRule);
  EXPECT_EQ(Leftovers(), std::vector<std::string>{"scene6.counts"});
}

TEST_F(RenderTool, SixLaneKernelRendersWithColumnsZeroToFiveByAdditions) {
  // Scene 2 sums to less with the six-lane kernel's additions than by the
  // pair kernel's product rule.
  const fs::path counts = dir_ / "scene2.counts";
  const Ended run = Render("--scene 2 --kernel six-lane --counts " + counts.string());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The sum and the file are both held against the additions rule, so a render by the product rule
  // would fail twice.
  EXPECT_EQ(run.out, std::to_string(scene_sums::FirstSixByAdditions[2]) + "\n");
  ExpectCountsFile(counts, 2, reference::RealParts::FirstSixByAdditions);
}

TEST_F(RenderTool, WideKernelsRenderByTheProductRuleOrRefuseWhereTheProcessorLacksThem) {
  // Asked in the test's own process, on the same machine as the tool, to know which outcome to
  // expect from it.
  const InstructionSets sets = DetectInstructionSets();
  for (KernelId kernel : {KernelId::Avx2, KernelId::Avx512}) {
    const std::string name(FactsOf(kernel).name);
    SCOPED_TRACE(name);
    const fs::path counts = dir_ / "scene5.counts";
    const Ended run = Render("--scene 5 --kernel " + name + " --counts " + counts.string());
    if (KernelRuns(kernel, sets)) {
      ASSERT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(run.out, "47006478\n");
      ExpectCountsFile(counts, 5, reference::RealParts::ProductRule);
      // Removed so that the check below suits both outcomes: after a refusal the counts file must
      // never have been made.
      fs::remove(counts);
    } else {
      EXPECT_EQ(run.exitCode, 2);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err.rfind("orvmark-render: ", 0), 0u) << run.err;
      // The refusal has to name the unit that the processor lacks, not just the kernel.
      EXPECT_NE(run.err.find(std::string(FactsOf(kernel).unit)), std::string::npos) << run.err;
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    }
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  }
}

TEST_F(RenderTool, PortableKernelRendersByTheProductRuleAndArmKernelsAreRefused) {
  const fs::path counts = dir_ / "scene5.counts";
  const Ended run = Render("--scene 5 --kernel portable --counts " + counts.string());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The same sum as for the wide kernels above: scene 5 by the product rule.
  EXPECT_EQ(run.out, "47006478\n");
  ExpectCountsFile(counts, 5, reference::RealParts::ProductRule);
  fs::remove(counts);
  // These names are known to the tool, unlike "quad" above, and are refused on account of the
  // processor. The exact message holds on a machine that is not 64-bit ARM.
  for (const char* kernel : {"neon", "sve"}) {
    SCOPED_TRACE(kernel);
    const Ended refused = Render(std::string("--scene 5 --kernel ") + kernel + " --counts " + counts.string());
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, std::string("orvmark-render: this processor cannot run the ") + kernel +
                               " kernel (it is not a 64-bit ARM processor)\n");
  }
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(RenderTool, PngShowsTheFrameAsTheScreenWould) {
  const fs::path image = dir_ / "scene7.png";
  const Ended run = Render("--scene 7 --kernel pair --png " + image.string());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, std::to_string(scene_sums::ProductRule[7]) + "\n");

  png_image png;
  // libpng's simplified interface wants the structure zeroed and its version set before reading
  // begins.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&png, image.string().c_str())) << png.message;
  // The 600 pixels of the image with a margin of 100 on either side.
  EXPECT_EQ(png.width, 800u);
  EXPECT_EQ(png.height, 600u);
  // Must be set between the two read calls: it decides what the second delivers, and
  // PNG_IMAGE_SIZE depends on it. Three bytes a pixel make 800 x 600 x 3 = 1,440,000 bytes.
  png.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
  // A row stride of 0 has libpng pack the rows without gaps, so a row is 2400 bytes long.
  ASSERT_TRUE(png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) << png.message;

  // The tool filled the table in its own process; this process has to build one for itself before
  // colours are compared.
  BuildColourTable();
  const frame_check::Result frame = frame_check::Compare(
      frame_check::Rgb(rgb.data(), 800), {7, reference::RealParts::ProductRule, 800, 0}, 5);
  EXPECT_TRUE(frame.Same()) << frame_check::WrongSumText(frame);
}

}  // namespace
}  // namespace orv
