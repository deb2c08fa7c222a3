# cmake -DNM=nm -DLIBRARY=libkdw32.so -DEXPECTED=kdA,kdB -P CheckExports.cmake
# Fails unless the library's dynamic symbols of the kd family are exactly EXPECTED.
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[ \t]kd[A-Za-z0-9_]*" found "${symbols}")
list(TRANSFORM found STRIP)
list(SORT found)
string(REPLACE "," ";" EXPECTED "${EXPECTED}")
list(SORT EXPECTED)
if(NOT found STREQUAL EXPECTED)
  message(FATAL_ERROR "${LIBRARY} exports [${found}], expected [${EXPECTED}]")
endif()
