# Start-up and shutdown.
vrn_e2e(NAME e2e_startup SOURCES startup_tests.cpp)
# The shortest proof that the program starts and ends: a direct start to the main frame.
# It is all of the end-to-end tests that an emulated 32-bit run can afford.
vrn_test_run(NAME e2e_smoke PROGRAM e2e_startup ARGS --gtest_filter=Startup.CompleteOptions* GUI TIMEOUT 900)
set_tests_properties(${VRN_ARCH}.e2e_smoke PROPERTIES LABELS smoke)
# The machine type entry, in an English and in a Japanese locale.
vrn_e2e(NAME e2e_entry SOURCES entry_tests.cpp ALSO_LOCALE ja_JP.UTF-8)
# Start-up with a dialog template taken out of the program's resources.
vrn_e2e(NAME e2e_startup_windows SOURCES startup_windows_tests.cpp)
# What an elevated program must not trust: the clean-up batch file's interpreter, DLLs
# planted beside it or in its current folder, junctions under the data root.
add_library(planted_dll SHARED planted_dll.cpp)
set_target_properties(planted_dll PROPERTIES PREFIX "")
vrn_e2e(NAME e2e_protection SOURCES protection_tests.cpp)
add_dependencies(e2e_protection planted_dll)
# A scanner library that loads a DLL of its own by name.
add_library(pvlx_loader SHARED pvlx_loader.cpp)
set_target_properties(pvlx_loader PROPERTIES PREFIX "")
add_dependencies(e2e_protection pvlx_loader)
target_compile_definitions(e2e_protection PRIVATE VRN_PLANTED_DLL="$<TARGET_FILE:planted_dll>"
                           VRN_PVLX_LOADER_DLL="$<TARGET_FILE:pvlx_loader>")
# It puts links in the place of the data root's folders on drive D:: no other test may
# use the data roots meanwhile.
set_tests_properties(${VRN_ARCH}.e2e_protection PROPERTIES RESOURCE_LOCK "desktop;dataroot")
