# tw_add_test(<name> SOURCES <files...> [LIBS <targets...>] [PLAIN])
#
# One test executable, one CTest entry. Tests get the Qt test main of
# `testsupport` (offscreen platform, private runtime folder, QApplication,
# message boxes that fail the test when nobody answers them) unless PLAIN is
# given, in which case a plain GoogleTest main runs and no Qt is linked. Both
# mains set what the ENVIRONMENT below sets when it is unset
# (testsupport/CTestDefaults.h), so a test binary runs by hand as here.
function(tw_add_test name)
  cmake_parse_arguments(T "PLAIN" "" "SOURCES;LIBS" ${ARGN})
  # A glob that finds no test file is a suite lost, not an empty one.
  if(NOT T_SOURCES)
    message(FATAL_ERROR "tw_add_test(${name}): no test sources")
  endif()
  add_executable(${name} ${T_SOURCES})
  if(T_PLAIN)
    target_link_libraries(${name} PRIVATE tw_plainmain ${T_LIBS})
  else()
    target_link_libraries(${name} PRIVATE tw_testmain ${T_LIBS})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=es_ES.UTF-8;TW_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
endfunction()

# tw_sources(<var>): the .cpp files of the calling folder, so that a module
# grows without editing its build file.
macro(tw_sources var)
  file(GLOB ${var} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
endmacro()

include(${CMAKE_CURRENT_LIST_DIR}/Fuzz.cmake)
