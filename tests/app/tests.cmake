# The entry probe: the program's real main, with message boxes answered and
# reported on stderr and every queue controller call and loaded dialog
# reported there too (the screen width can be set for it), so
# the entry's tests run real processes and see what a user would see.
# The program draws through the Qt backend, so there is no probe without it.
if(NOT TARGET twqt)
  return()
endif()
add_executable(tw_entry_probe ${CMAKE_SOURCE_DIR}/app/main.cpp
               ${CMAKE_SOURCE_DIR}/tests/app/entry_probe.cpp)
target_compile_options(tw_entry_probe PRIVATE ${TW_WARNINGS})
target_link_libraries(tw_entry_probe PRIVATE twfirstrun twprog twcore)
target_link_options(tw_entry_probe PRIVATE "LINKER:--wrap=_Z9HandleCmdjPvj"
                    "LINKER:--wrap=_Z16WinQuerySysValueji"
                    "LINKER:--wrap=_Z10WinLoadDlgjjPFPvjjS_S_EjjS_")
target_link_libraries(tw_entry_probe PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,twqt>")
foreach(t app_main_entry_test app_main_entry_gui_test)
  if(TARGET ${t})
    add_dependencies(${t} tw_entry_probe)
    set_property(TEST ${t} APPEND PROPERTY ENVIRONMENT
                 "TW_ENTRY_PROBE=$<TARGET_FILE:tw_entry_probe>")
  endif()
endforeach()
