# Fuzz targets are built with clang's libFuzzer and the address and
# undefined-behaviour sanitizers. One CMake build has one C++ compiler and the
# main build is gcc's, so the fuzz targets are a build of their own
# (<build>/fuzz, made from cmake/fuzz) that the main build runs. It compiles
# the core libraries from their own definitions here: their sources and the
# in-tree libraries they link are read off the targets, so a library is
# defined once and a file added to it is fuzzed too.
#
# tw_add_fuzz(<name> SOURCES <files...> LIBS <core libraries...>
#             [SEEDS <folder>] [REGRESSIONS <folder>] [DICT <file>]
#             [SECONDS <n>] [MAX_LEN <n>])
#
# One fuzz program and one CTest entry of the same name, which fuzzes for
# SECONDS (default 5) from a corpus in the build folder; SEEDS is read as a
# second corpus and left as it is. The core libraries and everything they link
# must be plain C++ (no Qt).
#
# REGRESSIONS is a folder of inputs that once crashed or hung the target, one
# file each, named after what went wrong. The fuzz run reads them as a corpus
# too, and the main build (gcc, with or without clang) replays them through
# the target as the test <name>_regressions.

# Without clang the fuzz targets would silently drop out of the suite, so a CI
# build refuses to go on.
find_program(TW_CLANGXX NAMES clang++-14 clang++)
if(NOT TW_CLANGXX)
  if(DEFINED ENV{CI})
    message(FATAL_ERROR "clang++ is missing, so the fuzz targets cannot be built (scripts/deps installs it)")
  else()
    message(WARNING "clang++ is missing: the fuzz targets are left out (scripts/deps installs it)")
  endif()
endif()

set(TW_FUZZ_BUILD ${CMAKE_BINARY_DIR}/fuzz)

