# Installing Zentriscal as a desktop program, and its Debian package.
#
#   bin/zentriscal, bin/zentriscal-render          the program and the batch tool
#   share/zentriscal/zentr.HLP                     the help file
#   share/applications/zentriscal.desktop          the menu entry
#   share/icons/hicolor/<size>/apps/zentriscal.*   the icon, 16 to 256 pixels and scalable
#
# The program opens its help file in the folder it was started in, so the menu
# entry starts it in share/zentriscal (its Path= key). That key holds the
# folder of the actual installation: the entry is written when installing,
# from the prefix given then (cmake --install --prefix, or CPack's /usr).
#
# The programs' own install() rules live beside their targets (src/, tools/).

set(ZENTRISCAL_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/packaging")
set(ZENTRISCAL_DATA_SUBDIR "${CMAKE_INSTALL_DATADIR}/zentriscal")

# The help file.
set(ZENTRISCAL_HELP_FILE "${PROJECT_SOURCE_DIR}/zentr.HLP")
if(EXISTS "${ZENTRISCAL_HELP_FILE}")
    install(FILES "${ZENTRISCAL_HELP_FILE}" DESTINATION "${ZENTRISCAL_DATA_SUBDIR}")
else()
    message(WARNING "zentr.HLP is missing at the top of the source tree: "
        "the installation will have no help file")
endif()

# The icon: PNGs rendered once from packaging/zentriscal.svg (see
# packaging/render-icons.sh), and the SVG itself.
foreach(size 16 32 48 64 128 256)
    install(FILES "${ZENTRISCAL_PACKAGING_DIR}/icons/zentriscal-${size}.png"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
        RENAME zentriscal.png)
endforeach()
install(FILES "${ZENTRISCAL_PACKAGING_DIR}/zentriscal.svg"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")

# The menu entry. A copy for the configured prefix is made now, for the test
# below; the installed one is made again at install time for the prefix used
# then.
set(ZENTRISCAL_DESKTOP_TEMPLATE "${ZENTRISCAL_PACKAGING_DIR}/zentriscal.desktop.in")
set(ZENTRISCAL_DESKTOP_FILE "${PROJECT_BINARY_DIR}/packaging/zentriscal.desktop")
set(ZENTRISCAL_DESKTOP_PATH "${CMAKE_INSTALL_FULL_DATADIR}/zentriscal")
configure_file("${ZENTRISCAL_DESKTOP_TEMPLATE}" "${ZENTRISCAL_DESKTOP_FILE}" @ONLY)
install(CODE "
    if(IS_ABSOLUTE \"${CMAKE_INSTALL_DATADIR}\")
        set(ZENTRISCAL_DESKTOP_PATH \"${ZENTRISCAL_DATA_SUBDIR}\")
    else()
        set(ZENTRISCAL_DESKTOP_PATH \"\${CMAKE_INSTALL_PREFIX}/${ZENTRISCAL_DATA_SUBDIR}\")
    endif()
    configure_file(\"${ZENTRISCAL_DESKTOP_TEMPLATE}\"
        \"${PROJECT_BINARY_DIR}/packaging/install/zentriscal.desktop\" @ONLY)
")
install(FILES "${PROJECT_BINARY_DIR}/packaging/install/zentriscal.desktop"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")

if(ZENTRISCAL_TESTS)
    # The menu entry passes desktop-file-validate (skipped without the tool).
    add_test(NAME desktop_entry_valid
        COMMAND sh -c "command -v desktop-file-validate >/dev/null || { echo 'desktop-file-validate is not installed: skipped'; exit 77; }; desktop-file-validate \"$1\" && echo \"$1 is valid\"" sh
            "${ZENTRISCAL_DESKTOP_FILE}")
    set_tests_properties(desktop_entry_valid PROPERTIES SKIP_RETURN_CODE 77)
    # An installation into a scratch prefix puts every file in its place and
    # writes that prefix into the menu entry.
    add_test(NAME install_layout
        COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
            -DPREFIX=${PROJECT_BINARY_DIR}/packaging/install-test/opt/zentriscal
            -DDATADIR=${CMAKE_INSTALL_DATADIR} -DBINDIR=${CMAKE_INSTALL_BINDIR}
            -P ${ZENTRISCAL_PACKAGING_DIR}/check_install.cmake)
endif()

# The Debian package: cpack -G DEB in the build folder (a release build).
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "zentriscal")
set(CPACK_PACKAGE_VENDOR "Zentriscal")
set(CPACK_PACKAGE_CONTACT "Zentriscal <zentriscal@localhost>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turns a wedge of a picture into a kaleidoscope image")
set(CPACK_PACKAGE_DESCRIPTION
    "Zentriscal loads a BMP picture, lets you place and turn a wedge on it with the mouse, and paints that wedge turned and mirrored round a centre into a kaleidoscope picture of 6 to 20 facets, which it can save as a BMP file. zentriscal-render does the same from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The Qt 6 run-time libraries, found by dpkg-shlibdeps (package dpkg-dev)
# from the programs' own links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
