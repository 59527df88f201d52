vrn_test(NAME settings_tests SOURCES settings_rules_tests.cpp)
