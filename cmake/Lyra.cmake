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

# What a test program finds by path: the build's filter modules, the
# libraries loaded by path and the tools, each under one name.
set(LYRA_NEED_NAMES
    mediafilters=LYRA_MEDIAFILTERS_MODULE
    exportfilters=LYRA_EXPORTFILTERS_MODULE
    lyra_codecs=LYRA_CODECS_MODULE
    wmvcore=LYRA_WMVCORE
    lame_enc=LYRA_LAME_LIBRARY
    setuphelper=LYRA_SETUPHELPER
    lyra-regsvr=LYRA_REGSVR
    com_test_module=LYRA_TEST_MODULE
    dshow_test_module=LYRA_TEST_MODULE
    com_test_bare_module=LYRA_TEST_BARE_MODULE
    com_test_tls_library=LYRA_TEST_TLS_LIBRARY
    com_tls_probe=LYRA_TLS_PROBE
    studioui_listing_probe=LYRA_LISTING_PROBE)

# lyra_test_needs(<test>... NEEDS <target>... [OPTIONAL <target>...] [LIBS <libs>...])
# The test programs are built after what they need and find each target of
# the table above by its macro, the path the build gives it
# (LYRA_MEDIAFILTERS_MODULE="/.../modules/mediafilters.so"); a target not in
# the table is only built first. Targets of folders read later count: that
# wiring is done once every folder is read, and skipped for a test that is
# not built or when a needed target is not; an OPTIONAL target is built first
# when it exists. LIBS are linked into the tests that are built, at once.
function(lyra_test_needs)
  cmake_parse_arguments(A "" "" "NEEDS;OPTIONAL;LIBS" ${ARGN})
  if(A_LIBS)
    foreach(test ${A_UNPARSED_ARGUMENTS})
      if(TARGET ${test})
        target_link_libraries(${test} PRIVATE ${A_LIBS})
      endif()
    endforeach()
  endif()
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY \"${PROJECT_SOURCE_DIR}\" CALL lyra_wire_test_needs
                            \"${A_UNPARSED_ARGUMENTS}\" \"${A_NEEDS}\" \"${A_OPTIONAL}\")")
endfunction()

function(lyra_wire_test_needs tests needs optional)
  foreach(need ${needs})
    if(NOT TARGET ${need})
      return()
    endif()
  endforeach()
  foreach(extra ${optional})
    if(TARGET ${extra})
      list(APPEND needs ${extra})
    endif()
  endforeach()
  set(definitions)
  foreach(need ${needs})
    foreach(entry ${LYRA_NEED_NAMES})
      if(entry MATCHES "^${need}=(.+)$")
        list(APPEND definitions "${CMAKE_MATCH_1}=\"$<TARGET_FILE:${need}>\"")
      endif()
    endforeach()
  endforeach()
  foreach(test ${tests})
    if(TARGET ${test} AND needs)
      add_dependencies(${test} ${needs})
      if(definitions)
        target_compile_definitions(${test} PRIVATE ${definitions})
      endif()
    endif()
  endforeach()
endfunction()
