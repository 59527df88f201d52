# Writing the correction table beside a bare create-write-flush of the same bytes (not a test).
add_executable(table_write_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_SOURCE_DIR}/table_write_bench.cpp)
target_link_libraries(table_write_bench PRIVATE vrncore fw_hooks_test)
# The time a full simulated run adds per phase beyond the scanner, from the simulator's trace.
add_executable(run_overhead_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_SOURCE_DIR}/run_overhead_bench.cpp)
target_link_libraries(run_overhead_bench PRIVATE uidriver)
add_dependencies(run_overhead_bench stage)
