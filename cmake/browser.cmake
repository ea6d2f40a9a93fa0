# gridgen in a browser: the same core and the browser backend as
# WebAssembly, in one self-contained page, site/index.html. The WebAssembly
# is inside the page (a browser fetches no separate file from file://), and
# the page fetches nothing at all, so it works offline, from a folder as well
# as from any server.
set(BROWSER_DIR ${CMAKE_SOURCE_DIR}/src/platform/browser)
set(BROWSER_SITE ${CMAKE_BINARY_DIR}/site)

add_executable(gridgen_browser src/main.cpp ${GRIDGEN_CORE_SOURCES} ${BROWSER_DIR}/browser_backend.cpp)
target_include_directories(gridgen_browser PRIVATE src)
target_compile_options(gridgen_browser PRIVATE -fno-exceptions -fno-rtti -fno-threadsafe-statics)
# MODULARIZE: each run is a fresh instance, as each start is a fresh
# process. ASYNCIFY: the calls that wait for the browser (a frame, a key, a
# file of a chosen folder) give it control and take the run up again.
target_link_options(gridgen_browser PRIVATE
  -sSINGLE_FILE=1 -sMODULARIZE=1 -sEXPORT_NAME=createGridgen -sENVIRONMENT=web
  -sASYNCIFY=1 -sMINIFY_HTML=0 -sFILESYSTEM=0 -sEXIT_RUNTIME=0 -sDYNAMIC_EXECUTION=0
  --shell-file ${BROWSER_DIR}/page.html --extern-post-js ${BROWSER_DIR}/page.js)
set_target_properties(gridgen_browser PROPERTIES
  OUTPUT_NAME index SUFFIX .html RUNTIME_OUTPUT_DIRECTORY ${BROWSER_SITE}
  LINK_DEPENDS "${BROWSER_DIR}/page.html;${BROWSER_DIR}/page.js")

include(cmake/Packaging.cmake)

if(GRIDGEN_TESTS)
  enable_testing()
  find_program(NODE node REQUIRED)
  find_program(CHROMIUM chromium REQUIRED)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  # One Chromium for each case, driven from Node over the DevTools protocol.
  foreach(case month:file month:http second-run folder withdrawn-during-run refused gone)
    string(REPLACE ":" "_" name "${case}")
    add_test(NAME browser_${name}
      COMMAND ${NODE} ${CMAKE_SOURCE_DIR}/tests/browser/page_test.js ${BROWSER_SITE} ${CMAKE_SOURCE_DIR} ${case})
    set_tests_properties(browser_${name} PROPERTIES TIMEOUT 240 ENVIRONMENT "CHROMIUM=${CHROMIUM}")
  endforeach()
  # The release ZIP, unpacked, and its page opened from the folder.
  add_test(NAME browser_web_zip COMMAND bash ${CMAKE_SOURCE_DIR}/tests/browser/web_zip_test.sh ${CMAKE_BINARY_DIR}
           ${CMAKE_SOURCE_DIR} gridgen-${PROJECT_VERSION}-web)
  set_tests_properties(browser_web_zip PROPERTIES TIMEOUT 240 ENVIRONMENT "CHROMIUM=${CHROMIUM}")
endif()
