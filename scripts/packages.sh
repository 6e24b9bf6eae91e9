# The Debian 12 packages the build, the program and the tests need; sourced by the scripts.
# Qt Charts' CMake package needs Qt OpenGL's, which Debian ships in libqt6opengl6-dev; Qt's
# translation tools (lupdate, lrelease and their CMake package) build the English texts in.
build_packages=(build-essential cmake pkg-config qt6-base-dev qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev libgl-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools)
runtime_packages=(libqt6charts6 fonts-wqy-microhei fonts-liberation)
# What scripts/package.sh and the package test need: man pages from --help, the Depends line
# from the shared libraries, and the Debian policy check.
package_packages=(help2man dpkg-dev lintian)
# pdftotext (poppler-utils) reads the calibration report's text back in its tests; Xvfb,
# openbox, xwininfo and xprop (x11-utils) and xdotool run the panel under a window manager,
# and click in the real program's windows.
test_packages=(libgtest-dev libmodbus-dev socat clang libclang-rt-14-dev poppler-utils xvfb openbox x11-utils xdotool "${package_packages[@]}")
# What bench/run.sh and bench/compare.sh need beyond the tests: Google Benchmark, Xlib for
# the launcher, the programs the panel is compared with, the X server it draws on, and
# valgrind (callgrind, and its client-request header for the comparison's poll run).
bench_packages=(libbenchmark-dev libmodbus-dev libx11-dev mbpoll cutecom xvfb valgrind)
