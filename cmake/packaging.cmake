# What a package carries beside the programs and the pages, and the packages
# cpack makes from the install rules, into the build tree's packages/:
#
#   Linux:   cpack -G DEB   orvmark_<version>_<arch>.deb, and where orvmark-mpi
#                           is built orvmark-mpi_<version>_<arch>.deb (the
#                           base package needs no MPI)
#   Windows: cpack -G ZIP   orvmark-<version>-win64.zip (windows64 tree:
#                           orvmark.exe, orvmark-render.exe) or -win32.zip
#                           (windows tree: orvmark-fpu.exe, orvmark-sse2.exe)
#
# Everything a package holds is installed by `cmake --install` too, so a
# prefix and a package hold the same files. The install rules are of two
# components: orvmark (every rule that names none) and mpi (orvmark-mpi,
# its page and its completion).

# The license: on Linux as Debian's machine-readable copyright file in each
# package's doc directory; on Windows as LICENSE.txt beside the programs.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME LICENSE.txt)
else()
  # The MIT terms (Debian's name for them is Expat), each line indented by
  # one blank, an empty line as " .".
  string(REGEX REPLACE "^.*\n(Permission is hereby granted)" "\\1" terms "${license}")
  string(REGEX REPLACE "\n+$" "" terms "${terms}")
  string(REPLACE "\n\n" "\n.\n" terms "${terms}")
  string(REPLACE "\n" "\n " terms " ${terms}")
  if(NOT license MATCHES "\nCopyright ([^\n]+) (the orvmark authors)\n")
    message(FATAL_ERROR "LICENSE has no line \"Copyright YEARS the orvmark authors\"")
  endif()
  file(WRITE ${CMAKE_BINARY_DIR}/copyright
       "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
       "Upstream-Name: orvmark\n\n"
       "Files: *\n"
       "Copyright: ${CMAKE_MATCH_1} ${CMAKE_MATCH_2}\n"
       "License: Expat\n${terms}\n")

  # The package's changelog: one entry, of this version.
  set(ORVMARK_PACKAGE_CONTACT "orvmark authors <authors@orvmark.invalid>" CACHE STRING
      "The packages' maintainer, NAME <ADDRESS>")
  string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  file(WRITE ${CMAKE_BINARY_DIR}/changelog
       "orvmark (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
       "  * orvmark ${PROJECT_VERSION}, packaged from its own build by cpack.\n\n"
       " -- ${ORVMARK_PACKAGE_CONTACT}  ${changelog_date}\n")
  execute_process(COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/changelog RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${CMAKE_BINARY_DIR}/changelog")
  endif()
  install(FILES ${CMAKE_BINARY_DIR}/copyright ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  if(TARGET orvmark-mpi)
    install(FILES ${CMAKE_BINARY_DIR}/copyright ${CMAKE_BINARY_DIR}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/orvmark-mpi COMPONENT mpi)
  endif()
endif()

set(CPACK_PACKAGE_NAME orvmark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the orvmark authors")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_PACKAGE_FILE_NAME orvmark-${PROJECT_VERSION}-win64)
  else()
    set(CPACK_PACKAGE_FILE_NAME orvmark-${PROJECT_VERSION}-win32)
  endif()
  # The zip unpacks into a directory of that name.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_CONTACT ${ORVMARK_PACKAGE_CONTACT})
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL orvmark)
  set(CPACK_DEBIAN_ORVMARK_PACKAGE_NAME orvmark)
  # The synopsis, then the long description (CPACK_PACKAGE_DESCRIPTION_SUMMARY,
  # where set, would come before both).
  string(CONCAT CPACK_DEBIAN_ORVMARK_DESCRIPTION
         "Mandelbrot processor benchmark with exact counts\n"
         "orvmark iterates z <- z^2 + c in IEEE double precision over eight fixed\n"
         "scenes on every processor, timed in nanoseconds, every escape count checked\n"
         "against its exact sum. orvmark is the command-line benchmark (run, info,\n"
         "stress, scaling, compare); orvmark-sse2 and orvmark-fpu run it on the\n"
         "screen with SSE2 or the x87 unit; orvmark-render draws one scene into a PNG.")
  if(TARGET orvmark-mpi)
    list(APPEND CPACK_COMPONENTS_ALL mpi)
    set(CPACK_DEBIAN_MPI_PACKAGE_NAME orvmark-mpi)
    set(CPACK_COMPONENT_MPI_DEPENDS orvmark)
    string(CONCAT CPACK_DEBIAN_MPI_DESCRIPTION
           "orvmark's benchmark and stability test across an MPI job\n"
           "orvmark-mpi runs orvmark's benchmark or its stress test on every rank of\n"
           "an MPI job at once (Open MPI) and gives the cluster's figure, every rank's\n"
           "own speed and every wrong count by rank, host and processor.")
  endif()
  set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The target's architecture, not the build machine's (a cross build's).
  if(ORVMARK_ARCH STREQUAL "aarch64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
  endif()
endif()
include(CPack)
