# Shell helper for the scripts that build and run Quenvar with AddressSanitizer and UBSan.
# Source this file; it defines functions only.

# use_sanitizer_build SOURCE_DIR: exports what setup.sh needs to configure the sanitizer build
# (in build-asan/ unless QUENVAR_BUILD_DIR says otherwise) and what its programs need at run
# time: leaks reported except those of Qt and the system libraries in tests/lsan.supp, and
# UBSan stopping at its first report with a stack trace.
use_sanitizer_build() {
  local source_dir=$1
  export QUENVAR_BUILD_DIR=${QUENVAR_BUILD_DIR:-"$source_dir/build-asan"}
  export QUENVAR_BUILD_TYPE=Debug
  export CXXFLAGS="${CXXFLAGS:-} -fsanitize=address,undefined -fno-omit-frame-pointer"
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$source_dir/tests/lsan.supp:print_suppressions=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
}
