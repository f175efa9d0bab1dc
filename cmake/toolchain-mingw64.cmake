# Cross build for 64-bit Windows with Debian's mingw-w64 (the POSIX threads
# variant, which std::thread needs). Programs link their C and C++ runtimes
# and winpthread statically: each is one .exe without DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TESSALY_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TESSALY_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TESSALY_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TESSALY_MINGW}-windres)
set(CMAKE_AR ${TESSALY_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${TESSALY_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers of the target only: Debian's mingw packages, and
# the static libpng and giflib that scripts/build-mingw-deps.sh puts into
# TESSALY_MINGW_DEPS (a prefix; the preset names it).
set(CMAKE_FIND_ROOT_PATH /usr/${TESSALY_MINGW})
if(DEFINED ENV{TESSALY_MINGW_DEPS})
    set(TESSALY_MINGW_DEPS "$ENV{TESSALY_MINGW_DEPS}")
endif()
if(TESSALY_MINGW_DEPS)
    list(PREPEND CMAKE_FIND_ROOT_PATH ${TESSALY_MINGW_DEPS})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# zlib's static archive, not its DLL's import library (the platform files
# of CMake put import libraries first).
set(ZLIB_USE_STATIC_LIBS ON)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# A release program without its symbols (about half the size).
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
# GCC 12 warns wrongly of overlapping copies in "text" + std::string at -O2
# (GCC bug 105329, fixed in GCC 13); Linux's GCC 12 does not.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
# Windows 10's calls (FileRenameInfo, ReOpenFile, the UTF-8 code page).
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE)
