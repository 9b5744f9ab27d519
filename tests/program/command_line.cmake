# zentriscal's own command line, answered before any window opens, so with no
# display at all: --help, --version, and mistakes (exit status 2, one line on
# standard error). Its manual page names every option that --help names.
#   cmake -DPROGRAM=... -DVERSION=... -DMANUAL=zentriscal.1.in -P command_line.cmake

set(ENV{DISPLAY} "")
set(ENV{WAYLAND_DISPLAY} "")
unset(ENV{QT_QPA_PLATFORM})

set(failures "")
function(expect arguments code out err)
    execute_process(COMMAND "${PROGRAM}" ${arguments} RESULT_VARIABLE got_code
        OUTPUT_VARIABLE got_out ERROR_VARIABLE got_err TIMEOUT 30)
    if(NOT got_code STREQUAL code OR NOT got_out MATCHES "${out}" OR NOT got_err MATCHES "${err}")
        set(failures "${failures}\nzentriscal ${arguments}: exit ${got_code}, output [${got_out}], errors [${got_err}]" PARENT_SCOPE)
    endif()
    set(last_output "${got_out}" PARENT_SCOPE)
endfunction()

expect("--version" 0 "^zentriscal ${VERSION}\n$" "^$")
expect("a.png;b.png" 2 "^$"
    "^zentriscal: extra operand 'b.png': one picture at a time \\(see zentriscal --help\\)\n$")
expect("--bogus" 2 "^$" "^zentriscal: unknown option '--bogus' \\(see zentriscal --help\\)\n$")
expect("--help" 0 "^Usage: zentriscal \\[PICTURE\\]\n" "^$")

file(READ "${MANUAL}" manual)
string(REGEX MATCHALL "--[a-z]+" options "${last_output}")
foreach(option IN LISTS options)
    string(REPLACE "-" "\\-" roff "${option}")
    string(FIND "${manual}" "${roff}" at)
    if(at EQUAL -1)
        set(failures "${failures}\nthe manual page does not name ${option}")
    endif()
endforeach()

if(failures)
    message(FATAL_ERROR "${failures}")
endif()
message(STATUS "zentriscal --help names ${options}; all in the manual page")
