# One man page made by help2man from a program's own --help and --version,
# then compressed as Debian's man pages are (gzip -9n: no name or time in it).
#
#   cmake -DHELP2MAN=... -DSTUB=help-text.sh -DPROGRAM=... [-DEMULATOR=a|b|c]
#         [-DCOMMAND=stress] [-DAPPENDED=run|stress] -DPAGE=orvmark-stress -DVERSION=0.55
#         -DINCLUDES=a.h2m|b.h2m -DOUTPUT=orvmark-stress.1 -P help2man.cmake
#
# The program runs under EMULATOR where one is given (a cross build's, its
# words split at |); COMMAND's help is taken (`PROGRAM COMMAND --help`) where
# it is given, with the options of each command of APPENDED after it. The
# page is named PAGE, with the version the program prints,
# which must be VERSION (the project's): every page shows the program's own.
foreach(variable HELP2MAN STUB PROGRAM PAGE VERSION INCLUDES OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "help2man.cmake needs -D${variable}=...")
  endif()
endforeach()
string(REPLACE "|" ";" emulator "${EMULATOR}")
string(REPLACE "|" ";" command "${COMMAND}")
string(REPLACE "|" ";" includes "${INCLUDES}")

execute_process(COMMAND ${emulator} ${PROGRAM} --version
                OUTPUT_VARIABLE version_text RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT version_text MATCHES "^[^ \n]+ ([^ \n]+)\n$")
  message(FATAL_ERROR "${PROGRAM} --version: exit status ${status}, printed \"${version_text}\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${PROGRAM} --version printed ${CMAKE_MATCH_1}, not the project's ${VERSION}")
endif()
# The help of COMMAND (or the program's), then that of each of APPENDED
# below it, its options under "Options of NAME:" (a subsection of the page).
function(help_of words variable)
  execute_process(COMMAND ${emulator} ${PROGRAM} ${words} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${words} --help: exit status ${status}")
  endif()
  set(${variable} "${help}" PARENT_SCOPE)
endfunction()
help_of("${command}" help)
string(REPLACE "|" ";" appended "${APPENDED}")
foreach(name ${appended})
  help_of(${name} more)
  # Its description and usage lines go: the page's synopsis is the program's.
  string(REGEX REPLACE "^[^\n]*\nUsage:[^\n]*\n\n" "" more "${more}")
  string(REPLACE "\nOptions:\n" "\nOptions of ${name}:\n" more "\n${more}")
  string(APPEND help "${more}")
endforeach()
# CLI11 writes an option of 28 characters (with its value's type, in single
# blanks) and its description a single blank apart, which help2man would
# read as one option: a second blank there, as between every other option
# and its description. (An option line that long whose description is on
# the next line, indented, is left as it is.) Perl is help2man's own language, so it is there.
file(WRITE ${OUTPUT}.help "${help}")
execute_process(COMMAND perl -0pi -e "s/^(  -(?:[^ \\n]| (?! )){25}[^ \\n]) (?=[^ \\n][^\\n]*\\n(?! {30}))/\\1  /mg" ${OUTPUT}.help
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "perl could not mend ${OUTPUT}.help")
endif()

set(include_options "")
foreach(include ${includes})
  list(APPEND include_options --include ${include})
endforeach()
# help2man runs "PROGRAM --help" through the shell: the stand-in, quoted.
execute_process(COMMAND ${HELP2MAN} --no-info --section 1 --version-string "${PAGE} ${VERSION}"
                        ${include_options} --output ${OUTPUT} "sh '${STUB}' '${OUTPUT}.help'"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed for ${PAGE}")
endif()
execute_process(COMMAND gzip -9nf ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed for ${OUTPUT}")
endif()
