#!/usr/bin/env bash
# Installs everything the build and the tests need on a fresh Debian 12 machine.
# Run as root. Idempotent: a second run only checks a stamp and returns.
#
# Besides bookworm's own packages it takes three things from Debian's trixie
# archive, each pinned by version and SHA-256 and checked by apt on download:
#   - the JUCE 8 source package, built and installed into $JUCE_PREFIX with our
#     own fixes (scripts/patches/juce-8.0.6-*.patch) applied to its modules
#   - the VST3 SDK source tarballs, from which Steinberg's validator is built
#   - fonts-montserrat (architecture all, no dependencies)
set -euo pipefail

JUCE_PREFIX=${JUCE_PREFIX:-/opt/juce-8.0.6}
VALIDATOR_PREFIX=${VALIDATOR_PREFIX:-/opt/vst3-validator}
STAMP_DIR=/var/lib/tarnwick-setup
JUCE_PATCHES=("$(cd "$(dirname "$0")" && pwd)"/patches/juce-8.0.6-*.patch)
SCRIPT_HASH=$(cat "$0" "${JUCE_PATCHES[@]}" | sha256sum | cut -d' ' -f1)
STAMP="$STAMP_DIR/$SCRIPT_HASH"
JUCE_MODULES_PARENT="$JUCE_PREFIX/include/JUCE-8.0.6"

PACKAGES=(
  build-essential cmake ninja-build pkg-config dpkg-dev ca-certificates xz-utils
  libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxrandr-dev
  libxinerama-dev libxcursor-dev zlib1g-dev libpng-dev libjpeg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  xvfb xauth valgrind libxtst-dev
)

