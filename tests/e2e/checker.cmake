# VRNCheck.exe on staged program folders, and the program meeting what it found.
vrn_e2e(NAME e2e_checker SOURCES checker_program_tests.cpp)
add_dependencies(e2e_checker e2e_plain_pvlx planted_dll creation_partial_pvlx other_bits_pvlx)
target_compile_definitions(e2e_checker PRIVATE PLAIN_DLL="$<TARGET_FILE:e2e_plain_pvlx>"
  PLANTED_DLL="$<TARGET_FILE:planted_dll>" PARTIAL_DLL="$<TARGET_FILE:creation_partial_pvlx>"
  OTHER_BITS_DLL="${VRN_OTHER_BITS_DLL}")
# The 64-bit build's 32-bit simulator, as a library of the other bitness with its host.
if(VRN_SIM32_DLL)
  add_dependencies(e2e_checker host_x86)
  target_compile_definitions(e2e_checker PRIVATE SIM32_DLL="${VRN_SIM32_DLL}")
endif()
