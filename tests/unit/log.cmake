# The folders, the version text and the event log.
vrn_test(NAME log_folders_tests SOURCES log_folders_tests.cpp)
# It reads the program's message table of the event log.
add_dependencies(log_folders_tests VRNCreator)
target_compile_definitions(log_folders_tests PRIVATE VRN_PROGRAM_EXE="$<TARGET_FILE:VRNCreator>")
# Both make folders of the data roots, which e2e_protection replaces by links for a while.
set_tests_properties(${VRN_ARCH}.log_folders_tests PROPERTIES RESOURCE_LOCK dataroot)
# The log outputs, the shared-memory log buffer and the log manager.
vrn_test(NAME log_tests SOURCES log_file_tests.cpp log_heap_tests.cpp log_mem_tests.cpp log_mgr_tests.cpp)
# log_heap_tests.cpp counts the heap allocations of a logged line through these wrappers.
target_link_options(log_tests PRIVATE -Wl,--wrap=malloc -Wl,--wrap=calloc -Wl,--wrap=realloc)
