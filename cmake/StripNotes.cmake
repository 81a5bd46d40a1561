# Run by CPack on the staged files before it builds the package: removes the
# .comment section (the compilers' version notes) from the programs.
if(NOT CPACK_TW_OBJCOPY)
  return()
endif()
file(GLOB tw_programs "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*")
foreach(program ${tw_programs})
  execute_process(COMMAND ${CPACK_TW_OBJCOPY} --remove-section=.comment --remove-section=.note
                          ${program}
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "objcopy failed on ${program}")
  endif()
endforeach()
