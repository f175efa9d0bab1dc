# The Windows release archive (cpack -G ZIP in build-windows):
# tessaly-<version>-win64.zip, flat: tessaly-style.exe and, where it
# builds, tessaly.exe (installed to the top, CMAKE_INSTALL_BINDIR "." in the
# windows preset), the licence, and
# README.txt with the commands, which is the program's own --help, run under
# the emulator (wine) at build time.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
if(TARGET tessaly-style AND CMAKE_CROSSCOMPILING_EMULATOR)
    set(readme ${CMAKE_CURRENT_BINARY_DIR}/README.txt)
    add_custom_command(OUTPUT ${readme}
        COMMAND ${CMAKE_COMMAND} -E echo "Tessaly ${PROJECT_VERSION} for Windows: tessaly.exe is the desktop program, tessaly-style.exe the batch compiler, whose commands follow." > ${readme}
        COMMAND ${CMAKE_COMMAND} -E echo "" >> ${readme}
        COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:tessaly-style> --help >> ${readme}
        DEPENDS tessaly-style
        COMMENT "Writing README.txt of the Windows archive" VERBATIM)
    add_custom_target(tessaly_windows_readme ALL DEPENDS ${readme})
    install(FILES ${readme} DESTINATION .)
endif()
set(CPACK_PACKAGE_NAME tessaly)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tessaly developers")
set(CPACK_PACKAGE_FILE_NAME tessaly-${PROJECT_VERSION}-win64)
set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
