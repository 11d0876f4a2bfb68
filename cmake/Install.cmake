# Installation as a desktop program (cmake --install) and the Debian package (cpack -G DEB).
include(GNUInstallDirs)

set(QUENVAR_HOMEPAGE https://github.com/quenvar/quenvar)
set(QUENVAR_MAINTAINER "Quenvar developers <quenvar@users.noreply.github.com>")
# The day this version was released, for the metainfo, the manual page and the changelog.
set(QUENVAR_RELEASE_DATE 2026-12-22)
set(QUENVAR_RELEASE_TIME "Tue, 22 Dec 2026 12:00:00 +0000")

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(generated ${PROJECT_BINARY_DIR}/packaging)
configure_file(${packaging}/${QUENVAR_APP_ID}.metainfo.xml.in ${generated}/${QUENVAR_APP_ID}.metainfo.xml @ONLY)
configure_file(${packaging}/quenvar.1.in ${generated}/quenvar.1 @ONLY)
configure_file(${packaging}/changelog.in ${generated}/changelog @ONLY)

# Manual pages and changelogs are installed compressed; -n keeps the output free of time
# stamps, so that the package is the same on every build.
find_program(QUENVAR_GZIP gzip REQUIRED)
foreach(name quenvar.1 changelog)
  add_custom_command(OUTPUT ${generated}/${name}.gz
    COMMAND ${QUENVAR_GZIP} -9nc ${generated}/${name} > ${generated}/${name}.gz
    DEPENDS ${generated}/${name} VERBATIM)
  list(APPEND compressed ${generated}/${name}.gz)
endforeach()
add_custom_target(quenvar_packaging_files ALL DEPENDS ${compressed})

install(TARGETS quenvar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${packaging}/${QUENVAR_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${generated}/${QUENVAR_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${generated}/quenvar.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${QUENVAR_QM_FILES} DESTINATION ${QUENVAR_TRANSLATIONS_INSTALL_DIR})
install(FILES ${packaging}/copyright ${generated}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quenvar)

set(CPACK_PACKAGE_NAME quenvar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Kolvane)
set(CPACK_PACKAGE_CONTACT ${QUENVAR_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "finder and editor for the INI files on a disk")
set(CPACK_PACKAGE_HOMEPAGE_URL ${QUENVAR_HOMEPAGE})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUENVAR_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QUENVAR_HOMEPAGE})
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Quenvar scans a mounted volume for every file matching *.ini and lists them\n"
  "by full path. Each listed file opens in a document window inside one main\n"
  "window, where it can be edited, searched, saved and printed; the Find menu\n"
  "jumps between the file's section headers. Files keep their encoding and\n"
  "every byte when they are saved.")
include(CPack)
