# The Windows tests, cross-compiled with mingw-w64 and run by CTest under wine64.
# GoogleTest comes from Debian's googletest sources, built here for the target; each test program
# runs through cmake/wine-run with a wine prefix of this build's own (made on first use).
# The test programs run under wine, which has no copy of the mingw runtime DLLs: link them in.
string(APPEND CMAKE_EXE_LINKER_FLAGS " -static-libgcc -static-libstdc++ -static")

set(HOLLOWAVE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian's googletest package)")
if(NOT EXISTS ${HOLLOWAVE_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "no GoogleTest sources in ${HOLLOWAVE_GOOGLETEST_SOURCE} (scripts/install-deps installs them)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${HOLLOWAVE_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
foreach(lib gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::${lib})
    add_library(GTest::${lib} ALIAS ${lib})
  endif()
endforeach()

set(HOLLOWAVE_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix CACHE PATH "The wine prefix the Windows tests run in")
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/cmake/wine-run ${HOLLOWAVE_WINE_PREFIX})
endif()
