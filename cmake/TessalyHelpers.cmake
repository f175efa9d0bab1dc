# tessaly_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [ENV <VAR=value...>]
#                  [RESOURCE_LOCK <name>] [TEST_FILTER <gtest filter>])
#
# Builds one GoogleTest executable and registers each of its tests with CTest
# (with RESOURCE_LOCK, none of them runs beside another test holding it,
# and under an emulator the program is one test; with TEST_FILTER, only the
# tests the filter lets through).
# Widget tests run on the offscreen platform, so no display is needed.
include(GoogleTest)

function(tessaly_add_test)
    cmake_parse_arguments(T "" "NAME;RESOURCE_LOCK;TEST_FILTER" "SOURCES;LIBS;ENV" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    if(NOT TESSALY_TEST_MAIN)
        set(TESSALY_TEST_MAIN GTest::gtest_main)
    endif()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock ${TESSALY_TEST_MAIN})
    target_compile_definitions(${T_NAME} PRIVATE
        TESSALY_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
        TESSALY_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        TESSALY_BINARY_DIR="${PROJECT_BINARY_DIR}")
    # Extra variables are set by the test binary itself before main runs:
    # list-valued test properties do not survive test discovery intact.
    if(T_ENV)
        list(JOIN T_ENV "|" joined)
        target_sources(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/TestEnvironment.cpp)
        target_compile_definitions(${T_NAME} PRIVATE TESSALY_TEST_ENV="${joined}")
    endif()
    set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    if(T_RESOURCE_LOCK)
        list(APPEND properties RESOURCE_LOCK ${T_RESOURCE_LOCK})
    endif()
    if(T_RESOURCE_LOCK AND CMAKE_CROSSCOMPILING)
        # Under an emulator every process start costs seconds (a wine
        # process), and tests that hold a lock run one at a time: the whole
        # program is one test, its cases in one process.
        set(filter)
        if(T_TEST_FILTER)
            set(filter --gtest_filter=${T_TEST_FILTER})
        endif()
        add_test(NAME ${T_NAME} COMMAND ${T_NAME} ${filter})
        set_tests_properties(${T_NAME} PROPERTIES ${properties})
        return()
    endif()
    set(filter)
    if(T_TEST_FILTER)
        set(filter TEST_FILTER ${T_TEST_FILTER})
    endif()
    gtest_discover_tests(${T_NAME} ${filter}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 30 # a first wine process on a busy machine takes seconds
        PROPERTIES ${properties})
endfunction()

# tessaly_library(<name> SOURCES <files...> LIBS <targets...> [INCLUDE <dir>] [MOC])
#
# One folder's static library. Its headers are found from the folder above
# (as "folder/Header.h") unless INCLUDE names another directory. MOC runs
# Qt's meta-object compiler, for the folders that declare a Q_OBJECT class.
function(tessaly_library name)
    cmake_parse_arguments(L "MOC" "INCLUDE" "SOURCES;LIBS" ${ARGN})
    if(NOT L_INCLUDE)
        set(L_INCLUDE ${CMAKE_CURRENT_SOURCE_DIR}/..)
    endif()
    add_library(${name} STATIC ${L_SOURCES})
    target_include_directories(${name} PUBLIC ${L_INCLUDE})
    target_link_libraries(${name} PUBLIC ${L_LIBS})
    if(L_MOC)
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
    endif()
endfunction()

# tessaly_write_layers(<file>)
#
# Writes, at generate time, every library and executable of the tree with its
# folder, its sources and the targets it links, one JSON object: the input of
# the layering test, which checks that each source includes only headers of
# its own target and of the targets that target links.
function(tessaly_write_layers file)
    set(targets "")
    set(dirs ${PROJECT_SOURCE_DIR})
    while(dirs)
        list(POP_FRONT dirs dir)
        get_property(here DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
        list(APPEND targets ${here})
        get_property(below DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
        list(APPEND dirs ${below})
    endwhile()
    set(entries "")
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE|INTERFACE_LIBRARY)$")
            continue()
        endif()
        set(dir "$<TARGET_PROPERTY:${target},SOURCE_DIR>")
        set(sources "$<JOIN:$<TARGET_PROPERTY:${target},SOURCES>,\",\">")
        set(links "$<JOIN:$<TARGET_PROPERTY:${target},LINK_LIBRARIES>,\",\">")
        set(includes "$<JOIN:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,\",\">")
        if(type STREQUAL "INTERFACE_LIBRARY")
            set(sources "")
            set(links "$<JOIN:$<TARGET_PROPERTY:${target},INTERFACE_LINK_LIBRARIES>,\",\">")
            set(includes "")
        endif()
        list(APPEND entries
            "\"${target}\": {\"type\": \"${type}\", \"dir\": \"${dir}\", \"sources\": [\"${sources}\"], \"links\": [\"${links}\"], \"includes\": [\"${includes}\"]}")
    endforeach()
    list(JOIN entries ",\n" body)
    file(GENERATE OUTPUT ${file} CONTENT "{\n${body}\n}\n")
endfunction()
