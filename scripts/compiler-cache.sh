# Sourced by the build scripts: the project's compiler cache, in a folder of
# its own, with room for the build and the sanitizer build of two clones.
# ccache's default of 5 GB holds less than one build here (the precompiled
# headers with debug information alone take 7 GB before compression), so a
# fresh clone found most of an earlier build's objects evicted.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/pinlore-ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
