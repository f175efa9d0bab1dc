# The Windows release archive (cpack -G ZIP in build-windows): flat, with
# the licence at its top. tessaly-style.exe and its README.txt join it when
# the batch compiler builds for Windows.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
set(CPACK_PACKAGE_NAME tessaly-style)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tessaly developers")
set(CPACK_PACKAGE_FILE_NAME tessaly-style-${PROJECT_VERSION}-win64)
set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
