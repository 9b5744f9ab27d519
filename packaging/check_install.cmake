# Installs the build in BUILD_DIR under PREFIX and checks that every file of a
# desktop installation is in its place and that the menu entry starts the
# program, with the picture it is given, in the installed help file's folder.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DDATADIR=share -DBINDIR=bin -DLIBEXECDIR=libexec -P check_install.cmake

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
endif()

set(expected
    "${BINDIR}/zentriscal"
    "${BINDIR}/zentriscal-render"
    "${LIBEXECDIR}/zentriscal/zentriscal-picture-formats.so"
    "${LIBEXECDIR}/zentriscal/zentriscal-video-formats.so"
    "${DATADIR}/zentriscal/zentr.HLP"
    "${DATADIR}/applications/zentriscal.desktop"
    "${DATADIR}/metainfo/io.github.zentriscal.Zentriscal.metainfo.xml"
    "${DATADIR}/man/man1/zentriscal.1.gz"
    "${DATADIR}/man/man1/zentriscal-render.1.gz"
    "${DATADIR}/doc/zentriscal/copyright"
    "${DATADIR}/doc/zentriscal/changelog.Debian.gz"
    "${DATADIR}/icons/hicolor/scalable/apps/zentriscal.svg")
foreach(size 16 32 48 64 128 256)
    list(APPEND expected "${DATADIR}/icons/hicolor/${size}x${size}/apps/zentriscal.png")
endforeach()

set(missing "")
foreach(path IN LISTS expected)
    if(NOT EXISTS "${PREFIX}/${path}")
        list(APPEND missing "${path}")
    endif()
endforeach()

foreach(program ${BINDIR}/zentriscal ${BINDIR}/zentriscal-render
        ${LIBEXECDIR}/zentriscal/zentriscal-picture-formats.so
        ${LIBEXECDIR}/zentriscal/zentriscal-video-formats.so)
    set(path "${PREFIX}/${program}")
    if(EXISTS "${path}" AND NOT IS_DIRECTORY "${path}")
        file(GET_RUNTIME_DEPENDENCIES EXECUTABLES "${path}" RESOLVED_DEPENDENCIES_VAR ignored
            UNRESOLVED_DEPENDENCIES_VAR unresolved)
        if(unresolved)
            message(SEND_ERROR "${program} needs libraries that are not found: ${unresolved}")
        endif()
    endif()
endforeach()

# The installed tool finds its module: a PNG is written through it.
set(tool "${PREFIX}/${BINDIR}/zentriscal-render")
if(EXISTS "${tool}")
    set(written "${PREFIX}/installed-tool-check.png")
    execute_process(COMMAND "${tool}" --quiet
            "${CMAKE_CURRENT_LIST_DIR}/../tests/data/bmpsuite/g/rgb24.bmp" "${written}"
        RESULT_VARIABLE result ERROR_VARIABLE errors)
    if(NOT result EQUAL 0 OR NOT EXISTS "${written}")
        message(SEND_ERROR "the installed zentriscal-render cannot write a PNG (${result}): ${errors}")
    endif()
    file(REMOVE "${written}")
endif()

set(entry "${PREFIX}/${DATADIR}/applications/zentriscal.desktop")
if(EXISTS "${entry}")
    file(STRINGS "${entry}" exec_lines REGEX "^Exec=")
    file(STRINGS "${entry}" path_lines REGEX "^Path=")
    if(NOT exec_lines STREQUAL "Exec=zentriscal %f")
        message(SEND_ERROR "menu entry: expected Exec=zentriscal %f, found '${exec_lines}'")
    endif()
    if(NOT path_lines STREQUAL "Path=${PREFIX}/${DATADIR}/zentriscal")
        message(SEND_ERROR "menu entry: expected Path=${PREFIX}/${DATADIR}/zentriscal, found '${path_lines}'")
    endif()
endif()

if(missing)
    message(FATAL_ERROR "not installed under ${PREFIX}: ${missing}")
endif()
message(STATUS "installed under ${PREFIX}: ${expected}")
