# Installed like any Linux program: the executable in bin, its help text and data in
# share/velmorquin, a menu entry, AppStream metadata, a MIME type for data files, and
# icons in the hicolor theme. `cpack -G DEB` packs the same tree.

set(VELMORQUIN_APP_ID org.velmorquin.Velmorquin)

install(TARGETS velmorquin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/velmorquin.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/velmorquin)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/${VELMORQUIN_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The release entry carries the version given to project().
configure_file(${PROJECT_SOURCE_DIR}/resources/desktop/${VELMORQUIN_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/${VELMORQUIN_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${VELMORQUIN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/velmorquin-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${VELMORQUIN_APP_ID}.xml)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

set(CPACK_PACKAGE_NAME velmorquin)
set(CPACK_PACKAGE_VENDOR "Velmorquin")
set(CPACK_PACKAGE_CONTACT "Velmorquin developers <developers@velmorquin.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Radar chart of a dairy herd's yearly reproduction averages")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The chart and the window are drawn in IPA P Gothic; Qt's own dialogs speak Japanese
# through its translations; libcsv reads the herd table (also found by shlibdeps, named
# here so the package says so whatever the build machine has); xdg-open opens the help text.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-translations-l10n, libcsv3")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
