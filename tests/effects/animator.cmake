# The dot-matrix preview animator.
tessaly_add_test(NAME effects_animator_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/MatrixAnimatorTest.cpp
    LIBS tessaly_effects tessaly_test_dibbuilder)
