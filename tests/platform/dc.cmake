# The device context, the preview widget and the program's code blocks.
tessaly_add_test(NAME platform_dc_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/DeviceContextTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PreviewWidgetTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ProgramCodeTest.cpp
    LIBS tessaly_platform_ui tessaly_test_dibbuilder Qt6::Test)
# The code tests look main up by name, so the test program exports it.
set_target_properties(platform_dc_test PROPERTIES ENABLE_EXPORTS ON)
