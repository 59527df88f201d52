# Creation runs and the creation page through the real program with the scanner
# simulator as PVLX.dll.
vrn_e2e(NAME e2e_creation SOURCES creation_run_tests.cpp)
vrn_e2e(NAME e2e_creation_page SOURCES creation_page_tests.cpp)
vrn_e2e(NAME e2e_creation_ja SOURCES creation_locale_tests.cpp ENV "LC_ALL=ja_JP.UTF-8;LANG=ja_JP.UTF-8")
