# The preview widget (drawn on through its device context) and the
# program's code blocks.
tessaly_add_test(NAME platform_dc_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PreviewWidgetTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ProgramCodeTest.cpp
    LIBS tessaly_platform_ui tessaly_dib_core tessaly_test_dibbuilder Qt6::Test)
