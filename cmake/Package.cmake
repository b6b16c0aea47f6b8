# Where `cmake --install` puts the program, and the Debian package made of
# that (make package). The program and its media module stay together in a
# folder of their own, since the program loads the module from beside itself;
# the marker there makes the installed copy keep each user's files in the
# user's data folder (platform/files/ProgramFolder.h).
set(program_dir lib/quillora)
install(TARGETS quillora RUNTIME DESTINATION ${program_dir})
install(TARGETS quillora_media LIBRARY DESTINATION ${program_dir})
install(FILES ${CMAKE_SOURCE_DIR}/resources/linux/installed-copy DESTINATION ${program_dir})

# bin/quillora, a relative link, so that it holds under any prefix.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
file(CREATE_LINK ../${program_dir}/quillora ${CMAKE_BINARY_DIR}/package/quillora SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/package/quillora DESTINATION bin)

# The desktop menu's entry, its icon in the sizes drawn, and the software
# centre's description.
set(QUILLORA_APPSTREAM_ID com.example.quillora)
# The version's last part is the day of its release.
string(REGEX REPLACE "^.*\\.([0-9][0-9][0-9][0-9])([0-9][0-9])([0-9][0-9])$" "\\1-\\2-\\3"
  QUILLORA_RELEASE_DATE ${PROJECT_VERSION})
configure_file(${CMAKE_SOURCE_DIR}/resources/linux/quillora.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/package/${QUILLORA_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_SOURCE_DIR}/resources/linux/quillora.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/quillora.png DESTINATION share/icons/hicolor/256x256/apps)
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/quillora-64.png DESTINATION share/icons/hicolor/64x64/apps
  RENAME quillora.png)
install(FILES ${CMAKE_BINARY_DIR}/package/${QUILLORA_APPSTREAM_ID}.metainfo.xml DESTINATION share/metainfo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text to speech for Chinese and English through a cloud service")
set(CPACK_PACKAGE_DESCRIPTION "Quillora (文本语音合成系统) turns a typed, pasted or loaded Chinese or
English text into speech through Baidu's cloud speech service, plays it at
once and exports it as MP3. It needs an access token of the service, or the
client credentials to request one.")
set(CPACK_PACKAGE_CONTACT "Quillora <quillora@example.com>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QUILLORA_MAKER_WEB})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the binaries link, found by dpkg-shlibdeps (GStreamer's own
# for the player module); besides them the player's GStreamer plug-ins
# (playbin is in -base, MP3 decoding and the PulseAudio output in -good) and
# the CJK font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, fonts-wqy-microhei")
include(CPack)
