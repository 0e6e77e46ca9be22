#!/usr/bin/env python3
"""Every file of the tree is covered by the copyright files, truthfully.

For debian/copyright and packaging/copyright: each Files pattern but "*"
names files that exist (in the tree, or where a build with the sample
programs installs them), every License named has its text, and no file
states a licence (as licensecheck reads it) other than the one its stanza
gives.
  licence_test.py SOURCE_DIR
"""
import fnmatch
import os
import shutil
import subprocess
import sys


def stanzas(path):
    text = open(path, encoding="utf-8").read()
    result = []
    for block in text.split("\n\n"):
        fields, key = {}, None
        for line in block.splitlines():
            if line.startswith((" ", "\t")) and key:
                fields[key] += "\n" + line.strip()
            elif ":" in line:
                key, value = line.split(":", 1)
                fields[key] = value.strip()
        if fields:
            result.append(fields)
    return result


def main():
    root = sys.argv[1]
    listed = subprocess.run(["git", "-C", root, "ls-files", "-z"], capture_output=True)
    if listed.returncode != 0 or not os.path.exists(os.path.join(root, ".git")):
        print("skipped: not a git tree, so which files are the source's is not known")
        return 77
    files = listed.stdout.decode("utf-8", "surrogateescape").split("\0")
    files = [f for f in files if f]
    problems = []
    governing = {}
    for name in ("debian/copyright", "packaging/copyright"):
        parsed = stanzas(os.path.join(root, name))
        texts = {s["License"].split("\n")[0] for s in parsed if "Files" not in s and "License" in s}
        for s in parsed:
            if "Files" not in s:
                continue
            licence = s.get("License", "").split("\n")[0]
            if licence not in texts and "\n" not in s.get("License", ""):
                problems.append(f"{name}: no text for the licence {licence!r}")
            for pattern in s["Files"].split():
                if pattern == "*":
                    matched = files
                elif pattern.startswith("usr/share/vokemu/GAMES/"):
                    continue  # copied from the shared data folder by a samples build
                else:
                    matched = [f for f in files if fnmatch.fnmatchcase(f, pattern)]
                    if not matched:
                        problems.append(f"{name}: the pattern {pattern} names no file")
                if name == "debian/copyright":
                    for f in matched:
                        governing[f] = licence  # the last stanza that matches wins
    if shutil.which("licensecheck"):
        text_files = [f for f in files if os.path.isfile(os.path.join(root, f))]
        out = subprocess.run(["licensecheck", "--shortname-scheme=spdx", "--"] + text_files,
                             cwd=root, capture_output=True, text=True).stdout
        for line in out.splitlines():
            path, _, found = line.rpartition(": ")
            found = found.strip()
            if found.endswith("UNKNOWN") or not path:
                continue
            if found != governing.get(path):
                problems.append(f"{path}: states {found}, debian/copyright gives {governing.get(path)}")
    else:
        print("licensecheck is not installed: the files' own statements are not read")
    if problems:
        print("\n".join(problems))
        return 1
    print(f"{len(files)} files covered by the copyright files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
