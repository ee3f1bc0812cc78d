# Cross build for 32-bit Windows on x86 with Debian's mingw-w64 i686 compilers.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ORVMARK_MINGW_PREFIX i686-w64-mingw32)
set(ORVMARK_MINGW_PACKAGE g++-mingw-w64-i686-posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
