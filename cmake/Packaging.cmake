# SPDX-License-Identifier: MIT
# Installation and packaging.
#
# The two programs install their own targets (src/ui, tools/render); this file
# adds what a desktop needs around them: the menu entry, the icon, the scene
# files' MIME type, the software centres' metainfo, the manual pages, and the
# copyright and changelog that Debian asks of every package. CPack turns the
# installed tree into a Debian package whose dependencies dpkg-shlibdeps reads
# from the binaries.

set(MIRADOR_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(MIRADOR_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/mirador3d)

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
install(FILES ${MIRADOR_PACKAGING_DIR}/copyright DESTINATION ${MIRADOR_DOC_DIR})
# The formats and the trace's schema, which the manual pages point to, and the
# example scene files, as Debian packages keep them.
install(FILES ${PROJECT_SOURCE_DIR}/README.md
              ${PROJECT_SOURCE_DIR}/docs/scene-file-format.md
              ${PROJECT_SOURCE_DIR}/docs/camera-file-format.md
              ${PROJECT_SOURCE_DIR}/docs/trace-format.md
              ${PROJECT_SOURCE_DIR}/docs/trace.schema.json
        DESTINATION ${MIRADOR_DOC_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${MIRADOR_DOC_DIR}/examples
        FILES_MATCHING PATTERN "*.scene" PATTERN "*.camera")
# Completion of the options and their values in bash.
install(FILES ${MIRADOR_PACKAGING_DIR}/mirador3d-render.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME mirador3d-render)
install(FILES ${MIRADOR_PACKAGING_DIR}/mirador3d.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME mirador3d)

# Debian keeps its manual pages and changelogs compressed. gzip -9n leaves the
# name and time out of the header, so the same file always gives the same
# bytes; lintian asks for exactly that.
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
mirador_install_compressed(${MIRADOR_PACKAGING_DIR}/changelog changelog ${MIRADOR_DOC_DIR})
if(mirador_compressed)
  add_custom_target(mirador_compressed_docs ALL DEPENDS ${mirador_compressed})
endif()

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mirador3d)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Mirador 3D developers")
# The address is at mirador3d.example, a name of the project's own.
set(MIRADOR_MAINTAINER "Mirador 3D developers <developers@mirador3d.example>")
set(CPACK_PACKAGE_CONTACT "${MIRADOR_MAINTAINER}")
# Debian wants the synopsis without a leading article.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for 3D wireframe models through the synthetic camera")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MIRADOR_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_DESCRIPTION
    "Mirador 3D helps students and teachers of computer graphics see the\n"
    "synthetic camera at work: type the view reference point, view-plane\n"
    "normal, view-up vector, projection reference point, window and clipping\n"
    "planes, choose perspective or parallel projection, and a wireframe model\n"
    "is drawn through that camera. Every picture is reproducible to the last\n"
    "bit, so an exercise has exactly one right drawing, and the command-line\n"
    "renderer mirador3d-render draws the same pixels as text, SVG or PNG.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
# Depends: only what the programs load, which dpkg-shlibdeps reads from the
# binaries (the Qt libraries; the xcb platform plugin, which Qt loads at run
# time, comes with libqt6gui6 on Debian 12, and the other platform plugins of
# qt6-qpa-plugins, VNC and touch input, are not needed). Recommends: Qt's own
# Spanish texts (the file dialogs, the buttons of the boxes), without which
# those stay English.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")

include(CPack)
