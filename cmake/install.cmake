# Where the game's data goes when installed, and how binaries find it.
include(GNUInstallDirs)

set(RAGBRAWL_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/ragbrawl)
# The binary finds its data folder relative to its own folder, so a moved prefix keeps working.
foreach(dir CMAKE_INSTALL_BINDIR CMAKE_INSTALL_DATADIR)
  if(IS_ABSOLUTE "${${dir}}")
    message(FATAL_ERROR "${dir} must be relative to the prefix (the game finds its data from its binary)")
  endif()
endforeach()
file(RELATIVE_PATH RAGBRAWL_DATA_FROM_BIN /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${RAGBRAWL_INSTALL_DATADIR})
set_property(SOURCE src/game/locations.cpp TARGET_DIRECTORY ragbrawl_core APPEND PROPERTY
  COMPILE_DEFINITIONS RAGBRAWL_DATA_FROM_BIN="${RAGBRAWL_DATA_FROM_BIN}")

# Binaries in the build tree find the source's assets/ through a link beside them.
file(CREATE_LINK ${PROJECT_SOURCE_DIR}/assets ${PROJECT_BINARY_DIR}/assets SYMBOLIC)

