# korvo_add_fuzz_targets(TEST_PREFIX <prefix> TARGETS <name>:<source>:<corpus>...
#                        [REPLAY_LIBS <lib>...] [FUZZ_SOURCES <glob>...] [FUZZ_LIBS <lib>...])
#
# For each entry, in the calling folder: a replay program fuzz_replay_<name> (the entry point
# and tests/fuzz/ReplayMain.cpp) with a ctest <prefix><name> that runs corpus/<corpus> once;
# the target fuzz_replays builds them all; with clang also the libFuzzer target fuzz_<name>, which compiles the files FUZZ_SOURCES match in so that
# libFuzzer sees their coverage.
include_guard(GLOBAL)

function(korvo_add_fuzz_targets)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "TEST_PREFIX" "TARGETS;REPLAY_LIBS;FUZZ_SOURCES;FUZZ_LIBS")
  foreach(entry ${arg_TARGETS})
    string(REPLACE ":" ";" parts ${entry})
    list(GET parts 0 name)
    list(GET parts 1 source)
    list(GET parts 2 corpus)

    add_executable(fuzz_replay_${name} ${CMAKE_CURRENT_SOURCE_DIR}/${source}
                                       ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ReplayMain.cpp)
    target_link_libraries(fuzz_replay_${name} PRIVATE ${arg_REPLAY_LIBS} korvo_test_support)
    # one target builds every replay program (the sanitizer run of scripts/test.sh)
    if(NOT TARGET fuzz_replays)
      add_custom_target(fuzz_replays)
    endif()
    add_dependencies(fuzz_replays fuzz_replay_${name})
    add_test(NAME ${arg_TEST_PREFIX}${name} COMMAND fuzz_replay_${name} ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${corpus})
    set_tests_properties(${arg_TEST_PREFIX}${name} PROPERTIES TIMEOUT 60 LABELS core)

    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      file(GLOB fuzz_sources CONFIGURE_DEPENDS ${arg_FUZZ_SOURCES})
      add_executable(fuzz_${name} ${CMAKE_CURRENT_SOURCE_DIR}/${source} ${fuzz_sources})
      target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
      target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
      target_link_libraries(fuzz_${name} PRIVATE ${arg_FUZZ_LIBS} korvo_test_support)
    endif()
  endforeach()
endfunction()
