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
    set(PVX_FOLDER_KIND PUBLIC PARENT_SCOPE)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    set(PVX_FOLDER_KIND INTERFACE PARENT_SCOPE)
  endif()
endfunction()

# pvx_folder_tests(<prefix> LIBS <libs...> [EXTRA <sources...>]): one test
# binary per test_*.cpp of the calling folder.
function(pvx_folder_tests prefix)
  cmake_parse_arguments(F "" "" "LIBS;EXTRA" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    pvx_add_test(${prefix}_${name} SOURCES ${src} ${F_EXTRA} LIBS ${F_LIBS})
  endforeach()
endfunction()
