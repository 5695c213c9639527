# pvx_folder_library(<name> [EXCLUDE <regex>]): one static library from the
# *.cpp files of the calling folder. A folder without sources yet gives an
# interface library, so targets that name it still configure.
function(pvx_folder_library name)
  cmake_parse_arguments(F "" "EXCLUDE" "" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(F_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${F_EXCLUDE}")
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    # Nothing compiles before the includes have been checked.
    if(TARGET pvx_layer_check)
      add_dependencies(${name} pvx_layer_check)
    endif()
    set(PVX_FOLDER_KIND PUBLIC PARENT_SCOPE)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    set(PVX_FOLDER_KIND INTERFACE PARENT_SCOPE)
  endif()
endfunction()

# pvx_folder_tests(<prefix> LIBS <libs...> [EXTRA <sources...>]): one test
# program <prefix>_tests for the test_*.cpp files of the calling folder, with
# the folder's other *.cpp files (its shared fixtures) compiled into it once.
# Adding a test is dropping a test_*.cpp into the folder.
# Each test file compiles as an object library <prefix>_test_<name> (link
# or define what that file alone needs on it) and is a CTest entry of that
# name, which runs the file's tests in a process of their own
# (tests/support/test_main.cpp).
function(pvx_folder_tests prefix)
  cmake_parse_arguments(F "" "" "LIBS;EXTRA" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  file(GLOB fixtures CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(tests)
    list(REMOVE_ITEM fixtures ${tests})
  else()
    return()
  endif()
  # A command a test runs may hang (a peer waiting for input or for a
  # clipboard owner that went) and hold the whole run: tests run commands
  # through the bounded helpers of tests/filesystem/fs_test_util.h, never the
  # C library's unbounded ones.
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(source ${sources})
    file(STRINGS ${source} unbounded REGEX "(^|[^_A-Za-z0-9:.>])(std::)?(system|popen)\\(|wxEXEC_SYNC")
    if(unbounded)
      list(GET unbounded 0 first)
      string(STRIP "${first}" first)
      message(FATAL_ERROR "${source}: runs a command without a time bound (${first}); use "
                          "pvx_test::system_bounded, run_in or command_output")
    endif()
  endforeach()
  set(program ${prefix}_tests)
  add_executable(${program} ${fixtures} ${F_EXTRA})
  # The program's own modules lie beside each test program too, where the
  # code that loads them looks (panes/quickweb/CMakeLists.txt copies them).
  if(TARGET pvx_quickweb)
    add_dependencies(${program} pvx_quickweb)
  endif()
  pvx_test_compile_settings(${program})
  target_link_libraries(${program} PRIVATE ${F_LIBS} pvx_test_support)
  if(TARGET pvx_layer_check)
    add_dependencies(${program} pvx_layer_check)
  endif()
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    # An environment registered at start-up would be set up for every file of
    # the program: each file names its own with PVX_TEST_ENVIRONMENT.
    file(STRINGS ${src} global_environment REGEX "AddGlobalTestEnvironment")
    if(global_environment)
      message(FATAL_ERROR "${src}: use PVX_TEST_ENVIRONMENT (tests/support/file_environment.h) "
                          "instead of AddGlobalTestEnvironment")
    endif()
    # The folder's files share one program: a suite with a fixture of one file
    # cannot share its name with another file's (the linker would merge the
    # tests, or GoogleTest would refuse two fixtures under one name).
    file(STRINGS ${src} fixture_tests REGEX "^TEST_F\\([A-Za-z0-9_]+,")
    foreach(line ${fixture_tests})
      string(REGEX REPLACE "^TEST_F\\(([A-Za-z0-9_]+),.*" "\\1" suite "${line}")
      if(DEFINED suite_file_${suite} AND NOT suite_file_${suite} STREQUAL name)
        message(FATAL_ERROR "${src}: the suite ${suite} is also in ${suite_file_${suite}}.cpp; "
                            "name the fixture after the file")
      endif()
      set(suite_file_${suite} ${name})
    endforeach()
    set(file_target ${prefix}_${name})
    add_library(${file_target} OBJECT ${src})
    pvx_test_compile_settings(${file_target})
    target_link_libraries(${file_target} PRIVATE ${F_LIBS} pvx_test_support)
    target_link_libraries(${program} PRIVATE ${file_target})
    # Each test file gets a headless display of its own (GUI tests need one;
    # the others do not mind).
    add_test(NAME ${file_target}
             COMMAND ${CMAKE_SOURCE_DIR}/tests/support/with-display.sh $<TARGET_FILE:${program}>
                     --pvx_test_file=${name}.cpp)
    pvx_test_properties(${file_target})
  endforeach()
endfunction()

# pvx_unity_build(<target> [APART <files...>]): with PVX_UNITY on, the
# library compiles its files eight at a time as one translation unit. Under
# the sanitizers most of a file's compile goes to the toolkit's inline code
# that every file instantiates again; a batch does it once (a cold build of
# the libraries on two cores: about half the time). The files named APART
# define a file-scope name another file of the folder defines too and
# compile alone. Configuring fails when two files of a batch would share a
# name (cmake/unity_names.py): two overloads of one name in one translation
# unit would let a call in one file quietly pick the other file's.
function(pvx_unity_build target)
  cmake_parse_arguments(U "" "" "APART" ${ARGN})
  if(NOT PVX_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(together "")
  foreach(source ${sources})
    get_filename_component(file ${source} NAME)
    if(file IN_LIST U_APART)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    elseif(source MATCHES "\\.cpp$")
      list(APPEND together ${source})
    endif()
  endforeach()
  execute_process(COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/unity_names.py ${together}
                  OUTPUT_VARIABLE shared RESULT_VARIABLE failed)
  if(failed OR NOT shared STREQUAL "")
    message(FATAL_ERROR "${target}: files compiled together define the same name; rename one "
                        "or name a file in pvx_unity_build(... APART):\n${shared}")
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
endfunction()
