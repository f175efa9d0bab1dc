# The resource generator: a host tool built with the program and run by the
# custom commands of the resource parts. Its parsers and encoders are a
# library of their own so that tests can drive them.
include_guard(GLOBAL)

set(RESGEN_DIR ${CMAKE_CURRENT_LIST_DIR})

# A cross build runs the generator of the build machine: the one that
# TESSALY_RESGEN names, or one built natively in a sub-build of its own
# (this folder's CMakeLists.txt, with the build machine's compilers and Qt).
if(CMAKE_CROSSCOMPILING)
    set(TESSALY_RESGEN "" CACHE FILEPATH "tessaly-resgen built for the build machine")
    set(resgen_program "${TESSALY_RESGEN}")
    if(NOT resgen_program)
        include(ExternalProject)
        set(resgen_host ${CMAKE_BINARY_DIR}/resgen-host)
        set(resgen_program ${resgen_host}/tessaly-resgen)
        ExternalProject_Add(tessaly_resgen_host
            SOURCE_DIR ${RESGEN_DIR}
            BINARY_DIR ${resgen_host}
            CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
            BUILD_BYPRODUCTS ${resgen_program}
            INSTALL_COMMAND "")
    endif()
    add_executable(tessaly-resgen IMPORTED GLOBAL)
    set_target_properties(tessaly-resgen PROPERTIES IMPORTED_LOCATION ${resgen_program})
    if(TARGET tessaly_resgen_host)
        add_dependencies(tessaly-resgen tessaly_resgen_host)
    endif()
    set(RESGEN_OUT ${CMAKE_CURRENT_BINARY_DIR}/generated)
    file(MAKE_DIRECTORY ${RESGEN_OUT})
else()
add_library(tessaly_resgen_core STATIC
    ${RESGEN_DIR}/SourceText.cpp ${RESGEN_DIR}/PictureSource.cpp ${RESGEN_DIR}/CellSource.cpp
    ${RESGEN_DIR}/IconSource.cpp ${RESGEN_DIR}/StringSource.cpp ${RESGEN_DIR}/DibEncoder.cpp
    ${RESGEN_DIR}/IcoEncoder.cpp ${RESGEN_DIR}/IdsHeader.cpp ${RESGEN_DIR}/OutputFile.cpp
    ${RESGEN_DIR}/ResourceTable.cpp)
target_include_directories(tessaly_resgen_core PUBLIC ${RESGEN_DIR})

add_executable(tessaly-resgen ${RESGEN_DIR}/main.cpp ${RESGEN_DIR}/PreviewSheet.cpp)
target_link_libraries(tessaly-resgen PRIVATE tessaly_resgen_core Qt6::Gui)

# Where generated resources go.
set(RESGEN_OUT ${CMAKE_CURRENT_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${RESGEN_OUT})
endif()

# tessaly_resource_table(<target> <name> ENTRIES <TYPE>/<id>=<file>... [DEPENDS <file>...])
#
# Compiles the files into a table of resources (tessaly-resgen table) and
# links the table's object file into every program that links <target>,
# directly and not through <target>'s archive, so that the table's start-up
# code, which adds it to the program's resources, is never dropped.
function(tessaly_resource_table target name)
    cmake_parse_arguments(T "" "" "ENTRIES;DEPENDS" ${ARGN})
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
    add_custom_command(OUTPUT ${source}
        COMMAND tessaly-resgen table ${source} ${T_ENTRIES}
        DEPENDS tessaly-resgen ${T_DEPENDS}
        COMMENT "Generating the resource table ${name}" VERBATIM)
    add_library(${name} OBJECT ${source})
    target_link_libraries(${name} PRIVATE tessaly_platform_core)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        target_link_libraries(${target} PRIVATE "$<TARGET_OBJECTS:${name}>")
    else()
        target_link_libraries(${target} INTERFACE "$<TARGET_OBJECTS:${name}>")
    endif()
    add_dependencies(${target} ${name})
endfunction()
