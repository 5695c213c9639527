#!/usr/bin/env python3
"""Turns the keyword data files into one C++ table (run by the build).

Each file NN-name.txt holds the keyword lists of the language with index NN.
A line "[n]" starts set n; the words follow, one a line, sorted byte-wise and
without duplicates; "[n] = MM.k" makes set n the very text of set k of
language MM; lines starting with "#" are notes (where the words come from).
A file that breaks these rules fails the build, so the data stays as the
tests and the Languages page expect it.
"""
import os
import re
import sys


def fail(path, line, message):
    sys.stderr.write("%s:%d: %s\n" % (path, line, message))
    sys.exit(1)


def read_file(path):
    sets = {}
    current = None
    for number, raw in enumerate(open(path, encoding="ascii"), 1):
        line = raw.rstrip("\n")
        if not line.strip() or line.startswith("#"):
            continue
        head = re.fullmatch(r"\[(\d+)\](?:\s*=\s*(\d+)\.(\d+))?", line)
        if head:
            current = int(head.group(1))
            if current in sets:
                fail(path, number, "set %d given twice" % current)
            if head.group(2) is not None:
                sets[current] = ("ref", int(head.group(2)), int(head.group(3)))
                current = None
            else:
                sets[current] = ("words", [], number)
            continue
        if current is None:
            fail(path, number, "a word outside a set")
        if line != line.strip() or " " in line or "\t" in line:
            fail(path, number, "one word a line, without blanks")
        words = sets[current][1]
        if words and not words[-1] < line:
            fail(path, number, "'%s' is not sorted after '%s' (or is a duplicate)" % (line, words[-1]))
        words.append(line)
    return sets


def main():
    folder, output = sys.argv[1], sys.argv[2]
    languages = {}
    for name in sorted(os.listdir(folder)):
        match = re.fullmatch(r"(\d+)-[a-z0-9-]+\.txt", name)
        if match:
            languages[int(match.group(1))] = read_file(os.path.join(folder, name))
    texts = []
    rows = []
    for language in sorted(languages):
        for number in sorted(languages[language]):
            entry = languages[language][number]
            if entry[0] == "words":
                rows.append((language, number, "kSteKeywordText%d" % len(texts)))
                texts.append(" ".join(entry[1]))
    names = {(l, n): t for l, n, t in rows}
    for language in sorted(languages):
        for number, entry in languages[language].items():
            if entry[0] == "ref":
                target = names.get((entry[1], entry[2]))
                if target is None:
                    sys.stderr.write("language %d set %d: no set %d.%d\n" % (language, number, entry[1], entry[2]))
                    sys.exit(1)
                rows.append((language, number, target))
    rows.sort()
    out = ["// Made by srcedit/keywords/embed_keywords.py from the files beside it.",
           '#include "srcedit/langs.h"', "", "namespace {"]
    for i, text in enumerate(texts):
        out.append("const char kSteKeywordText%d[] = \"%s\";" % (i, text.replace("\\", "\\\\").replace('"', '\\"')))
    out.append("struct SteKeywordRef {")
    out.append("  int language, set;")
    out.append("  const char* text;")
    out.append("};")
    out.append("const SteKeywordRef kSteKeywordRefs[] = {")
    for language, number, name in rows:
        out.append("    {%d, %d, %s}," % (language, number, name))
    out.append("};")
    out.append("}  // namespace")
    out.append("")
    out.append("const char* SteBuiltInKeywordList(int language, int set) {")
    out.append("  for (const SteKeywordRef& ref : kSteKeywordRefs)")
    out.append("    if (ref.language == language && ref.set == set) return ref.text;")
    out.append("  return nullptr;")
    out.append("}")
    text = "\n".join(out) + "\n"
    if not os.path.exists(output) or open(output).read() != text:
        open(output, "w").write(text)


main()
