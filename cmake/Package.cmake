# The Debian package: `cpack -G DEB` in a build directory (or `make deb`).
# The dependencies are what dpkg-shlibdeps finds the binaries linked with;
# the players the starter profile binds are recommended. The desktop's MIME,
# menu and icon caches are refreshed by the triggers of shared-mime-info,
# desktop-file-utils and the icon theme, so the package holds no cache files.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tunewell)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small audio front end that plays songs through player programs")
set(CPACK_PACKAGE_DESCRIPTION "Tunewell keeps a play queue and plays it by starting, for each song,
the player program bound to its extension (mpg123, sox's play, ...).
It decodes no audio itself. Its first start binds the players it finds.")
set(TW_PACKAGE_CONTACT "Tunewell maintainers <tunewell@localhost>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${TW_PACKAGE_CONTACT}")

# The package's documents: the copyright file and the changelog, signed by
# the maintainer above. gzip -n keeps the compressed changelog the same from
# build to build.
include(GNUInstallDirs)
find_program(TW_GZIP gzip REQUIRED)
set(tw_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/tunewell)
set(tw_changelog ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${tw_changelog} @ONLY)
add_custom_command(
  OUTPUT ${tw_changelog}.gz
  COMMAND ${TW_GZIP} -9nkf ${tw_changelog}
  DEPENDS ${tw_changelog}
  VERBATIM)
add_custom_target(twchangelog ALL DEPENDS ${tw_changelog}.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright DESTINATION ${tw_docdir})
install(FILES ${tw_changelog}.gz DESTINATION ${tw_docdir} RENAME changelog.gz)

# CPack strips the programs' symbols; the compiler's .comment notes go too,
# as Debian's own packages have them removed.
set(CPACK_TW_OBJCOPY "${CMAKE_OBJCOPY}")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StripNotes.cmake)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "mpg123, sox")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libsox-fmt-all")
include(CPack)
