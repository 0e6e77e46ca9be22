#!/usr/bin/env bash
# One entry for building, running and testing on Debian 12.
#   ./dev.sh run [vokemu arguments]   install what is missing, build, start the emulator
#   ./dev.sh test                     install what is missing, build, run every test
#   ./dev.sh build                    install what is missing, build (Release)
#   ./dev.sh pgo                      a profile-guided Release build in build-pgo/
#   ./dev.sh web-build                the browser page into build-web/site/ (emscripten)
#   ./dev.sh web                      build the page and serve it on http://127.0.0.1:8080
#   ./dev.sh debian                   the +dfsg tarball, its Debian packages (tests run) and lintian
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}

PACKAGES=(build-essential cmake ninja-build qt6-base-dev qt6-multimedia-dev qt6-l10n-tools qt6-translations-l10n libsdl2-dev libgtest-dev libgmock-dev
          libbenchmark-dev clang libclang-rt-14-dev xvfb xauth xdotool openbox x11-xkb-utils x11-utils
          python3 python3-setuptools python3-venv python3-numpy python3-pytest desktop-file-utils appstream dpkg-dev file
          pkg-config libsndfile1-dev libpng-dev libunicorn-dev lintian gzip brotli nlohmann-json3-dev pulseaudio
          licensecheck time debhelper dh-python devscripts fakeroot retroarch retroarch-dev
          emscripten chromium nodejs npm)
# The KolibriOS program is 32-bit x86: the host's compiler builds it on x86,
# an i686 cross compiler elsewhere.
case "$(dpkg --print-architecture 2>/dev/null || uname -m)" in
  amd64|i386|x86_64|i686) PACKAGES+=(gcc-multilib) ;;
  *) PACKAGES+=(g++-i686-linux-gnu) ;;
esac

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    # A Node.js from another source than Debian's brings its own npm, which
    # Debian's npm package conflicts with: the command is what counts.
    if [ "$p" = npm ] && command -v npm >/dev/null 2>&1; then continue; fi
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
}

phase() { echo "== $(date +%T) $*"; }

