# What scripts/package ships from this build, in one file it reads back (package-contents.txt):
# the version (project(), the one place it is said), the three modules and the programs, and
# the target hollowave_shipped that builds exactly those. A program is shipped when this build
# makes it; hollowave-jack needs JACK's development files and is left out without them.

set(shipped_programs)
foreach(program hollowave-render hollowave-jack)
  if(TARGET ${program})
    list(APPEND shipped_programs ${program})
  endif()
endforeach()

set(shipped_targets hollowave_clap hollowave_vst3 ${shipped_programs})
set(contents "version=${PROJECT_VERSION}\nclap=$<TARGET_FILE:hollowave_clap>\nvst3=${HOLLOWAVE_VST3_BUNDLE}\n")
if(TARGET hollowave_lv2)
  list(APPEND shipped_targets hollowave_lv2)
  string(APPEND contents "lv2=${HOLLOWAVE_LV2_BUNDLE}\n")
endif()
foreach(program ${shipped_programs})
  string(APPEND contents "program=$<TARGET_FILE:${program}>\n")
endforeach()

file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/package-contents.txt CONTENT "${contents}")
add_custom_target(hollowave_shipped)
add_dependencies(hollowave_shipped ${shipped_targets})
