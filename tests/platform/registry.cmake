# The registry wrapper over the settings file.
tessaly_add_test(NAME platform_registry_test SOURCES RegistryTest.cpp LIBS tessaly_platform_core)
