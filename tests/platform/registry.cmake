tessaly_add_test(NAME registry_test SOURCES registry_test.cpp LIBS tessaly_platform_core
    ENV "XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/registry-config")
