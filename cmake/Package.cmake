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
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "mpg123, sox")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libsox-fmt-all")
include(CPack)
