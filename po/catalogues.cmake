# The game's catalogues (included by CMakeLists.txt): each po/<code>.po checked and compiled with msgfmt into
# locale/<code>/LC_MESSAGES/snake3.mo, the font subsets of Chinese, Japanese and Korean, and the pot target.
find_program(MSGFMT msgfmt)
find_program(XGETTEXT xgettext)
if(NOT MSGFMT OR NOT XGETTEXT)
  message(FATAL_ERROR "msgfmt or xgettext is missing (Debian package gettext): they compile the game's catalogues")
endif()

# The languages, one code a line, as gettext's tools read them.
file(STRINGS ${CMAKE_SOURCE_DIR}/po/LINGUAS SNAKE3_LANGUAGES REGEX "^[a-zA-Z_]+$")
set(SNAKE3_CATALOGUES)
foreach(language IN LISTS SNAKE3_LANGUAGES)
  set(mo ${CMAKE_BINARY_DIR}/locale/${language}/LC_MESSAGES/snake3.mo)
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/locale/${language}/LC_MESSAGES
    COMMAND ${MSGFMT} --check --output-file=${mo} ${CMAKE_SOURCE_DIR}/po/${language}.po
    DEPENDS ${CMAKE_SOURCE_DIR}/po/${language}.po VERBATIM)
  list(APPEND SNAKE3_CATALOGUES ${mo})
endforeach()

# Chinese, Japanese and Korean: each its face of Noto Sans CJK Bold, cut
# down to the characters its catalogue uses.
set(SNAKE3_CJK_FONT /usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc CACHE FILEPATH
    "Noto Sans CJK Bold, whose subsets draw Chinese, Japanese and Korean (Debian package fonts-noto-cjk)")
set(SNAKE3_FONT_PYTHON /usr/bin/python3 CACHE FILEPATH "A Python with fontTools (Debian package python3-fonttools)")
set(SNAKE3_LATIN_FONT /usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf CACHE FILEPATH
    "The game's font, whose glyphs the catalogues are checked against (Debian package fonts-dejavu-extra)")
execute_process(COMMAND ${SNAKE3_FONT_PYTHON} -c "import fontTools.subset" RESULT_VARIABLE no_fonttools
                OUTPUT_QUIET ERROR_QUIET)
if(no_fonttools OR NOT EXISTS ${SNAKE3_CJK_FONT} OR NOT EXISTS ${SNAKE3_LATIN_FONT})
  message(FATAL_ERROR "The font subsets need ${SNAKE3_FONT_PYTHON} with fontTools (Debian package python3-fonttools), "
                      "${SNAKE3_CJK_FONT} (fonts-noto-cjk) and ${SNAKE3_LATIN_FONT} (fonts-dejavu-extra)")
endif()
set(SNAKE3_CJK_FACES ja 0 ko 1 zh_CN 2)
set(SNAKE3_FONT_SUBSETS)
while(SNAKE3_CJK_FACES)
  list(POP_FRONT SNAKE3_CJK_FACES language face)
  set(otf ${CMAKE_BINARY_DIR}/NotoSansCJK-Bold-${language}.otf)
  add_custom_command(OUTPUT ${otf}
    COMMAND ${SNAKE3_FONT_PYTHON} ${CMAKE_SOURCE_DIR}/tools/catalogue_fonts.py subset ${SNAKE3_CJK_FONT} ${face}
            ${CMAKE_SOURCE_DIR}/po/${language}.po ${otf}
    DEPENDS ${CMAKE_SOURCE_DIR}/po/${language}.po ${CMAKE_SOURCE_DIR}/tools/catalogue_fonts.py VERBATIM)
  list(APPEND SNAKE3_FONT_SUBSETS ${otf})
endwhile()
set(SNAKE3_PO_FILES)
foreach(language IN LISTS SNAKE3_LANGUAGES)
  list(APPEND SNAKE3_PO_FILES ${CMAKE_SOURCE_DIR}/po/${language}.po)
endforeach()
# Every character of every translation has a glyph in the font that draws it.
set(glyph_stamp ${CMAKE_BINARY_DIR}/locale/glyphs-checked)
add_custom_command(OUTPUT ${glyph_stamp}
  COMMAND ${SNAKE3_FONT_PYTHON} ${CMAKE_SOURCE_DIR}/tools/catalogue_fonts.py check ${SNAKE3_LATIN_FONT}
          ${CMAKE_SOURCE_DIR}/po ${CMAKE_BINARY_DIR} ${SNAKE3_LANGUAGES}
  COMMAND ${CMAKE_COMMAND} -E touch ${glyph_stamp}
  DEPENDS ${SNAKE3_PO_FILES} ${SNAKE3_FONT_SUBSETS} ${CMAKE_SOURCE_DIR}/tools/catalogue_fonts.py VERBATIM)
add_custom_target(catalogues ALL DEPENDS ${SNAKE3_CATALOGUES} ${SNAKE3_FONT_SUBSETS} ${glyph_stamp})

# po/snake3.pot from the sources, made again by hand when texts change
# (cmake --build build --target pot), then merged into each .po with msgmerge.
file(GLOB_RECURSE SNAKE3_TEXT_SOURCES RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/app/*.cpp ${CMAKE_SOURCE_DIR}/app/*.h ${CMAKE_SOURCE_DIR}/game/*.cpp ${CMAKE_SOURCE_DIR}/game/*.h
     ${CMAKE_SOURCE_DIR}/screens/*.cpp ${CMAKE_SOURCE_DIR}/screens/*.h ${CMAKE_SOURCE_DIR}/platform/*.cpp
     ${CMAKE_SOURCE_DIR}/platform/*.h ${CMAKE_SOURCE_DIR}/platform/sdl/*.cpp
     ${CMAKE_SOURCE_DIR}/platform/linux/*.cpp ${CMAKE_SOURCE_DIR}/platform/posix/*.cpp ${CMAKE_SOURCE_DIR}/platform/web/*.cpp ${CMAKE_SOURCE_DIR}/platform/windows/*.cpp)
list(SORT SNAKE3_TEXT_SOURCES)
set(SNAKE3_XGETTEXT_OPTIONS --language=C++ --from-code=UTF-8 --keyword=tr --keyword=N_ --add-comments=TRANSLATORS:
    --package-name=snake3 --package-version=${PROJECT_VERSION}
    --copyright-holder=Orlo --sort-by-file)
add_custom_target(pot
  COMMAND ${XGETTEXT} ${SNAKE3_XGETTEXT_OPTIONS} --output=${CMAKE_SOURCE_DIR}/po/snake3.pot ${SNAKE3_TEXT_SOURCES}
  # The web page's own texts, from its script.
  COMMAND ${XGETTEXT} --language=JavaScript --from-code=UTF-8 --keyword=tr --keyword=trWith --sort-by-file
          --package-name=snake3 --package-version=${PROJECT_VERSION} --copyright-holder=Orlo
          --join-existing --output=${CMAKE_SOURCE_DIR}/po/snake3.pot platform/web/page/shell.js
  COMMAND sed -i "1s/.*/# The texts of snake3 to translate, made by xgettext from the sources (the pot target)./"
          ${CMAKE_SOURCE_DIR}/po/snake3.pot
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} VERBATIM)
