# The cell pictures of the preview grid and the twelve built-in effect
# pictures, generated from the text sources beside this file.
include(${CMAKE_CURRENT_LIST_DIR}/../tools/resgen.cmake)

set(PICTURES_DIR ${CMAKE_CURRENT_LIST_DIR})

# The 5 by 5 cells: bitmap resources, 24 bits per pixel.
foreach(cell 131 132 133)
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

# The PFF ids do not follow the bitmap ids: TRAVEL 164, PSERVICE 184, MENTAL 185.
tessaly_effect_picture(ROOM     143 161  16 room.txt)
tessaly_effect_picture(NETGET   136 158 160 netget.txt)
tessaly_effect_picture(PROBLEM  137 159  32 problem.txt)
tessaly_effect_picture(QMARK    138 160  16 qmark.txt)
tessaly_effect_picture(WARN     134 156  16 warn.txt)
tessaly_effect_picture(LOGIN    135 157  16 login.txt)
tessaly_effect_picture(ENDAPP   141 163 464 endapp.txt)
tessaly_effect_picture(TIP      140 162  16 tip.txt)
tessaly_effect_picture(MENTAL   165 185  16 qmark.txt)
tessaly_effect_picture(PSERVICE 166 184  16 qmark.txt)
tessaly_effect_picture(WIZARD   169 186  16 qmark.txt)
tessaly_effect_picture(TRAVEL   167 164  16 qmark.txt)
