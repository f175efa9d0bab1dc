# The dialog layer: templates, dialog units, controls, keys, data exchange,
# the browse edit, the system menu, message boxes and timers.
tessaly_add_test(NAME platform_ui_test
    SOURCES DialogTemplateTest.cpp DialogTest.cpp DialogQtTest.cpp DataExchangeTest.cpp
            BrowseEditTest.cpp
            ProgressWindowTest.cpp
            UiFixture.h
    LIBS tessaly_platform_ui tessaly_res tessaly_testsupport)
# The file filters of the open and save dialogs are private to the UI
# library; their test includes them from its sources.
target_include_directories(platform_ui_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/src/ui)
