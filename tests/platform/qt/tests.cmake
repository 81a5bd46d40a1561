# The demo program of the Qt backend, and its check on a real X server.
if(TW_WITH_QT)
  add_executable(twdemo ${CMAKE_CURRENT_LIST_DIR}/twdemo.cpp)
  target_compile_options(twdemo PRIVATE ${TW_WARNINGS})
  target_link_libraries(twdemo PRIVATE twprog twcore "$<LINK_LIBRARY:WHOLE_ARCHIVE,twqt>")
  find_program(TW_XVFB_RUN xvfb-run)
  if(TW_XVFB_RUN)
    add_test(NAME platform_qt_twdemo_screen
             COMMAND ${TW_XVFB_RUN} -a -s "-screen 0 1024x768x24" $<TARGET_FILE:twdemo> --check)
    set_tests_properties(platform_qt_twdemo_screen PROPERTIES LABELS gui TIMEOUT 120
                         ENVIRONMENT "QT_QPA_PLATFORM=xcb")
  endif()
endif()
