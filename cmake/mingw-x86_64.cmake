# Cross build for 64-bit Windows on x86-64 with Debian's mingw-w64 x86-64
# compilers: orvmark and orvmark-render, run under Wine's 64-bit loader.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ORVMARK_MINGW_PREFIX x86_64-w64-mingw32)
set(ORVMARK_MINGW_PACKAGE g++-mingw-w64-x86-64-posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
