# Registers the journeys of the Windows game under Wine (tests/window/test_windows.py) with the Windows build's CTest.
#
# They play the zip and the installer that tools/build_windows.sh puts in
# SNAKE3_WIN_DIST, and compare pixels with the Linux game SNAKE3_LINUX_GAME
# (./run-tests.sh builds it); a journey whose file is missing is skipped.
# Each runs alone (RUN_SERIAL), as the Linux journeys do, so that no other
# test slows the game it drives. Label: journey (ctest -L journey, -LE journey).

set(SNAKE3_WIN_DIST ${CMAKE_SOURCE_DIR}/dist CACHE PATH
    "Where tools/build_windows.sh puts the zip and the installer the Windows journeys play")
set(SNAKE3_LINUX_GAME ${CMAKE_SOURCE_DIR}/build/snake3 CACHE FILEPATH
    "The Linux game whose pixels the Windows game must show")
# Programs of the machine the tests run on, not of the Windows target.
find_program(SNAKE3_PYTHON3 python3 NO_CMAKE_FIND_ROOT_PATH)
find_program(SNAKE3_XVFB Xvfb NO_CMAKE_FIND_ROOT_PATH)
find_program(SNAKE3_XDOTOOL xdotool NO_CMAKE_FIND_ROOT_PATH)
find_program(SNAKE3_WINE64 wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(SNAKE3_PYTHON3 AND SNAKE3_XVFB AND SNAKE3_XDOTOOL AND SNAKE3_WINE64)
  set(zip ${SNAKE3_WIN_DIST}/snake3-${PROJECT_VERSION}-win64.zip)
  set(setup ${SNAKE3_WIN_DIST}/snake3-${PROJECT_VERSION}-win64-setup.exe)
  foreach(journey pixels_match_linux pixels_match_linux_in_german keyboard_game mouse_full_screen_and_close_box alt_f4_in_play
                  non_ascii_user_and_folder read_only_settings_file installer)
    add_test(NAME windows.${journey}
             COMMAND ${SNAKE3_PYTHON3} ${CMAKE_SOURCE_DIR}/tests/window/test_windows.py WindowsJourneys.test_${journey})
    set_tests_properties(windows.${journey} PROPERTIES LABELS journey RUN_SERIAL TRUE TIMEOUT 450
      SKIP_RETURN_CODE 77 ENVIRONMENT
      "SNAKE3_WIN_ZIP=${zip};SNAKE3_WIN_SETUP=${setup};SNAKE3_GAME=${SNAKE3_LINUX_GAME};SNAKE3_FAILURE_DIR=${CMAKE_BINARY_DIR}/window-failures")
  endforeach()
else()
  message(WARNING "python3, Xvfb, xdotool or wine64 (/usr/lib/wine/wine64) missing: the Windows journeys are left out")
endif()
