if(TIRNO_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
# A fuzz build instruments every library a fuzzer links, not only the fuzzer's own file: the
# coverage that guides libFuzzer then reaches the code it drives, and so do the sanitizers.
set(TIRNO_FUZZ_SANITIZERS "address,undefined" CACHE STRING
    "Sanitizers of a fuzz build (\"undefined\" alone runs fuzz_session about three times as fast)")
if(TIRNO_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,${TIRNO_FUZZ_SANITIZERS}
                        -fno-sanitize-recover=all -fno-omit-frame-pointer
                        -fsanitize-coverage-ignorelist=${PROJECT_SOURCE_DIR}/fuzz/coverage_ignorelist.txt)
    add_link_options(-fsanitize=${TIRNO_FUZZ_SANITIZERS})
endif()
