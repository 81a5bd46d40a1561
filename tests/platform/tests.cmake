# The profile reader's fuzz target: built with clang's libFuzzer apart from
# the main g++ build (plain build only; it carries ASan and UBSan itself)
# and run for a bounded time with the corpus kept in tests/platform.
if(TW_SANITIZE STREQUAL "")
  find_program(TW_CLANGXX NAMES clang++ clang++-14)
  if(NOT TW_CLANGXX)
    message(WARNING "clang++ not found: the profile fuzz run is left out")
  else()
    set(prf_fuzz_srcs ${CMAKE_SOURCE_DIR}/tests/platform/prf_fuzz.cpp
                      ${CMAKE_SOURCE_DIR}/platform/prf/store.cpp)
    set(prf_fuzz_bin ${CMAKE_BINARY_DIR}/tests/prf_fuzz)
    # clang's own warning set (TW_WARNINGS is the build compiler's).
    set(prf_fuzz_warnings -Wall -Wextra)
    if(TW_WERROR)
      list(APPEND prf_fuzz_warnings -Werror)
    endif()
    add_custom_command(
      OUTPUT ${prf_fuzz_bin}
      COMMAND ${TW_CLANGXX} -std=c++20 -g -O1 ${prf_fuzz_warnings}
              -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
              -I${CMAKE_SOURCE_DIR} ${prf_fuzz_srcs} -o ${prf_fuzz_bin}
      DEPENDS ${prf_fuzz_srcs} ${CMAKE_SOURCE_DIR}/platform/prf/store.h
      COMMENT "Building the profile fuzz target with clang")
    add_custom_target(prf_fuzz ALL DEPENDS ${prf_fuzz_bin})
    set(prf_fuzz_work ${CMAKE_BINARY_DIR}/tests/prf_fuzz_work)
    file(MAKE_DIRECTORY ${prf_fuzz_work}/corpus)
    # New inputs go to the build tree's corpus; the seeds are read only.
    add_test(NAME platform_prf_fuzz
             COMMAND ${prf_fuzz_bin} -max_total_time=20 -timeout=10 -rss_limit_mb=2048
                     -print_final_stats=1 -artifact_prefix=${prf_fuzz_work}/
                     -dict=${CMAKE_SOURCE_DIR}/tests/platform/prf_fuzz.dict
                     ${prf_fuzz_work}/corpus ${CMAKE_SOURCE_DIR}/tests/platform/prf_fuzz_corpus
             WORKING_DIRECTORY ${prf_fuzz_work})
    set_tests_properties(platform_prf_fuzz PROPERTIES LABELS fuzz TIMEOUT 120)
  endif()
endif()
