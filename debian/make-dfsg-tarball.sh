#!/bin/sh
# Makes the +dfsg source tarball from a git tree: the tree at HEAD less what
# debian/copyright's Files-Excluded names, as uscan would repack a release.
#   debian/make-dfsg-tarball.sh [OUTPUT_FOLDER]     (default: the parent folder)
set -eu
cd "$(dirname "$0")/.."
out=${1:-..}
version=$(dpkg-parsechangelog -S Version | sed 's/+dfsg.*//; s/-[^-]*$//')
git archive --format=tar.gz --prefix="vokemu-$version/" -o "$out/vokemu-$version.tar.gz" HEAD
mk-origtargz --package vokemu --version "$version" --repack-suffix +dfsg --compression xz \
  --copyright-file debian/copyright --directory "$out" "$out/vokemu-$version.tar.gz"
rm -f "$out/vokemu-$version.tar.gz"
echo "$out/vokemu_$version+dfsg.orig.tar.xz"
