# Disassembles the pair kernel's library and checks that PairKernel does its
# arithmetic with x87 instructions and none with SSE: a compiler flag or a
# rewrite that moved the iteration to scalar SSE2 would still give the right
# counts, and only this test would notice.
#   cmake -DOBJDUMP=... -DLIBRARY=... -P x87_only.cmake
execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn "${LIBRARY}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} failed on ${LIBRARY}")
endif()

# The body of PairKernel (its mangled name): from its label to the blank line
# that ends it (calls inside it, as a sanitizer adds, name other symbols).
string(REGEX MATCH "<_*ZN3orv10PairKernelE[^>\n]*>:\n([^\n]+\n)+" body "${listing}")
if(body STREQUAL "")
  message(FATAL_ERROR "PairKernel not found in ${LIBRARY}")
endif()

foreach(required fmul fadd fsubrp fcomip fldcw fnstcw)
  if(NOT body MATCHES "[ \t]${required}")
    message(FATAL_ERROR "PairKernel has no ${required}")
  endif()
endforeach()

# Scalar or packed SSE/AVX arithmetic and compares of any width.
string(REGEX MATCHALL "[ \t]v?(add|sub|mul|div|sqrt|min|max|cmp|u?comi|fn?m(add|sub)[0-9]*)[sp][sd][ \t\n]"
       sse "${body}")
if(sse)
  message(FATAL_ERROR "PairKernel does SSE arithmetic:${sse}")
endif()
message(STATUS "PairKernel: x87 arithmetic only")
