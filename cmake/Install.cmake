# SPDX-License-Identifier: MIT
# Installation.
#
# The two programs install their own targets (src/ui, tools/render); this file
# adds what a desktop needs around them: the menu entry, the icon, the scene
# files' MIME type, the software centres' metainfo, the data the programs and
# their users read (the trace's schema and the example files, in
# /usr/share/mirador3d), the user's documentation, the manual pages, the bash
# completions, and the copyright and changelog that Debian asks of every
# package. The Debian package itself is built from debian/ by debhelper,
# which installs the last four itself (MIRADOR_DEBHELPER_INSTALLS).

option(MIRADOR_DEBHELPER_INSTALLS
       "Leave the manual pages, the completions, the changelog and the copyright to debhelper (debian/rules)" OFF)

set(MIRADOR_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(MIRADOR_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/mirador3d)
set(MIRADOR_DATA_DIR ${CMAKE_INSTALL_DATADIR}/mirador3d)

install(FILES ${MIRADOR_PACKAGING_DIR}/${MIRADOR_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${MIRADOR_PACKAGING_DIR}/${MIRADOR_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${MIRADOR_PACKAGING_DIR}/mirador3d.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# application/x-mirador3d-scene for *.scene; Debian's shared-mime-info rebuilds
# its database from this folder through a dpkg trigger.
install(FILES ${MIRADOR_PACKAGING_DIR}/mirador3d.mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME mirador3d.xml)
# What the programs and the manual pages point to, outside the documentation
# (which a system may leave out): the trace's schema and the example files.
install(FILES ${PROJECT_SOURCE_DIR}/docs/trace.schema.json DESTINATION ${MIRADOR_DATA_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${MIRADOR_DATA_DIR}/examples
        FILES_MATCHING PATTERN "*.scene" PATTERN "*.camera" PATTERN "*.exercise")
# The user's README (the developers' stays in the source tree) and the formats
# it links to by their names.
install(FILES ${MIRADOR_PACKAGING_DIR}/README.md
              ${PROJECT_SOURCE_DIR}/docs/scene-file-format.md
              ${PROJECT_SOURCE_DIR}/docs/camera-file-format.md
              ${PROJECT_SOURCE_DIR}/docs/trace-format.md
              ${PROJECT_SOURCE_DIR}/docs/exercise-file-format.md
              ${PROJECT_SOURCE_DIR}/docs/presets.md
        DESTINATION ${MIRADOR_DOC_DIR})

if(MIRADOR_DEBHELPER_INSTALLS)
  return()
endif()

install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright DESTINATION ${MIRADOR_DOC_DIR})
# Completion of the options and their values in bash.
install(FILES ${MIRADOR_PACKAGING_DIR}/mirador3d-render.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME mirador3d-render)
install(FILES ${MIRADOR_PACKAGING_DIR}/mirador3d.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME mirador3d)

# Manual pages and changelogs compressed, as Debian keeps them. gzip -9n
# leaves the name and time out of the header, so the same file always gives
# the same bytes.
find_program(MIRADOR_GZIP gzip)
mark_as_advanced(MIRADOR_GZIP)
set(mirador_compressed)
# mirador_install_compressed(SOURCE NAME DESTINATION): install SOURCE as
# NAME.gz in DESTINATION, or as NAME when there is no gzip.
function(mirador_install_compressed source name destination)
  if(MIRADOR_GZIP)
    set(output ${PROJECT_BINARY_DIR}/packaging/${name}.gz)
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
      COMMAND ${MIRADOR_GZIP} -9 -n -c ${source} > ${output}
      DEPENDS ${source}
      COMMENT "Compressing ${name}"
      VERBATIM)
    install(FILES ${output} DESTINATION ${destination})
    set(mirador_compressed ${mirador_compressed} ${output} PARENT_SCOPE)
  else()
    install(FILES ${source} DESTINATION ${destination} RENAME ${name})
  endif()
endfunction()

mirador_install_compressed(${MIRADOR_PACKAGING_DIR}/mirador3d.1 mirador3d.1
                           ${CMAKE_INSTALL_MANDIR}/man1)
mirador_install_compressed(${MIRADOR_PACKAGING_DIR}/mirador3d-render.1 mirador3d-render.1
                           ${CMAKE_INSTALL_MANDIR}/man1)
mirador_install_compressed(${MIRADOR_PACKAGING_DIR}/mirador3d-exercise.1 mirador3d-exercise.1
                           ${CMAKE_INSTALL_MANDIR}/man1)
mirador_install_compressed(${PROJECT_SOURCE_DIR}/debian/changelog changelog ${MIRADOR_DOC_DIR})
if(mirador_compressed)
  add_custom_target(mirador_compressed_docs ALL DEPENDS ${mirador_compressed})
endif()
