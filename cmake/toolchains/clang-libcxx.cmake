# clang with LLVM's C++ library (Debian's clang and libc++-dev;
# scripts/install-deps --clang installs them): the compiler and library a
# macOS build uses, so that this tree stays buildable there.
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_FLAGS_INIT "-stdlib=libc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-stdlib=libc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-stdlib=libc++")
set(RUVELO_LIBCXX ON CACHE BOOL "The build uses libc++" FORCE)
