# Installation and packaging.
#
# The two programs install their own targets (src/ui, tools/render); this file
# adds what a desktop needs around them: the menu entry, the icon and the
# renderer's manual page. CPack turns the installed tree into a Debian package
# whose dependencies dpkg-shlibdeps reads from the binaries.

set(MIRADOR_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

install(FILES ${MIRADOR_PACKAGING_DIR}/mirador3d.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${MIRADOR_PACKAGING_DIR}/mirador3d.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Debian keeps its manual pages compressed. gzip -n leaves the name and time
# out of the header, so the same page always gives the same bytes.
find_program(MIRADOR_GZIP gzip)
mark_as_advanced(MIRADOR_GZIP)
set(MIRADOR_MAN_PAGE ${MIRADOR_PACKAGING_DIR}/mirador3d-render.1)
if(MIRADOR_GZIP)
  set(MIRADOR_MAN_PAGE_GZ ${PROJECT_BINARY_DIR}/packaging/mirador3d-render.1.gz)
  add_custom_command(
    OUTPUT ${MIRADOR_MAN_PAGE_GZ}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
    COMMAND ${MIRADOR_GZIP} -9 -n -c ${MIRADOR_MAN_PAGE} > ${MIRADOR_MAN_PAGE_GZ}
    DEPENDS ${MIRADOR_MAN_PAGE}
    COMMENT "Compressing the manual page of mirador3d-render"
    VERBATIM)
  add_custom_target(mirador_man_page ALL DEPENDS ${MIRADOR_MAN_PAGE_GZ})
  install(FILES ${MIRADOR_MAN_PAGE_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  install(FILES ${MIRADOR_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mirador3d)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Mirador 3D developers")
set(CPACK_PACKAGE_CONTACT "Mirador 3D developers")
# Debian wants the synopsis without a leading article.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for 3D wireframe models through the synthetic camera")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Mirador 3D developers")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_DESCRIPTION
    "Mirador 3D shows a wireframe model through a camera set up with the\n"
    "parameters of the standard viewing model: view reference point, view-plane\n"
    "normal, view-up vector, projection reference point, window, front and back\n"
    "clipping planes, and perspective or parallel projection.\n"
    "\n"
    "The package holds the viewer, mirador3d, and a command-line renderer,\n"
    "mirador3d-render, that draws the same pixels as text, SVG or PNG.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
# The Qt libraries come from dpkg-shlibdeps. Qt's platform plugins are loaded
# at run time, so dpkg-shlibdeps cannot see them: on Debian 12 the xcb plugin
# comes with libqt6gui6 and the other platform plugins with qt6-qpa-plugins,
# which is named here so that every platform plugin Debian packs is there.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")

include(CPack)
