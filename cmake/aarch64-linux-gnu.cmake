# Cross build for 64-bit ARM Linux with Debian's aarch64-linux-gnu compilers;
# the libraries (cairo, libpng, Google Benchmark) are Debian's arm64
# multiarch packages, the programs and tests run under qemu-user on the
# build machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(ORVMARK_CROSS_PREFIX aarch64-linux-gnu)
find_program(ORVMARK_CROSS_CXX ${ORVMARK_CROSS_PREFIX}-g++)
find_program(ORVMARK_CROSS_CC ${ORVMARK_CROSS_PREFIX}-gcc)
if(NOT ORVMARK_CROSS_CXX OR NOT ORVMARK_CROSS_CC)
  message(FATAL_ERROR
    "The aarch64 build needs ${ORVMARK_CROSS_PREFIX}-g++ and ${ORVMARK_CROSS_PREFIX}-gcc, which were "
    "not found. On Debian: apt-get install --no-install-recommends g++-aarch64-linux-gnu (or run scripts/setup).")
endif()
set(CMAKE_C_COMPILER ${ORVMARK_CROSS_CC})
set(CMAKE_CXX_COMPILER ${ORVMARK_CROSS_CXX})

# The cross sysroot (headers and libc) and the multiarch libraries beside the
# build machine's own. pkg-config is told to look at the arm64 .pc files
# only, with paths left as they are written there (/usr/...).
set(ORVMARK_CROSS_SYSROOT /usr/${ORVMARK_CROSS_PREFIX})
set(ORVMARK_MULTIARCH_LIBDIR /usr/lib/${ORVMARK_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH ${ORVMARK_CROSS_SYSROOT} /usr)
set(CMAKE_LIBRARY_ARCHITECTURE ${ORVMARK_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} ${ORVMARK_MULTIARCH_LIBDIR}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Programs and tests run under qemu-aarch64 with the cross sysroot's loader
# and C library, the multiarch directory after it for the other libraries:
# the loader would otherwise take the multiarch libc (another build of it),
# and a program with threads hangs in its first pthread_create. QEMU_CPU in a
# test's environment picks the processor it emulates (qemu's default is the
# "max" processor, with SVE).
find_program(ORVMARK_QEMU qemu-aarch64)
if(NOT ORVMARK_QEMU)
  message(FATAL_ERROR
    "The aarch64 build runs its tests under qemu-aarch64, which was not found. On Debian: "
    "apt-get install --no-install-recommends qemu-user (or run scripts/setup).")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${ORVMARK_QEMU};-L;${ORVMARK_CROSS_SYSROOT};-E;LD_LIBRARY_PATH=${ORVMARK_CROSS_SYSROOT}/lib:${ORVMARK_MULTIARCH_LIBDIR})
