# The Windows program driven under wine on an X server of the test's own, as a person would use
# it: real keys and clicks through the X server, exact texts through formula_driver, screenshots
# at 96 and 144 dpi, logs and checks left in a folder of each run's own under e2e/runs/ of this
# directory (e2e/latest links to the newest). The test keeps a wine prefix of its own
# (e2e-prefix here), because it changes the prefix's registry (font replacement, screen density)
# and needs wine's desktop on its own display, so it does not use the `wine` fixture.
add_executable(formula_driver driver.cpp)
target_compile_definitions(formula_driver PRIVATE UNICODE _UNICODE)
target_link_options(formula_driver PRIVATE -municode)
target_include_directories(formula_driver PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(formula_driver PRIVATE project_warnings user32 gdi32 oleacc ole32 oleaut32 uuid)
# The driver's hook for changing the decimal symbol inside the program's process, beside it.
add_library(formula_settings_hook SHARED settings_hook.cpp)
set_target_properties(formula_settings_hook PROPERTIES PREFIX "")
target_link_libraries(formula_settings_hook PRIVATE project_warnings user32)
# The C and C++ run-times linked in, as into the programs, so that it loads in any process.
target_link_options(formula_settings_hook PRIVATE -static)
add_dependencies(formula_driver formula_settings_hook)

# The start-up benchmark's baseline lives with the benchmark, but is built in this tree.
add_subdirectory(${PROJECT_SOURCE_DIR}/bench/win32 ${PROJECT_BINARY_DIR}/bench/win32)

add_test(NAME win32.e2e
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e.sh $<TARGET_FILE:formula>
                 $<TARGET_FILE:formula_driver> ${CMAKE_CURRENT_BINARY_DIR}/e2e)
set_tests_properties(win32.e2e PROPERTIES LABELS "win32.e2e;e2e" RESOURCE_LOCK xserver
                     TIMEOUT 300 SKIP_RETURN_CODE 77)

# The behaviour table played through the program, one fresh program per row, on an X server and
# a wine prefix of the player's own.
add_test(NAME win32.behaviour
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/behaviour.sh $<TARGET_FILE:formula>
                 $<TARGET_FILE:formula_driver> ${CMAKE_CURRENT_BINARY_DIR}/behaviour)
set_tests_properties(win32.behaviour PROPERTIES LABELS "win32.behaviour;e2e" RESOURCE_LOCK xserver
                     TIMEOUT 600 SKIP_RETURN_CODE 77)
