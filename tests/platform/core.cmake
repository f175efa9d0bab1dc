# Tests of the platform core: code page, temporary files, the output
# file, file reading, streams over descriptors and paths.
# The compound-file reader is shared with the style file tests.
add_library(tessaly_test_cfbreader STATIC CfbReader.cpp CfbReader.h WholeFile.cpp)
target_include_directories(tessaly_test_cfbreader PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tessaly_test_cfbreader PUBLIC PkgConfig::GSF)

tessaly_add_test(NAME platform_core_test
    SOURCES CodePageTest.cpp TempFileTest.cpp OutputFileTest.cpp FileReaderTest.cpp
            FileStreamTest.cpp FilePathTest.cpp ProcessorsTest.cpp FileWatcherTest.cpp
    LIBS tessaly_platform_core tessaly_platform_test_hooks tessaly_stylefile_core
         tessaly_test_cfbreader Qt6::Core)
