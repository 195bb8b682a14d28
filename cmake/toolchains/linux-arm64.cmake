# Cross-building for linux/arm64 with Debian's cross compiler
# (crossbuild-essential-arm64) and the arm64 development packages
# (dpkg --add-architecture arm64; scripts/install-deps --arm64 installs both).
# The executables it builds run here under qemu-user (binfmt_misc), which is
# also how CTest runs the arm64 tests.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static)

# Debian's multiarch layout: the arm64 libraries live in
# /usr/lib/aarch64-linux-gnu beside the native ones, their headers in
# /usr/include (shared) and /usr/include/aarch64-linux-gnu.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
