# Desktop integration and the Debian package: the settings window's desktop entry, the manual
# page and the README, and CPack's DEB generator (`cpack -G DEB` in a build tree).
install(FILES "${PROJECT_SOURCE_DIR}/packaging/saverhost.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")

# The daemon: a systemd user unit, and for desktops without systemd user sessions an autostart
# entry that the user copies to ~/.config/autostart (the README says how).
# The unit names the program by its installed path, known only at install time (cpack and
# `cmake --install --prefix` choose it then), so it is written straight into the installation.
install(CODE "set(SAVERHOST_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/saverhost\")
  set(unit \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/user/saverhost.service\")
  message(STATUS \"Installing: \${unit}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/packaging/saverhost.service.in\" \"\${unit}\" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${unit}\")")
install(FILES "${PROJECT_SOURCE_DIR}/packaging/saverhost-daemon.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/saverhost/autostart")

# Debian keeps manual pages gzipped; -n leaves the time stamp out so the package is reproducible.
set(SAVER_MANPAGE_GZ "${CMAKE_BINARY_DIR}/packaging/saverhost.1.gz")
add_custom_command(OUTPUT "${SAVER_MANPAGE_GZ}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/packaging"
  COMMAND gzip -9 -n -c "${PROJECT_SOURCE_DIR}/packaging/saverhost.1" > "${SAVER_MANPAGE_GZ}"
  DEPENDS "${PROJECT_SOURCE_DIR}/packaging/saverhost.1"
  VERBATIM)
add_custom_target(saverhost_manpage ALL DEPENDS "${SAVER_MANPAGE_GZ}")
install(FILES "${SAVER_MANPAGE_GZ}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

install(FILES "${PROJECT_SOURCE_DIR}/README.md" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/docs/images" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "saverhost")
set(CPACK_PACKAGE_VENDOR "saverhost developers")
set(CPACK_PACKAGE_CONTACT "saverhost developers <maintainers@users.noreply.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Crawlgrid and Astrowhirl screen savers and their host")
set(CPACK_PACKAGE_DESCRIPTION
    "Two screen savers, Crawlgrid (an ant colony on a grid, wiped by animated erase transitions)\n"
    "and Astrowhirl (OpenGL star sprites whirling inwards), and saverhost, which shows them full\n"
    "screen on every monitor, in a window, inside a screen locker's window or headless as PNG\n"
    "files, and has a settings window with a live preview.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "x11")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://savers.example.org/")
# dpkg-shlibdeps reads the libraries' own dependencies; Mesa's drivers are loaded at run time
# (EGL, GLX) and the Qt platform plugin likewise, so those are named by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1-mesa-dri, libegl-mesa0, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The package's own libsaverkit, found by RPATH, is not a dependency to look up.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}/common")
include(CPack)
