# Presentation layer: catalogue and fonts, message box, title bar, main frame.
# The catalogue also runs under a Japanese locale (ANSI code page 932): the texts must
# reach the windows unchanged whatever the code page.
vrn_test(NAME ui_catalogue_tests SOURCES ui_catalogue_tests.cpp ALSO_LOCALE ja_JP.UTF-8)

# The message box through the real window, in both locales.
vrn_test(NAME ui_msgbox_tests SOURCES ui_msgbox_tests.cpp LIBS uidriver RESOURCES GUI
         ALSO_LOCALE ja_JP.UTF-8)

# The dialog templates from the program's resources, and the pages as shown: tab order
# and the labels that name the fields; templates of its own with one fault each.
vrn_test(NAME ui_template_tests SOURCES ui_template_tests.cpp ui_template_tests.rc RESOURCES GUI)

# Title bar and main frame through their real windows.
vrn_test(NAME ui_frame_tests SOURCES ui_frame_tests.cpp LIBS uidriver RESOURCES GUI)

# Not a test: shows one message box for scripts/screenshots.sh.
add_executable(ui_msgbox_demo EXCLUDE_FROM_ALL ui_msgbox_demo.cpp ${CMAKE_SOURCE_DIR}/res/VRNCreator.rc)
target_link_libraries(ui_msgbox_demo PRIVATE vrncore vrn_hooks_test)

# Page switches and message boxes leave no GDI or USER object behind.
vrn_test(NAME ui_resource_tests SOURCES ui_resource_tests.cpp RESOURCES GUI)
