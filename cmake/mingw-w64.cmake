# Cross build for 64-bit Windows with Debian's mingw-w64 (POSIX threads), the
# tests run under Wine:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DQUILLORA_BUILD_UI=OFF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUILLORA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUILLORA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILLORA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUILLORA_MINGW_TRIPLE}-windres)

# Libraries and packages for Windows only; the build's own tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${QUILLORA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread linked in, so Wine looks for no DLL of the
# toolchain.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest and test discovery run each executable through Wine, in a prefix of the
# build's own, quiet.
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
    wine)
