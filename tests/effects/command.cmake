# The batch compiler's preview command against the editor's own surface.
tessaly_add_test(NAME effects_preview_command_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PreviewCommandTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/EffectDialogsFixture.h ${CMAKE_CURRENT_LIST_DIR}/EffectPreviewFixture.h
    LIBS tessaly_effects tessaly_testsupport tessaly_test_dibbuilder)
target_compile_definitions(effects_preview_command_test PRIVATE
    TESSALY_STYLE_BIN="$<TARGET_FILE:tessaly-style>")
add_dependencies(effects_preview_command_test tessaly-style)
