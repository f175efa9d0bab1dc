# The dialog layer: templates, dialog units, controls, keys, data exchange,
# the browse edit, the system menu, message boxes and timers.
tessaly_add_test(NAME platform_ui_test
    SOURCES ui_template_test.cpp ui_dialog_test.cpp ui_exchange_test.cpp ui_browse_test.cpp
            ui_fixture.h
    LIBS tessaly_platform_ui tessaly_res tessaly_testsupport)