all_installed() {
  [ "$(dpkg-query -W -f='${db:Status-Status}\n' "$@" 2>/dev/null | grep -cx installed)" -eq $# ]
}

juce_installed() {
  [ -f "$JUCE_PREFIX/lib/cmake/JUCE-8.0.6/JUCEConfig.cmake" ]
}

juce_patch_applied() { # a patch that applies in reverse is in the installed modules
  patch -p1 -R -s -f --dry-run -d "$JUCE_MODULES_PARENT" <"$1" >/dev/null 2>&1
}

juce_patched() {
  local p
  for p in "${JUCE_PATCHES[@]}"; do
    juce_patch_applied "$p" || return 1
  done
}

if [ -f "$STAMP" ] && all_installed "${PACKAGES[@]}" fonts-montserrat && [ -x "$VALIDATOR_PREFIX/bin/validator" ] &&
  juce_installed && juce_patched; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup.sh: run as root (it installs Debian packages)" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if ! all_installed "${PACKAGES[@]}"; then
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${PACKAGES[@]}"
fi

# The archive address comes from apt's own configuration, never written down here.
MIRROR=$(apt-get indextargets --format '$(URI)' 'Created-By: Packages' |
  grep '/dists/bookworm/main/' | head -n 1 | sed 's#/dists/.*##')
[ -n "$MIRROR" ] || { echo "setup.sh: no bookworm mirror in apt's configuration" >&2; exit 1; }
POOL="$MIRROR/pool/main"

WORK=$(mktemp -d /tmp/tarnwick-setup.XXXXXX)
STAGE=
trap 'rm -rf "$WORK" ${STAGE:+"$STAGE"}' EXIT

fetch() { # pool-path file sha256
  /usr/lib/apt/apt-helper download-file "$POOL/$1" "$WORK/$2" "SHA256:$3" >/dev/null 2>&1 ||
    { echo "setup.sh: download of $1 failed" >&2; exit 1; }
}

# --- Montserrat ---------------------------------------------------------------
if ! dpkg-query -W -f='${Version}' fonts-montserrat 2>/dev/null | grep -qx '7.222-3'; then
  fetch f/fonts-montserrat/fonts-montserrat_7.222-3_all.deb fonts-montserrat.deb \
    a81478bf74ed431d488f5954ba8bece10b17bdfafc24590a7048b283dcbd40f1
  dpkg -i "$WORK/fonts-montserrat.deb" >/dev/null
fi

# --- JUCE 8 ---------------------------------------------------------------------
if ! juce_installed; then
  mkdir -p "$WORK/juce" && cd "$WORK/juce"
  fetch j/juce/juce_8.0.6%2bds-2.dsc juce_8.0.6+ds-2.dsc \
    875f60aa9810331de2b41dcc3b2d3af86dbcb8bbb4571b30d26e34cc3f96db58
  fetch j/juce/juce_8.0.6%2bds.orig.tar.xz juce_8.0.6+ds.orig.tar.xz \
    4126ec8066866a1ccbc9cdd2beac712fd51e55ac7f24d8fdc45077b187a358ef
  fetch j/juce/juce_8.0.6%2bds-2.debian.tar.xz juce_8.0.6+ds-2.debian.tar.xz \
    98f781365d85d35639b5c47416b769c3d68ad9858c8559fc6c80bb95710976a1
  mv "$WORK"/juce_8.0.6* .
  dpkg-source --no-check -x juce_8.0.6+ds-2.dsc src >/dev/null
  # Debian's packaging pins the modules to /usr/share/juce; undo that so the
  # CMake package points into our own prefix.
  (cd src && patch -s -R -p1 <debian/patches/debian_cmake.patch)
  for p in "${JUCE_PATCHES[@]}"; do
    patch -s -f -p1 -d src <"$p"
  done
  cmake -S src -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$JUCE_PREFIX" -DJUCE_BUILD_EXTRAS=OFF -DJUCE_BUILD_EXAMPLES=OFF >/dev/null
  cmake --build build >/dev/null
  cmake --install build >/dev/null
  cd /
elif ! juce_patched; then
  # Installed before our fixes: the modules are sources that every project compiles,
  # so patching them is enough. Each file is patched in a copy beside it and renamed
  # into place, so that builds running against this prefix meanwhile see either
  # version, never half a file.
  STAGE=$(mktemp -d "$JUCE_MODULES_PARENT/.patching.XXXXXX")
  for p in "${JUCE_PATCHES[@]}"; do
    if ! juce_patch_applied "$p"; then
      files=$(sed -n 's#^+++ [^/]*/\([^\t]*\).*#\1#p' "$p")
      for f in $files; do
        install -D -m 0644 "$JUCE_MODULES_PARENT/$f" "$STAGE/$f"
      done
      patch -s -f -p1 -d "$STAGE" <"$p"
      for f in $files; do
        mv -f "$STAGE/$f" "$JUCE_MODULES_PARENT/$f"
      done
    fi
  done
  rm -rf "$STAGE"
fi

# --- Steinberg's VST3 validator --------------------------------------------------
if [ ! -x "$VALIDATOR_PREFIX/bin/validator" ]; then
  V=3.7.10.14%2b%7e4.13.3
  SDK="$WORK/vst3sdk"
  mkdir -p "$SDK"
  fetch "v/vst3sdk/vst3sdk_$V.orig.tar.gz" sdk.tar.gz \
    0c9fa7b578f8549d6ce6efeb427e9c7df8ca0e018bea13a523b78bb167663b81
  fetch "v/vst3sdk/vst3sdk_$V.orig-base.tar.gz" base.tar.gz \
    b9eb5c1e57ca2ef6b2560dd0e13822dd5a51e437b8f5a6c421b099d621d2bffb
  fetch "v/vst3sdk/vst3sdk_$V.orig-cmake.tar.gz" cmake.tar.gz \
    f4699e910a67e585d7d177b2a48f6aa43706b3f073c8e454615f094484374349
  fetch "v/vst3sdk/vst3sdk_$V.orig-pluginterfaces.tar.gz" pluginterfaces.tar.gz \
    fd426c6b26ef93fdfdc8aef7e9b836c1bf43f25b8a1ef4c0642a41fb9250ab8a
  fetch "v/vst3sdk/vst3sdk_$V.orig-public-sdk.tar.gz" public.sdk.tar.gz \
    ca1f70406b36f0763c799085c67deed5befc69514cc2b9cacb804512e95db335
  tar xzf "$WORK/sdk.tar.gz" -C "$SDK" --strip-components=1
  for c in base cmake pluginterfaces public.sdk; do
    mkdir -p "$SDK/$c"
    tar xzf "$WORK/$c.tar.gz" -C "$SDK/$c" --strip-components=1
  done
  cmake -S "$SDK" -B "$WORK/vst3build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSMTG_ENABLE_VST3_PLUGIN_EXAMPLES=OFF -DSMTG_ENABLE_VST3_HOSTING_EXAMPLES=OFF \
    -DSMTG_ENABLE_VSTGUI_SUPPORT=OFF -DSMTG_RUN_VST_VALIDATOR=OFF \
    -DSMTG_CREATE_PLUGIN_LINK=OFF >/dev/null
  cmake --build "$WORK/vst3build" --target validator >/dev/null
  install -D -m 0755 "$(find "$WORK/vst3build" -type f -name validator -perm -u+x | head -n 1)" \
    "$VALIDATOR_PREFIX/bin/validator"
fi

mkdir -p "$STAMP_DIR"
rm -f "$STAMP_DIR"/*
touch "$STAMP"
echo "setup.sh: toolchain ready (JUCE in $JUCE_PREFIX, validator in $VALIDATOR_PREFIX)"
