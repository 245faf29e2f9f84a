# shellcheck shell=bash
# What the scripts share. Their chatter goes to standard error; standard output is the program's.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

build_packages=(g++ cmake ninja-build pkgconf libfmt-dev libsimdjson-dev libutf8proc-dev)
# Programs that orvex runs.
run_packages=(git procps sqlite3)
test_packages=(libgtest-dev libgmock-dev tmux python3 util-linux)

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs those of the named Debian packages that are missing. Elsewhere it only names them.
install_packages() {
  local package missing=()
  if ! command -v apt-get >/dev/null; then
    echo "no apt here; going on in the hope that you have these (by their Debian names): $*"
    return 0
  fi
  for package; do
    [ "$(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null)" = installed ] ||
      missing+=("$package")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "installing ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
} >&2

set_up() {
  install_packages "${build_packages[@]}" "${run_packages[@]}" "${test_packages[@]}"
}

# Debian 12's sanitizers cannot start under the wider randomisation of newer kernels.
without_address_randomisation() {
  if setarch -R true 2>/dev/null; then setarch -R "$@"; else "$@"; fi
}

# build PRESET [TARGET...]
build() {
  cmake -S "$root" --preset "$1" --log-level=WARNING >/dev/null
  cmake --build "$root/build/$1" ${2:+--target "${@:2}"}
} >&2
