# The web page's build: snake3.js with its .wasm and .data, the languages' packages, the sounds, the page's own files, its icons, its manifest and its service worker (included by CMakeLists.txt for the web).
set(SNAKE3_WEB_PAGE_DIR ${CMAKE_BINARY_DIR}/page CACHE PATH "Where the web page's files go")
set(WEB_SOURCE ${CMAKE_SOURCE_DIR}/platform/web)

find_program(SNAKE3_PYTHON python3 REQUIRED)
find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert is missing (Debian package librsvg2-bin): it makes the page's icons")
endif()
execute_process(COMMAND ${SNAKE3_PYTHON} -c "import fontTools.subset" RESULT_VARIABLE no_fonttools OUTPUT_QUIET ERROR_QUIET)
if(no_fonttools)
  message(FATAL_ERROR "fontTools is missing (Debian package python3-fonttools): it cuts the page's fonts down")
endif()

# Its own entry point, which tells the page when the game ends.
set_property(TARGET snake3 PROPERTY SOURCES ${WEB_SOURCE}/main.cpp)

# Every byte is downloaded: the game's code is built for size, without the
# exceptions and run-time type information it never uses. (The headless
# backend, which throws to end its tests, is not part of the page.)
get_property(web_targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
foreach(target IN LISTS web_targets)
  get_target_property(type ${target} TYPE)
  if(target MATCHES "headless")
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
  elseif(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "EXECUTABLE" OR type STREQUAL "OBJECT_LIBRARY")
    target_compile_options(${target} PRIVATE -Oz -fno-exceptions -fno-rtti)
  endif()
endforeach()

# ---- Fonts: each cut down at build time to whole scripts, put in the
# page's data file at /usr/share/snake3/<name> (where platform/web/font_files.cpp
# looks). Hinting stays, so that the glyphs are the desktop's pixel for pixel.
set(SNAKE3_WEB_FONT_DIR ${CMAKE_BINARY_DIR}/fonts)
set(SNAKE3_WEB_FONTS "")
function(snake3_web_font name source unicodes)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "${source} is missing: the page's font ${name} is made from it")
  endif()
  set(out ${SNAKE3_WEB_FONT_DIR}/${name})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SNAKE3_WEB_FONT_DIR}
    COMMAND ${SNAKE3_PYTHON} -m fontTools.subset ${source} --output-file=${out} --unicodes=${unicodes}
            --notdef-outline --layout-features= --drop-tables+=GSUB,GPOS,GDEF,kern,FFTM
    DEPENDS ${source} VERBATIM)
  target_link_options(snake3 PRIVATE "SHELL:--preload-file ${out}@/usr/share/snake3/${name}")
  set_property(TARGET snake3 APPEND PROPERTY LINK_DEPENDS ${out})
  set(SNAKE3_WEB_FONTS ${SNAKE3_WEB_FONTS} ${out} PARENT_SCOPE)
endfunction()

# The game's font, with the whole of Latin (Basic, Latin-1, Extended-A),
# Greek and Cyrillic, and the general punctuation and signs texts use.
set(SNAKE3_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf CACHE FILEPATH
    "The game's font, cut down into the page's data file (Debian package fonts-dejavu-extra)")
snake3_web_font(DejaVuSansCondensed-Bold.ttf ${SNAKE3_WEB_FONT}
  "U+0020-007E,U+00A0-017F,U+0370-03FF,U+0400-04FF,U+2000-206F,U+20AC,U+2122,U+2190-2193,U+FFFD")
add_custom_target(web_fonts DEPENDS ${SNAKE3_WEB_FONTS})
add_dependencies(snake3 web_fonts)

# SDL2_ttf's FreeType, linked statically: pkg-config names it only among
# the static flags.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
target_link_libraries(snake3 PRIVATE PkgConfig::FREETYPE)

