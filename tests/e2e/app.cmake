# The machine type entry, in an English and in a Japanese locale.
vrn_e2e(NAME e2e_entry SOURCES entry_tests.cpp)
vrn_e2e(NAME e2e_entry_ja SOURCES entry_tests.cpp ENV "LC_ALL=ja_JP.UTF-8;LANG=ja_JP.UTF-8")
# Start-up with a dialog template taken out of the program's resources.
vrn_e2e(NAME e2e_startup_windows SOURCES startup_windows_tests.cpp)
# What an elevated program must not trust: the clean-up batch file's interpreter, DLLs
# planted beside it or in its current folder, junctions under the data root.
add_library(planted_dll SHARED planted_dll.cpp)
set_target_properties(planted_dll PROPERTIES PREFIX "")
vrn_e2e(NAME e2e_protection SOURCES protection_tests.cpp)
add_dependencies(e2e_protection planted_dll)
target_compile_definitions(e2e_protection PRIVATE VRN_PLANTED_DLL="$<TARGET_FILE:planted_dll>")
