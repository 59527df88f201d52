# The event-log report; it reads the program's message table of the event log.
vrn_test(NAME log_event_tests SOURCES log_event_tests.cpp)
add_dependencies(log_event_tests VRNCreator)
target_compile_definitions(log_event_tests PRIVATE VRN_PROGRAM_EXE="$<TARGET_FILE:VRNCreator>")
# The log outputs, the shared-memory log buffer and the log manager.
vrn_test(NAME log_tests SOURCES log_file_tests.cpp log_heap_tests.cpp log_mem_tests.cpp log_mgr_tests.cpp)
# log_heap_tests.cpp counts the heap allocations of a logged line through these wrappers.
target_link_options(log_tests PRIVATE -Wl,--wrap=malloc -Wl,--wrap=calloc -Wl,--wrap=realloc)
