# The layers' rule, shared by the desktop build and the browser build (web/CMakeLists.txt): each
# layer is one library whose include path holds links to its own folders only
# (<build>/layers/<target>/); it sees a lower layer through linking it, never a higher one, so an
# upward include does not compile. Sources come from ${RAGBRAWL_SOURCE_ROOT} (the src/ folder).
#   ragbrawl_layer(target PATHS folder-or-header... [LINKS targets...] [PRIVATE_LINKS targets...]
#                  [FENCE header-or-folder...] [EXCLUDE files...] [PCH headers...])
# PRIVATE_LINKS: libraries the layer uses inside its sources only; layers above link them but
#   never get their include paths.
# FENCE: third-party headers (a file or a folder, as included: "box2d", "sqlite3.h") that the
#   layer's own sources may not include, although they sit where no include path can take them
#   away: the compiler's default include folders, or (the browser build) the one include folder
#   of the packages beside a library the layer does use, or the include folders of a library the
#   build compiles itself, RAGBRAWL_FENCE_SEARCH (Box2D). Each is shadowed by a header that stops
#   the compile with an error (<build>/layers/<target>-fence/).
# What the game layer's sources may not include in either build: the game talks to physics,
# drawing, sound and saves through the platform's services only.
set(RAGBRAWL_GAME_FENCE SDL2 box2d sqlite3.h sqlite3ext.h)

function(ragbrawl_layer target)
  cmake_parse_arguments(L "" "" "PATHS;LINKS;PRIVATE_LINKS;FENCE;EXCLUDE;PCH" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  file(REMOVE_RECURSE ${root})
  set(sources)
  foreach(path IN LISTS L_PATHS)
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${RAGBRAWL_SOURCE_ROOT}/${path} ${root}/${path} SYMBOLIC)
    if(IS_DIRECTORY ${RAGBRAWL_SOURCE_ROOT}/${path})
      file(GLOB found CONFIGURE_DEPENDS ${RAGBRAWL_SOURCE_ROOT}/${path}/*.cpp)
      list(APPEND sources ${found})
    endif()
  endforeach()
  foreach(file IN LISTS L_EXCLUDE)
    list(REMOVE_ITEM sources ${RAGBRAWL_SOURCE_ROOT}/${file})
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${root})
    target_link_libraries(${target} PUBLIC ${L_LINKS} PRIVATE ${L_PRIVATE_LINKS})
    if(L_FENCE)
      ragbrawl_fence(${target} ${L_FENCE})
    endif()
    if(L_PCH)
      target_precompile_headers(${target} PRIVATE ${L_PCH})
    endif()
  else()
    if(L_PRIVATE_LINKS OR L_FENCE)
      message(FATAL_ERROR "ragbrawl_layer(${target}): PRIVATE_LINKS and FENCE need sources")
    endif()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${root})
    target_link_libraries(${target} INTERFACE ${L_LINKS})
  endif()
endfunction()

# Shadows the headers named (files or folders, relative to the compiler's default include folders,
# to the include folders of the package roots and to RAGBRAWL_FENCE_SEARCH) for the sources of one target; see FENCE above.
function(ragbrawl_fence target)
  set(fence ${CMAKE_BINARY_DIR}/layers/${target}-fence)
  file(REMOVE_RECURSE ${fence})
  set(search ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES} ${RAGBRAWL_FENCE_SEARCH})
  foreach(root IN LISTS CMAKE_FIND_ROOT_PATH CMAKE_PREFIX_PATH)
    list(APPEND search ${root}/include)
  endforeach()
  list(REMOVE_DUPLICATES search)
  foreach(name IN LISTS ARGN)
    foreach(dir IN LISTS search)
      if(IS_DIRECTORY ${dir}/${name})
        file(GLOB_RECURSE headers RELATIVE ${dir} LIST_DIRECTORIES false ${dir}/${name}/*)
      elseif(EXISTS ${dir}/${name})
        set(headers ${name})
      else()
        continue()
      endif()
      foreach(header IN LISTS headers)
        file(WRITE ${fence}/${header}
          "// Made by cmake/layers.cmake for ${target}.\n"
          "#error \"${target} is fenced off <${header}>: it goes through the platform's own types\"\n")
      endforeach()
    endforeach()
  endforeach()
  file(MAKE_DIRECTORY ${fence})
  target_include_directories(${target} BEFORE PRIVATE ${fence})
endfunction()
