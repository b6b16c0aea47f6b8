# Prints the program's version on standard output, read from the form by the
# function the build reads it with, for the scripts and the Makefile:
#   cmake -P cmake/PrintVersion.cmake
include(${CMAKE_CURRENT_LIST_DIR}/ProgramVersion.cmake)
quillora_read_version(version)
execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${version})
