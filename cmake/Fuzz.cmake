# Fuzz targets of the readers of file formats and protocols.
#
# A target is tests/fuzz/fuzz_<reader>.cpp defining LLVMFuzzerTestOneInput, with
# its seed corpus in tests/fuzz/corpus/<reader>/, declared in
# tests/fuzz/CMakeLists.txt by one line:
#   pvx_add_fuzz_target(<reader> SOURCES fuzz_<reader>.cpp LIBS <libraries...>)
#
# With PVX_FUZZ (clang only, scripts/fuzz.sh) the target is a libFuzzer program
# and the whole build is instrumented for coverage. In the test build it is
# linked with our replay driver instead and CTest runs it over its corpus, so
# every input that once crashed a reader stays a regression test.
if(PVX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "PVX_FUZZ needs clang (CC=clang CXX=clang++); scripts/fuzz.sh sets it up")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# pvx_add_fuzz_target(<reader> [WHOLE_STACKS] SOURCES <files...> LIBS <libs...>) -> fuzz_<reader>
# WHOLE_STACKS: the reader sits on a library built without frame pointers
# that loses memory of its own on damaged input; its allocations are
# recorded with whole stacks, so that the leak checker's rules naming that
# library's frames apply (scripts/fuzz.sh reads the word here too).
function(pvx_add_fuzz_target reader)
  cmake_parse_arguments(F "WHOLE_STACKS" "" "SOURCES;LIBS" ${ARGN})
  set(leak_options "suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
  if(F_WHOLE_STACKS)
    string(APPEND leak_options ":fast_unwind_on_malloc=0")
  endif()
  set(name fuzz_${reader})
  set(corpus ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${reader})
  if(NOT EXISTS ${corpus})
    message(FATAL_ERROR "${name}: the seed corpus tests/fuzz/corpus/${reader}/ is missing")
  endif()
  if(PVX_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    # The replay driver is the same for every target: compiled once.
    if(NOT TARGET pvx_fuzz_replay)
      add_library(pvx_fuzz_replay OBJECT ${CMAKE_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
    endif()
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE pvx_fuzz_replay)
    add_test(NAME ${name} COMMAND ${name} ${corpus})
    # An input that makes a reader ask for more than libFuzzer's memory limit
    # fails here too.
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS fuzz ENVIRONMENT
      "ASAN_OPTIONS=detect_leaks=1:max_allocation_size_mb=2048;LSAN_OPTIONS=${leak_options}")
  endif()
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
endfunction()
