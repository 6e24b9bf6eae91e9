# Run with cmake -P: writes OUTPUT (a gzipped section 1 page) from PROGRAM's --help.
# Inputs: HELP2MAN, GZIP, PROGRAM, NAME, WHATIS, OUTPUT and, for a program without --version,
# VERSION_STRING.
get_filename_component(directory "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${directory}")
string(REGEX REPLACE "\\.gz$" "" roff "${OUTPUT}")

set(version_arguments)
if(VERSION_STRING)
    list(APPEND version_arguments "--version-string=${VERSION_STRING}")
endif()

# --help and --version only print and exit, but Qt still looks for a display when a platform
# plugin gets loaded: offscreen keeps the page buildable on a headless builder.
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(
    COMMAND "${HELP2MAN}" --no-info --section=1 "--name=${WHATIS}" ${version_arguments}
            "--output=${roff}" "${PROGRAM}"
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "help2man failed on ${PROGRAM} (status ${status})")
endif()

# QCommandLineParser prints "<executable_name>" in its usage line when it runs before the
# application object exists; the page names the program it describes.
file(READ "${roff}" page)
string(REPLACE "<executable_name>" "${NAME}" page "${page}")
file(WRITE "${roff}" "${page}")

# -n leaves the name and time stamp out of the gzip header, so that the same page gives the
# same bytes (Debian policy 12.3).
execute_process(COMMAND "${GZIP}" -9n -f "${roff}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${roff} (status ${status})")
endif()
