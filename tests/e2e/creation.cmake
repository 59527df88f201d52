# Creation runs and the creation page through the real program with the scanner
# simulator as PVLX.dll.
vrn_e2e(NAME e2e_creation SOURCES creation_run_tests.cpp)
vrn_e2e(NAME e2e_creation_page SOURCES creation_page_tests.cpp)
