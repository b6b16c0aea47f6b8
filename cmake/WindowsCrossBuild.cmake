# What the mingw-w64 cross build (mingw-w64.cmake) uses in place of the host's
# packages. Debian ships no OpenSSL and no GoogleTest for mingw, so this build
# is the core without the HTTP client, and its tests run under Wine.

# utfcpp is headers only: the host's package serves any target.
find_package(utf8cpp REQUIRED PATHS /usr/lib/x86_64-linux-gnu/cmake/utf8cpp NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)

# GoogleTest built from Debian's source package, linked statically like the rest.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# Tests written for the POSIX side: fork, kill, flock, file modes and key files;
# the UTF-8/GB18030 stand-in for the ANSI code page and the AES marker; POSIX
# error texts; names that differ in case only; extended regular expressions.
# The Windows counterparts of the platform ones are in tests/windows.
set(QUILLORA_POSIX_ONLY_TESTS
  unit_instance unit_protect unit_files unit_textinput crash_safety
  unit_codepage unit_profile unit_synthesis unit_token_cache unit_settings)
