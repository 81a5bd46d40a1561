# End-to-end runs of the real program in a real X server (xvfb-run, xdotool).
# They never reach the user's session bus; the media run starts its own.
# Plain build only: the sanitizer builds leave them out. A machine without
# xvfb-run or xdotool skips them (exit code 77).
if(TW_WITH_QT AND TW_SANITIZE STREQUAL "" AND TARGET tunewell)
  add_executable(tw_e2e_profile ${CMAKE_SOURCE_DIR}/tests/e2e/e2e_profile.cpp)
  target_compile_options(tw_e2e_profile PRIVATE ${TW_WARNINGS})
  target_link_libraries(tw_e2e_profile PRIVATE twprog twcore)
  add_executable(tw_switchlist_probe ${CMAKE_SOURCE_DIR}/tests/e2e/switchlist_probe.cpp)
  target_compile_options(tw_switchlist_probe PRIVATE ${TW_WARNINGS})
  target_link_libraries(tw_switchlist_probe PRIVATE twtestsupport
                        "$<LINK_LIBRARY:WHOLE_ARCHIVE,twqt>")
  foreach(case handoff transport open miniview minimize wmfocus front setup mixer signals queview mpris players firstrun songlist)
    add_test(NAME e2e_${case}
             COMMAND sh ${CMAKE_SOURCE_DIR}/tests/e2e/${case}.sh)
    set_tests_properties(e2e_${case} PROPERTIES
      LABELS e2e TIMEOUT 60 SKIP_RETURN_CODE 77
      ENVIRONMENT "TW_PROGRAM=$<TARGET_FILE:tunewell>;TW_PROFILE_TOOL=$<TARGET_FILE:tw_e2e_profile>;TW_SWITCHLIST_PROBE=$<TARGET_FILE:tw_switchlist_probe>;TW_SOURCE_DIR=${CMAKE_SOURCE_DIR};TW_BINARY_DIR=${CMAKE_BINARY_DIR};DBUS_SESSION_BUS_ADDRESS=unix:path=${CMAKE_BINARY_DIR}/no-session-bus")
  endforeach()
endif()
