# What the mingw-w64 cross build (mingw-w64.cmake) uses in place of the host's
# packages. Debian ships no OpenSSL, Qt or GoogleTest for mingw: without a
# Windows SDK (scripts/build-windows-sdk) this build is the core without the
# HTTP client, and its tests run under Wine; with one, it is the whole program.
set(QUILLORA_WINDOWS_SDK "" CACHE PATH "OpenSSL and Qt for Windows, made by scripts/build-windows-sdk")
if(QUILLORA_WINDOWS_SDK)
  list(APPEND CMAKE_FIND_ROOT_PATH ${QUILLORA_WINDOWS_SDK})
  # What is shipped names no folder of the build machine: sources, generated
  # files and the SDK's headers go by their names within their folders, as
  # reproducible builds have them.
  add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/= -ffile-prefix-map=${CMAKE_BINARY_DIR}/=
                      -ffile-prefix-map=${QUILLORA_WINDOWS_SDK}/=)
  # Qt's DLLs bring the toolchain's runtime DLLs with them: the program and
  # its module use those too, so one C++ runtime serves all of them.
  string(REPLACE "-static" "" CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS}")
  # The stack protector's and fortify's library (DebianBuildFlags.cmake) is
  # the exception: linked in, it needs no DLL of its own in the zip.
  string(APPEND CMAKE_CXX_STANDARD_LIBRARIES " -l:libssp.a")

  # OpenSSL is linked in; Qt's build tools (moc, uic, rcc) are the host's.
  set(OPENSSL_ROOT_DIR ${QUILLORA_WINDOWS_SDK})
  set(OPENSSL_USE_STATIC_LIBS TRUE)
  find_package(OpenSSL 3 REQUIRED)
  set(QT_HOST_PATH /usr CACHE PATH "")
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
  # Boost.Asio and Beast are headers only: the host's serve, seen through a
  # folder that holds nothing else of /usr/include.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/boost-headers)
  file(CREATE_LINK /usr/include/boost ${CMAKE_BINARY_DIR}/boost-headers/boost SYMBOLIC)
  add_library(Boost::headers INTERFACE IMPORTED)
  set_target_properties(Boost::headers PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/boost-headers
    INTERFACE_COMPILE_DEFINITIONS "_WIN32_WINNT=0x0601;BOOST_ALL_NO_LIB"
    INTERFACE_LINK_LIBRARIES "ws2_32;mswsock;crypt32")
else()
  # The player module, like the test programs, with the toolchain's runtime
  # linked in.
  string(APPEND CMAKE_MODULE_LINKER_FLAGS " -static")
endif()

# utfcpp is headers only: the host's package serves any target.
find_package(utf8cpp REQUIRED PATHS /usr/lib/x86_64-linux-gnu/cmake/utf8cpp NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)

# So is nlohmann's JSON library, seen as Boost is, through a folder that holds
# nothing else of /usr/include.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/nlohmann-headers)
file(CREATE_LINK /usr/include/nlohmann ${CMAKE_BINARY_DIR}/nlohmann-headers/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/nlohmann-headers)

# CLI11 too, for the console program.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/cli11-headers)
file(CREATE_LINK /usr/include/CLI ${CMAKE_BINARY_DIR}/cli11-headers/CLI SYMBOLIC)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/cli11-headers)

# GoogleTest built from Debian's source package, linked statically like the rest.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# Test programs of the POSIX side alone; the Windows counterparts of the
# platform ones are in tests/wine.
set(QUILLORA_POSIX_ONLY_TESTS
  unit_instance          # fork, flock and the runtime folder's modes
  unit_protect           # the AES form and its key file's modes
  unit_files             # file modes and POSIX error texts
  unit_textinput         # comes with the window; POSIX error texts and modes
  crash_safety           # fork and SIGKILL
  unit_codepage_posix    # the UTF-8/GB18030 stand-in for the ANSI code page
  unit_profile_posix     # that stand-in in profile files
  unit_profile_memory    # counts allocations by glibc's malloc_usable_size
  unit_settings_posix    # that stand-in in a new Config.ini
  unit_token_cache_posix # that stand-in in set.dat, and POSIX error texts
  unit_synthesis_posix   # names that differ in case only, symbolic links
  unit_mp3_join_decoders # lame and the decoders
  unit_subtitle_files    # python3-srt
  unit_mp3_join_memory)  # allocations counted by malloc_usable_size
