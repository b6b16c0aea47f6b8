# The flags Debian builds its packages with, as dpkg-buildflags gives them at
# configure time, for every target of the build: _FORTIFY_SOURCE, the strong
# stack protector and format checks when compiling (and the source folder
# named "." in what is compiled, as reproducible builds have it), and on Linux
# a relocation table made read-only once every symbol is bound at start (relro
# and now).
# hardening=+all is what adds "now" (and PIE, which the compiler already
# makes); -g and -O2 are left out, so the build type still chooses the
# optimisation and the debugging information. A mingw-w64 build takes the
# compiler's part alone: relro and now are ELF's, and the Windows linker's own
# defaults (ASLR, DEP) stand for them. A machine without dpkg-buildflags
# builds without them.
find_program(QUILLORA_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT QUILLORA_DPKG_BUILDFLAGS)
  message(STATUS "dpkg-buildflags not found: built without Debian's hardening flags")
  return()
endif()

# quillora_debian_flags(VARIABLE out): one of dpkg-buildflags' variables
# (CPPFLAGS, CXXFLAGS, LDFLAGS).
function(quillora_debian_flags variable out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all "DEB_${variable}_MAINT_STRIP=-g -O2"
            ${QUILLORA_DPKG_BUILDFLAGS} --get ${variable}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "${flags}" PARENT_SCOPE)
endfunction()

quillora_debian_flags(CPPFLAGS debian_cppflags)
quillora_debian_flags(CXXFLAGS debian_cxxflags)
# On the link line too, where mingw-w64's compiler adds the stack protector's
# and fortify's library (libssp) for them.
string(APPEND CMAKE_CXX_FLAGS " ${debian_cppflags} ${debian_cxxflags}")
if(NOT MINGW)
  quillora_debian_flags(LDFLAGS debian_ldflags)
  foreach(kind EXE SHARED MODULE)
    string(APPEND CMAKE_${kind}_LINKER_FLAGS " ${debian_ldflags}")
  endforeach()
endif()
message(STATUS "Debian's build flags: ${debian_cppflags} ${debian_cxxflags} ${debian_ldflags}")
