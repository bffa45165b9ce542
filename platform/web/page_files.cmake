# Writes the page's index.html and sw.js into its folder, naming the build's content hash (run by cmake -P from platform/web/page.cmake).
#
#   cmake -DPAGE_DIR=<page folder> -DSOURCE_DIR=<platform/web/page> -P page_files.cmake
#
# The hash covers every other file of the page and both templates. The files
# the page asks for by script (.js, .wasm, .data) carry it in their address
# (name?v=HASH); the service worker keeps them all, with the page, its
# manifest and its icons, in a cache named for it: all but the languages'
# packages, of which the page adds its own language's (shell.js).
cmake_minimum_required(VERSION 3.20)
foreach(var PAGE_DIR SOURCE_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "page_files.cmake: ${var} is not set")
  endif()
endforeach()
get_filename_component(PAGE_DIR ${PAGE_DIR} ABSOLUTE)
get_filename_component(SOURCE_DIR ${SOURCE_DIR} ABSOLUTE)

file(GLOB files RELATIVE ${PAGE_DIR} ${PAGE_DIR}/*)
list(REMOVE_ITEM files index.html sw.js)
list(FILTER files EXCLUDE REGEX "^\\.")
list(SORT files)
set(sums "")
foreach(file IN LISTS files)
  if(IS_DIRECTORY ${PAGE_DIR}/${file})
    continue()
  endif()
  file(SHA256 ${PAGE_DIR}/${file} sum)
  string(APPEND sums "${sum}  ${file}\n")
endforeach()
foreach(template index.html sw.js)
  file(SHA256 ${SOURCE_DIR}/${template} sum)
  string(APPEND sums "${sum}  template ${template}\n")
endforeach()
string(SHA256 build "${sums}")
string(SUBSTRING ${build} 0 16 BUILD)

set(list "'./'")
foreach(file IN LISTS files)
  if(IS_DIRECTORY ${PAGE_DIR}/${file} OR file MATCHES "^snake3-lang-")
    continue()
  endif()
  if(file MATCHES "\\.(js|wasm|data)$")
    string(APPEND list ", '${file}?v=${BUILD}'")
  else()
    string(APPEND list ", '${file}'")
  endif()
endforeach()
set(FILES "${list}")

foreach(template index.html sw.js)
  file(READ ${SOURCE_DIR}/${template} text)
  string(REPLACE "@BUILD@" "${BUILD}" text "${text}")
  string(REPLACE "@FILES@" "${FILES}" text "${text}")
  file(WRITE ${PAGE_DIR}/${template}.new "${text}")
  file(RENAME ${PAGE_DIR}/${template}.new ${PAGE_DIR}/${template})
endforeach()
message(STATUS "the page's build: ${BUILD}")
