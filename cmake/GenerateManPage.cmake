# Run with cmake -P: writes OUTPUT (a gzipped section 1 page) from PROGRAM's --help and the
# include file INCLUDE. Inputs: HELP2MAN, GZIP, PROGRAM, NAME, WHATIS, INCLUDE, OUTPUT and,
# for a program without --version, VERSION_STRING.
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
# The page is UTF-8: the panel's captions are Chinese. In its default locale "C" help2man
# would write each of their characters as a question mark.
execute_process(
    COMMAND "${HELP2MAN}" --no-info --section=1 --locale=C.UTF-8 "--name=${WHATIS}"
            "--include=${INCLUDE}" ${version_arguments} "--output=${roff}" "${PROGRAM}"
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "help2man failed on ${PROGRAM} (status ${status})")
endif()

# QCommandLineParser prints "<executable_name>" in its usage line when it runs before the
# application object exists; the page names the program it describes.
file(READ "${roff}" page)
string(REPLACE "<executable_name>" "${NAME}" page "${page}")
# A tagged paragraph whose tag is narrower than its indent ("--demo", "--echo") starts its
# text on the tag's own line; a break after every tag gives each its line, as the longer
# tags have anyway.
string(REGEX REPLACE "\n\\.TP\n([^\n]*)\n" "\n.TP\n\\1\n.br\n" page "${page}")
file(WRITE "${roff}" "${page}")

# -n leaves the name and time stamp out of the gzip header, so that the same page gives the
# same bytes (Debian policy 12.3).
execute_process(COMMAND "${GZIP}" -9n -f "${roff}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${roff} (status ${status})")
endif()
