# Installs the program, its manual page, its shell completions, its licence and its changelog like
# any Unix program; the tools stay in the build tree.
include(GNUInstallDirs)

# Directories made by the install are 0755 whatever the umask of the one who builds the package.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The zsh of Debian looks in /usr/share/zsh/vendor-completions for the functions of packages and in
# /usr/local/share/zsh/site-functions for those installed by hand. Which one is known only when the
# install runs (cpack installs into /usr, `cmake --install --prefix` anywhere): below /usr the
# first, elsewhere share/zsh/site-functions of the prefix, which a home install adds to fpath (see
# the README). A packager can name another place here.
set(WAVECOPY_ZSH_FUNCTION_DIR ""
    CACHE STRING "Where the zsh completion function _wavecopy is installed (empty: by the prefix)")

# The manual page is compressed in the build tree, beside the copy made here.
configure_file(${PROJECT_SOURCE_DIR}/man/wavecopy.1 ${PROJECT_BINARY_DIR}/wavecopy.1 COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
if(WAVECOPY_HOMEPAGE)
  set(WAVECOPY_COPYRIGHT_SOURCE "\nSource: ${WAVECOPY_HOMEPAGE}")
else()
  set(WAVECOPY_COPYRIGHT_SOURCE "")
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)

# The manual page and the changelog are installed compressed, as Debian wants them; -n keeps the
# name and time out of the header, so that two builds of the same text give the same bytes.
find_program(WAVECOPY_GZIP gzip REQUIRED)
set(compressed_documents)
foreach(document wavecopy.1 changelog)
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/${document}.gz
    COMMAND ${WAVECOPY_GZIP} -9nkf ${PROJECT_BINARY_DIR}/${document}
    DEPENDS ${PROJECT_BINARY_DIR}/${document}
    COMMENT "Compressing ${document}")
  list(APPEND compressed_documents ${PROJECT_BINARY_DIR}/${document}.gz)
endforeach()
add_custom_target(wavecopy_compressed_documents ALL DEPENDS ${compressed_documents})

install(TARGETS wavecopy RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/wavecopy.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/completion/wavecopy.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME wavecopy)
if(WAVECOPY_ZSH_FUNCTION_DIR)
  install(FILES ${PROJECT_SOURCE_DIR}/completion/_wavecopy DESTINATION ${WAVECOPY_ZSH_FUNCTION_DIR})
else()
  install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      set(wavecopy_zsh_dir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions\")
    else()
      set(wavecopy_zsh_dir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/zsh/site-functions\")
    endif()
    file(INSTALL DESTINATION \"\${wavecopy_zsh_dir}\" TYPE FILE
         FILES \"${PROJECT_SOURCE_DIR}/completion/_wavecopy\")")
endif()
install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# This file is read before CTest is included, so BUILD_TESTING is known only once the top directory
# has been read: the test is added then.
function(wavecopy_add_install_test)
  if(BUILD_TESTING)
    add_test(NAME install.check
             COMMAND sh ${PROJECT_SOURCE_DIR}/tests/install/check-install.sh
                     ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR})
    set_tests_properties(install.check PROPERTIES SKIP_RETURN_CODE 77)
  endif()
endfunction()
cmake_language(DEFER CALL wavecopy_add_install_test)
