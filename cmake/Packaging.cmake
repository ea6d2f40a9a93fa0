# Installing gridgen, and its packages: a Debian package of the host build,
# a ZIP of the Windows build.

include(GNUInstallDirs)

set(GRIDGEN_DOCS README.md packaging/copyright)

if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  # Everything side by side in one folder, as Windows users unpack it.
  install(TARGETS gridgen RUNTIME DESTINATION .)
  install(FILES ${GRIDGEN_DOCS} DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "gridgen-${PROJECT_VERSION}-windows-x64")
else()
  install(TARGETS gridgen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES man/gridgen.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${GRIDGEN_DOCS} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_PACKAGE_NAME gridgen)
set(CPACK_PACKAGE_VENDOR "the gridgen developers")
set(CPACK_PACKAGE_CONTACT "gridgen developers <gridgen@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "gridgen writes the file DAILY.DAT in the current directory: 31 lines of seven
letter grids, each grid the 25 letters shown by a fixed set of 25 six-sided
letter dice thrown in random order. Its random source is seeded from the time
of day, to the hundredth of a second, so two runs that read the same time
write the same file, byte for byte. It shows its progress day by day and
reports any failure in one line.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Debian wants the manual and the change log compressed, without time stamps;
# the install tree keeps the manual as it is written.
set(GRIDGEN_CHANGELOG "${PROJECT_SOURCE_DIR}/packaging/changelog")
configure_file(cmake/DebianFiles.cmake.in DebianFiles.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_BINARY_DIR}/DebianFiles.cmake")

include(CPack)
