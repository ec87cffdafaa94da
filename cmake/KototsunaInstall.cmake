# Installing コトツナ into a system (the programs, the desktop entry, icons,
# AppStream metainfo, the manual page, the sample lists) and packing that as a Debian package
# with CPack (`cpack -G DEB` in the build folder).
if(KOTOTSUNA_FUZZ)
  return()  # harnesses only: nothing to install
endif()

include(GNUInstallDirs)

set(KOTOTSUNA_APP_ID org.example.kototsuna)
set(KOTOTSUNA_DATA ${PROJECT_SOURCE_DIR}/data)
set(KOTOTSUNA_ICON_SIZES 16 24 32 48 64 128 256)

install(TARGETS kototsuna-search RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${KOTOTSUNA_DATA}/kototsuna-search.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The sample lists, found by the window relative to its own folder
# (program_folders.cpp) and usable with kototsuna-search as well.
file(GLOB KOTOTSUNA_SAMPLES ${KOTOTSUNA_DATA}/samples/*.txt)
install(FILES ${KOTOTSUNA_SAMPLES} DESTINATION ${CMAKE_INSTALL_DATADIR}/kototsuna/samples)

if(KOTOTSUNA_BUILD_GUI)
  install(TARGETS kototsuna RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${KOTOTSUNA_DATA}/${KOTOTSUNA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${KOTOTSUNA_DATA}/${KOTOTSUNA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${KOTOTSUNA_DATA}/icons/${KOTOTSUNA_APP_ID}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

  # The bitmap icons are drawn from the SVG at build time, so the SVG is the
  # only picture anyone edits.
  find_program(KOTOTSUNA_RSVG_CONVERT rsvg-convert)
  if(KOTOTSUNA_RSVG_CONVERT)
    set(icon_files)
    foreach(size IN LISTS KOTOTSUNA_ICON_SIZES)
      set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/${KOTOTSUNA_APP_ID}.png)
      add_custom_command(
        OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
        COMMAND ${KOTOTSUNA_RSVG_CONVERT} -w ${size} -h ${size} -o ${png}
                ${KOTOTSUNA_DATA}/icons/${KOTOTSUNA_APP_ID}.svg
        DEPENDS ${KOTOTSUNA_DATA}/icons/${KOTOTSUNA_APP_ID}.svg
        COMMENT "Drawing the ${size}x${size} icon"
        VERBATIM)
      list(APPEND icon_files ${png})
      install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_target(kototsuna_icons ALL DEPENDS ${icon_files})
  else()
    message(WARNING "rsvg-convert (Debian package librsvg2-bin) is missing: "
                    "the bitmap icons are neither drawn nor installed, only the SVG one")
  endif()
endif()

# A test that installs into a folder of its own and checks what arrived.
string(JOIN " " icon_sizes ${KOTOTSUNA_ICON_SIZES})
add_test(NAME install_staging
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/install_staging_test.sh
          ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/install-staging
          $<BOOL:${KOTOTSUNA_BUILD_GUI}> "${icon_sizes}")
set_tests_properties(install_staging PROPERTIES LABELS install_staging TIMEOUT 300
                     ENVIRONMENT "LC_ALL=C.UTF-8")

# The same build packed as a Debian package; needs the whole build (cpack
# installs every target), so it runs with the other tests after it.
add_test(NAME debian_package
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/debian_package_test.sh
          ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/package-test $<BOOL:${KOTOTSUNA_BUILD_GUI}>)
set_tests_properties(debian_package PROPERTIES LABELS install_staging TIMEOUT 600)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kototsuna)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "kototsuna maintainers <maintainers@kototsuna.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "longest shiritori chains in a list of hiragana words")
set(CPACK_PACKAGE_DESCRIPTION
    "コトツナ keeps a list of hiragana words, typed in or read from Shift-JIS or\n"
    "UTF-8 files, and finds every longest chain of different words in which each\n"
    "word begins with the kana that ends the one before it. The same search runs\n"
    "from the command line as kototsuna-search.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Libraries come from dpkg-shlibdeps (dpkg-dev); Qt's platform plugins are
# loaded at run time, where it cannot see them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(KOTOTSUNA_BUILD_GUI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic | fonts-japanese-gothic")
endif()
set(CPACK_STRIP_FILES ON)
include(CPack)
