// The machine for people: sizes in binary units, and the short forms of the
// machine, the system and the measured clock, leaving out what is not known.
#include <gtest/gtest.h>

#include <cstdint>

#include "cli/host/machine.h"
#include "cli/report/machine_report.h"

namespace orv::cli {
namespace {

// Checks the text helpers against exact strings, first with facts that are almost all unset, then
// with a full set, so a change in wording, order or punctuation fails here.
TEST(MachineReport, ShortFormLeavesOutWhatIsNotKnown) {
  EXPECT_EQ(BytesText(512), "512 bytes");
  EXPECT_EQ(BytesText(48 * 1024), "48 KiB");
  EXPECT_EQ(BytesText(32 << 20), "32 MiB");
  // 25270337536 / 2^30 is about 23.53, shown with one decimal, while exact multiples such as 48
  // KiB show none. The value needs 64 bits.
  EXPECT_EQ(BytesText(int64_t{25270337536}), "23.5 GiB");

  // Only the build is filled in, so the expected "Linux" comes from the default of system.
  MachineFacts none;
  none.build = {"0.53", "gcc", "12.2.0"};
  EXPECT_EQ(MachineText(none), "unknown maker");
  EXPECT_EQ(SystemText(none), "Linux, release unknown; orvmark 0.53 built by gcc 12.2.0");
  EXPECT_EQ(MeasuredClockText(none), "not measured; no frequency driver");

  MachineFacts full = none;
  full.vendor = "AuthenticAMD";
  full.family = 26;
  full.model = 2;
  full.stepping = 1;
  full.microcode = "0x1000065";
  full.processorsOnline = 1;
  // A known false must print as "SMT off", unlike an unset value, which the first case shows being
  // left out.
  full.smt = false;
  full.cores = 1;
  full.sockets = 1;
  // Two nodes beside one processor, core and socket cover both plural and singular wording.
  full.numaNodes = 2;
  full.l1dBytes = 48 * 1024;
  full.l2Bytes = 1 << 20;
  full.l3Bytes = 32 << 20;
  full.memoryBytes = int64_t{25270337536};
  full.osRelease = "6.1.0";
  full.virtualMachine = true;
  // 3312.4 prints as "3,312", without decimals and with a thousands separator.
  full.measuredMhzBefore = 3312.4;
  full.baseMhz = 2600;
  full.maxMhz = 3700;
  full.governor = "performance";
  full.boost = false;
  EXPECT_EQ(MachineText(full),
            "AuthenticAMD family 26 model 2 stepping 1, microcode 0x1000065, 1 processor online, SMT off, 1 core in "
            "1 socket, 2 NUMA nodes, L1d 48 KiB, L2 1 MiB, L3 32 MiB, 23.5 GiB memory");
  EXPECT_EQ(SystemText(full), "Linux 6.1.0, virtual machine; orvmark 0.53 built by gcc 12.2.0");
  MachineFacts windows = full;
  windows.system = "Windows";
  windows.osRelease = "10.0.19045";
  EXPECT_EQ(SystemText(windows), "Windows 10.0.19045, virtual machine; orvmark 0.53 built by gcc 12.2.0");
  EXPECT_EQ(MeasuredClockText(full),
            "3,312 MHz measured; base 2,600 MHz, max 3,700 MHz, governor performance, boost off");
}

}  // namespace
}  // namespace orv::cli
