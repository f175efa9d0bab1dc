# The movable global memory blocks and their resource handles.
tessaly_add_test(NAME platform_memory_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/GlobalMemoryTest.cpp
    LIBS tessaly_platform_core)
# One resource of the test's own, as the program's resources are stored.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/memory_resource.txt
    PROPERTIES QT_RESOURCE_ALIAS "TESTDATA/7")
qt_add_resources(platform_memory_test "memory_test_resources" PREFIX "/res"
    BASE ${CMAKE_CURRENT_LIST_DIR} OPTIONS --no-compress
    FILES ${CMAKE_CURRENT_LIST_DIR}/memory_resource.txt)
