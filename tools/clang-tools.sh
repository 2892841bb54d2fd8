# Sourced by CI and the tools scripts: the one clang version they use, so
# the compiler, its run-time (sanitizers, libFuzzer) and clang-tidy and
# clang-format always come from the same release.
CLANG_VERSION=${CLANG_VERSION:-14}
CLANG_CXX=clang++-$CLANG_VERSION
CLANG_TIDY=clang-tidy-$CLANG_VERSION
CLANG_FORMAT=clang-format-$CLANG_VERSION
# The Debian packages that hold them.
CLANG_PACKAGES="clang-$CLANG_VERSION libclang-rt-$CLANG_VERSION-dev clang-tidy-$CLANG_VERSION clang-format-$CLANG_VERSION"
