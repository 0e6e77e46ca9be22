#!/usr/bin/env python3
# Reads the catalogue of texts (texts.tsv) and writes the table that the C++
# code compiles in and the one the browser page loads. Refuses a catalogue in
# which a text is missing, a placeholder differs between languages, or a text
# has no Windows-1251 form (the machine's and the tools' code page).
# MIT licence, see LICENSE.
import argparse
import json
import re
import sys

LANGUAGES = ("en", "uk", "ru")          # the interface languages, in the table's order
PLACEHOLDER = re.compile(r"\{(\d)\}")
IDENTIFIER = re.compile(r"^[A-Z][A-Za-z0-9]*$")


def unescape(text):
    # \n is a line break inside a text (a message's second line); \\ a backslash.
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t", "\\": "\\"}.get(m.group(1), m.group(0)),
                  text)


def read_catalogue(path):
    entries, errors, seen = [], [], set()
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    header = None
    for number, line in enumerate(lines, 1):
        if not line.strip() or line.startswith("#"):
            continue
        cells = line.split("\t")
        if header is None:
            header = cells
            if header[:5] != ["id", "en", "uk", "ru", "original"]:
                errors.append("%s:%d: the header must be: id en uk ru original" % (path, number))
                return entries, errors
            continue
        where = "%s:%d" % (path, number)
        if len(cells) != 5:
            errors.append("%s: %d columns instead of 5 (id, en, uk, ru, original)" % (where, len(cells)))
            continue
        ident, texts, original = cells[0], [unescape(c) for c in cells[1:4]], unescape(cells[4])
        if not IDENTIFIER.match(ident):
            errors.append("%s: the identifier %r is not a C++ name in CamelCase" % (where, ident))
        if ident in seen:
            errors.append("%s: %s appears twice" % (where, ident))
        seen.add(ident)
        for language, text in zip(LANGUAGES, texts):
            if not text.strip():
                errors.append("%s: %s has no %s text" % (where, ident, language))
        wanted = sorted(set(PLACEHOLDER.findall(texts[0])))
        for language, text in zip(LANGUAGES[1:], texts[1:]):
            got = sorted(set(PLACEHOLDER.findall(text)))
            if got != wanted:
                errors.append("%s: %s: the %s text has placeholders %s, the English one %s" %
                              (where, ident, language, got, wanted))
        # The original program's text may leave arguments out (it named no
        # file) and may use one the translations leave out (an error number),
        # but none beyond those the code hands over.
        highest = max([int(n) for n in wanted] or [0])
        extra = [n for n in set(PLACEHOLDER.findall(original)) if int(n) > highest]
        if extra:
            errors.append("%s: %s: the original text has placeholders %s beyond {%d}" %
                          (where, ident, sorted(extra), highest))
        for language, text in zip(LANGUAGES + ("original",), texts + [original]):
            try:
                text.encode("cp1251")
            except UnicodeEncodeError as e:
                errors.append("%s: %s: the %s text has %r, which Windows-1251 lacks" %
                              (where, ident, language, text[e.start]))
        entries.append((ident, texts, original))
    if header is None:
        errors.append("%s: no header line" % path)
    return entries, errors


def c_string(text):
    out = []
    for ch in text:
        code = ord(ch)
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        elif 0x20 <= code < 0x7F:
            out.append(ch)
        else:
            # Octal escapes of the UTF-8 bytes: no hexadecimal escape swallows a following digit.
            out.extend("\\%03o" % b for b in ch.encode("utf-8"))
    return '"' + "".join(out) + '"'


def write_cpp(entries, path):
    lines = ["// Generated from texts.tsv by generate_texts.py; edit the catalogue, not this file.",
             "// One row per text: English, Ukrainian, Russian, the original program's own text",
             "// (null where it has none), all UTF-8.",
             "#define VOKEMU_TEXT_IDS \\"]
    lines += ["  X(%s) \\" % ident for ident, _, _ in entries]
    lines += ["", "#define VOKEMU_TEXT_ROWS \\"]
    for ident, texts, original in entries:
        cells = [c_string(t) for t in texts] + [c_string(original) if original else "nullptr"]
        lines.append("  {%s}, \\" % ", ".join(cells))
    lines.append("")
    write_if_changed(path, "\n".join(lines) + "\n")


def write_js(entries, path):
    table = {ident: dict(zip(LANGUAGES, texts), **({"original": original} if original else {}))
             for ident, texts, original in entries}
    text = ("// Generated from texts.tsv by generate_texts.py; edit the catalogue, not this file.\n"
            "export const LANGUAGES = " + json.dumps(list(LANGUAGES)) + ";\n"
            "export const TEXTS = " + json.dumps(table, ensure_ascii=False, indent=1) + ";\n")
    write_if_changed(path, text)


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("catalogue")
    parser.add_argument("--cpp", help="the C++ table to write")
    parser.add_argument("--js", help="the browser page's table to write")
    args = parser.parse_args()
    entries, errors = read_catalogue(args.catalogue)
    if errors:
        sys.stderr.write("\n".join(errors) + "\n")
        return 1
    if args.cpp:
        write_cpp(entries, args.cpp)
    if args.js:
        write_js(entries, args.js)
    return 0


if __name__ == "__main__":
    sys.exit(main())
