# Desktop integration and the Debian package: the settings window's desktop entry, metainfo and
# icon, the shell completion, the manual page, the README, the copyright file and the changelog, and CPack's DEB generator
# (`cpack -G DEB` in a build tree).
install(FILES "${PROJECT_SOURCE_DIR}/packaging/saverhost.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
# Its AppStream description, and its icon in the hicolor theme: the drawing, and PNG sizes
# rendered from it by scripts/make-icons.sh.
install(FILES "${PROJECT_SOURCE_DIR}/packaging/saverhost.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo" RENAME org.example.savers.saverhost.metainfo.xml)
install(FILES "${PROJECT_SOURCE_DIR}/packaging/icons/saverhost.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
foreach(size 16 24 32 48 64 128 256)
  install(FILES "${PROJECT_SOURCE_DIR}/packaging/icons/saverhost-${size}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps" RENAME saverhost.png)
endforeach()

# Shell completion, as saverhost prints it, where bash-completion and zsh look for it.
foreach(shell bash zsh)
  add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/packaging/completion.${shell}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/packaging"
    COMMAND saverhost completion ${shell} > "${CMAKE_BINARY_DIR}/packaging/completion.${shell}"
    DEPENDS saverhost
    VERBATIM)
endforeach()
add_custom_target(saverhost_completion ALL
  DEPENDS "${CMAKE_BINARY_DIR}/packaging/completion.bash" "${CMAKE_BINARY_DIR}/packaging/completion.zsh")
install(FILES "${CMAKE_BINARY_DIR}/packaging/completion.bash"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions" RENAME saverhost)
install(FILES "${CMAKE_BINARY_DIR}/packaging/completion.zsh"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions" RENAME _saverhost)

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

# Debian keeps manual pages and changelogs gzipped; -n leaves the time stamp out so the package
# is reproducible.
function(saver_install_gzipped target source name destination)
  set(gz "${CMAKE_BINARY_DIR}/packaging/${name}.gz")
  add_custom_command(OUTPUT "${gz}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/packaging"
    COMMAND gzip -9 -n -c "${source}" > "${gz}"
    DEPENDS "${source}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${gz}")
  install(FILES "${gz}" DESTINATION "${destination}")
endfunction()
saver_install_gzipped(saverhost_manpage "${PROJECT_SOURCE_DIR}/packaging/saverhost.1" saverhost.1
                      "${CMAKE_INSTALL_MANDIR}/man1")
saver_install_gzipped(saverhost_changelog "${PROJECT_SOURCE_DIR}/packaging/changelog" changelog.Debian
                      "${CMAKE_INSTALL_DOCDIR}")

install(FILES "${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_SOURCE_DIR}/packaging/copyright"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")
# Where the README's links look for its pictures, relative to the README itself.
install(DIRECTORY "${PROJECT_SOURCE_DIR}/docs/images" DESTINATION "${CMAKE_INSTALL_DOCDIR}/docs")
install(FILES "${PROJECT_SOURCE_DIR}/packaging/saverhost.lintian-overrides"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME saverhost)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "saverhost")
set(CPACK_PACKAGE_VENDOR "saverhost developers")
set(CPACK_PACKAGE_CONTACT "saverhost developers <maintainers@users.noreply.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Crawlgrid and Astrowhirl screen savers and their host")
# One string (a list would join its parts with ";"), lines under 80 columns; CPack indents each
# by one blank, as the control file wants.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Two screen savers, Crawlgrid (an ant colony on a grid, wiped by animated\n"
    "erase transitions) and Astrowhirl (OpenGL star sprites whirling inwards),\n"
    "and saverhost, which shows them full screen on every monitor, in a window,\n"
    "inside a screen locker's window or headless as PNG files, and has a\n"
    "settings window with a live preview.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION "x11")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://savers.example.org/")
# Stripped programs and libraries. (CMake 3.25's debug-symbol package lists absolute paths in
# its md5sums, which lintian rightly rejects, so none is built.)
set(CPACK_STRIP_FILES ON)
# dpkg-shlibdeps reads the libraries' own dependencies; Mesa's drivers are loaded at run time
# (EGL, GLX) and Qt's platform plugins likewise, so those are named by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1-mesa-dri, libegl-mesa0, qt6-qpa-plugins, qt6-wayland")
# The version check's https needs the system's certificate authorities.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ca-certificates")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The package's own libraries (the kit, its core, the commands, the daemon), found by RUNPATH,
# are not dependencies to look up.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}/common" "${CMAKE_BINARY_DIR}/host")
include(CPack)
