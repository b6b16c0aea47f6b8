# The program's version is the text of the hidden edit Edit_SoftVer in the
# synthesis page's form, where the window reads it (title, update link); the
# project, and so the package, take it from there.
set(QUILLORA_VERSION_FORM ${CMAKE_CURRENT_LIST_DIR}/../ui/SynthesisPage.ui)

function(quillora_read_version out)
  set(form ${QUILLORA_VERSION_FORM})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${form})
  file(READ ${form} text)
  string(FIND "${text}" "name=\"Edit_SoftVer\"" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "${form} has no Edit_SoftVer")
  endif()
  string(SUBSTRING "${text}" ${start} -1 text)
  string(FIND "${text}" "</widget>" end)
  string(SUBSTRING "${text}" 0 ${end} edit)
  if(NOT edit MATCHES "<property name=\"text\">[ \t\r\n]*<string>([0-9]+(\\.[0-9]+)*)</string>")
    message(FATAL_ERROR "Edit_SoftVer in ${form} holds no version")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
