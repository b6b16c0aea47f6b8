# The Windows program as a zip (make windows): the executable, the console
# program quillora-say, the media module, the Qt and toolchain DLLs they load,
# Qt's platform plug-in in the folder Qt looks for it in, and Qt's own texts in
# Chinese (Debian's qtbase_zh_CN.qm, the same as the Linux program's) beside the
# program, where it loads them from; nothing else. Unpacked anywhere it is the
# program, which keeps its files beside itself.
set(zip_name Quillora-${PROJECT_VERSION}-win64)
set(zip_stage ${CMAKE_BINARY_DIR}/zip/${zip_name})
set(QUILLORA_WINDOWS_ZIP_FOLDER ${CMAKE_BINARY_DIR} CACHE PATH "Where the zip goes")
set(zip_file ${QUILLORA_WINDOWS_ZIP_FOLDER}/${zip_name}.zip)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
  OUTPUT_VARIABLE libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgcc_s_seh-1.dll
  OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
find_file(libwinpthread libwinpthread-1.dll PATHS /usr/${QUILLORA_MINGW_TRIPLE}/lib NO_DEFAULT_PATH REQUIRED)
# A .qm is the same file on any platform: the host's serves.
find_file(qt_translation qtbase_zh_CN.qm PATHS /usr/share/qt6/translations NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
  REQUIRED)
# The copies in the zip carry no debugging symbols: a quarter of the size.
find_program(mingw_strip ${QUILLORA_MINGW_TRIPLE}-strip REQUIRED)

set(zip_files $<TARGET_FILE:quillora> $<TARGET_FILE:quillora-say> $<TARGET_FILE:quillora_media>
  $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets> ${libstdcxx} ${libgcc} ${libwinpthread})
set(zip_plugin $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>)
set(staged_files ${zip_stage}/platforms/$<TARGET_FILE_NAME:Qt6::QWindowsIntegrationPlugin>)
foreach(file IN LISTS zip_files)
  list(APPEND staged_files ${zip_stage}/$<PATH:GET_FILENAME,${file}>)
endforeach()

add_custom_target(windows_zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/zip ${zip_file}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${zip_stage}/platforms
  COMMAND ${CMAKE_COMMAND} -E copy ${zip_files} ${zip_stage}
  COMMAND ${CMAKE_COMMAND} -E copy ${zip_plugin} ${zip_stage}/platforms
  COMMAND ${mingw_strip} --strip-debug ${staged_files}
  COMMAND ${CMAKE_COMMAND} -E copy ${qt_translation} ${zip_stage}
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/zip ${CMAKE_COMMAND} -E tar cf ${zip_file} --format=zip ${zip_name}
  DEPENDS quillora quillora-say quillora_media
  COMMENT "Packing ${zip_name}.zip"
  VERBATIM)
