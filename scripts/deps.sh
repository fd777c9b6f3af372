# Sourced by run.sh and test.sh: makes sure the Debian packages the build and
# the tests need are present, installing them when we run as root.
# clang and libclang-rt-dev (its sanitizer and fuzzer runtimes, packed apart
# from it) build the fuzz targets that the tests run.
crv_packages="cmake g++ make libncurses-dev libgtest-dev libbenchmark-dev tmux nasm attr dosbox dosfstools mtools clang libclang-rt-dev"
crv_need_deps() {
  local missing=()
  for p in $crv_packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    echo "Installing missing packages: ${missing[*]}"
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "Corvane needs these Debian packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    return 1
  fi
}
crv_configure_build() {  # dir, extra cmake args...
  local dir=$1; shift
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S . -B "$dir" "$@" >/dev/null || return 1
  fi
  cmake --build "$dir" -j "$(nproc)"
}
