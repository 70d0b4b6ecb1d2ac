# SPDX-License-Identifier: MIT
# Runs two commands and checks that both succeed and write the same bytes to
# standard output:
#   cmake -DFIRST=<|-separated command> -DSECOND=<|-separated command>
#         -DOUT=<a scratch file's path> -P run_same.cmake
string(REPLACE "|" ";" FIRST "${FIRST}")
string(REPLACE "|" ";" SECOND "${SECOND}")
foreach(which FIRST SECOND)
  execute_process(COMMAND ${${which}} RESULT_VARIABLE code OUTPUT_FILE ${OUT}.${which} ERROR_VARIABLE err)
  if(NOT code STREQUAL 0)
    message(FATAL_ERROR "${${which}}: exit code ${code}\n${err}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}.FIRST ${OUT}.SECOND RESULT_VARIABLE differ)
if(differ)
  file(READ ${OUT}.FIRST first)
  file(READ ${OUT}.SECOND second)
  message(FATAL_ERROR "the outputs differ:\n${FIRST}\n${first}\n${SECOND}\n${second}")
endif()
