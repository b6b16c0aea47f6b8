# Text input of the text box: counting and file loading (plain C++), and the
# limited text box itself (Qt).
add_library(quillora_textinput
  ${CMAKE_CURRENT_LIST_DIR}/MemoCapacity.h
  ${CMAKE_CURRENT_LIST_DIR}/TextCounts.h ${CMAKE_CURRENT_LIST_DIR}/TextCounts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextFileLoading.h ${CMAKE_CURRENT_LIST_DIR}/TextFileLoading.cpp)
target_link_libraries(quillora_textinput PUBLIC quillora_warnings quillora_codepage quillora_files quillora_error)

add_library(quillora_limited_memo
  ${CMAKE_CURRENT_LIST_DIR}/LimitedMemo.h ${CMAKE_CURRENT_LIST_DIR}/LimitedMemo.cpp)
set_target_properties(quillora_limited_memo PROPERTIES AUTOMOC ON)
target_link_libraries(quillora_limited_memo PUBLIC quillora_warnings Qt6::Widgets quillora_textinput)
