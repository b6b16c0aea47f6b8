# What the mingw-w64 cross build (mingw-w64.cmake) uses in place of the host's
# packages. Debian ships no OpenSSL and no GoogleTest for mingw, so this build
# is the core without the HTTP client, and its tests run under Wine.

# utfcpp is headers only: the host's package serves any target.
find_package(utf8cpp REQUIRED PATHS /usr/lib/x86_64-linux-gnu/cmake/utf8cpp NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)

# GoogleTest built from Debian's source package, linked statically like the rest.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# Test programs of the POSIX side alone; the Windows counterparts of the
# platform ones are in tests/windows.
set(QUILLORA_POSIX_ONLY_TESTS
  unit_instance          # fork, flock and the runtime folder's modes
  unit_protect           # the AES form and its key file's modes
  unit_files             # file modes and POSIX error texts
  unit_textinput         # comes with the window; POSIX error texts and modes
  crash_safety           # fork and SIGKILL
  unit_codepage_posix    # the UTF-8/GB18030 stand-in for the ANSI code page
  unit_profile_posix     # that stand-in in profile files
  unit_settings_posix    # that stand-in in a new Config.ini
  unit_token_cache_posix # that stand-in in set.dat, and POSIX error texts
  unit_synthesis_posix)  # names that differ in case only, symbolic links
