#!/usr/bin/env bash
# pip install of the package into a fresh venv (offline, the system's
# setuptools), then the import and the README's example in it.
#   pip_install_test.sh PYTHON SOURCE_DIR LIBRARY
set -euo pipefail
python=$1
source=$2
library=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$python" -m venv --system-site-packages "$work/venv"
cp -r "$source/python" "$work/src"  # a build writes beside the sources
"$work/venv/bin/python" -m pip install --quiet --no-index --no-build-isolation "$work/src"
cd "$work"
export VOKEMU_LIBRARY=$library QT_QPA_PLATFORM=offscreen
"$work/venv/bin/python" -c 'import sys, vokemu
assert vokemu.__file__.startswith(sys.prefix), vokemu.__file__
print("installed vokemu", vokemu.__version__)'
"$work/venv/bin/python" "$source/python/examples/play_aerocobra.py" "$4"
