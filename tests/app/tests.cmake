# The entry probe: the program's real main on the toolkit-free core with a
# test backend (screen width from the environment, message boxes and queued
# songs reported on stderr), so the entry's tests run real processes in every
# build, the ThreadSanitizer one included.
add_executable(tw_entry_probe ${CMAKE_SOURCE_DIR}/app/main.cpp
               ${CMAKE_SOURCE_DIR}/tests/app/entry_probe_backend.cpp)
target_compile_options(tw_entry_probe PRIVATE ${TW_WARNINGS})
target_link_libraries(tw_entry_probe PRIVATE twprog twcore)
if(TARGET app_main_entry_test)
  add_dependencies(app_main_entry_test tw_entry_probe)
  set_property(TEST app_main_entry_test APPEND PROPERTY ENVIRONMENT
               "TW_ENTRY_PROBE=$<TARGET_FILE:tw_entry_probe>")
endif()
