# The layers of the program, from the bottom up: one entry per rank, the
# folders of equal rank separated by blanks. A library may use (link, include)
# only libraries of a lower rank, never one of its own rank or above; the
# tests of a folder have the folder's rank. docs/layering.md draws it; the
# build checks every include against it (cmake/LayerCheck.cmake) and every
# library's links (root CMakeLists.txt).
#
# A new library folder takes its place here; the folders listed without a
# CMakeLists.txt yet join the build once they hold one.
set(PVX_LAYERS
  "platform"
  "filesystem"
  "archive helpers"
  "resources formats"
  "widgets"
  "core"
  "srcedit"
  "panes fileops settings viewers markup tables editor tools"
  "app")

# Every folder of the table, bottom up, and the rank of each
# (PVX_RANK_<folder>, 0 at the bottom).
set(PVX_LAYER_FOLDERS "")
set(_pvx_rank 0)
foreach(row ${PVX_LAYERS})
  string(REPLACE " " ";" folders "${row}")
  list(APPEND PVX_LAYER_FOLDERS ${folders})
  foreach(folder ${folders})
    set(PVX_RANK_${folder} ${_pvx_rank})
  endforeach()
  math(EXPR _pvx_rank "${_pvx_rank} + 1")
endforeach()
unset(_pvx_rank)
