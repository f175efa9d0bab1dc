# The dialog tests on the Win32 back end, run under wine: the same sources as
# the Linux build's platform_ui_test, app_dialog_test, app_compile_test (less
# the compile tests that read the style file back with libgsf) and
# effects_dialogs_test, with the scripted host and the Win32 half of the UI
# driver (real mouse and key messages). The tests that read a Qt widget or
# surface stay Linux-only (DialogQtTest, MainDialogQtTest, the preview tests).
#
# The active window and the focus are the wine server's, one for all the
# processes of a prefix whatever their X display: the tests that make
# windows take the lock "wine_desktop", so no other window takes the focus
# from theirs while they run.
set(dialog_test_support
    ${TESTS_DIR}/support/ScriptedUiHost.cpp ${TESTS_DIR}/support/TestApp_win32.cpp
    ${TESTS_DIR}/support/UiDriver_win32.cpp)
set(dialog_test_platform
    ${TESTS_DIR}/platform/DialogTest.cpp ${TESTS_DIR}/platform/DataExchangeTest.cpp
    ${TESTS_DIR}/platform/BrowseEditTest.cpp)
set(dialog_test_app ${TESTS_DIR}/app/StartupTest.cpp ${TESTS_DIR}/app/MainDialogTest.cpp)
# Projects, Write Again and Preview Style: files written through the main
# dialog, compared with what the batch compiler's code writes (whole files
# in and out: tests/platform/WholeFile.cpp, no compound-file reader).
set(dialog_test_app_files
    ${TESTS_DIR}/app/ProjectDialogTest.cpp ${TESTS_DIR}/app/WriteAgainTest.cpp
    ${TESTS_DIR}/app/StylePreviewTest.cpp ${TESTS_DIR}/platform/WholeFile.cpp)
set(dialog_test_effects
    ${TESTS_DIR}/effects/AdvancedDlgTest.cpp ${TESTS_DIR}/effects/EffectDlgTest.cpp)

# The driver's Win32 half on its own, on a dialog the window manager makes
# from a template of ours.
tessaly_add_test(NAME windows_ui_driver_test
    SOURCES UiDriverTest.cpp ${TESTS_DIR}/support/UiDriver_win32.cpp
    LIBS tessaly_platform_ui tessaly_platform_core shell32
    RESOURCE_LOCK wine_desktop)
target_include_directories(windows_ui_driver_test PRIVATE ${TESTS_DIR}
    ${PROJECT_SOURCE_DIR}/platform/src/ui)

add_library(tessaly_windows_testsupport STATIC ${dialog_test_support})
target_include_directories(tessaly_windows_testsupport PUBLIC ${TESTS_DIR})
target_link_libraries(tessaly_windows_testsupport PUBLIC tessaly_platform_ui GTest::gtest)

tessaly_add_test(NAME windows_platform_ui_test
    SOURCES ${dialog_test_platform}
    LIBS tessaly_windows_testsupport tessaly_platform_ui tessaly_res
    RESOURCE_LOCK wine_desktop)
if(TARGET tessaly_app)
    tessaly_add_test(NAME windows_app_dialog_test
        SOURCES ${dialog_test_app}
        LIBS tessaly_app tessaly_windows_testsupport
        RESOURCE_LOCK wine_desktop)
    tessaly_add_test(NAME windows_app_files_test
        SOURCES ${dialog_test_app_files}
        LIBS tessaly_app tessaly_manifest tessaly_tool tessaly_windows_testsupport
             nlohmann_json::nlohmann_json
        RESOURCE_LOCK wine_desktop)
    target_include_directories(windows_app_files_test PRIVATE ${TESTS_DIR}/platform)
endif()
if(TARGET tessaly_effects)
    tessaly_add_test(NAME windows_effects_dialogs_test
        SOURCES ${dialog_test_effects}
        LIBS tessaly_effects tessaly_stylefile tessaly_windows_testsupport
        RESOURCE_LOCK wine_desktop)
endif()
