# Product settings shared by the program and the data tools.
#
# The four cipher keys only obfuscate the files the game writes and reads (so that a casual
# look at a save or at the game description shows hex digits, not XML); they protect nothing.
# They are settings rather than literals in the code so that the program, the data build and
# the cipher tool always agree. Changing one makes every file written under the old value
# unreadable.
set(GLINT_OPTIONS_KEY     "GlintOptions-15"           CACHE STRING "Key of options.dat (15 characters)")
set(GLINT_HIGHSCORE_KEY   "GlintHighScores-2020"      CACHE STRING "Key of highscores.dat (20 characters)")
set(GLINT_PROFILE_KEY     "GlintPlayerProfiles-25key" CACHE STRING "Key of users.dat (25 characters)")
set(GLINT_ENGINE_DATA_KEY "GlintEngineData-2026"      CACHE STRING "Key of the game description and resource lists (20 characters)")

foreach(pair "GLINT_OPTIONS_KEY;15" "GLINT_HIGHSCORE_KEY;20" "GLINT_PROFILE_KEY;25" "GLINT_ENGINE_DATA_KEY;20")
  list(GET pair 0 name)
  list(GET pair 1 length)
  string(LENGTH "${${name}}" actual)
  if(NOT actual EQUAL length)
    message(FATAL_ERROR "${name} must be ${length} characters long, not ${actual}")
  endif()
  if("${${name}}" MATCHES "[\"\\\\]")
    message(FATAL_ERROR "${name} may not hold quotes or backslashes")
  endif()
endforeach()
