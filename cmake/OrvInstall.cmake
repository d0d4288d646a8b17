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
#   share/doc/orvelle/  UserManual.html with its pictures (screenshots/, also
#                        beside the program's copy), copyright, changelog.gz
#   share/doc-base/orvelle  the manual's registration
#   share/lintian/overrides/orvelle  what lintian notes by design, with reasons
#   share/man/man1/      orvelle.1.gz, orvelle-cli.1.gz, orvelle-remove-data.1.gz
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

# The pictures the manual shows, made by the program itself. The manual links
# them relative to itself, so they go beside each copy of it: the program's
# (Help > Contents opens that one, in the build folder too) and the doc folder's.
set(orv_manual_pictures
    track-map-day.png track-map-night.png altitude-day.png track-map-small.png
    guidance-night.png route-waypoints.png nearest-night.png)
list(TRANSFORM orv_manual_pictures PREPEND ${PROJECT_SOURCE_DIR}/docs/screenshots/)
install(FILES ${orv_manual_pictures} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/orvelle/screenshots)
if(TARGET orvelle)
  install(FILES ${orv_manual_pictures} DESTINATION ${ORV_INSTALL_PROGRAM_DIR}/screenshots)
  add_custom_target(orvelle-manual-pictures ALL
                    COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:orvelle>/screenshots
                    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${orv_manual_pictures}
                            $<TARGET_FILE_DIR:orvelle>/screenshots
                    COMMENT "Copying the manual's pictures beside orvelle"
                    VERBATIM)
endif()

# Manual pages and the Debian changelog, compressed as Debian wants them:
# gzip -9 without name or time stamp, so a rebuild gives the same bytes.
set(orv_gzipped)
function(orv_gzip source output)
  add_custom_command(OUTPUT ${output}
                     COMMAND ${CMAKE_COMMAND} -E copy ${source} ${output}.tmp
                     COMMAND gzip -9nf ${output}.tmp
                     COMMAND ${CMAKE_COMMAND} -E rename ${output}.tmp.gz ${output}
                     DEPENDS ${source}
                     VERBATIM)
  set(orv_gzipped ${orv_gzipped} ${output} PARENT_SCOPE)
endfunction()
set(orv_man_pages orvelle-cli orvelle-remove-data)
if(TARGET orvelle)
  list(APPEND orv_man_pages orvelle)
endif()
foreach(page IN LISTS orv_man_pages)
  orv_gzip(${PROJECT_SOURCE_DIR}/docs/man/${page}.1 ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
  install(FILES ${PROJECT_BINARY_DIR}/man/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
orv_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_target(orvelle-gzipped-docs ALL DEPENDS ${orv_gzipped})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
              ${PROJECT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/orvelle)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/orvelle.doc-base
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc-base RENAME orvelle)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME orvelle)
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
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Orvelle Developers <orvelle@example.org>")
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
# Depends from the ELF files: dpkg-shlibdeps, run by our own script rather than
# CPack's, which would add an ldconfig call for the private libraries (see the
# script). orvelle-remove-data finds liborvsetup through its $ORIGIN run path.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/deb-depends.cmake)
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
