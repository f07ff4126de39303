# Runs formula_startup_failure.exe (EMULATOR: the command that runs it, items joined by "|";
# PROGRAM: its path) and checks that the error which escaped while the main window was created
# was shown in the last-resort report and that the program ended with exit code 1.
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} ${PROGRAM}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code TIMEOUT 90)
message(STATUS "exit code ${code}; the program wrote:\n${out}${err}")

set(failures "")
macro(expect line)
  string(FIND "${out}" "\n${line}\n" at)
  if(at EQUAL -1)
    string(FIND "${out}" "${line}\n" at)
    if(NOT at EQUAL 0)
      string(APPEND failures "  no line \"${line}\"\n")
    endif()
  endif()
endmacro()

if(NOT code STREQUAL "1")
  string(APPEND failures "  exit code ${code}, not 1\n")
endif()
expect("caption=Application Error")
expect("owner=0")
# MB_OK | MB_ICONERROR | MB_TASKMODAL
expect("flags=0x2010")
expect("ok=1 cancel=0")
expect("address_in_image=1")
get_filename_component(module "${PROGRAM}" NAME)
string(REGEX MATCH "text=[^\n]*" text "${out}")
set(pattern "^text=Exception calc::Exception in module ${module} at [0-9A-F]+\\.\\\\r\\\\nThe window definition ends early\\.\\\\r\\\\n$")
if(NOT text MATCHES "${pattern}")
  string(APPEND failures "  the text \"${text}\" does not match ${pattern}\n")
endif()
if(failures)
  message(FATAL_ERROR "The last-resort report at start-up:\n${failures}")
endif()
