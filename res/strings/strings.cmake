# The string table, one resource per string, generated from strings.txt.
include(${CMAKE_CURRENT_LIST_DIR}/../tools/resgen.cmake)

foreach(id 101)
    set(out ${RESGEN_OUT}/string-${id}.txt)
    add_custom_command(OUTPUT ${out}
        COMMAND tessaly-resgen string ${CMAKE_CURRENT_LIST_DIR}/strings.txt ${id} ${out}
        DEPENDS tessaly-resgen ${CMAKE_CURRENT_LIST_DIR}/strings.txt
        COMMENT "Generating string ${id}" VERBATIM)
    tessaly_resource(STRING ${id} ${out})
endforeach()
