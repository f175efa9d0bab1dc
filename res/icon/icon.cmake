# The application icon (ICON 128): a .ico with a 32 and a 16 pixel image,
# generated from tessaly.txt, and the same images as PNG files for the
# desktop's icon theme.
include(${CMAKE_CURRENT_LIST_DIR}/../tools/resgen.cmake)

set(ico ${RESGEN_OUT}/tessaly.ico)
set(png32 ${RESGEN_OUT}/tessaly-32.png)
set(png16 ${RESGEN_OUT}/tessaly-16.png)
add_custom_command(OUTPUT ${ico} ${png32} ${png16}
    COMMAND tessaly-resgen icon ${CMAKE_CURRENT_LIST_DIR}/tessaly.txt ${ico} 32=${png32} 16=${png16}
    DEPENDS tessaly-resgen ${CMAKE_CURRENT_LIST_DIR}/tessaly.txt
    COMMENT "Generating the application icon" VERBATIM)
tessaly_resource(ICON 128 ${ico})

# The PNGs are built with the resources, since nothing else depends on them.
add_custom_target(tessaly_icon_png ALL DEPENDS ${png32} ${png16})
install(FILES ${png32} DESTINATION share/icons/hicolor/32x32/apps RENAME tessaly.png)
install(FILES ${png16} DESTINATION share/icons/hicolor/16x16/apps RENAME tessaly.png)
