# Run by cpack on the staged tree of the Debian package, just before the .deb is made: what the
# package has beyond a plain install.
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")

# Debian keeps games in /usr/games; the binary stays in /usr/bin too, so it is on every PATH.
file(MAKE_DIRECTORY "${root}/games")
file(CREATE_LINK ../bin/ragbrawl "${root}/games/ragbrawl" SYMBOLIC)
# (file(INSTALL) would put it under $DESTDIR, which cpack has set to the staging folder already.)
file(MAKE_DIRECTORY "${root}/share/lintian/overrides")
file(COPY_FILE "${CPACK_RAGBRAWL_PACKAGING_DIR}/lintian-overrides" "${root}/share/lintian/overrides/ragbrawl")
file(CHMOD "${root}/share/lintian/overrides/ragbrawl" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The sections a plain strip leaves behind and Debian's own packaging removes.
execute_process(COMMAND "${CPACK_RAGBRAWL_STRIP}" --remove-section=.comment --remove-section=.note
                        "${root}/bin/ragbrawl" COMMAND_ERROR_IS_FATAL ANY)
