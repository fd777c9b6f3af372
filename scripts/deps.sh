# Sourced by run.sh and test.sh: makes sure the Debian packages a task needs
# are present, installing them when we run as root.
# Building and running Corvane:
crv_build_packages="cmake g++ make libncurses-dev nasm zlib1g-dev"
# The two-computer demo:
crv_demo_packages="tmux"
# The tests: GoogleTest, the benches, the terminal tests in tmux, xattrs,
# the DOSBox tests; clang and libclang-rt-dev (its sanitizer and fuzzer
# runtimes, packed apart from it) build the fuzz targets that the tests run.
crv_test_packages="libgtest-dev libbenchmark-dev tmux attr dosbox dosfstools mtools clang libclang-rt-dev busybox"
crv_need_deps() {  # package...
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    echo "Installing missing packages: ${missing[*]}" >&2
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "Corvane needs these Debian packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    return 1
  fi
}
# Configures (again, which is quick) and builds; with CRV_QUIET=1 the output
# goes to DIR/build.log and is shown only when the build fails.
crv_configure_build() {  # dir, [--target T...], extra cmake args...
  local dir=$1; shift
  local targets=()
  while [ $# -gt 0 ] && [ "$1" = --target ]; do targets+=(--target "$2"); shift 2; done
  mkdir -p "$dir"
  local log=/dev/stdout
  [ "${CRV_QUIET:-0}" = 1 ] && log=$dir/build.log && : > "$log"
  if ! { cmake -S . -B "$dir" "$@" >/dev/null && cmake --build "$dir" -j "$(nproc)" "${targets[@]}"; } >>"$log" 2>&1; then
    [ "$log" != /dev/stdout ] && tail -n 60 "$log" >&2
    echo "Build in $dir failed${CRV_QUIET:+ (whole output: $log)}." >&2
    return 1
  fi
}
