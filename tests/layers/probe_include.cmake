# Compiles a one-line source that includes HEADER, with the include path of one layer (INCLUDES,
# '|'-separated), and checks the outcome: EXPECT "fails" (the header must not be found from that
# layer) or "compiles".
#   cmake -DCXX=... -DINCLUDES=a|b -DHEADER=platform/app/app.hpp -DEXPECT=fails -DWORK=dir -P probe_include.cmake
foreach(var CXX INCLUDES HEADER EXPECT WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "probe_include.cmake needs -D${var}=...")
  endif()
endforeach()

string(MAKE_C_IDENTIFIER "${HEADER}" probe)
file(MAKE_DIRECTORY "${WORK}")
set(source "${WORK}/${probe}.cpp")
file(WRITE "${source}" "#include \"${HEADER}\"\n")
string(REPLACE "|" ";" dirs "${INCLUDES}")
set(flags -std=c++20 -fsyntax-only)
foreach(dir IN LISTS dirs)
  list(APPEND flags "-I${dir}")
endforeach()
execute_process(COMMAND "${CXX}" ${flags} "${source}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)

if(EXPECT STREQUAL "compiles")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "including ${HEADER} should compile here:\n${out}")
  endif()
elseif(EXPECT STREQUAL "fails")
  if(status EQUAL 0)
    message(FATAL_ERROR "including ${HEADER} compiled, but this layer must not see it")
  endif()
  # The failure must be the missing header itself, not some other error.
  string(FIND "${out}" "${HEADER}" at)
  if(at EQUAL -1 OR NOT out MATCHES "No such file or directory|file not found")
    message(FATAL_ERROR "including ${HEADER} failed for another reason:\n${out}")
  endif()
else()
  message(FATAL_ERROR "EXPECT must be \"fails\" or \"compiles\", got \"${EXPECT}\"")
endif()
