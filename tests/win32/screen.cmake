# Runs GoogleTest cases of PROGRAM under wine on a screen of SIZE ("1024x768"): in a virtual
# desktop of that size, so that the system's boxes lay themselves out on it, and with DPI (when
# given) as the prefix's screen density. TOOL is tools/wine-run.sh, PREFIX its prefix, FILTER the
# cases, OUTPUT a file for GoogleTest's report (handed on through drive Z:, wine's root). Wine's
# virtual desktop does not hand on its program's exit code, so the report decides.
if(DPI)
  execute_process(COMMAND ${TOOL} ${PREFIX} reg add "HKCU\\Control Panel\\Desktop" /v LogPixels
                          /t REG_DWORD /d ${DPI} /f
                  OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE code TIMEOUT 120)
  if(NOT code STREQUAL "0")
    message(FATAL_ERROR "cannot set the screen density ${DPI}: exit code ${code}")
  endif()
endif()
file(REMOVE "${OUTPUT}")
string(RANDOM LENGTH 8 name)
execute_process(COMMAND ${TOOL} ${PREFIX} explorer.exe /desktop=formula-${name},${SIZE} ${PROGRAM}
                        --gtest_filter=${FILTER} --gtest_output=json:Z:${OUTPUT}
                OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
message(STATUS "${out}${err}")
if(NOT EXISTS "${OUTPUT}")
  message(FATAL_ERROR "the test program left no report")
endif()
file(READ "${OUTPUT}" report)
string(JSON tests GET "${report}" tests)
string(JSON failures GET "${report}" failures)
if(tests EQUAL 0 OR NOT failures EQUAL 0)
  message(FATAL_ERROR "${failures} of ${tests} cases failed on a ${SIZE} screen")
endif()
