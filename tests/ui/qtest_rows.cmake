# SPDX-License-Identifier: MIT
# Run after a QtTest program is built: lists its test functions and data rows
# (the program's -datatags) and writes a CTest file with one test per row,
# named PROGRAM.function(row) as QtTest names a failure, or PROGRAM.function
# for a function without rows. Each runs the program with "function:row"
# alone, so that a failing row shows in CTest's summary by itself.
#
#   cmake -DPROGRAM=FILE -DNAME=NAME -DOUTPUT=FILE -DENVIRONMENT=A=1|B=2
#         -DTIMEOUT=SECONDS -P qtest_rows.cmake
set(ENV{QT_QPA_PLATFORM} offscreen)
# A sanitized build reports Qt's memory that lives until exit as leaks.
set(ENV{ASAN_OPTIONS} detect_leaks=0)
execute_process(COMMAND ${PROGRAM} -datatags
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} -datatags failed (${status}): ${errors}")
endif()

string(REPLACE "|" ";" environment "${ENVIRONMENT}")
set(script "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # "Class function" or "Class function row", the row's name with spaces.
  if(NOT line MATCHES "^[^ ]+ ([^ ]+)( (.+))?$")
    continue()
  endif()
  set(function ${CMAKE_MATCH_1})
  set(row "${CMAKE_MATCH_3}")
  if(row STREQUAL "")
    set(test "${NAME}.${function}")
    set(selector "${function}")
  else()
    set(test "${NAME}.${function}(${row})")
    set(selector "${function}:${row}")
  endif()
  string(APPEND script "add_test([==[${test}]==] [==[${PROGRAM}]==] [==[${selector}]==])\n"
                       "set_tests_properties([==[${test}]==] PROPERTIES TIMEOUT ${TIMEOUT}"
                       " ENVIRONMENT [==[${environment}]==])\n")
endforeach()
if(script STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} -datatags listed no test function")
endif()
file(WRITE ${OUTPUT} "${script}")
