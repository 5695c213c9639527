# The layer rule, read from the sources: every `#include "folder/..."` of a
# source or test file must name a folder of a lower rank than the file's own
# (cmake/Layers.cmake), or the file's own folder. A sibling of equal rank or
# a folder above is a fault; all faults are listed, each with its file, line
# and include, and the run fails.
#
# Whose rank a file has:
#   <folder>/...                 the folder's (panes/quickweb/ is panes/)
#   tests/<folder>/...           the folder's: a folder's tests use what the
#                                folder may use, and a test that needs the
#                                whole program lives in tests/app/
#   tests/support/, tests/fuzz/, bench/
#                                just under app/: they may include every
#                                library, never the program itself
# Other files (scripts, fixtures, the build folders) are not read, and an
# include whose first part is no folder of the table ("support/...",
# "gtest/...") is not the rule's business.
#
#   cmake -D PVX_SOURCE_DIR=<checkout> -P cmake/LayerCheck.cmake
#
# reads the checkout's cmake/Layers.cmake; the build runs it whenever a
# source changes (root CMakeLists.txt), and tests/cmake/layer_check_test.cmake
# runs it on planted trees.

if(NOT PVX_SOURCE_DIR)
  message(FATAL_ERROR "LayerCheck.cmake: set PVX_SOURCE_DIR to the tree to check")
endif()
include(${PVX_SOURCE_DIR}/cmake/Layers.cmake)


# The sources of the table's folders, of tests/ and of bench/ (not the build
# folders).
set(files "")
foreach(folder ${PVX_LAYER_FOLDERS} tests bench)
  file(GLOB_RECURSE found RELATIVE ${PVX_SOURCE_DIR} LIST_DIRECTORIES false
       ${PVX_SOURCE_DIR}/${folder}/*.h ${PVX_SOURCE_DIR}/${folder}/*.hpp
       ${PVX_SOURCE_DIR}/${folder}/*.c ${PVX_SOURCE_DIR}/${folder}/*.cpp)
  list(APPEND files ${found})
endforeach()

set(faults "")
foreach(file ${files})
  string(REPLACE "/" ";" parts "${file}")
  list(GET parts 0 top)
  list(LENGTH parts depth)
  set(own "")
  if(top STREQUAL "tests" AND depth GREATER 2)
    list(GET parts 1 second)
    if(second STREQUAL "support" OR second STREQUAL "fuzz")
      # Anything below app/: they stand as app/ would, without its folder.
      set(own_rank ${PVX_RANK_app})
    elseif(DEFINED PVX_RANK_${second})
      set(own ${second})
      set(own_rank ${PVX_RANK_${second}})
    else()
      continue()
    endif()
  elseif(top STREQUAL "bench")
    set(own_rank ${PVX_RANK_app})
  elseif(DEFINED PVX_RANK_${top} AND depth GREATER 1)
    set(own ${top})
    set(own_rank ${PVX_RANK_${top}})
  else()
    continue()
  endif()

  file(STRINGS ${PVX_SOURCE_DIR}/${file} includes
       REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z0-9_]+/")
  set(text "")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([A-Za-z0-9_]+)/.*" "\\1" named "${line}")
    if(named STREQUAL own OR NOT DEFINED PVX_RANK_${named})
      continue()
    endif()
    if(PVX_RANK_${named} LESS own_rank)
      continue()
    endif()
    if(PVX_RANK_${named} EQUAL own_rank)
      set(why "a folder of its own rank")
    else()
      set(why "a folder above it")
    endif()
    # The line's number: the lines before its first occurrence, plus one.
    if(text STREQUAL "")
      file(READ ${PVX_SOURCE_DIR}/${file} text)
    endif()
    string(FIND "${text}" "${line}" at)
    string(SUBSTRING "${text}" 0 ${at} before)
    string(REGEX MATCHALL "\n" newlines "${before}")
    list(LENGTH newlines number)
    math(EXPR number "${number} + 1")
    string(STRIP "${line}" shown)
    string(APPEND faults "  ${file}:${number}: ${shown} (${named}/ is ${why})\n")
  endforeach()
endforeach()

if(NOT faults STREQUAL "")
  message(FATAL_ERROR "Includes against the layer rule (cmake/Layers.cmake, docs/layering.md):\n"
                      "${faults}")
endif()
