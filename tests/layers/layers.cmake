# Each layer sees its own folders and the layers below it, nothing above: a probe source compiled
# with one layer's include path includes a header of a higher layer and must not find it. One
# allowed include per row group shows that the probe itself works. The game layer is also fenced
# off SDL, Box2D and SQLite, whose headers the compiler finds by default: including one stops at
# the fence's error ("fenced").
set(RAGBRAWL_LAYER_PROBES
  # layer            header                               expected
  "ragbrawl_core     platform/core/runtime.hpp            compiles"
  "ragbrawl_core     platform/services/physics.hpp        fails"
  "ragbrawl_core     platform/app/app.hpp                 fails"
  "ragbrawl_device   platform/core/runtime.hpp            fails"
  "ragbrawl_services platform/app/app.hpp                 fails"
  "ragbrawl_app      fighters/stats.hpp                   fails"
  "ragbrawl_game     platform/app/app.hpp                 compiles"
  "ragbrawl_game     main/register_all.hpp                fails"
  "ragbrawl_services box2d/box2d.h                        compiles"
  "ragbrawl_services sqlite3.h                            compiles"
  "ragbrawl_game     box2d/box2d.h                        fenced"
  "ragbrawl_game     box2d/b2_body.h                      fenced"
  "ragbrawl_game     platform/services/physics_box2d.hpp  fenced"
  "ragbrawl_game     SDL2/SDL.h                           fenced"
  "ragbrawl_game     SDL.h                                fails"
  "ragbrawl_game     sqlite3.h                            fenced"
  "ragbrawl_main     online/peer_messages.hpp             fails"
  "ragbrawl_online   main/state_hash.hpp                  compiles"
  "ragbrawl_sdl      platform/services/ui.hpp             fails")
foreach(row IN LISTS RAGBRAWL_LAYER_PROBES)
  string(REGEX REPLACE " +" ";" row "${row}")
  list(GET row 0 layer)
  list(GET row 1 header)
  list(GET row 2 expect)
  string(MAKE_C_IDENTIFIER "${header}" probe)
  # The layer's own compile line: with what it links and its private folders (the fence).
  get_target_property(type ${layer} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(dirs INTERFACE_INCLUDE_DIRECTORIES)
    set(defines INTERFACE_COMPILE_DEFINITIONS)
  else()
    set(dirs INCLUDE_DIRECTORIES)
    set(defines COMPILE_DEFINITIONS)
  endif()
  add_test(NAME "Layers.${layer}_${expect}_${probe}"
    COMMAND ${CMAKE_COMMAND} -DCXX=${CMAKE_CXX_COMPILER}
      "-DINCLUDES=$<JOIN:$<TARGET_PROPERTY:${layer},${dirs}>,|>"
      "-DDEFINES=$<JOIN:$<TARGET_PROPERTY:${layer},${defines}>,|>"
      -DHEADER=${header} -DEXPECT=${expect} -DWORK=${CMAKE_BINARY_DIR}/layer_probes/${layer}
      -P ${CMAKE_CURRENT_LIST_DIR}/probe_include.cmake)
endforeach()
