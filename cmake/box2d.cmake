# Box2D for the desktop build and the browser build alike: compiled here from Debian's source
# package (fetched once into RAGBRAWL_DEPS_DIR by tools/debian-source.sh), with the project's
# settings header (src/platform/box2d/b2_user_settings.h: user data, the allocation hook) and
# the patches cmake/box2d-*.patch applied to a copy in the build folder. Defines box2d::box2d.
# Include it before the project's warning options: Box2D's own code is not ours to keep clean.
get_filename_component(RAGBRAWL_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(RAGBRAWL_DEPS_DIR "${RAGBRAWL_ROOT}/build-deps" CACHE PATH
  "Where Debian's source packages are unpacked (shared by every build folder)")

# The unpacked source, fetched on the first configure only.
if(NOT EXISTS "${RAGBRAWL_BOX2D_SOURCE}/include/box2d/b2_settings.h")
  execute_process(COMMAND ${RAGBRAWL_ROOT}/tools/debian-source.sh ${RAGBRAWL_DEPS_DIR}/src box2d
    OUTPUT_VARIABLE box2d_source OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE box2d_status)
  if(NOT box2d_status EQUAL 0 OR NOT EXISTS "${box2d_source}/include/box2d/b2_settings.h")
    message(FATAL_ERROR "Box2D: could not fetch Debian's source package box2d (see the lines above)")
  endif()
  set(RAGBRAWL_BOX2D_SOURCE "${box2d_source}" CACHE INTERNAL "Debian's Box2D source, unpacked")
endif()

# The copy the build compiles: the source with our patches, redone when a patch or the source
# changes.
file(GLOB box2d_patches CONFIGURE_DEPENDS ${RAGBRAWL_ROOT}/cmake/box2d-*.patch)
list(SORT box2d_patches)
set(box2d_stamp_text "${RAGBRAWL_BOX2D_SOURCE}")
foreach(patch IN LISTS box2d_patches)
  file(SHA256 ${patch} hash)
  string(APPEND box2d_stamp_text "\n${patch} ${hash}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patch})
endforeach()
set(box2d_copy ${CMAKE_BINARY_DIR}/box2d)
set(box2d_stamp ${box2d_copy}/patched.stamp)
set(box2d_stamp_old "")
if(EXISTS ${box2d_stamp})
  file(READ ${box2d_stamp} box2d_stamp_old)
endif()
if(NOT box2d_stamp_old STREQUAL box2d_stamp_text)
  file(REMOVE_RECURSE ${box2d_copy})
  file(COPY ${RAGBRAWL_BOX2D_SOURCE}/include ${RAGBRAWL_BOX2D_SOURCE}/src DESTINATION ${box2d_copy})
  foreach(patch IN LISTS box2d_patches)
    execute_process(COMMAND patch -p1 --forward --batch --silent -i ${patch}
      WORKING_DIRECTORY ${box2d_copy} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT status EQUAL 0)
      file(REMOVE_RECURSE ${box2d_copy})
      message(FATAL_ERROR "Box2D: ${patch} does not apply to ${RAGBRAWL_BOX2D_SOURCE}:\n${out}")
    endif()
  endforeach()
  file(WRITE ${box2d_stamp} "${box2d_stamp_text}")
endif()

# The project's side of Box2D, seen by Box2D and by whoever links it: a folder of links (the
# settings, the hook, the maths), so that linking box2d::box2d opens no more of src/ than this.
set(box2d_links ${CMAKE_BINARY_DIR}/layers/box2d)
file(REMOVE_RECURSE ${box2d_links})
file(MAKE_DIRECTORY ${box2d_links}/platform/core)
file(CREATE_LINK ${RAGBRAWL_ROOT}/src/platform/core/math.hpp ${box2d_links}/platform/core/math.hpp SYMBOLIC)
file(CREATE_LINK ${RAGBRAWL_ROOT}/src/platform/box2d ${box2d_links}/platform/box2d SYMBOLIC)
file(CREATE_LINK ${RAGBRAWL_ROOT}/src/platform/box2d/b2_user_settings.h ${box2d_links}/b2_user_settings.h SYMBOLIC)

file(GLOB box2d_sources ${box2d_copy}/src/*/*.cpp)
add_library(box2d STATIC ${box2d_sources} ${RAGBRAWL_ROOT}/src/platform/box2d/box2d_memory.cpp)
add_library(box2d::box2d ALIAS box2d)
target_compile_definitions(box2d PUBLIC B2_USER_SETTINGS)
# SYSTEM: Box2D's headers stay out of the warnings of the code that includes them, as when they
# came from /usr/include; searched before the compiler's default folders all the same.
target_include_directories(box2d SYSTEM PUBLIC ${box2d_copy}/include ${box2d_links})
target_include_directories(box2d PRIVATE ${box2d_copy}/src)
# Assertions kept, as in Debian's own build (a failed b2Assert aborts).
target_compile_options(box2d PRIVATE -UNDEBUG)
set_target_properties(box2d PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
set_source_files_properties(${RAGBRAWL_ROOT}/src/platform/box2d/box2d_memory.cpp PROPERTIES
  COMPILE_OPTIONS "-Wall;-Wextra;-Werror")
# The game layer's fence shadows these headers too (cmake/layers.cmake).
list(APPEND RAGBRAWL_FENCE_SEARCH ${box2d_copy}/include)
