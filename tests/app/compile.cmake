# "Write Style File" through the main dialog, read back with libgsf and
# python3-olefile. Each test points TMPDIR and the settings folder at a fresh
# folder of its own; the folder here only keeps the very first settings look-
# up away from the user's own.
tessaly_add_test(NAME app_compile_test
    SOURCES compile_dialog_test.cpp compile_fixture.h app_fixture.h
    LIBS tessaly_app tessaly_testsupport tessaly_test_stylereadback
    ENV "XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/compile-config")
