# Installation and packaging.
#
# Installed layout: the programs in bin/, their data folders (assets/, internal/) in
# share/leitkern/, which the programs find relative to their own folder at run time, so the
# tree may be moved as a whole (a build folder keeps the data in bin/ itself). Windows keeps
# the data beside the programs, as a portable folder would.
include(GNUInstallDirs)

if(WIN32)
  set(LEITKERN_INSTALL_DATADIR ${CMAKE_INSTALL_BINDIR})
else()
  set(LEITKERN_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/leitkern)
endif()

file(RELATIVE_PATH _leitkern_data_from_bin
     ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${LEITKERN_INSTALL_DATADIR})
if(_leitkern_data_from_bin STREQUAL "")
  set(_leitkern_data_from_bin ".")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}" OR IS_ABSOLUTE "${LEITKERN_INSTALL_DATADIR}")
  message(WARNING "An absolute bin or data folder makes the installed tree unmovable; "
                  "the programs look for their data at ${_leitkern_data_from_bin}.")
endif()
target_compile_definitions(leitkern_app PRIVATE LEITKERN_DATA_FROM_BIN="${_leitkern_data_from_bin}")

set(LEITKERN_APP_ID example.leitkern.Leitkern)

install(TARGETS leitkern-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET leitkern)
  install(TARGETS leitkern RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets ${PROJECT_SOURCE_DIR}/internal
        DESTINATION ${LEITKERN_INSTALL_DATADIR})

if(NOT WIN32)
  if(TARGET leitkern)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/${LEITKERN_APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/${LEITKERN_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/packaging/icons/hicolor
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
  endif()

  # Manual pages and the Debian changelog go in compressed, as Debian expects (gzip -n keeps
  # the bytes reproducible). The manual pages are installed as far as they exist.
  find_program(LEITKERN_GZIP gzip)
  set(_leitkern_man_pages)
  foreach(_page leitkern.1 leitkern-cli.1)
    if(EXISTS ${PROJECT_SOURCE_DIR}/docs/man/${_page})
      list(APPEND _leitkern_man_pages ${_page})
    endif()
  endforeach()
  set(_leitkern_compressed)
  foreach(_file IN ITEMS ${_leitkern_man_pages} changelog)
    if(_file STREQUAL "changelog")
      set(_source ${PROJECT_SOURCE_DIR}/packaging/changelog)
      set(_destination ${CMAKE_INSTALL_DATADIR}/doc/leitkern)
      set(_name changelog.Debian)
    else()
      set(_source ${PROJECT_SOURCE_DIR}/docs/man/${_file})
      set(_destination ${CMAKE_INSTALL_MANDIR}/man1)
      set(_name ${_file})
    endif()
    if(LEITKERN_GZIP)
      set(_output ${CMAKE_BINARY_DIR}/packaging/${_name}.gz)
      add_custom_command(
        OUTPUT ${_output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
        COMMAND ${LEITKERN_GZIP} -9n -c ${_source} > ${_output}
        DEPENDS ${_source}
        COMMENT "Compressing ${_name}")
      list(APPEND _leitkern_compressed ${_output})
      install(FILES ${_output} DESTINATION ${_destination})
    else()
      install(FILES ${_source} DESTINATION ${_destination} RENAME ${_name})
    endif()
  endforeach()
  if(_leitkern_compressed)
    add_custom_target(leitkern_compressed_docs ALL DEPENDS ${_leitkern_compressed})
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/leitkern)
endif()

# The version text of the package is the program's own (2026.06.05.1), not the project's
# normalised one (2026.6.5.1).
file(STRINGS ${PROJECT_SOURCE_DIR}/src/app/constants.h _leitkern_version_line
     REGEX "APP_VERSION = QStringLiteral\\(\"[0-9.]+\"\\)")
string(REGEX MATCH "[0-9][0-9.]*[0-9]" LEITKERN_PACKAGE_VERSION "${_leitkern_version_line}")

set(CPACK_PACKAGE_NAME leitkern)
set(CPACK_PACKAGE_VENDOR "Leitkern")
set(CPACK_PACKAGE_VERSION ${LEITKERN_PACKAGE_VERSION})
set(CPACK_PACKAGE_CONTACT "Leitkern <kontakt@leitkern.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://leitkern.example/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor and checker for coding-agent instruction files")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${PROJECT_SOURCE_DIR}/packaging/description.txt)
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Dependencies come from the linked libraries (dpkg-shlibdeps), never from a hand-kept list;
  # the Qt platform plugins follow as a recommendation of the Qt GUI library.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)

# Tests of the desktop integration files; they skip (exit 77) where the validators are absent.
if(NOT WIN32)
  set(_leitkern_check ${PROJECT_SOURCE_DIR}/tests/packaging/validate.sh)
  add_test(NAME desktop_entry_valid
           COMMAND sh ${_leitkern_check} desktop-file-validate
                   ${PROJECT_SOURCE_DIR}/packaging/${LEITKERN_APP_ID}.desktop)
  add_test(NAME appstream_metainfo_valid
           COMMAND sh ${_leitkern_check} appstreamcli
                   ${PROJECT_SOURCE_DIR}/packaging/${LEITKERN_APP_ID}.metainfo.xml)
  add_test(NAME install_layout
           COMMAND sh ${PROJECT_SOURCE_DIR}/tests/packaging/install_layout.sh ${CMAKE_BINARY_DIR}
                   ${CMAKE_INSTALL_BINDIR} ${LEITKERN_INSTALL_DATADIR} ${CMAKE_INSTALL_DATADIR})
  set_tests_properties(desktop_entry_valid appstream_metainfo_valid install_layout
                       PROPERTIES LABELS core SKIP_RETURN_CODE 77)
endif()
