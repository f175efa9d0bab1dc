# The resource generator: a host tool built with the program and run by the
# custom commands of the resource parts. Its parsers and encoders are a
# library of their own so that tests can drive them.
include_guard(GLOBAL)

set(RESGEN_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(tessaly_resgen_core STATIC
    ${RESGEN_DIR}/SourceText.cpp ${RESGEN_DIR}/PictureSource.cpp ${RESGEN_DIR}/CellSource.cpp
    ${RESGEN_DIR}/IconSource.cpp ${RESGEN_DIR}/StringSource.cpp ${RESGEN_DIR}/DibEncoder.cpp
    ${RESGEN_DIR}/IcoEncoder.cpp ${RESGEN_DIR}/IdsHeader.cpp ${RESGEN_DIR}/OutputFile.cpp)
target_include_directories(tessaly_resgen_core PUBLIC ${RESGEN_DIR})

add_executable(tessaly-resgen ${RESGEN_DIR}/main.cpp ${RESGEN_DIR}/PreviewSheet.cpp)
target_link_libraries(tessaly-resgen PRIVATE tessaly_resgen_core Qt6::Gui)

# Where generated resources go.
set(RESGEN_OUT ${CMAKE_CURRENT_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${RESGEN_OUT})
