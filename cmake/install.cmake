# Installation and the Debian package. `cmake --install` puts the program and
# the cable tool in bin/, the manual page in share/man/man1 and the user pages
# (README.md and docs/*.md; docs/dev/ is for developers) in share/doc/corvane.
include(GNUInstallDirs)
install(TARGETS crv crv_cable RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/crv.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# README.md beside docs/, as in the sources, so that its links hold.
file(GLOB CRV_USER_DOCS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CRV_USER_DOCS} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

# cpack -G DEB in the build directory makes corvane_VERSION_ARCH.deb.
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-computer cable file manager")
set(CPACK_PACKAGE_DESCRIPTION "Corvane moves files between two computers joined by a \
serial or parallel cable and manages the files on both in a full-screen text-mode \
file manager.")
set(CRV_PACKAGE_CONTACT "Corvane developers <corvane@localhost>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${CRV_PACKAGE_CONTACT}")
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The dependencies are the shared libraries the programs link (found by
# dpkg-shlibdeps): the ncurses runtime and the C and C++ runtimes.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
