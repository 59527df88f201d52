# Log lines per second through the log manager beside the bare system calls (not a test).
add_executable(log_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_SOURCE_DIR}/log_bench.cpp)
target_link_libraries(log_bench PRIVATE vrncore vrn_hooks_test)
