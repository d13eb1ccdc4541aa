# lyra_library(NAME <target> [SHARED|STATIC] DIRS <folders...> LIBS <libs...>)
# Builds a library from every .cpp in the given folders (relative to the
# current source dir).
function(lyra_library)
  cmake_parse_arguments(A "SHARED;STATIC" "NAME" "DIRS;LIBS" ${ARGN})
  set(srcs)
  foreach(d ${A_DIRS})
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  if(NOT srcs)
    return()  # nothing built here yet
  endif()
  if(A_STATIC)
    add_library(${A_NAME} STATIC ${srcs})
  else()
    add_library(${A_NAME} SHARED ${srcs})
  endif()
  target_link_libraries(${A_NAME} PUBLIC ${A_LIBS})
endfunction()

# Under the sanitizers every test, and every program it starts, runs with the
# run-time options of the sanitizer build appended to the caller's.
if(LYRA_SANITIZE)
  set(LYRA_SANITIZER_TEST_PROPERTIES ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::${LYRA_SANITIZER_RUN_OPTIONS}")
endif()

# lyra_tests(DIR <folder> PREFIX <name> LIBS <libs...>)
# Every <folder>/*_test.cpp becomes one GoogleTest program registered with
# CTest; other .cpp files in the folder are shared helpers linked into each.
function(lyra_tests)
  if(NOT LYRA_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "DIR;PREFIX" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${A_DIR}/*_test.cpp)
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${A_DIR}/*.cpp)
  set(helpers ${all})
  if(tests)
    list(REMOVE_ITEM helpers ${tests})
  endif()
  if(NOT tests)
    return()
  endif()
  foreach(t ${tests})
    get_filename_component(n ${t} NAME_WE)
    set(exe ${A_PREFIX}_${n})
    add_executable(${exe} ${t} ${helpers})
    target_link_libraries(${exe} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
    # The test's own folder, for data files beside it (whatever the compiler makes of __FILE__).
    get_filename_component(dir ${t} DIRECTORY)
    target_compile_definitions(${exe} PRIVATE LYRA_TEST_SOURCE_DIR="${dir}")
    gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 120
      WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/tests
      PROPERTIES TIMEOUT 300 LABELS ${A_PREFIX} ${LYRA_SANITIZER_TEST_PROPERTIES})
  endforeach()
endfunction()

# lyra_filter_module(NAME <module> DIRS <folders...> [LIBS <libs...>])
# A filter module: a shared object loaded by its absolute path, built from
# every .cpp in the folders with the base classes (dshowbase) linked in.
# Everything is hidden except the four entry points that LYRA_FILTER_MODULE
# exports, so two modules in one process never bind to each other's copy of
# the base classes. Output: LYRA_MODULE_DIR/<module>.so (no "lib" prefix).
function(lyra_filter_module)
  cmake_parse_arguments(A "" "NAME" "DIRS;LIBS" ${ARGN})
  set(srcs)
  foreach(d ${A_DIRS})
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  add_library(${A_NAME} MODULE ${srcs})
  target_link_libraries(${A_NAME} PRIVATE dshowbase ${A_LIBS})
  set_target_properties(${A_NAME} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
                                             LIBRARY_OUTPUT_DIRECTORY ${LYRA_MODULE_DIR})
  target_link_options(${A_NAME} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
endfunction()
