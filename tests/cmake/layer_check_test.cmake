# The layer check (cmake/LayerCheck.cmake) on planted trees, each made under
# WORK_DIR with the checkout's own table of ranks: a tree that keeps the rule
# passes; each fault fails the check, which names the file, the line and the
# include.
#
#   cmake -D PVX_SOURCE_DIR=<checkout> -D WORK_DIR=<scratch> -P layer_check_test.cmake

set(failures "")

# plant(<case> <file> <text> [<file> <text>] ...): a fresh tree of the case.
function(plant case)
  set(root ${WORK_DIR}/${case})
  file(REMOVE_RECURSE ${root})
  file(COPY ${PVX_SOURCE_DIR}/cmake/Layers.cmake DESTINATION ${root}/cmake)
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args name text)
    file(WRITE ${root}/${name} "${text}")
  endwhile()
endfunction()

# expect(<case> PASS|FAIL [<pattern>...]): runs the check on the case's tree;
# each pattern must be found in what a failing check printed.
function(expect case outcome)
  execute_process(COMMAND ${CMAKE_COMMAND} -D PVX_SOURCE_DIR=${WORK_DIR}/${case}
                          -P ${PVX_SOURCE_DIR}/cmake/LayerCheck.cmake
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 120)
  set(wrong "")
  if(outcome STREQUAL "PASS" AND NOT result EQUAL 0)
    set(wrong "passes the check, but it failed")
  elseif(outcome STREQUAL "FAIL" AND result EQUAL 0)
    set(wrong "fails the check, but it passed")
  endif()
  foreach(pattern ${ARGN})
    if(NOT out MATCHES "${pattern}")
      string(APPEND wrong " [no \"${pattern}\" in what it said]")
    endif()
  endforeach()
  if(NOT wrong STREQUAL "")
    set(failures "${failures}${case}: ${wrong}\n${out}\n" PARENT_SCOPE)
  endif()
endfunction()

set(header "#pragma once\n")

# Downward includes, a folder's own, a subfolder's, and includes of no folder
# of the table.
plant(keeps_the_rule
  panes/pane.cpp "#include \"panes/pane.h\"\n#include \"core/module.h\"\n#include \"platform/fsname.h\"\n"
  panes/quickweb/page.cpp "#include \"panes/pane.h\"\n#include \"helpers/keys.h\"\n"
  core/module.h "${header}#include <wx/wx.h>\n#include \"filesystem/vfs.h\"\n"
  tests/panes/test_pane.cpp "#include \"panes/pane.h\"\n#include \"support/source_tree.h\"\n#include \"helpers/event_pump.h\"\n"
  tests/app/test_frame.cpp "#include \"app/frame.h\"\n#include \"panes/pane.h\"\n"
  tests/support/program.cpp "#include \"panes/pane.h\"\n#include \"viewers/register.h\"\n"
  tests/fuzz/fuzz_x.cpp "#include \"archive/zip_read.h\"\n#include \"gtest/gtest.h\"\n"
  bench/bench_x.cpp "#include \"fileops/oprun.h\"\n")
expect(keeps_the_rule PASS)

# A subsystem that includes a sibling: the file, its line and the include.
plant(sibling
  viewers/viewer.cpp "// A viewer.\n#include \"viewers/viewer.h\"\n\n#include \"panes/pane.h\"\n")
expect(sibling FAIL "viewers/viewer\\.cpp:4: #include \"panes/pane\\.h\"" "its own rank")

# Every fault of a run is named, not only the first: upward from a library,
# indented directives, and a header.
plant(upward
  core/module.cpp "#include \"core/module.h\"\n#  include \"app/frame.h\"\n"
  helpers/keys.h "${header}\n#include \"archive/zip_read.h\"\n#include \"core/options.h\"\n")
expect(upward FAIL "core/module\\.cpp:2: #  include \"app/frame\\.h\" \\(app/ is a folder above it\\)"
       "helpers/keys\\.h:3: #include \"archive/zip_read\\.h\"" "helpers/keys\\.h:4: #include \"core/options\\.h\"")

# A folder's tests have the folder's rank; the shared test code and the
# benchmarks may use every library but not the program.
plant(tests_rank
  tests/viewers/test_viewer.cpp "#include \"viewers/viewer.h\"\n#include \"app/frames_fixture.h\"\n"
  tests/support/program.cpp "#include \"app/app.h\"\n"
  bench/bench_x.cpp "#include \"core/module.h\"\n#include \"app/frame.h\"\n")
expect(tests_rank FAIL "tests/viewers/test_viewer\\.cpp:2: #include \"app/frames_fixture\\.h\""
       "tests/support/program\\.cpp:1: #include \"app/app\\.h\"" "bench/bench_x\\.cpp:2: #include \"app/frame\\.h\"")

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "The layer check did not do what it should:\n${failures}")
endif()
message(STATUS "The layer check passed the tree that keeps the rule and named every fault")
