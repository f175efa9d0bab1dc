# The effect list and the effect editor with its preview, driven through the
# scripted UI host; the end-to-end test reads the style file back with libgsf.
tessaly_add_test(NAME effects_dialogs_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AdvancedDlgTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/EffectDlgTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/EffectPreviewTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/EffectPreviewAreaTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/EffectPreviewMenuTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/EffectPictureWatchTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/EffectDialogsFixture.h
            ${CMAKE_CURRENT_LIST_DIR}/EffectPreviewFixture.h
    LIBS tessaly_effects tessaly_stylefile tessaly_test_stylereadback tessaly_testsupport
         tessaly_test_dibbuilder tessaly_test_picturefiles)

# "Advanced..." in the main dialog and the next "Write Style File".
tessaly_add_test(NAME effects_dialogs_app_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AdvancedDlgAppTest.cpp ${CMAKE_CURRENT_LIST_DIR}/EffectDialogsFixture.h
    LIBS tessaly_app tessaly_test_stylereadback tessaly_testsupport tessaly_test_dibbuilder
    ENV "XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/dialogs-config")