set_target_properties(snake3 PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${SNAKE3_WEB_PAGE_DIR})
# The game's nested screen loops stay as they are: ASYNCIFY lets their
# sleep give the browser its turn (platform/web/system.cpp). Only the
# game's own code can be on the stack then: SDL2 (its drivers included),
# FreeType, SDL2_ttf and the C library never call back into a loop that
# sleeps, so they are left uninstrumented, smaller and faster, though their
# calls through pointers would otherwise count as ways to a sleep. (Not the
# C library's fsync, which waits for IndexedDB.)
set(SNAKE3_WEB_NEVER_SLEEP
  SDL_* Emscripten_* EMSCRIPTEN_* VIRTUAL_* DISKAUDIO_* DUMMY_* OFFSCREEN_* HandleAudioProcess HandleCaptureProcess
  close_audio_device free_device_list get_audio_device stdio_* mem_* WaveAdjustToFactValue MS_ADPCM_* IMA_ADPCM_*
  dollarNormalize
  FT_* ft_* tt_* TT_* sfnt_* raccess* Render_* Bezier_* Conic_* Line_* Compute_Point_Displacement load_truetype_glyph
  open_face destroy_face destroy_size load_post_names get_win_string get_apple_string inflateEnd
  TTF_* Load_Glyph Find_GlyphByIndex
  __toread __fseeko_unlocked __ftello_unlocked __fwritex __shgetc __vfprintf_internal __fputwc_unlocked printf_core pop_arg
  fflush sift trinkle)
list(JOIN SNAKE3_WEB_NEVER_SLEEP "," never_sleep)
target_link_options(snake3 PRIVATE
  -Oz
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 "-sASYNCIFY_REMOVE=${never_sleep}"
  -sALLOW_MEMORY_GROWTH -sINITIAL_MEMORY=33554432
  -sENVIRONMENT=web -sSTRICT_JS
  -lidbfs.js
  # The page hands the game replays (snake3OpenReplay in platform/web/main.cpp).
  -sEXPORTED_RUNTIME_METHODS=lengthBytesUTF8,stringToUTF8,UTF8ToString
  "SHELL:--pre-js ${WEB_SOURCE}/page/pre.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/RESOURCES/DATA@/usr/share/snake3/RESOURCES/DATA")
