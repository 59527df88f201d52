# The creation run with an in-process scanner, the table file, and the real library
# loader against the scanner simulator.
vrn_test(NAME creation_run_tests SOURCES creation_run_tests.cpp creation_table_file_tests.cpp)

# A library that offers only some of the nine operations.
add_library(creation_partial_pvlx SHARED creation_partial_pvlx.cpp)
set_target_properties(creation_partial_pvlx PROPERTIES PREFIX "")
target_link_options(creation_partial_pvlx PRIVATE -Wl,--kill-at)

vrn_test(NAME creation_library_tests SOURCES creation_library_tests.cpp)
add_dependencies(creation_library_tests PVLXSim PVLXSimDecorated creation_partial_pvlx other_bits_pvlx)
target_compile_definitions(creation_library_tests PRIVATE
  PVLXSIM_DLL="$<TARGET_FILE:PVLXSim>" PARTIAL_DLL="$<TARGET_FILE:creation_partial_pvlx>"
  DECORATED_DLL="$<TARGET_FILE:PVLXSimDecorated>" OTHER_BITS_DLL="${VRN_OTHER_BITS_DLL}"
  OTHER_BITS=${VRN_OTHER_BITS})

# The creation page: its decisions as tables (the destination, the status row, the pause's
# length), and its real window in the test process.
vrn_test(NAME creation_page_tests
  SOURCES creation_destination_tests.cpp creation_status_line_tests.cpp creation_phase_pause_tests.cpp)
vrn_test(NAME creation_page_window_tests SOURCES creation_page_window_tests.cpp RESOURCES GUI)

# The library in a process of its own, without the process: the frames, the host's command
# line, the decision by [LIBRARY_HOST], the simulator's faults, and the run when its host
# fails a call; the hosted library with the real host program (which it starts).
vrn_test(NAME creation_host_tests SOURCES creation_host_tests.cpp ${CMAKE_SOURCE_DIR}/simulator/SimFaults.cpp)
add_dependencies(creation_host_tests ${VRN_HOST} PVLXSim)
target_compile_definitions(creation_host_tests PRIVATE HOST_EXE="$<TARGET_FILE:${VRN_HOST}>"
  HOST_NAME="$<TARGET_FILE_NAME:${VRN_HOST}>" PVLXSIM_DLL="$<TARGET_FILE:PVLXSim>")
