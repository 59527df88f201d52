vrn_e2e(NAME e2e_settings SOURCES settings_page_tests.cpp)
vrn_e2e(NAME e2e_settings_ja SOURCES settings_locale_tests.cpp LOCALE ja_JP.UTF-8)
# Serial numbers, machine type names and list sizes from outside, at their limits.
vrn_e2e(NAME e2e_input_limits SOURCES input_limits_tests.cpp)
