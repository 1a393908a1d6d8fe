# Installed like any Linux program: the executable in bin, its help text and data in
# share/velmorquin, a menu entry, AppStream metadata, a MIME type for data files, icons
# in the hicolor theme, manual pages, and the licence and changelog in share/doc.
# `cpack -G DEB` packs the same tree; the package comes from the release preset, whose
# prefix is /usr, so that the program knows when it runs from where it was installed.

set(VELMORQUIN_APP_ID org.velmorquin.Velmorquin)

install(TARGETS velmorquin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/velmorquin.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/velmorquin)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/${VELMORQUIN_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The release entry carries the version given to project() and the date of the source:
# SOURCE_DATE_EPOCH when the build sets it, else the last commit's date when this is a
# git checkout, else the day of configuring. All are read when the tree is configured.
set(velmorquin_source_epoch "$ENV{SOURCE_DATE_EPOCH}")
if(velmorquin_source_epoch STREQUAL "")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE velmorquin_source_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE velmorquin_git_status ERROR_QUIET)
    if(NOT velmorquin_git_status EQUAL 0)
      set(velmorquin_source_epoch "")
    endif()
  endif()
elseif(NOT velmorquin_source_epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: ${velmorquin_source_epoch}")
endif()
if(velmorquin_source_epoch STREQUAL "")
  string(TIMESTAMP VELMORQUIN_RELEASE_DATE "%Y-%m-%d" UTC)
else()
  # string(TIMESTAMP) reads the epoch from the environment.
  set(velmorquin_saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} ${velmorquin_source_epoch})
  string(TIMESTAMP VELMORQUIN_RELEASE_DATE "%Y-%m-%d" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${velmorquin_saved_epoch}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/resources/desktop/${VELMORQUIN_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/${VELMORQUIN_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${VELMORQUIN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/velmorquin-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${VELMORQUIN_APP_ID}.xml)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The changelog's newest entry names the version it packs.
file(STRINGS ${PROJECT_SOURCE_DIR}/resources/debian/changelog velmorquin_changelog_head LIMIT_COUNT 1)
if(NOT velmorquin_changelog_head MATCHES "^velmorquin \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "resources/debian/changelog: the newest entry is not version ${PROJECT_VERSION}: "
                      "${velmorquin_changelog_head}")
endif()

# Manual pages and the changelog go compressed, without a name or time in the gzip
# header, so that the same sources give the same package.
find_program(VELMORQUIN_GZIP gzip REQUIRED)
set(velmorquin_compressed)
function(velmorquin_gzip source output)
  add_custom_command(OUTPUT ${output}
                     COMMAND sh -c "\"$0\" -9nc \"$1\" >\"$2\"" ${VELMORQUIN_GZIP} ${source} ${output}
                     DEPENDS ${source} VERBATIM)
  set(velmorquin_compressed ${velmorquin_compressed} ${output} PARENT_SCOPE)
endfunction()
velmorquin_gzip(${PROJECT_SOURCE_DIR}/docs/man/velmorquin.1 ${PROJECT_BINARY_DIR}/man/velmorquin.1.gz)
velmorquin_gzip(${PROJECT_SOURCE_DIR}/docs/man/ja/velmorquin.1 ${PROJECT_BINARY_DIR}/man/ja/velmorquin.1.gz)
velmorquin_gzip(${PROJECT_SOURCE_DIR}/resources/debian/changelog ${PROJECT_BINARY_DIR}/doc/changelog.gz)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/man/ja ${PROJECT_BINARY_DIR}/doc)
add_custom_target(velmorquin_compressed ALL DEPENDS ${velmorquin_compressed})
install(FILES ${PROJECT_BINARY_DIR}/man/velmorquin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/man/ja/velmorquin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
install(FILES ${PROJECT_SOURCE_DIR}/resources/debian/copyright ${PROJECT_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME velmorquin)
set(CPACK_PACKAGE_VENDOR "Velmorquin")
set(CPACK_PACKAGE_CONTACT "Velmorquin developers <developers@velmorquin.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Radar chart of a dairy herd's yearly reproduction averages")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${PROJECT_SOURCE_DIR}/resources/debian/description)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Packed from a tree built for another prefix, the program would not know it is installed.
set(CPACK_VELMORQUIN_BUILT_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/packcheck.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The chart and the window are drawn in IPA P Gothic; Qt's own dialogs speak Japanese
# through its translations; libcsv reads and writes the target files and the herd table
# (also found by shlibdeps, named here so the package says so whatever the build machine
# has); xdg-open opens the help text.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-translations-l10n, libcsv3")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
