# The machine type entry, in an English and in a Japanese locale.
vrn_e2e(NAME e2e_entry SOURCES entry_tests.cpp)
vrn_e2e(NAME e2e_entry_ja SOURCES entry_tests.cpp ENV "LC_ALL=ja_JP.UTF-8;LANG=ja_JP.UTF-8")
# Start-up with a dialog template taken out of the program's resources.
vrn_e2e(NAME e2e_startup_windows SOURCES startup_windows_tests.cpp)
