# The application icon of the resource list: a .ico with a 32 and a 16 pixel
# image, generated from tessaly.txt, and PNG files of it at the sizes desktops use
# for the icon theme (sizes the art has no image of are scaled from it).
set(TESSALY_ICON_SIZES 16 22 24 32 48 64 128 256)
list(GET RES_LIST_icon 0 entry)
string(REPLACE "," ";" entry "${entry}")
list(GET entry 2 icon_id)
list(GET entry 3 icon_file)
set(icon_source ${CMAKE_CURRENT_LIST_DIR}/${icon_file})
set(ico ${RESGEN_OUT}/tessaly.ico)
set(pngs "")
set(png_args "")
foreach(size ${TESSALY_ICON_SIZES})
    set(png ${RESGEN_OUT}/icons/${size}x${size}/tessaly.png)
    list(APPEND pngs ${png})
    list(APPEND png_args ${size}=${png})
    if(NOT TESSALY_WINDOWS) # the icon theme is the Linux desktop's
        install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endif()
endforeach()
file(MAKE_DIRECTORY ${RESGEN_OUT}/icons)
foreach(size ${TESSALY_ICON_SIZES})
    file(MAKE_DIRECTORY ${RESGEN_OUT}/icons/${size}x${size})
endforeach()
add_custom_command(OUTPUT ${ico} ${pngs}
    COMMAND tessaly-resgen icon ${icon_source} ${ico} ${png_args}
    DEPENDS tessaly-resgen ${icon_source}
    COMMENT "Generating the application icon" VERBATIM)
tessaly_resource(ICON ${icon_id} ${ico})
# The same file is the Windows program's icon (app/tessaly.rc).
set_property(GLOBAL PROPERTY TESSALY_ICO ${ico})
add_custom_target(tessaly_icon_ico DEPENDS ${ico})

# The PNGs are built with the resources, since nothing else depends on them.
add_custom_target(tessaly_icon_png ALL DEPENDS ${pngs})

# docs/icon-sizes.png: the theme's icons side by side on a light and a dark
# ground (cmake --build build --target tessaly_icon_sheet).
add_custom_target(tessaly_icon_sheet
    COMMAND tessaly-resgen iconsheet ${icon_source} ${PROJECT_SOURCE_DIR}/docs/icon-sizes.png
        ${TESSALY_ICON_SIZES}
    DEPENDS tessaly-resgen ${icon_source}
    COMMENT "Drawing docs/icon-sizes.png" VERBATIM)
