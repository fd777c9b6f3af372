# One static library per layer of src/, so that the build refuses an include
# of a higher layer's header.
#
#   crv_layer(NAME <lib> FOLDERS <dir>... LINKS <lower libs>...)
#
# The library holds src/<dir>/**/*.cpp. Its include root <build>/layers/<lib>/
# holds one symbolic link per folder (<dir> -> src/<dir>), so "<dir>/x.h"
# resolves only for its own folders; the roots of the layers below arrive
# through LINKS (PUBLIC usage requirements). A library never gets a higher
# layer's root, so a back-include fails with "No such file or directory".
# scripts/check_layers.sh covers what the compiler cannot see: forward
# declarations of a higher layer's types and "../" includes.
#
# The folders of every layer are kept in the global property
# CRV_LAYER_FOLDERS (for the library of the folders not layered yet), the
# libraries in CRV_LAYER_LIBRARIES (for flags that every library needs).
function(crv_layer)
  cmake_parse_arguments(L "" "NAME" "FOLDERS;LINKS" ${ARGN})
  if(NOT L_NAME OR NOT L_FOLDERS)
    message(FATAL_ERROR "crv_layer needs NAME and FOLDERS")
  endif()
  set(root ${PROJECT_BINARY_DIR}/layers/${L_NAME})
  file(MAKE_DIRECTORY ${root})
  # A re-configure keeps the links that are right, and drops any for a
  # folder the layer no longer has: a stale link would let it see that folder.
  file(GLOB entries LIST_DIRECTORIES true ${root}/*)
  foreach(entry IN LISTS entries)
    get_filename_component(dir ${entry} NAME)
    if(NOT dir IN_LIST L_FOLDERS)
      if(NOT IS_SYMLINK ${entry})
        message(FATAL_ERROR "${entry} is not a link made by crv_layer: remove it")
      endif()
      file(REMOVE ${entry})
    endif()
  endforeach()
  set(sources)
  foreach(dir IN LISTS L_FOLDERS)
    set(folder ${PROJECT_SOURCE_DIR}/src/${dir})
    if(NOT IS_DIRECTORY ${folder})
      message(FATAL_ERROR "crv_layer(${L_NAME}): no folder src/${dir}")
    endif()
    set(link ${root}/${dir})
    if(IS_SYMLINK ${link})
      file(READ_SYMLINK ${link} target)
      if(NOT target STREQUAL folder)
        file(REMOVE ${link})
      endif()
    elseif(EXISTS ${link})
      message(FATAL_ERROR "${link} is not a link made by crv_layer: remove it")
    endif()
    if(NOT IS_SYMLINK ${link})
      file(CREATE_LINK ${folder} ${link} SYMBOLIC)
    endif()
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${folder}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  add_library(${L_NAME} STATIC ${sources})
  target_include_directories(${L_NAME} PUBLIC ${root})
  target_link_libraries(${L_NAME} PUBLIC ${L_LINKS})
  crv_warnings(${L_NAME})
  set_property(GLOBAL APPEND PROPERTY CRV_LAYER_FOLDERS ${L_FOLDERS})
  set_property(GLOBAL APPEND PROPERTY CRV_LAYER_LIBRARIES ${L_NAME})
endfunction()
