# The committed glyph pictures are what their generator draws.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_test(NAME display_glyphs_generated
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/make_glyphs.py --check)
  set_tests_properties(display_glyphs_generated PROPERTIES LABELS core TIMEOUT 60)
endif()

# A panel with the info zone alone, for looking at it (tests/display/izshot.sh
# takes a screenshot under xvfb-run); the smoke run keeps it working.
if(TW_WITH_QT)
  add_executable(izdemo ${CMAKE_SOURCE_DIR}/tests/display/izdemo.cpp)
  target_compile_options(izdemo PRIVATE ${TW_WARNINGS})
  target_link_libraries(izdemo PRIVATE twprog "$<LINK_LIBRARY:WHOLE_ARCHIVE,twqt>")
  add_test(NAME display_izdemo_smoke COMMAND izdemo 200)
  set_tests_properties(display_izdemo_smoke PROPERTIES LABELS gui TIMEOUT 60
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()
