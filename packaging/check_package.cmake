# Builds the Debian package of the build in BUILD_DIR into SCRATCH, checks
# that it holds what Debian asks of a package besides the programs (the
# copyright file, the changelog, the manual pages) and the desktop files, and
# runs lintian on it: an error or a warning fails the check, and every tag
# that lintian reports is printed. Leaves nothing in SCRATCH when it passes.
#   cmake -DBUILD_DIR=... -DSCRATCH=... -DLIBEXECDIR=libexec -P check_package.cmake

file(REMOVE_RECURSE "${SCRATCH}")
execute_process(COMMAND "${CMAKE_CPACK_COMMAND}" -G DEB --config "${BUILD_DIR}/CPackConfig.cmake"
        -B "${SCRATCH}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB packages "${SCRATCH}/*.deb")
list(LENGTH packages count)
if(NOT result EQUAL 0 OR NOT count EQUAL 1)
    message(FATAL_ERROR "cpack made ${count} packages (exit ${result}):\n${output}")
endif()
message(STATUS "built ${packages}")

execute_process(COMMAND dpkg-deb --contents "${packages}" OUTPUT_VARIABLE contents
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb cannot list ${packages}")
endif()
set(missing "")
foreach(path
        usr/bin/zentriscal
        usr/bin/zentriscal-render
        usr/${LIBEXECDIR}/zentriscal/zentriscal-picture-formats.so
        usr/${LIBEXECDIR}/zentriscal/zentriscal-video-formats.so
        usr/share/doc/zentriscal/copyright
        usr/share/doc/zentriscal/changelog.Debian.gz
        usr/share/man/man1/zentriscal.1.gz
        usr/share/man/man1/zentriscal-render.1.gz
        usr/share/applications/zentriscal.desktop
        usr/share/metainfo/io.github.zentriscal.Zentriscal.metainfo.xml)
    string(FIND "${contents}" " ./${path}\n" at)
    if(at EQUAL -1)
        list(APPEND missing "/${path}")
    endif()
endforeach()
if(missing)
    message(FATAL_ERROR "the package lacks ${missing}:\n${contents}")
endif()

# Overridden tags are shown too (as O:, with their reason), and do not count.
# lintian keeps its own scratch files in TMPDIR and leaves some behind: it
# gets a folder inside SCRATCH, removed with it.
file(MAKE_DIRECTORY "${SCRATCH}/lintian-tmp")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "TMPDIR=${SCRATCH}/lintian-tmp"
    lintian --display-info --show-overrides --fail-on none "${packages}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
message(STATUS "lintian ${packages}:\n${output}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "lintian failed (exit ${result})")
endif()
if(output MATCHES "(^|\n)[EW]: ")
    message(FATAL_ERROR "lintian finds errors or warnings")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