configure_build() {  # dir, extra cmake arguments...
  local dir=$1; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

# The browser build. Debian's em++ finds its acorn module through NODE_PATH, and
# node 20 runs emscripten's scripts only without its experimental fetch.
# Only the build sees them: playwright needs node's fetch.
web_build() (
  export NODE_PATH=/usr/share/nodejs NODE_OPTIONS=--no-experimental-fetch
  emcmake cmake -S "$ROOT" -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOKEMU_LTO=OFF >/dev/null
  cmake --build build-web -j "$JOBS"
)

# The browser tests' driver (playwright-core), exactly as the lock file says.
web_packages() {
  if [ ! -f web/node_modules/.package-lock.json ] ||
     ! cmp -s web/package-lock.json web/node_modules/.vokemu-lock; then
    (cd web && npm ci --no-audit --no-fund >/dev/null && cp package-lock.json node_modules/.vokemu-lock)
  fi
}

# The debug adapter's test client (@vscode/debugadapter-testsupport), exactly
# as its lock file says.
dap_packages() {
  if [ ! -f tests/dap/node_modules/.package-lock.json ] ||
     ! cmp -s tests/dap/package-lock.json tests/dap/node_modules/.vokemu-lock; then
    (cd tests/dap && npm ci --no-audit --no-fund >/dev/null && cp package-lock.json node_modules/.vokemu-lock)
  fi
}

# The MCP server's test client (the official @modelcontextprotocol/sdk),
# exactly as its lock file says.
mcp_packages() {
  if [ ! -f tests/mcp/node_modules/.package-lock.json ] ||
     ! cmp -s tests/mcp/package-lock.json tests/mcp/node_modules/.vokemu-lock; then
    (cd tests/mcp && npm ci --no-audit --no-fund >/dev/null && cp package-lock.json node_modules/.vokemu-lock)
  fi
}

cmd=${1:-}
[ $# -gt 0 ] && shift
case "$cmd" in
  build)
    install_missing
    configure_build build
    ;;
  pgo)
    install_missing
    cmake -S "$ROOT" -B build-pgo -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOKEMU_PGO=generate >/dev/null
    rm -rf build-pgo/pgo-profiles
    cmake --build build-pgo -j "$JOBS" --target pgo-train
    configure_build build-pgo -DVOKEMU_PGO=use
    ;;
  run)
    install_missing
    configure_build build
    exec ./build/bin/vokemu "$@"
    ;;
  web-build)
    install_missing
    web_build
    ;;
  web)
    install_missing
    web_build
    exec node web/serve.mjs build-web/site 8080
    ;;
  debian)
    # As a distribution builds: the tarball without the ROM images, unpacked,
    # built and tested by dpkg-buildpackage, its packages checked by lintian.
    install_missing
    out=$(mktemp -d)
    tarball=$(debian/make-dfsg-tarball.sh "$out" | tail -1)
    tar -xf "$tarball" -C "$out"
    src=$(find "$out" -mindepth 1 -maxdepth 1 -type d | head -1)
    (cd "$src" && DEB_BUILD_OPTIONS="parallel=$JOBS" dpkg-buildpackage -us -uc -b)
    lintian --pedantic --fail-on error,warning "$out"/*.changes
    echo "Packages in $out"
    ;;
  test)
    install_missing
    # 0. The browser page, whose tests (label web) run with the first pass. Its
    #    optimising link is long and single-threaded, so it runs beside the build.
    mkdir -p build-web
    web_build >build-web/build.log 2>&1 &
    web_job=$!
    web_packages
    dap_packages
    mcp_packages
    # 1. Everything, warnings as errors.
    phase "1. build"
    configure_build build -DVOKEMU_WERROR=ON -DVOKEMU_WEB_SITE="$ROOT/build-web/site"
    if ! wait "$web_job"; then
      cat build-web/build.log
      exit 1
    fi
    # The sanitizer and fuzzing trees (passes 2 and 3) build beside the first
    # pass's tests, at the lowest priority: the tests' long single-threaded
    # runs leave most cores idle, and the tests keep first call on them.
    mkdir -p build-asan
    (
      renice -n 19 -p "$BASHPID" >/dev/null
      configure_build build-asan -DVOKEMU_SANITIZE=ON -DVOKEMU_BUILD_BENCH=OFF -DVOKEMU_EMBED_ROMS=OFF
      if [ -f tests/fuzz/CMakeLists.txt ]; then
        CC=clang CXX=clang++ cmake -S "$ROOT" -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DVOKEMU_FUZZ=ON -DVOKEMU_BUILD_UI=OFF -DVOKEMU_BUILD_BENCH=OFF >/dev/null
        cmake --build build-fuzz -j "$JOBS" --target fuzz_targets test_input tapedasm
      fi
    ) >build-asan/build.log 2>&1 &
    later_builds=$!
    phase "1. tests"
    QT_QPA_PLATFORM=offscreen ctest --test-dir build -j "$JOBS" --output-on-failure
    phase "1b. tests without the shared data"
    # 1b. The same build as a tree without the shared data folder: the tests
    #     that need it are skipped, all others pass.
    empty=$(mktemp -d)
    VOKEMU_SHARED_DIR=$empty QT_QPA_PLATFORM=offscreen \
      ctest --test-dir build -j "$JOBS" --output-on-failure -LE "install|web"
    rmdir "$empty"
    # 2. Everything once more, the window too, under the address and
    #    undefined-behaviour sanitizers (the front end offscreen); the long
    #    exerciser runs are left to the first pass, and so are the Python binding,
    #    the installed tree and RetroArch (a program built without the sanitizers
    #    cannot load a sanitized library).
    #    This build is also the one a distribution makes: without the ROM
    #    images compiled in. First without them anywhere (the tests that need
    #    them say so and are skipped, none fails), then with them in a folder
    #    named by VOKEMU_ROM_DIR (all run).
    phase "2. sanitizer build (begun beside the first pass)"
    if ! wait "$later_builds"; then
      cat build-asan/build.log
      exit 1
    fi
    phase "2. sanitizer tests"
    # Left to the first pass: the long exerciser runs, the typing in the real
    # X session (its closes and bad file run here too), and what loads the
    # library into another program (Python) or preloads a shim into the window
    # (a sanitized program must have the sanitizer's runtime first).
    asan_skip='Exerciser|Python|Texts.FailuresInEachLanguage|ATerminationWhoseCloseSnapshotFails'
    norom_home=$(mktemp -d)
    (unset VOKEMU_ROM_DIR; XDG_DATA_HOME=$norom_home QT_QPA_PLATFORM=offscreen \
      ASAN_OPTIONS=abort_on_error=1:detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      ctest --test-dir build-asan -j "$JOBS" --output-on-failure -E "$asan_skip" -LE 'install|retroarch|xtyping')
    rm -rf "$norom_home"
    VOKEMU_ROM_DIR="$ROOT/emulator/core" QT_QPA_PLATFORM=offscreen \
      ASAN_OPTIONS=abort_on_error=1:detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      ctest --test-dir build-asan -j "$JOBS" --output-on-failure -E "$asan_skip" -LE 'install|retroarch|xtyping'
    # 3. A bounded fuzzing run of every fuzz target at once (fixed seeds), in a
    #    tree where ordinary targets must build too (one test program and one
    #    tool stand for them).
    if [ -f tests/fuzz/CMakeLists.txt ]; then
      phase "3. fuzzing"
      ctest --test-dir build-fuzz -L fuzz -j "$JOBS" --output-on-failure
    fi
    phase "done"
    echo "All tests passed."
    ;;
  *)
    sed -n '2,8p' "$0"
    exit 2
    ;;
esac
