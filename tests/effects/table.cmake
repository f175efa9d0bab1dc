# The effect table: its default rows, the editor's choices, name look-up and
# file name ownership, and the pictures its rows point at.
tessaly_add_test(NAME effects_table_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/EffectTableTest.cpp
    LIBS tessaly_effecttable tessaly_res tessaly_platform_core)
