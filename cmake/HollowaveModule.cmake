# The one recipe every plug-in module is linked by (CLAP, VST3, LV2): one file is all a user
# installs, so a module
#  - shows the host its entry points and nothing else (hidden visibility, the whole tree's
#    default, plus a version script
#    on Linux or a .def file on Windows listing exactly ENTRY_POINTS),
#  - carries its own C++ runtime (linked statically on both platforms),
#  - needs only the system's libraries, which a linkage check proves after every build of the
#    tests: check-module-linkage.sh, run as the CTest test <target>_linkage,
#  - carries no debug sections in a release build (the static runtimes bring theirs otherwise),
#    which the same check proves there.
#
# hollowave_link_module(<module target> ENTRY_POINTS symbol... [EXTRA_LIBRARIES name...])
#   EXTRA_LIBRARIES: further system libraries the module may need besides the C library, libm,
#   libX11 and libXext on Linux (the check's own list), e.g. none today.
#
# Sanitizer builds keep the shared runtimes the sanitizers hook into and take their runtime
# from the host program, so the static runtime, --no-undefined and the check apply to plain
# builds only.

set(HOLLOWAVE_LINKAGE_CHECK ${CMAKE_CURRENT_LIST_DIR}/check-module-linkage.sh)

function(hollowave_link_module target)
  cmake_parse_arguments(M "" "" "ENTRY_POINTS;EXTRA_LIBRARIES" ${ARGN})
  if(NOT M_ENTRY_POINTS)
    message(FATAL_ERROR "hollowave_link_module(${target}): ENTRY_POINTS is required")
  endif()
  set_target_properties(${target} PROPERTIES PREFIX "")

  set(exports_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-exports)
  if(WIN32)
    set(def_file ${exports_dir}/${target}.def)
    string(REPLACE ";" "\n  " def_lines "${M_ENTRY_POINTS}")
    file(WRITE ${def_file}.in "EXPORTS\n  ${def_lines}\n")
    configure_file(${def_file}.in ${def_file} COPYONLY)
    target_sources(${target} PRIVATE ${def_file})
    # -static takes winpthread in too, so the module needs nothing beyond the system's DLLs.
    target_link_options(${target} PRIVATE -static-libgcc -static-libstdc++ -static)
  else()
    set(map_file ${exports_dir}/${target}.map)
    string(REPLACE ";" ";\n    " map_lines "${M_ENTRY_POINTS}")
    file(WRITE ${map_file}.in "{\n  global:\n    ${map_lines};\n  local: *;\n};\n")
    configure_file(${map_file}.in ${map_file} COPYONLY)
    target_link_options(${target} PRIVATE
      -Wl,--version-script=${map_file}
      # Symbols of the static libraries inside (the C++ runtime among them) stay local.
      -Wl,--exclude-libs,ALL)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map_file})
    if(NOT HOLLOWAVE_SANITIZE)
      target_link_options(${target} PRIVATE -Wl,--no-undefined -static-libstdc++ -static-libgcc)
    endif()
  endif()

  target_link_options(${target} PRIVATE $<$<CONFIG:Release,MinSizeRel>:-Wl,--strip-debug>)

  if(NOT HOLLOWAVE_SANITIZE)
    # The toolchain's own objdump: it reads the module's format and architecture.
    set(objdump ${CMAKE_OBJDUMP})
    add_test(NAME ${target}_linkage
      COMMAND ${HOLLOWAVE_LINKAGE_CHECK} $<TARGET_FILE:${target}>
              "${M_ENTRY_POINTS}" "${M_EXTRA_LIBRARIES}" ${objdump}
              $<$<CONFIG:Release,MinSizeRel>:release>)
    set_tests_properties(${target}_linkage PROPERTIES LABELS linkage)
  endif()
endfunction()
