# The movable global memory blocks and their resource handles.
tessaly_add_test(NAME platform_memory_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/GlobalMemoryTest.cpp
    LIBS tessaly_platform_core tessaly_platform_test_hooks)
# One resource of the test's own, as the program's resources are stored.
tessaly_resource_table(platform_memory_test memory_test_resources
    ENTRIES TESTDATA/7=${CMAKE_CURRENT_LIST_DIR}/memory_resource.txt
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/memory_resource.txt)
