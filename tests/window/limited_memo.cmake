# The text box alone, without the window around it.
add_executable(window_limited_memo ${CMAKE_CURRENT_LIST_DIR}/LimitedMemoTest.cpp)
set_target_properties(window_limited_memo PROPERTIES AUTOMOC ON)
target_link_libraries(window_limited_memo PRIVATE quillora_limited_memo Qt6::Test)
add_test(NAME window_limited_memo COMMAND window_limited_memo)
set_tests_properties(window_limited_memo PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
