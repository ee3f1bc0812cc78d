# What the Windows cross builds share, included by mingw-i686.cmake and
# mingw-x86_64.cmake after they name the target (CMAKE_SYSTEM_PROCESSOR,
# ORVMARK_MINGW_PREFIX, ORVMARK_MINGW_PACKAGE): Debian's mingw-w64 compilers
# of the posix thread model, the target's own libraries and headers, and
# Wine to run what is built.
# The -posix variants are required: the win32 thread model of the plain ones
# has no std::thread or std::mutex, which orvmark and the tests need.
set(CMAKE_SYSTEM_NAME Windows)

find_program(ORVMARK_MINGW_CXX ${ORVMARK_MINGW_PREFIX}-g++-posix)
find_program(ORVMARK_MINGW_CC ${ORVMARK_MINGW_PREFIX}-gcc-posix)
find_program(ORVMARK_MINGW_WINDRES ${ORVMARK_MINGW_PREFIX}-windres)
if(NOT ORVMARK_MINGW_CXX OR NOT ORVMARK_MINGW_CC)
  message(FATAL_ERROR
    "The Windows build needs ${ORVMARK_MINGW_PREFIX}-g++-posix and "
    "${ORVMARK_MINGW_PREFIX}-gcc-posix, which were not found. On Debian: "
    "apt-get install --no-install-recommends ${ORVMARK_MINGW_PACKAGE} (or run scripts/setup).")
endif()

set(CMAKE_C_COMPILER ${ORVMARK_MINGW_CC})
set(CMAKE_CXX_COMPILER ${ORVMARK_MINGW_CXX})
if(ORVMARK_MINGW_WINDRES)
  set(CMAKE_RC_COMPILER ${ORVMARK_MINGW_WINDRES})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${ORVMARK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs and tests are run under Wine on the build machine, through a small
# script of the build tree (cmake/wine-run.in) that gives them the build's
# own Wine prefix.
find_program(ORVMARK_WINE wine)
if(ORVMARK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
endif()
