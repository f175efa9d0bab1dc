# The registry wrapper over the settings file (the desktop program's, on Qt).
tessaly_add_test(NAME platform_registry_test SOURCES RegistryTest.cpp LIBS tessaly_platform_ui)
