# Where `cmake --install` puts the program, and the Debian package made of
# that (make package). The program and its media module stay together in a
# folder of their own, since the program loads the module from beside itself;
# the marker there makes the installed copy keep each user's files in the
# user's data folder (platform/files/ProgramFolder.h). The folder is under
# libexec, not lib: CPack's Debian generator adds ldconfig calls to a package
# with a shared object in lib or a folder just below it, and the media module
# is a module the program loads by path, not a library for the linker.
set(program_dir libexec/quillora)
install(TARGETS quillora quillora-say RUNTIME DESTINATION ${program_dir})
install(TARGETS quillora_media LIBRARY DESTINATION ${program_dir})
install(FILES ${CMAKE_SOURCE_DIR}/resources/linux/installed-copy DESTINATION ${program_dir})

# bin/quillora and bin/quillora-say, relative links, so that they hold under
# any prefix. The console program lies beside the window's, so that the
# marker makes it use the same per-user folder.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
foreach(program quillora quillora-say)
  file(CREATE_LINK ../${program_dir}/${program} ${CMAKE_BINARY_DIR}/package/${program} SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/package/${program} DESTINATION bin)
endforeach()

# "Wed, 07 Feb 2018 00:00:00 +0000" for 2018 02 07: a Debian changelog's date,
# fixed by the day alone so that the package builds the same on any day.
function(quillora_rfc2822_day year month day out)
  math(EXPR month_index "${month} - 1")
  # Sakamoto's rule: the weekday, 0 for Sunday, from a month offset and the
  # leap days, counting January and February as months of the year before.
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  list(GET offsets ${month_index} offset)
  set(y ${year})
  if(month LESS 3)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekdays ${weekday} weekday_name)
  list(GET months ${month_index} month_name)
  set(${out} "${weekday_name}, ${day} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

# The desktop menu's entry, its icon in the sizes drawn, and the software
# centre's description.
set(QUILLORA_APPSTREAM_ID com.example.quillora)
# The version's last part is the day of its release.
if(NOT PROJECT_VERSION MATCHES "\\.([0-9][0-9][0-9][0-9])([0-9][0-9])([0-9][0-9])$")
  message(FATAL_ERROR "The version ${PROJECT_VERSION} does not end in its release day (YYYYMMDD)")
endif()
set(QUILLORA_RELEASE_DATE ${CMAKE_MATCH_1}-${CMAKE_MATCH_2}-${CMAKE_MATCH_3})
quillora_rfc2822_day(${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} QUILLORA_RELEASE_DAY_RFC2822)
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
# (playbin is in -base, MP3 decoding and the PulseAudio output in -good), the
# CJK font, and Qt's own texts in Chinese (qtbase_zh_CN.qm, loaded at start).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, fonts-wqy-microhei, qt6-translations-l10n")
include(CPack)

# What Debian asks of every package beside the program: the copyright, a
# changelog entry for this version, dated its release day, and the manual
# page, the last two gzipped without a name or a time in them, so that the
# package builds the same bytes on any day.
set(doc_dir share/doc/${CPACK_PACKAGE_NAME})
configure_file(${CMAKE_SOURCE_DIR}/resources/linux/changelog.in ${CMAKE_BINARY_DIR}/package/changelog @ONLY)
foreach(page quillora quillora-say)
  configure_file(${CMAKE_SOURCE_DIR}/resources/linux/${page}.1.in ${CMAKE_BINARY_DIR}/package/${page}.1 @ONLY)
endforeach()
find_program(QUILLORA_GZIP gzip REQUIRED)
set(gzipped_docs)
foreach(file changelog quillora.1 quillora-say.1)
  set(plain ${CMAKE_BINARY_DIR}/package/${file})
  add_custom_command(OUTPUT ${plain}.gz
    COMMAND ${QUILLORA_GZIP} -9nkf ${plain}
    DEPENDS ${plain}
    VERBATIM)
  list(APPEND gzipped_docs ${plain}.gz)
endforeach()
add_custom_target(quillora_package_docs ALL DEPENDS ${gzipped_docs})
install(FILES ${CMAKE_SOURCE_DIR}/resources/linux/copyright ${CMAKE_BINARY_DIR}/package/changelog.gz
  DESTINATION ${doc_dir})
install(FILES ${CMAKE_BINARY_DIR}/package/quillora.1.gz ${CMAKE_BINARY_DIR}/package/quillora-say.1.gz
  DESTINATION share/man/man1)
