# cmake -DGENERATOR=<script> -DCHECKED_IN=<file> -DPYTHON=<python3> -P compare-generated.cmake
# Runs a generator that writes to standard output and fails unless its output equals the file
# kept in the repository, so a hand edit of a generated file (or of its generator alone) is seen.
execute_process(COMMAND ${PYTHON} ${GENERATOR} OUTPUT_VARIABLE generated RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed: ${status}")
endif()
file(READ ${CHECKED_IN} checked_in)
if(NOT generated STREQUAL checked_in)
  message(FATAL_ERROR "${CHECKED_IN} differs from what ${GENERATOR} writes: run it again")
endif()
