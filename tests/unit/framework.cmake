# The framework layer itself: routing, exceptions, modal loops, EndDialog, creation
# failures. Its own application object and dialog template, none of the program's.
vrn_test(NAME framework_tests SOURCES framework_tests.cpp framework_tests.rc LIBS uidriver GUI OWN_MAIN)
