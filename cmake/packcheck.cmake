# Read by cpack: a Debian package must come from a tree built for /usr, where the
# installed program looks for itself (the release preset is one).
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_VELMORQUIN_BUILT_PREFIX STREQUAL CPACK_PACKAGING_INSTALL_PREFIX)
  message(FATAL_ERROR "This tree is built for ${CPACK_VELMORQUIN_BUILT_PREFIX}; pack the Debian package "
                      "from a tree built for ${CPACK_PACKAGING_INSTALL_PREFIX} (cmake --preset release).")
endif()
