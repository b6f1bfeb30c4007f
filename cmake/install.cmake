# Installing the game like a desktop program (cmake --install) and its Debian package (cpack).
# The installed tree: bin/ragbrawl, share/ragbrawl/ (scenes, prefabs, default settings), a menu
# entry, an icon, AppStream metadata, a manual page made from --help, and the package's papers.
include(GNUInstallDirs)

set(RAGBRAWL_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(RAGBRAWL_APP_ID com.example.ragbrawl)  # AppStream id; the menu entry and icon are "ragbrawl"
set(RAGBRAWL_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/ragbrawl)
set(RAGBRAWL_SUMMARY "2D ragdoll brawler with physics-driven fighters")
set(RAGBRAWL_PACKAGE_MAINTAINER "The Ragbrawl developers <ragbrawl@example.com>"
    CACHE STRING "Maintainer field of the Debian package")

# The binary finds its data folder relative to its own folder, so a moved prefix keeps working.
foreach(dir CMAKE_INSTALL_BINDIR CMAKE_INSTALL_DATADIR)
  if(IS_ABSOLUTE "${${dir}}")
    message(FATAL_ERROR "${dir} must be relative to the prefix (the game finds its data from its binary)")
  endif()
endforeach()
file(RELATIVE_PATH RAGBRAWL_DATA_FROM_BIN /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${RAGBRAWL_INSTALL_DATADIR})
set_property(SOURCE src/main/locations.cpp TARGET_DIRECTORY ragbrawl_main APPEND PROPERTY
  COMPILE_DEFINITIONS RAGBRAWL_DATA_FROM_BIN="${RAGBRAWL_DATA_FROM_BIN}")

# Binaries in the build tree find the source's assets/ through a link beside them.
file(CREATE_LINK ${PROJECT_SOURCE_DIR}/assets ${PROJECT_BINARY_DIR}/assets SYMBOLIC)

# The version in the changelog and in the AppStream releases must be the project's.
file(STRINGS ${RAGBRAWL_PACKAGING_DIR}/changelog changelog_head LIMIT_COUNT 1)
file(READ ${RAGBRAWL_PACKAGING_DIR}/${RAGBRAWL_APP_ID}.metainfo.xml metainfo)
string(FIND "${metainfo}" "<release version=\"${PROJECT_VERSION}\"" metainfo_release)
if(NOT changelog_head MATCHES "^ragbrawl \\(${PROJECT_VERSION}\\) " OR metainfo_release EQUAL -1)
  message(FATAL_ERROR "packaging/changelog and packaging/${RAGBRAWL_APP_ID}.metainfo.xml need an entry "
                      "for version ${PROJECT_VERSION} at the top")
endif()

# Manual page from --help, so it follows the options. Off for cross builds (the binary cannot
# run here) or with -DRAGBRAWL_MAN_PAGE=OFF.
option(RAGBRAWL_MAN_PAGE "Generate and install the manual page (needs help2man)" ON)
if(RAGBRAWL_MAN_PAGE AND NOT CMAKE_CROSSCOMPILING)
  find_program(HELP2MAN help2man)
  find_program(GZIP gzip)
  if(NOT HELP2MAN OR NOT GZIP)
    message(FATAL_ERROR "the manual page needs help2man and gzip (tools/install-deps.sh installs them), "
                        "or configure with -DRAGBRAWL_MAN_PAGE=OFF")
  endif()
  set(man ${PROJECT_BINARY_DIR}/man/ragbrawl.6)
  add_custom_command(OUTPUT ${man}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${HELP2MAN} --no-info --section=6 --name=${RAGBRAWL_SUMMARY} --source=Ragbrawl
            --version-string=${PROJECT_VERSION}
            --output=${man} $<TARGET_FILE:ragbrawl>
    COMMAND ${GZIP} -9nf ${man}
    DEPENDS ragbrawl
    COMMENT "Writing the manual page from ragbrawl --help"
    VERBATIM)
  add_custom_target(ragbrawl_man ALL DEPENDS ${man}.gz)
  install(FILES ${man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()

install(TARGETS ragbrawl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY assets/ DESTINATION ${RAGBRAWL_INSTALL_DATADIR})
install(FILES ${RAGBRAWL_PACKAGING_DIR}/ragbrawl.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${RAGBRAWL_PACKAGING_DIR}/ragbrawl.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${RAGBRAWL_PACKAGING_DIR}/${RAGBRAWL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${RAGBRAWL_PACKAGING_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Debian keeps changelogs compressed, without a time stamp inside.
set(changelog_gz ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND gzip -9nc ${RAGBRAWL_PACKAGING_DIR}/changelog > ${changelog_gz}
  DEPENDS ${RAGBRAWL_PACKAGING_DIR}/changelog)
add_custom_target(ragbrawl_changelog ALL DEPENDS ${changelog_gz})
install(FILES ${changelog_gz} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Debian package: cpack -G DEB in the build folder (tools/package.sh does a release build of it).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ragbrawl)
set(CPACK_PACKAGE_VENDOR "The Ragbrawl developers")
set(CPACK_PACKAGE_CONTACT "${RAGBRAWL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${RAGBRAWL_SUMMARY}")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${RAGBRAWL_PACKAGING_DIR}/description.txt)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://example.com/ragbrawl)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Library packages come from dpkg-shlibdeps; the font is found at run time through fontconfig.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_PRE_BUILD_SCRIPTS ${RAGBRAWL_PACKAGING_DIR}/deb_extras.cmake)
set(CPACK_RAGBRAWL_PACKAGING_DIR ${RAGBRAWL_PACKAGING_DIR})
set(CPACK_RAGBRAWL_STRIP ${CMAKE_STRIP})
set(CPACK_SOURCE_GENERATOR "")
include(CPack)

# Tests of the installed tree and of the package. They share the build folder's install manifest,
# so they run one at a time.
if(RAGBRAWL_BUILD_TESTS)
  set(tests ${PROJECT_SOURCE_DIR}/tests/packaging)
  add_test(NAME Packaging.InstalledGameRunsFromAnyFolder
    COMMAND bash ${tests}/install_test.sh ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
  add_test(NAME Packaging.DebianPackage
    COMMAND bash ${tests}/deb_test.sh ${CMAKE_CPACK_COMMAND} ${PROJECT_BINARY_DIR} ${PROJECT_VERSION})
  add_test(NAME Packaging.MenuEntryAndMetadataValidate COMMAND bash ${tests}/metadata_test.sh ${RAGBRAWL_PACKAGING_DIR})
  set_tests_properties(Packaging.InstalledGameRunsFromAnyFolder Packaging.DebianPackage Packaging.MenuEntryAndMetadataValidate
    PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
  set_tests_properties(Packaging.InstalledGameRunsFromAnyFolder Packaging.DebianPackage
    PROPERTIES RESOURCE_LOCK ragbrawl_install)
endif()
