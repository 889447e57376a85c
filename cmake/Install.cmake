# Installs the program and its manual page like any Unix program; the tools stay in the build tree.
include(GNUInstallDirs)

install(TARGETS wavecopy RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/wavecopy.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# This file is read before CTest is included, so BUILD_TESTING is known only once the top directory
# has been read: the test is added then.
function(wavecopy_add_install_test)
  if(BUILD_TESTING)
    add_test(NAME install.check
             COMMAND sh ${PROJECT_SOURCE_DIR}/tests/install/check-install.sh
                     ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
  endif()
endfunction()
cmake_language(DEFER CALL wavecopy_add_install_test)
