# Debian's Emscripten, for the page: the program as WebAssembly.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# Emscripten's JavaScript steps need acorn, which Debian keeps in
# /usr/share/nodejs, where a Node that is not Debian's does not look.
set(GRIDGEN_EMSCRIPTEN_ENV ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_COMPILER_LAUNCHER ${GRIDGEN_EMSCRIPTEN_ENV})
set(CMAKE_CXX_LINKER_LAUNCHER ${GRIDGEN_EMSCRIPTEN_ENV})
