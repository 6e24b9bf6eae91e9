# Man pages written by help2man from the programs' own --help and --version output at build
# time, so that a page can never describe options the program no longer has.
find_program(HELP2MAN_PROGRAM help2man REQUIRED)
find_program(GZIP_PROGRAM gzip REQUIRED)

# tirno_add_man_page(<target> <whatis line> INCLUDE <file> [VERSION_STRING <version>])
# Builds <target>.1.gz beside the data files and installs it in section 1. INCLUDE is the
# help2man include file with the sections --help cannot give (a description, files, exit
# status, examples, see also). VERSION_STRING is for programs without a --version option:
# help2man then takes the version from it instead.
function(tirno_add_man_page target whatis)
    cmake_parse_arguments(PARSE_ARGV 2 page "" "INCLUDE;VERSION_STRING" "")
    set(page "${CMAKE_CURRENT_BINARY_DIR}/man/${target}.1.gz")
    add_custom_command(
        OUTPUT "${page}"
        COMMAND ${CMAKE_COMMAND}
            -DHELP2MAN=${HELP2MAN_PROGRAM}
            -DGZIP=${GZIP_PROGRAM}
            -DPROGRAM=$<TARGET_FILE:${target}>
            -DNAME=${target}
            "-DWHATIS=${whatis}"
            -DVERSION_STRING=${page_VERSION_STRING}
            -DINCLUDE=${page_INCLUDE}
            -DOUTPUT=${page}
            -P ${PROJECT_SOURCE_DIR}/cmake/GenerateManPage.cmake
        DEPENDS ${target} ${page_INCLUDE} ${PROJECT_SOURCE_DIR}/cmake/GenerateManPage.cmake
        COMMENT "Writing the man page of ${target} from its --help"
        VERBATIM)
    add_custom_target(${target}_man_page ALL DEPENDS "${page}")
    install(FILES "${page}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
