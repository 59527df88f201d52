# VRNCheck.exe on staged program folders, and the program meeting what it found.
vrn_e2e(NAME e2e_checker SOURCES checker_program_tests.cpp)
add_dependencies(e2e_checker e2e_plain_pvlx planted_dll creation_partial_pvlx)
target_compile_definitions(e2e_checker PRIVATE PLAIN_DLL="$<TARGET_FILE:e2e_plain_pvlx>"
  PLANTED_DLL="$<TARGET_FILE:planted_dll>" PARTIAL_DLL="$<TARGET_FILE:creation_partial_pvlx>")
