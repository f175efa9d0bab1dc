# The dialog tests on the Win32 back end: the same sources as the Linux
# build's platform_ui_test, app_dialog_test and effects_dialogs_test, with
# the scripted host and the Win32 half of the UI driver (real mouse and key
# messages). The tests that read a Qt widget or surface stay Linux-only
# (DialogQtTest, MainDialogQtTest, the preview tests).
set(dialog_test_support
    ${TESTS_DIR}/support/ScriptedUiHost.cpp ${TESTS_DIR}/support/TestApp_win32.cpp
    ${TESTS_DIR}/support/UiDriver_win32.cpp)
set(dialog_test_platform
    ${TESTS_DIR}/platform/DialogTest.cpp ${TESTS_DIR}/platform/DataExchangeTest.cpp
    ${TESTS_DIR}/platform/BrowseEditTest.cpp)
set(dialog_test_app ${TESTS_DIR}/app/StartupTest.cpp ${TESTS_DIR}/app/MainDialogTest.cpp)
# Projects, Write Again and Preview Style: compiled here; linking them for
# Windows wants testing_cfb's ReadWholeFile and WriteWholeFile without libgsf
# (tests/platform/CfbReader.cpp reads compound files with it).
set(dialog_test_app_files
    ${TESTS_DIR}/app/ProjectDialogTest.cpp ${TESTS_DIR}/app/WriteAgainTest.cpp
    ${TESTS_DIR}/app/StylePreviewTest.cpp)
set(dialog_test_effects
    ${TESTS_DIR}/effects/AdvancedDlgTest.cpp ${TESTS_DIR}/effects/EffectDlgTest.cpp)

# Compiled for Windows in every build, linked nowhere: the tests and the
# driver stand on the dialog layer's neutral headers and the window
# manager's, not on Qt.
add_library(windows_dialog_test_objects OBJECT
    ${dialog_test_support} ${dialog_test_platform} ${dialog_test_app} ${dialog_test_app_files}
    ${dialog_test_effects})
target_include_directories(windows_dialog_test_objects PRIVATE ${TESTS_DIR} ${TESTS_DIR}/platform
    ${PROJECT_SOURCE_DIR})
target_link_libraries(windows_dialog_test_objects PRIVATE tessaly_platform_ui tessaly_animator
    tessaly_effecttable tessaly_stylefile tessaly_manifest tessaly_reading tessaly_res
    tessaly_tool tessaly_images nlohmann_json::nlohmann_json GTest::gtest)

# The runs under wine: off until the Win32 back end passes them all (a
# browse button per edit, the editor's check boxes, focus while other wine
# tests run on the same display).
option(TESSALY_WINE_DIALOG_TESTS "Run the dialog tests on the Win32 back end under wine" OFF)
if(TESSALY_WINE_DIALOG_TESTS)
    # The driver's Win32 half on its own, on a dialog the window manager
    # makes from a template of ours.
    tessaly_add_test(NAME windows_ui_driver_test
        SOURCES UiDriverTest.cpp ${TESTS_DIR}/support/UiDriver_win32.cpp
        LIBS tessaly_platform_ui tessaly_platform_core shell32)
    target_include_directories(windows_ui_driver_test PRIVATE ${TESTS_DIR}
        ${PROJECT_SOURCE_DIR}/platform/src/ui)

    add_library(tessaly_windows_testsupport STATIC ${dialog_test_support})
    target_include_directories(tessaly_windows_testsupport PUBLIC ${TESTS_DIR})
    target_link_libraries(tessaly_windows_testsupport PUBLIC tessaly_platform_ui GTest::gtest)

    tessaly_add_test(NAME windows_platform_ui_test
        SOURCES ${dialog_test_platform}
        LIBS tessaly_windows_testsupport tessaly_platform_ui tessaly_res)
    if(TARGET tessaly_app)
        tessaly_add_test(NAME windows_app_dialog_test
            SOURCES ${dialog_test_app}
            LIBS tessaly_app tessaly_windows_testsupport)
    endif()
    if(TARGET tessaly_effects)
        tessaly_add_test(NAME windows_effects_dialogs_test
            SOURCES ${dialog_test_effects}
            LIBS tessaly_effects tessaly_stylefile tessaly_windows_testsupport)
    endif()
endif()
