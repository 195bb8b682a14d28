# Sourced by the scripts that build, from the repository's root: when ccache
# is installed, compiles go through it, and paths under the root count as
# relative, so that a clone in another folder hits the same cache.
# Gives the cmake arguments in ccache_args.
ccache_args=()
if command -v ccache >/dev/null; then
  ccache_args=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=$PWD
fi