set_property(TARGET snake3 APPEND PROPERTY LINK_DEPENDS ${WEB_SOURCE}/page/pre.js)
file(GLOB SNAKE3_LEVEL_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/RESOURCES/DATA/*)
set_property(TARGET snake3 APPEND PROPERTY LINK_DEPENDS ${SNAKE3_LEVEL_FILES})
# ---- The languages: each its own package, snake3-lang-<code>.js and .data,
# with its catalogue and, for Chinese, Japanese and Korean, its font (cut
# from po/catalogues.cmake's subset, without the layout tables FreeType
# never reads, the same glyphs and hints). The page loads the package of the
# game's language alone, before the game; English needs none.
add_dependencies(snake3 catalogues)
set(SNAKE3_WEB_LANGUAGE_PACKAGES "")
foreach(language IN LISTS SNAKE3_LANGUAGES)
  set(mo ${CMAKE_BINARY_DIR}/locale/${language}/LC_MESSAGES/snake3.mo)
  set(files "${mo}@/usr/share/snake3/locale/${language}/LC_MESSAGES/snake3.mo")
  set(depends ${mo})
  set(otf ${CMAKE_BINARY_DIR}/NotoSansCJK-Bold-${language}.otf)
  if(otf IN_LIST SNAKE3_FONT_SUBSETS)
    set(cut ${SNAKE3_WEB_FONT_DIR}/NotoSansCJK-Bold-${language}.otf)
    add_custom_command(OUTPUT ${cut}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${SNAKE3_WEB_FONT_DIR}
      COMMAND ${SNAKE3_PYTHON} -m fontTools.subset ${otf} --output-file=${cut} --unicodes=* --name-IDs=*
              --notdef-outline --layout-features= --desubroutinize --drop-tables+=GSUB,GPOS,GDEF,BASE,VORG,vhea,vmtx
      DEPENDS ${otf} VERBATIM)
    list(APPEND files "${cut}@/usr/share/snake3/NotoSansCJK-Bold-${language}.otf")
    list(APPEND depends ${cut})
  endif()
  set(package ${SNAKE3_WEB_PAGE_DIR}/snake3-lang-${language})
  add_custom_command(OUTPUT ${package}.data ${package}.js
    COMMAND ${SNAKE3_PYTHON} ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py snake3-lang-${language}.data
            --preload ${files} --js-output=snake3-lang-${language}.js
    WORKING_DIRECTORY ${SNAKE3_WEB_PAGE_DIR}
    DEPENDS ${depends} VERBATIM)
  list(APPEND SNAKE3_WEB_LANGUAGE_PACKAGES ${package}.js)
endforeach()

# ---- The sounds: one file of their own, packed to compress well
# (tools/pack_web_sounds.py), which the page loads after the game's first
# picture (they play only after the player's first act) and unpacks into
# their folder, byte for byte the desktop's.
file(GLOB SNAKE3_SOUND_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/RESOURCES/SOUNDS/*)
add_custom_command(OUTPUT ${SNAKE3_WEB_PAGE_DIR}/snake3-sounds.data
  COMMAND ${SNAKE3_PYTHON} ${CMAKE_SOURCE_DIR}/tools/pack_web_sounds.py ${SNAKE3_WEB_PAGE_DIR}/snake3-sounds.data
          ${SNAKE3_SOUND_FILES}
  DEPENDS ${SNAKE3_SOUND_FILES} ${CMAKE_SOURCE_DIR}/tools/pack_web_sounds.py VERBATIM)

# ---- The icons, made from the desktop's SVG: 192 and 512 pixels, and a
# maskable one whose picture keeps to the middle 80 % that every mask shows.
set(ICON_SVG ${CMAKE_SOURCE_DIR}/data/snake3.svg)
set(SNAKE3_WEB_ICONS "")
foreach(size 192 512)
  set(png ${SNAKE3_WEB_PAGE_DIR}/icon-${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${ICON_SVG}
    DEPENDS ${ICON_SVG} VERBATIM)
  list(APPEND SNAKE3_WEB_ICONS ${png})
endforeach()
set(png ${SNAKE3_WEB_PAGE_DIR}/icon-maskable-512.png)
add_custom_command(OUTPUT ${png}
  COMMAND ${RSVG_CONVERT} --width 410 --height 410 --page-width 512 --page-height 512 --left 51 --top 51
          --background-color black --output ${png} ${ICON_SVG}
  DEPENDS ${ICON_SVG} VERBATIM)
list(APPEND SNAKE3_WEB_ICONS ${png})

# ---- The page's own texts in every language, from the catalogues.
add_custom_command(OUTPUT ${SNAKE3_WEB_PAGE_DIR}/texts.js
  COMMAND ${SNAKE3_PYTHON} ${CMAKE_SOURCE_DIR}/tools/page_texts.py ${SNAKE3_WEB_PAGE_DIR}/texts.js
          ${CMAKE_BINARY_DIR}/locale ${CMAKE_SOURCE_DIR}/po/LINGUAS ${WEB_SOURCE}/page/shell.js
  DEPENDS ${SNAKE3_CATALOGUES} ${WEB_SOURCE}/page/shell.js ${CMAKE_SOURCE_DIR}/po/LINGUAS
          ${CMAKE_SOURCE_DIR}/tools/page_texts.py VERBATIM)

# ---- The page around the game: its files copied, then index.html and
# sw.js written with the build's content hash (platform/web/page_files.cmake).
set(SNAKE3_WEB_COPIED shell.js manifest.webmanifest)
set(copied_sources "")
foreach(file IN LISTS SNAKE3_WEB_COPIED)
  list(APPEND copied_sources ${WEB_SOURCE}/page/${file})
endforeach()
add_custom_target(web_page ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${copied_sources} ${SNAKE3_WEB_PAGE_DIR}
  # The files earlier builds made and this one no longer does.
  COMMAND ${CMAKE_COMMAND} -E rm -f ${SNAKE3_WEB_PAGE_DIR}/snake3-cjk.js ${SNAKE3_WEB_PAGE_DIR}/snake3-cjk.data
          ${SNAKE3_WEB_PAGE_DIR}/snake3-sounds.js
  COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${SNAKE3_WEB_PAGE_DIR} -DSOURCE_DIR=${WEB_SOURCE}/page
          -P ${WEB_SOURCE}/page_files.cmake
  DEPENDS ${copied_sources} ${WEB_SOURCE}/page/index.html ${WEB_SOURCE}/page/sw.js ${WEB_SOURCE}/page_files.cmake
          ${SNAKE3_WEB_ICONS} ${SNAKE3_WEB_PAGE_DIR}/snake3-sounds.data ${SNAKE3_WEB_LANGUAGE_PACKAGES}
          ${SNAKE3_WEB_PAGE_DIR}/texts.js
  VERBATIM)
add_dependencies(web_page snake3)
