# What `cmake --install` puts where, and the Debian package CPack makes of it.
#
#   bin/orvelle, bin/orvelle-cli, bin/orvelle-remove-data
#                        relative links into the program folder
#   lib/orvelle/         the programs with everything they open from beside
#                        themselves (QCoreApplication::applicationDirPath() and
#                        /proc/self/exe name the link's target, not the link):
#                        orvimages.rcc, UserManual.html, sample-drive.nmea, the
#                        port host orvserial-host, liborvserial, liborvsetup
#   share/applications/orvelle.desktop, share/icons/hicolor/scalable/apps/orvelle.svg
#   share/doc/orvelle/UserManual.html
#   /etc/orvelle/settings.ini   the machine settings, always there: the program
#                        reads that path whatever the prefix
#
# The targets' own install() rules sit beside them; this file adds the rest.

option(ORV_INSTALL_SYSTEM_SETTINGS
       "Install /etc/orvelle/settings.ini (outside the prefix; off for installs without root)"
       ON)

# orv_install_command_link(NAME): bin/NAME as a relative link to the program
# folder's NAME. A link keeps the program folder's companions in reach.
function(orv_install_command_link name)
  file(RELATIVE_PATH target /${CMAKE_INSTALL_BINDIR} /${ORV_INSTALL_PROGRAM_DIR}/${name})
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${name}\")
    message(STATUS \"Installing: \${link} -> ${target}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK \"${target}\" \"\${link}\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${link}\")")
endfunction()

orv_install_command_link(orvelle-cli)
orv_install_command_link(orvelle-remove-data)
if(TARGET orvelle)
  orv_install_command_link(orvelle)
  install(FILES ${PROJECT_SOURCE_DIR}/data/orvelle.desktop
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/data/orvelle.svg
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/docs/UserManual.html
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/orvelle)
if(ORV_INSTALL_SYSTEM_SETTINGS)
  install(FILES ${PROJECT_SOURCE_DIR}/data/settings.ini DESTINATION /etc/orvelle)
endif()

# cpack -G DEB (or `cmake --build build --target package`) in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvelle)
set(CPACK_PACKAGE_VENDOR "Orvelle developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "GPS track recorder and waypoint navigator")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Orvelle developers")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The summary above becomes the first line; CPack indents the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Orvelle records the NMEA-0183 stream of a GPS receiver (serial or USB,
Bluetooth, or the machine's own GPS through gpsd) into track files, shows trip
statistics, replays tracks to a virtual serial port, keeps waypoints and routes
in a navigation database, guides along them and exchanges tracks as KML/KMZ.

Removing the package leaves every user's settings and navigation database in
place. Users remove their own with orvelle-remove-data beforehand.")
# Depends from the ELF files (dpkg-shlibdeps, which CPack runs on what `file`
# calls ELF); orvelle-remove-data finds liborvsetup through its $ORIGIN run path.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS gpsd)
# conffiles marks the machine settings as the administrator's to change; the
# removal script never touches home folders (see its comment).
set(orv_debian_control ${PROJECT_SOURCE_DIR}/data/debian/postrm)
if(ORV_INSTALL_SYSTEM_SETTINGS)
  list(APPEND orv_debian_control ${PROJECT_SOURCE_DIR}/data/debian/conffiles)
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${orv_debian_control})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
