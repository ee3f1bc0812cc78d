# Disassembles the six-lane kernel's object file and checks that its row
# kernel does its work in legacy-encoded SSE2 packed-double instructions: a
# compiler flag gone wrong (x87 math, AVX encoding, fused multiply-adds)
# shows here before it shows in a count or a speed.
#   cmake -DOBJDUMP=<objdump> -DOBJECTS=<object files> -P six_lane_object_code.cmake
if(NOT OBJDUMP OR NOT OBJECTS)
  message(FATAL_ERROR "OBJDUMP and OBJECTS must be given")
endif()
execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${OBJECTS}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} failed on ${OBJECTS}")
endif()

# The body of the row kernel: from its label to the blank line after it.
string(REGEX MATCH "<[^>\n]*SixLaneKernel[^>\n]*>:\n([^\n]+\n)+" body "${listing}")
if(body STREQUAL "")
  message(FATAL_ERROR "no SixLaneKernel in the disassembly of ${OBJECTS}")
endif()

set(failed FALSE)
# The loop turn's packed arithmetic and test, and the tail's scalar arithmetic.
foreach(instruction mulpd addpd subpd cmplepd movmskpd mulsd addsd subsd)
  if(NOT body MATCHES "[ \t]${instruction}[ \t]")
    message(SEND_ERROR "SixLaneKernel has no ${instruction}")
    set(failed TRUE)
  endif()
endforeach()
# Nothing of the x87 unit, no VEX-encoded arithmetic, no fused multiply-add,
# in the whole object: vzeroupper is the one VEX instruction allowed.
foreach(pattern "[ \t](fld|fst|fstp|fmul|fmulp|fadd|faddp|fsub|fsubp|fcom|fucom)[a-z]*[ \t]"
                "[ \t]v(mul|add|sub|cmp|movap|movup|unpck)[a-z]*[ \t]"
                "[ \t]v?fn?m(add|sub)[0-9a-z]*[ \t]")
  string(REGEX MATCH "${pattern}" found "${listing}")
  if(NOT found STREQUAL "")
    message(SEND_ERROR "the six-lane kernel's object code contains ${found}")
    set(failed TRUE)
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "object code check failed")
endif()
message(STATUS "SixLaneKernel: packed-double SSE2, no x87, no VEX arithmetic")
