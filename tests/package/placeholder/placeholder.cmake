# Stands in for the Windows program while testing the Windows packages on a tree that does not
# have it: a window captioned like the program's, nothing more. Included right after project():
#   cmake --preset windows -B build/windows-placeholder \
#     -DCMAKE_PROJECT_formula_INCLUDE=$PWD/tests/package/placeholder/placeholder.cmake
add_executable(formula WIN32 ${CMAKE_CURRENT_LIST_DIR}/placeholder.cpp)
# The version resource is configured later in the same run, before the build files are written.
set_source_files_properties(${PROJECT_BINARY_DIR}/resources/win32/version.rc PROPERTIES GENERATED ON)
target_sources(formula PRIVATE ${PROJECT_BINARY_DIR}/resources/win32/version.rc)
target_link_options(formula PRIVATE -municode)
set_target_properties(formula PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/ui)
