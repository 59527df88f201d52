# Writing the correction table beside a bare create-write-flush of the same bytes (not a test).
add_executable(table_write_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_SOURCE_DIR}/table_write_bench.cpp)
target_link_libraries(table_write_bench PRIVATE vrncore vrn_hooks_test)
# The time a full simulated run adds per phase beyond the scanner, from the simulator's trace.
add_executable(run_overhead_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_SOURCE_DIR}/run_overhead_bench.cpp)
target_link_libraries(run_overhead_bench PRIVATE uidriver)
add_dependencies(run_overhead_bench stage)
# The library host's cost: a status call's round trip through the host beside the same call
# in the process, and a whole simulated run with [LIBRARY_HOST] MODE=ALWAYS beside NEVER.
add_executable(host_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_SOURCE_DIR}/host_bench.cpp)
target_link_libraries(host_bench PRIVATE vrncore uidriver vrn_hooks_test)
add_dependencies(host_bench stage)
