# The layers of the program, from the bottom up: one entry per rank, the
# folders of equal rank separated by blanks. A library may use (link, include)
# only libraries of a lower rank, never one of its own rank or above; the
# tests of a folder have the folder's rank. docs/layering.md draws it.
#
# A new library folder takes its place here; the subsystem folders are listed
# already and join the build once they hold a CMakeLists.txt.
set(PVX_LAYERS
  "platform"
  "filesystem"
  "archive helpers"
  "resources"
  "core"
  "panes fileops settings viewers editor tools"
  "app")

# Every folder of the table, bottom up.
set(PVX_LAYER_FOLDERS "")
foreach(rank ${PVX_LAYERS})
  string(REPLACE " " ";" folders "${rank}")
  list(APPEND PVX_LAYER_FOLDERS ${folders})
endforeach()