function(tw_add_fuzz name)
  cmake_parse_arguments(F "" "SEEDS;REGRESSIONS;DICT;SECONDS;MAX_LEN" "SOURCES;LIBS" ${ARGN})
  list(TRANSFORM F_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ REGEX "^[^/]")
  if(F_REGRESSIONS)
    cmake_path(ABSOLUTE_PATH F_REGRESSIONS BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    add_executable(${name}_replay ${F_SOURCES})
    target_link_libraries(${name}_replay PRIVATE tw_fuzzreplay ${F_LIBS})
    add_test(NAME ${name}_regressions COMMAND ${name}_replay ${F_REGRESSIONS})
    set_tests_properties(${name}_regressions PROPERTIES TIMEOUT 60)
  endif()
  if(NOT TW_CLANGXX)
    return()
  endif()
  if(NOT F_SECONDS)
    set(F_SECONDS 5)
  endif()
  set_property(GLOBAL APPEND PROPERTY TW_FUZZ_TARGETS ${name})
  set_property(GLOBAL PROPERTY TW_FUZZ_${name}_SOURCES ${F_SOURCES})
  set_property(GLOBAL PROPERTY TW_FUZZ_${name}_LINKS ${F_LIBS})

  set(options -create_missing_dirs=1 -max_total_time=${F_SECONDS} -timeout=10 -rss_limit_mb=2048)
  if(F_DICT)
    cmake_path(ABSOLUTE_PATH F_DICT BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND options -dict=${F_DICT})
  endif()
  if(F_MAX_LEN)
    list(APPEND options -max_len=${F_MAX_LEN})
  endif()
  set(corpora ${TW_FUZZ_BUILD}/corpus/${name})
  if(F_SEEDS)
    cmake_path(ABSOLUTE_PATH F_SEEDS BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND corpora ${F_SEEDS})
  endif()
  if(F_REGRESSIONS)
    list(APPEND corpora ${F_REGRESSIONS})
  endif()
  add_test(NAME ${name} COMMAND ${TW_FUZZ_BUILD}/bin/${name} ${options} ${corpora})
  set_tests_properties(${name} PROPERTIES TIMEOUT 120)
endfunction()

# Adds <lib> and the in-tree libraries it links to the fuzz build, those it
# depends on first.
function(_tw_fuzz_library lib)
  get_property(known GLOBAL PROPERTY TW_FUZZ_LIBRARIES)
  if(lib IN_LIST known)
    return()
  endif()
  # The fuzz build compiles every library static from its sources, so a
  # library that the main build makes shared (one copy per process, as the
  # debugger output) is fuzzed all the same.
  get_target_property(type ${lib} TYPE)
  if(NOT type MATCHES "^(STATIC|SHARED)_LIBRARY$")
    message(FATAL_ERROR "fuzz build: ${lib} is a ${type}; fuzz targets link core libraries")
  endif()
  get_target_property(links ${lib} LINK_LIBRARIES)
  if(NOT links)
    set(links)
  endif()
  foreach(dep ${links})
    if(TARGET ${dep})
      get_target_property(imported ${dep} IMPORTED)
      if(imported AND NOT dep STREQUAL "Threads::Threads")
        message(FATAL_ERROR "fuzz build: ${lib} links ${dep}; fuzzed libraries are plain C++")
      elseif(NOT imported)
        _tw_fuzz_library(${dep})
      endif()
    endif()
  endforeach()

  get_target_property(sources ${lib} SOURCES)
  get_target_property(dir ${lib} SOURCE_DIR)
  list(FILTER sources INCLUDE REGEX "\\.(cpp|cc)$")
  list(TRANSFORM sources PREPEND ${dir}/ REGEX "^[^/]")
  set_property(GLOBAL APPEND PROPERTY TW_FUZZ_LIBRARIES ${lib})
  set_property(GLOBAL PROPERTY TW_FUZZ_${lib}_SOURCES ${sources})
  set_property(GLOBAL PROPERTY TW_FUZZ_${lib}_LINKS ${links})
endfunction()

# Run once every folder has defined its targets: writes what the fuzz build
# is made of and adds that build to this one.
function(_tw_fuzz_build)
  get_property(targets GLOBAL PROPERTY TW_FUZZ_TARGETS)
  if(NOT targets)
    return()
  endif()
  foreach(target ${targets})
    get_property(links GLOBAL PROPERTY TW_FUZZ_${target}_LINKS)
    foreach(lib ${links})
      _tw_fuzz_library(${lib})
    endforeach()
  endforeach()

  get_property(libraries GLOBAL PROPERTY TW_FUZZ_LIBRARIES)
  set(manifest "set(TW_FUZZ_LIBRARIES \"${libraries}\")\nset(TW_FUZZ_TARGETS \"${targets}\")\n")
  foreach(item ${libraries} ${targets})
    get_property(sources GLOBAL PROPERTY TW_FUZZ_${item}_SOURCES)
    get_property(links GLOBAL PROPERTY TW_FUZZ_${item}_LINKS)
    string(APPEND manifest "set(TW_FUZZ_${item}_SOURCES \"${sources}\")\nset(TW_FUZZ_${item}_LINKS \"${links}\")\n")
  endforeach()
  # Written only when it changes, so that the fuzz build reconfigures then alone.
  file(WRITE ${TW_FUZZ_BUILD}/manifest.cmake.new "${manifest}")
  file(COPY_FILE ${TW_FUZZ_BUILD}/manifest.cmake.new ${TW_FUZZ_BUILD}/manifest.cmake ONLY_IF_DIFFERENT)

  set(werror OFF)
  if(DEFINED ENV{CI})
    set(werror ON)
  endif()
  # Ninja hands its job count to no command, so cmake/fuzz/build.sh reads it
  # off the ninja that runs the sub-build; and the sub-build waits for the
  # rest of the build, so that the two together run no more jobs than the
  # build was given (`cmake --build --parallel N`).
  set(build_command)
  if(CMAKE_GENERATOR MATCHES "Ninja")
    set(build_command BUILD_COMMAND ${CMAKE_SOURCE_DIR}/cmake/fuzz/build.sh ${CMAKE_COMMAND} <BINARY_DIR>)
  endif()
  include(ExternalProject)
  ExternalProject_Add(tw_fuzz
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/cmake/fuzz
    BINARY_DIR ${TW_FUZZ_BUILD}/build
    CMAKE_ARGS
      -DCMAKE_CXX_COMPILER=${TW_CLANGXX}
      -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
      -DCMAKE_RUNTIME_OUTPUT_DIRECTORY=${TW_FUZZ_BUILD}/bin
      -DTW_SOURCE_DIR=${CMAKE_SOURCE_DIR}
      -DTW_FUZZ_MANIFEST=${TW_FUZZ_BUILD}/manifest.cmake
      -DTW_WERROR=${werror}
    ${build_command}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
  _tw_built_targets(${CMAKE_SOURCE_DIR} others)
  add_dependencies(tw_fuzz ${others})
endfunction()

# The targets of <dir> and its sub-folders that a build of everything makes.
function(_tw_built_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  set(built)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(apart ${target} EXCLUDE_FROM_ALL)
    if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT apart AND NOT target STREQUAL "tw_fuzz")
      list(APPEND built ${target})
    endif()
  endforeach()
  get_property(folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(folder ${folders})
    _tw_built_targets(${folder} more)
    list(APPEND built ${more})
  endforeach()
  set(${out} ${built} PARENT_SCOPE)
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _tw_fuzz_build)
