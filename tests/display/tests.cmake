# The committed glyph pictures are what their generator draws.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_test(NAME display_glyphs_generated
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/make_glyphs.py --check)
  set_tests_properties(display_glyphs_generated PROPERTIES LABELS core TIMEOUT 60)
endif()
