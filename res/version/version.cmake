# The version resource (VERSION 1), made from the project's version.
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.json.in
    ${CMAKE_CURRENT_BINARY_DIR}/generated/version.json @ONLY NEWLINE_STYLE UNIX)
tessaly_resource(VERSION 1 ${CMAKE_CURRENT_BINARY_DIR}/generated/version.json)

