# The committed pictures and desktop icons are what the generator draws.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_test(NAME resources_bitmaps_generated
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/make_bitmaps.py --check)
  set_tests_properties(resources_bitmaps_generated PROPERTIES LABELS core TIMEOUT 120)
endif()

# The desktop entry needs an installed program to point at.
if(NOT TARGET tunewell AND TARGET resources_desktop_test)
  set_tests_properties(resources_desktop_test PROPERTIES DISABLED TRUE)
endif()

# The Debian package built from the plain build (the sanitizer builds would
# package instrumented programs).
if(TARGET tunewell AND TW_SANITIZE STREQUAL "")
  add_test(NAME resources_package COMMAND sh ${CMAKE_SOURCE_DIR}/tests/resources/package.sh)
  set_tests_properties(resources_package PROPERTIES
    LABELS core TIMEOUT 300 SKIP_RETURN_CODE 77
    ENVIRONMENT "TW_BINARY_DIR=${CMAKE_BINARY_DIR}")
endif()

# The manual pages, as man shows them.
add_test(NAME resources_manpages COMMAND sh ${CMAKE_SOURCE_DIR}/tests/resources/manpages.sh)
set_tests_properties(resources_manpages PROPERTIES
  LABELS core TIMEOUT 60 SKIP_RETURN_CODE 77
  ENVIRONMENT "TW_SOURCE_DIR=${CMAKE_SOURCE_DIR};TW_VERSION=${PROJECT_VERSION}")
