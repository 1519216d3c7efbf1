# Configures the tree as a macOS build with this machine's own compilers and libraries, so that a
# Linux machine can check that the macOS build files hold together (the macos_build_configures
# test). What it configures never runs on a Mac: it is for configuring, and for compiling the
# sources that need nothing of Apple's, not for a macOS executable.
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR ${CMAKE_HOST_SYSTEM_PROCESSOR})
# The host's compilers cannot link for macOS, so CMake does not try.
set(CMAKE_C_COMPILER_WORKS TRUE)
set(CMAKE_CXX_COMPILER_WORKS TRUE)
