vrn_e2e(NAME e2e_settings SOURCES settings_page_tests.cpp)
