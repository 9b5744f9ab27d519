# Installing Zentriscal as a desktop program, and its Debian package.
#
#   bin/zentriscal, bin/zentriscal-render          the program and the batch tool
#   share/zentriscal/zentr.HLP                     the help file
#   share/applications/zentriscal.desktop          the menu entry, offered for pictures
#   share/metainfo/<id>.metainfo.xml               the AppStream description
#   share/icons/hicolor/<size>/apps/zentriscal.*   the icon, 16 to 256 pixels and scalable
#   share/man/man1/zentriscal*.1.gz                the manual pages
#   share/doc/zentriscal/copyright                 the licence (Debian's machine-readable
#   share/doc/zentriscal/changelog.Debian.gz       format, from LICENSE) and the changelog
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

# The AppStream description, which software centres show.
set(ZENTRISCAL_METAINFO "${ZENTRISCAL_PACKAGING_DIR}/io.github.zentriscal.Zentriscal.metainfo.xml")
install(FILES "${ZENTRISCAL_METAINFO}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# Who answers for the package, and its Debian revision.
set(ZENTRISCAL_MAINTAINER "The Zentriscal developers <developers@zentriscal.org>")
set(ZENTRISCAL_DEBIAN_RELEASE 1)
set(ZENTRISCAL_DEBIAN_VERSION "${PROJECT_VERSION}-${ZENTRISCAL_DEBIAN_RELEASE}")

# The copyright file in Debian's machine-readable format, from LICENSE: its
# "Copyright (c) YEAR HOLDER" line, and the licence text after it as the
# Expat licence's paragraphs (each line indented, a blank line as " .").
file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" license_lines)
set(ZENTRISCAL_COPYRIGHT "")
set(ZENTRISCAL_LICENSE_BODY "")
foreach(line IN LISTS license_lines)
    if(NOT ZENTRISCAL_COPYRIGHT)
        if(line MATCHES "^Copyright \\(c\\) (.+)$")
            set(ZENTRISCAL_COPYRIGHT "${CMAKE_MATCH_1}")
        endif()
    elseif(line STREQUAL "")
        if(ZENTRISCAL_LICENSE_BODY)
            string(APPEND ZENTRISCAL_LICENSE_BODY " .\n")
        endif()
    else()
        string(APPEND ZENTRISCAL_LICENSE_BODY " ${line}\n")
    endif()
endforeach()
string(STRIP "${ZENTRISCAL_LICENSE_BODY}" ZENTRISCAL_LICENSE_BODY)
set(ZENTRISCAL_LICENSE_BODY " ${ZENTRISCAL_LICENSE_BODY}")
if(NOT ZENTRISCAL_COPYRIGHT)
    message(FATAL_ERROR "LICENSE has no \"Copyright (c) YEAR HOLDER\" line")
endif()

# The package's documents, made at build time: copyright, the changelog and
# the manual pages, compressed as Debian wants them (gzip -9n: the best
# compression, no file name or time in the archive). zentriscal-render's page
# is written by help2man from its own --help and --version, so it says what
# the program says.
set(ZENTRISCAL_DOCUMENTS_DIR "${PROJECT_BINARY_DIR}/packaging/documents")
configure_file("${ZENTRISCAL_PACKAGING_DIR}/debian/copyright.in"
    "${ZENTRISCAL_DOCUMENTS_DIR}/copyright" @ONLY)
configure_file("${ZENTRISCAL_PACKAGING_DIR}/debian/changelog.in"
    "${ZENTRISCAL_DOCUMENTS_DIR}/changelog.Debian" @ONLY)
configure_file("${ZENTRISCAL_PACKAGING_DIR}/man/zentriscal.1.in"
    "${ZENTRISCAL_DOCUMENTS_DIR}/zentriscal.1" @ONLY)
find_program(ZENTRISCAL_HELP2MAN help2man)
if(ZENTRISCAL_HELP2MAN)
    add_custom_command(OUTPUT "${ZENTRISCAL_DOCUMENTS_DIR}/zentriscal-render.1"
        COMMAND "${ZENTRISCAL_HELP2MAN}" --no-info --section=1
            "--name=render the kaleidoscope of a picture from the command line"
            "--include=${ZENTRISCAL_PACKAGING_DIR}/man/zentriscal-render.h2m"
            "--output=${ZENTRISCAL_DOCUMENTS_DIR}/zentriscal-render.1"
            "$<TARGET_FILE:zentriscal-render>"
        DEPENDS zentriscal-render "${ZENTRISCAL_PACKAGING_DIR}/man/zentriscal-render.h2m"
        COMMENT "Writing the manual page of zentriscal-render from its --help"
        VERBATIM)
    set(ZENTRISCAL_MANUAL_PAGES zentriscal.1 zentriscal-render.1)
else()
    message(WARNING "help2man is missing (package help2man): "
        "zentriscal-render is installed without its manual page")
    set(ZENTRISCAL_MANUAL_PAGES zentriscal.1)
endif()
set(compressed "")
foreach(document IN LISTS ZENTRISCAL_MANUAL_PAGES ITEMS changelog.Debian)
    set(source "${ZENTRISCAL_DOCUMENTS_DIR}/${document}")
    add_custom_command(OUTPUT "${source}.gz"
        COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh "${source}" "${source}.gz"
        DEPENDS "${source}"
        VERBATIM)
    list(APPEND compressed "${source}.gz")
endforeach()
add_custom_target(zentriscal_documents ALL DEPENDS ${compressed})
list(TRANSFORM ZENTRISCAL_MANUAL_PAGES PREPEND "${ZENTRISCAL_DOCUMENTS_DIR}/")
list(TRANSFORM ZENTRISCAL_MANUAL_PAGES APPEND ".gz")
install(FILES ${ZENTRISCAL_MANUAL_PAGES} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${ZENTRISCAL_DOCUMENTS_DIR}/copyright"
    "${ZENTRISCAL_DOCUMENTS_DIR}/changelog.Debian.gz"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/zentriscal")
# What lintian reports that does not apply to a package the project builds
# itself, each with its reason.
install(FILES "${ZENTRISCAL_PACKAGING_DIR}/debian/lintian-overrides"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME zentriscal)

if(ZENTRISCAL_TESTS)
    # The metainfo file passes appstreamcli validate (skipped without the tool).
    add_test(NAME metainfo_valid
        COMMAND sh -c "command -v appstreamcli >/dev/null || { echo 'appstreamcli is not installed (package appstream): skipped'; exit 77; }; appstreamcli validate --no-net \"$1\"" sh
            "${ZENTRISCAL_METAINFO}")
    set_tests_properties(metainfo_valid PROPERTIES SKIP_RETURN_CODE 77)
    # The Debian package, built into a scratch folder, holds its documents and
    # passes lintian with no error (skipped without cpack's tools or lintian).
    add_test(NAME package_lintian
        COMMAND sh -c "for tool in dpkg-deb dpkg-shlibdeps lintian; do command -v $tool >/dev/null || { echo \"$tool is not installed (packages dpkg-dev, lintian): skipped\"; exit 77; }; done; exec \"$@\"" sh
            ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
            -DSCRATCH=${PROJECT_BINARY_DIR}/packaging/package-test
            -DLIBEXECDIR=${CMAKE_INSTALL_LIBEXECDIR}
            -P ${ZENTRISCAL_PACKAGING_DIR}/check_package.cmake)
    # Both this and install_layout install the build tree: one at a time.
    set_tests_properties(package_lintian PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600
        RESOURCE_LOCK zentriscal_install_tree)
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
            -DLIBEXECDIR=${CMAKE_INSTALL_LIBEXECDIR}
            -P ${ZENTRISCAL_PACKAGING_DIR}/check_install.cmake)
    set_tests_properties(install_layout PROPERTIES RESOURCE_LOCK zentriscal_install_tree)
endif()

# The Debian package: cpack -G DEB in the build folder (a release build).
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "zentriscal")
set(CPACK_PACKAGE_VENDOR "Zentriscal")
set(CPACK_PACKAGE_CONTACT "${ZENTRISCAL_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_DEBIAN_PACKAGE_RELEASE "${ZENTRISCAL_DEBIAN_RELEASE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turns a wedge of a picture into a kaleidoscope image")
# Lines of at most 72 characters; an empty line starts a new paragraph.
set(CPACK_PACKAGE_DESCRIPTION [[
Zentriscal loads a picture (BMP, PNG, JPEG, WebP, TIFF or GIF), lets you
place a wedge on it and turn it with the mouse, and paints that wedge
turned and mirrored round the centre of a second picture into a
kaleidoscope of 6 to 20 facets, which it saves as BMP, PNG, JPEG, WebP
or TIFF, as the file name's extension says.

zentriscal-render paints the same kaleidoscope from the command line,
pixel for pixel, with no window.]])
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
# Folders as Debian has them, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The Qt 6 run-time libraries, found by dpkg-shlibdeps (package dpkg-dev)
# from the programs' own links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# WebP and TIFF pictures are read and written through Qt's extra image
# format plug-ins.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins")
set(CPACK_STRIP_FILES ON)
include(CPack)
