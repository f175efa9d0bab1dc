# The string table, one resource per string of the resource list, generated
# from strings.txt.
foreach(entry IN LISTS RES_LIST_string)
    string(REPLACE "," ";" entry "${entry}")
    list(GET entry 2 id)
    set(out ${RESGEN_OUT}/string-${id}.txt)
    add_custom_command(OUTPUT ${out}
        COMMAND tessaly-resgen string ${CMAKE_CURRENT_LIST_DIR}/strings.txt ${id} ${out}
        DEPENDS tessaly-resgen ${CMAKE_CURRENT_LIST_DIR}/strings.txt
        COMMENT "Generating string ${id}" VERBATIM)
    tessaly_resource(STRING ${id} ${out})
endforeach()
