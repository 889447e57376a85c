# A Debian package of what cmake --install installs: "cpack -G DEB" in the build directory writes
# wavecopy_<version>_<architecture>.deb, its library dependencies computed by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME wavecopy)
set(CPACK_PACKAGE_VENDOR wavecopy)
set(CPACK_PACKAGE_CONTACT "${WAVECOPY_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "copy waves from Ensoniq EPS disk images into Yamaha TX16W wave files")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${PROJECT_SOURCE_DIR}/packaging/description.txt)
if(WAVECOPY_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${WAVECOPY_HOMEPAGE}")
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The package carries the program without its symbols, as every Debian binary package does.
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
include(CPack)
