# The log outputs, the shared-memory log buffer and the log manager.
vrn_test(NAME log_tests SOURCES log_file_tests.cpp log_mem_tests.cpp log_mgr_tests.cpp main.cpp)
