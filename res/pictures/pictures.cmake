# The cell pictures of the preview grid and the twelve built-in effect
# pictures of the resource list, generated from the text sources beside this
# file.
set(PICTURES_DIR ${CMAKE_CURRENT_LIST_DIR})

# The 5 by 5 cells: bitmap resources, 24 bits per pixel.
foreach(entry IN LISTS RES_LIST_cell)
    string(REPLACE "," ";" entry "${entry}")
    list(GET entry 2 cell)
    set(out ${RESGEN_OUT}/cell-${cell}.dib)
    add_custom_command(OUTPUT ${out}
        COMMAND tessaly-resgen cell ${PICTURES_DIR}/cells.txt ${cell} ${out}
        DEPENDS tessaly-resgen ${PICTURES_DIR}/cells.txt
        COMMENT "Generating cell picture ${cell}" VERBATIM)
    tessaly_resource(BITMAP ${cell} ${out})
endforeach()

# tessaly_effect_picture(<name> <bitmap id> <PFF id> <width> <source>)
# One picture, twice: a packed DIB as bitmap resource and a BMP file as "PFF".
function(tessaly_effect_picture name bitmapId pffId width source)
    set(dib ${RESGEN_OUT}/effect-${bitmapId}.dib)
    set(bmp ${RESGEN_OUT}/effect-${pffId}.bmp)
    add_custom_command(OUTPUT ${dib} ${bmp}
        COMMAND tessaly-resgen picture ${PICTURES_DIR}/${source} ${width} ${dib} ${bmp}
        DEPENDS tessaly-resgen ${PICTURES_DIR}/${source}
        COMMENT "Generating effect picture ${name}" VERBATIM)
    tessaly_resource(BITMAP ${bitmapId} ${dib})
    tessaly_resource(PFF ${pffId} ${bmp})
endfunction()

# One effect picture of the resource list:
# effect <name> <bitmap id> <PFF id> <width> <source>.
foreach(entry IN LISTS RES_LIST_effect)
    string(REPLACE "," ";" entry "${entry}")
    list(SUBLIST entry 1 5 args)
    tessaly_effect_picture(${args})
endforeach()
