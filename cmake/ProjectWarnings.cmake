# Warnings are errors for the project's own targets only; third-party headers
# (Qt, libmodbus, Google Benchmark) come in as system includes.
function(tirno_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
    target_compile_definitions(${target} PRIVATE _GLIBCXX_ASSERTIONS)
endfunction()
