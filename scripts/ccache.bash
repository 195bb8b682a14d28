# shellcheck shell=bash
# Sourced by the scripts that build, from the repository's root: when ccache
# is installed, compiles go through it, and paths under the root count as
# relative, so that a clone in another folder hits the same cache; the
# tests' precompiled headers are cached too.
# Gives the cmake arguments in ccache_args.
# shellcheck disable=SC2034 # read by the scripts that source this file
ccache_args=()
if command -v ccache >/dev/null; then
  # shellcheck disable=SC2034
  ccache_args=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=$PWD CCACHE_SLOPPINESS=pch_defines,time_macros
fi
