# Installs the program and its manual page like any Unix program; the tools stay in the build tree.
include(GNUInstallDirs)

# The manual's footer carries the version of the project.
configure_file(${PROJECT_SOURCE_DIR}/man/wavecopy.1 ${PROJECT_BINARY_DIR}/wavecopy.1 @ONLY)

install(TARGETS wavecopy RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/wavecopy.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# This file is read before CTest is included, so BUILD_TESTING is known only once the top directory
# has been read: the test is added then.
function(wavecopy_add_install_test)
  if(BUILD_TESTING)
    add_test(NAME install.check
             COMMAND sh ${PROJECT_SOURCE_DIR}/tests/install/check-install.sh
                     ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR} ${PROJECT_VERSION})
  endif()
endfunction()
cmake_language(DEFER CALL wavecopy_add_install_test)
