# "Write Style File" through the main dialog, read back with libgsf and
# python3-olefile. Each test points TMPDIR and the settings folder at a fresh
# folder of its own; the folder here only keeps the very first settings look-
# up away from the user's own.
tessaly_add_test(NAME app_compile_test
    SOURCES CompileDialogTest.cpp ProjectDialogTest.cpp WriteAgainTest.cpp StylePreviewTest.cpp
            CompileDialogFixture.h
            AppFixture.h
    LIBS tessaly_app tessaly_manifest tessaly_tool tessaly_testsupport tessaly_test_stylereadback
         tessaly_test_picturefiles nlohmann_json::nlohmann_json
    ENV "XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/compile-config")

# The same as a user does it: the real program on a virtual X server, typed
# into with xdotool (two runs to one path, the second answering the question
# before the file is replaced), against the batch compiler; about 3 seconds.
add_test(NAME app_compile_e2e_xvfb
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e-xvfb.sh $<TARGET_FILE:tessaly>
        $<TARGET_FILE:tessaly-style> ${PROJECT_SOURCE_DIR}
        ${CMAKE_CURRENT_BINARY_DIR}/e2e-filled-dialog.png)
set_tests_properties(app_compile_e2e_xvfb PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 90
    RESOURCE_LOCK xvfb)

# A project on a virtual X server with real keys: "tessaly PROJECT", a write
# that matches the batch compiler's, an effect edit, Ctrl+S, a second write
# that matches the batch compiler's style file of the saved project.
add_test(NAME app_project_e2e_xvfb
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/project-e2e-xvfb.sh $<TARGET_FILE:tessaly>
        $<TARGET_FILE:tessaly-style> ${PROJECT_SOURCE_DIR}
        ${CMAKE_CURRENT_BINARY_DIR}/project-e2e-dialog.png)
set_tests_properties(app_project_e2e_xvfb PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 100
    RESOURCE_LOCK xvfb)

# "Write Again" (Ctrl+R) and "Write again when a file changes" in the real
# program with real keys, timers and file notices, against the batch
# compiler; about 2 seconds.
add_test(NAME app_write_again_e2e_xvfb
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/write-again-e2e-xvfb.sh $<TARGET_FILE:tessaly>
        $<TARGET_FILE:tessaly-style> ${PROJECT_SOURCE_DIR}
        ${CMAKE_CURRENT_BINARY_DIR}/write-again-e2e-dialog.png)
set_tests_properties(app_write_again_e2e_xvfb PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 90
    RESOURCE_LOCK xvfb)
