# cmake --install: the installed layout named in the top-level CMakeLists.txt,
# then the machine-wide part of the installation (lyra-setup, from where it
# was installed). `cmake --build <build> --target uninstall` undoes both.

# The system's own libraries and filter modules: every shared library and
# module of the build that lands in its program or module folder, but for the
# tests' own.
function(lyra_collect_targets dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(output ${target} LIBRARY_OUTPUT_DIRECTORY)
    if((type STREQUAL "MODULE_LIBRARY" OR type STREQUAL "SHARED_LIBRARY") AND NOT target MATCHES "test")
      if(output STREQUAL LYRA_MODULE_DIR)
        set_property(GLOBAL APPEND PROPERTY LYRA_INSTALLED_MODULES ${target})
      elseif(type STREQUAL "SHARED_LIBRARY" AND (NOT output OR output STREQUAL "${PROJECT_BINARY_DIR}/bin"))
        set_property(GLOBAL APPEND PROPERTY LYRA_INSTALLED_LIBRARIES ${target})
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    lyra_collect_targets(${subdir})
  endforeach()
endfunction()
lyra_collect_targets(${PROJECT_SOURCE_DIR})
get_property(libraries GLOBAL PROPERTY LYRA_INSTALLED_LIBRARIES)
get_property(modules GLOBAL PROPERTY LYRA_INSTALLED_MODULES)

# Each file finds the libraries relative to itself. The libraries lie
# together in the build tree too, so they are built with that path already (a
# library that links none of ours has no path for the install to rewrite).
# A filter module is loaded through its open descriptor, where $ORIGIN names
# no folder of ours: an installed module carries no path, and its libraries
# are found through the path of the program that loads it, which is therefore
# an RPATH (the one the loader also applies to what a loaded module needs)
# rather than a RUNPATH (which applies only to the program's own needs).
set_target_properties(${libraries} PROPERTIES INSTALL_RPATH "$ORIGIN" BUILD_WITH_INSTALL_RPATH ON)
set_target_properties(${modules} PROPERTIES INSTALL_RPATH "")
set_target_properties(Lyrafold PROPERTIES INSTALL_RPATH "$ORIGIN/${LYRA_LIBRARY_FROM_PROGRAMS}")
set_target_properties(lyra-regsvr lyra-setup PROPERTIES INSTALL_RPATH "$ORIGIN")
foreach(program Lyrafold lyra-regsvr lyra-setup)
  target_link_options(${program} PRIVATE -Wl,--disable-new-dtags)
endforeach()

install(TARGETS Lyrafold RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The install tools beside the libraries: the registration tool is found
# beside the com library.
install(TARGETS lyra-regsvr lyra-setup RUNTIME DESTINATION ${LYRA_INSTALL_LIBRARY_DIR})
install(TARGETS ${libraries} LIBRARY DESTINATION ${LYRA_INSTALL_LIBRARY_DIR})
install(TARGETS ${modules} LIBRARY DESTINATION ${LYRA_INSTALL_MODULE_DIR})

# The program's own files and the desktop's.
set(desktop ${PROJECT_SOURCE_DIR}/app/desktop)
install(FILES ${PROJECT_SOURCE_DIR}/app/help.html DESTINATION ${LYRA_INSTALL_DATA_DIR})
install(FILES ${desktop}/org.ombrelle.Lyrafold.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/share/metainfo/org.ombrelle.Lyrafold.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_BINARY_DIR}/share/man/man1/Lyrafold.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(DIRECTORY ${PROJECT_BINARY_DIR}/share/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The machine-wide part, by the installed tool: it finds the installation's
# folders relative to itself, inside DESTDIR when one is given.
install(CODE "
  set(setup \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${LYRA_INSTALL_LIBRARY_DIR}/lyra-setup\")
  message(STATUS \"Setting up: \${setup}\")
  execute_process(COMMAND \"\${setup}\" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR \"lyra-setup failed (\${result})\")
  endif()
")

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${PROJECT_BINARY_DIR}/install_manifest.txt
          -DSETUP=${LYRA_INSTALL_LIBRARY_DIR}/lyra-setup -P ${PROJECT_SOURCE_DIR}/cmake/Uninstall.cmake
  COMMENT "Uninstalling what install_manifest.txt lists")
