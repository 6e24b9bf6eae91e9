# The Debian 12 packages the build, the program and the tests need; sourced by the scripts.
build_packages=(build-essential cmake pkg-config qt6-base-dev qt6-serialport-dev libgl-dev)
runtime_packages=(fonts-wqy-microhei fonts-liberation)
test_packages=(libgtest-dev libmodbus-dev socat clang libclang-rt-14-dev)
