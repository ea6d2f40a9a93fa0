# Installing gridgen, and its packages: a Debian package of the host build,
# a ZIP of the Windows build, a ZIP of the DOS build, a ZIP of the page. Each package is the
# same, byte for byte, from the same commit: every time stamp in it is the
# commit's (PackageTime.cmake).

include(GNUInstallDirs)

set(GRIDGEN_CONTACT "gridgen developers <gridgen@users.noreply.invalid>")

# The date of the latest release in the change log, for the DOS package's
# description and as the packages' time when there is no commit to ask.
file(STRINGS "${PROJECT_SOURCE_DIR}/packaging/changelog" GRIDGEN_RELEASE_LINE REGEX "^ -- .*  " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- .*  " "" GRIDGEN_RELEASE_STAMP "${GRIDGEN_RELEASE_LINE}")
execute_process(COMMAND date -u -d "${GRIDGEN_RELEASE_STAMP}" "+%s %Y-%m-%d"
                OUTPUT_VARIABLE GRIDGEN_RELEASE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(GRIDGEN_RELEASE)
list(GET GRIDGEN_RELEASE 0 GRIDGEN_RELEASE_EPOCH)
list(GET GRIDGEN_RELEASE 1 GRIDGEN_RELEASE_DATE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/packaging/changelog")

# A text file for Windows and DOS users, with CR LF line ends, made at build
# time from its source (ASCII: refused unless plain ASCII).
function(gridgen_text_file source target)
  cmake_parse_arguments(PARSE_ARGV 2 text "ASCII" "" "")
  add_custom_command(OUTPUT "${PROJECT_BINARY_DIR}/${target}"
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/${source} -DTARGET=${PROJECT_BINARY_DIR}/${target}
            -DASCII=${text_ASCII} -P ${PROJECT_SOURCE_DIR}/cmake/TextFile.cmake
    DEPENDS "${PROJECT_SOURCE_DIR}/${source}" "${PROJECT_SOURCE_DIR}/cmake/TextFile.cmake"
    VERBATIM)
  string(MAKE_C_IDENTIFIER "text_${target}" name)
  add_custom_target(${name} ALL DEPENDS "${PROJECT_BINARY_DIR}/${target}")
endfunction()

if(GRIDGEN_DOS)
  # Laid out as FreeDOS's package tools want it, names in 8.3 and upper
  # case, no folder above the three: a plain unzip gives the same tree. The
  # ZIP itself is named in lower case, as FreeDOS's repositories name their
  # packages.
  gridgen_text_file(packaging/dos/README.TXT README.TXT ASCII)
  gridgen_text_file(LICENSE LICENSE.TXT ASCII)
  configure_file(packaging/dos/GRIDGEN.LSM.in GRIDGEN.LSM @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/GRIDGEN.COM DESTINATION BIN)
  install(FILES ${PROJECT_BINARY_DIR}/README.TXT ${PROJECT_BINARY_DIR}/LICENSE.TXT DESTINATION DOC/GRIDGEN)
  install(FILES ${PROJECT_BINARY_DIR}/GRIDGEN.LSM DESTINATION APPINFO)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME gridgen)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
elseif(EMSCRIPTEN)
  # The page and a short guide in one folder: unpacked anywhere, the page
  # opens from there with a double click.
  gridgen_text_file(packaging/web/README.TXT README.txt)
  gridgen_text_file(LICENSE LICENSE.txt)
  install(FILES ${PROJECT_BINARY_DIR}/site/index.html DESTINATION .)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "gridgen-${PROJECT_VERSION}-web")
elseif(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  # Everything side by side in one folder, as Windows users unpack it; text
  # files that open with a double click. The guide is the one for Windows
  # users (tools/make-guides).
  gridgen_text_file(packaging/windows/README.TXT README.txt ASCII)
  gridgen_text_file(LICENSE LICENSE.txt)
  install(TARGETS gridgen RUNTIME DESTINATION .)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "gridgen-${PROJECT_VERSION}-windows-x64")
else()
  install(TARGETS gridgen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES man/gridgen.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md LICENSE packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_PACKAGE_NAME gridgen)
set(CPACK_PACKAGE_VENDOR "the gridgen developers")
set(CPACK_PACKAGE_CONTACT "${GRIDGEN_CONTACT}")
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
# Debian wants the manual, the change log and the README compressed, without
# time stamps; the install tree keeps them as they are written.
set(GRIDGEN_CHANGELOG "${PROJECT_SOURCE_DIR}/packaging/changelog")
configure_file(cmake/DebianFiles.cmake.in DebianFiles.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_BINARY_DIR}/DebianFiles.cmake")
configure_file(cmake/PackageFiles.cmake.in PackageFiles.cmake @ONLY)
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_BINARY_DIR}/PackageFiles.cmake")
configure_file(cmake/PackageTime.cmake.in PackageTime.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/PackageTime.cmake")

include(CPack)
