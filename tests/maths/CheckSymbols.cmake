# Fails when the maths library defines a global name without the vellum_ prefix: a name MuslNames.h
# misses, which would clash with the system's maths library (or quietly replace one of its functions).
# Usage: cmake -DNM=nm -DLIBRARY=libvellum_maths.a -P CheckSymbols.cmake
execute_process(COMMAND ${NM} -g --defined-only ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "\n[0-9a-fA-F]+ [A-Za-z] [^\n]+" definitions "\n${symbols}")
set(count 0)
set(foreign "")
foreach(definition ${definitions})
  string(REGEX REPLACE "^\n[0-9a-fA-F]+ [A-Za-z] " "" name "${definition}")
  math(EXPR count "${count} + 1")
  if(NOT name MATCHES "^(\\.refptr\\.)?vellum_") # .refptr.: mingw-w64's pointer to a name of ours
    list(APPEND foreign ${name})
  endif()
endforeach()
if(count LESS 22)
  message(FATAL_ERROR "only ${count} names defined in ${LIBRARY}: ${symbols}")
endif()
if(foreign)
  message(FATAL_ERROR "names without the vellum_ prefix in ${LIBRARY}: ${foreign}")
endif()
message(STATUS "${count} names, all with the vellum_ prefix")
