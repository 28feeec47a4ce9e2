# Shared by ./run and ./test: installs what the program needs from Debian's
# packages (only when something is missing) and builds it with CMake + Ninja.

PELM_PACKAGES=(
  g++ cmake ninja-build ccache pkg-config mold
  qt6-base-dev qt6-qpa-plugins qt6-charts-dev libqt6opengl6-dev libgl-dev fonts-dejavu-core
  libpqxx-dev libpq-dev libssl-dev
  postgresql-15 postgresql-client-15
  libgtest-dev poppler-utils libhpdf-dev zlib1g-dev
  libsqlite3-dev sqlite3
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
  local missing=()
  for p in "${PELM_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
  # Debian's package starts a cluster of its own; Pelm runs its own clusters.
  true
}

# build_pelm [target ...]: builds the named targets (./run: only the program
# and the files beside it), or everything (./test) when none is named.
build_pelm() {
  local build_dir=${PELM_BUILD_DIR:-build}
  local targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
  # Paths inside the tree hash alike from any clone, so clones share the
  # cache: the compiler gets them relative to the tree, the debug information
  # maps the tree's folder away (CMakeLists.txt) and ccache leaves the working
  # folder out of its hash.
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
  cmake --build "$build_dir" -j "$(nproc)" "${targets[@]}"
}
