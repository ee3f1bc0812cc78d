# CLI11 and nlohmann-json for a cross build whose toolchain has neither: both
# are headers alone, so the build machine's copies serve any target. Each is
# linked, by its own name, into a directory of the build tree that holds
# nothing else; the targets CLI11::CLI11 and nlohmann_json::nlohmann_json
# put that directory on the include path (never the machine's /usr/include,
# whose C library headers are not the target's).
set(ORVMARK_HEADER_ONLY_ROOT /usr/include CACHE PATH "Where the build machine's CLI11 and nlohmann-json headers are")
set(imports ${CMAKE_BINARY_DIR}/header-only)
file(MAKE_DIRECTORY ${imports})
foreach(entry "CLI|CLI/CLI.hpp|CLI11::CLI11" "nlohmann|nlohmann/json.hpp|nlohmann_json::nlohmann_json")
  string(REPLACE "|" ";" parts ${entry})
  list(GET parts 0 directory)
  list(GET parts 1 header)
  list(GET parts 2 target)
  if(EXISTS ${ORVMARK_HEADER_ONLY_ROOT}/${header})
    file(CREATE_LINK ${ORVMARK_HEADER_ONLY_ROOT}/${directory} ${imports}/${directory} SYMBOLIC)
    add_library(${target} INTERFACE IMPORTED)
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${imports})
  endif()
endforeach()
