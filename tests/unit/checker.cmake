# VRNCheck.exe's checks: staged program folders, the scanner library as the loader finds
# it, the access rules and the data roots through the program's seams.
vrn_test(NAME checker_tests SOURCES checker_tests.cpp LIBS vrncheck)
add_dependencies(checker_tests PVLXSim PVLXSimDecorated creation_partial_pvlx other_bits_pvlx)
target_compile_definitions(checker_tests PRIVATE VRN_CONFIG_DIR="${CMAKE_SOURCE_DIR}/config"
  PVLXSIM_DLL="$<TARGET_FILE:PVLXSim>" PARTIAL_DLL="$<TARGET_FILE:creation_partial_pvlx>"
  DECORATED_DLL="$<TARGET_FILE:PVLXSimDecorated>" OTHER_BITS_DLL="${VRN_OTHER_BITS_DLL}")
