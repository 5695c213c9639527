#!/usr/bin/env python3
"""Prints the names that more than one of the given C++ files defines at file
scope (a function, variable, constant or type at the start of a line, as this
code base lays out everything outside a class, the anonymous namespaces'
contents included). Files compiled as one translation unit must not share
such a name: two same definitions stop the build, but two overloads of one
name (a helper taking an int here, a long there) would let a call of one file
quietly pick the other file's. Usage: unity_names.py FILE..."""
import collections
import os
import re
import sys

DEFINITION = re.compile(
    r"^(?:(?:static|inline|constexpr|const|extern|unsigned|signed)\s+)*"
    r"(?:[A-Za-z_][\w:<>,]*[\s*&]+)+\**&*([A-Za-z_]\w*)\s*(?:\(|=|\[|\{|;)")
TYPE = re.compile(r"^(?:struct|class|union|enum(?:\s+class)?|using|typedef)\s+([A-Za-z_]\w*)")
# A class named ahead of its definition elsewhere defines nothing.
FORWARD = re.compile(r"^(?:struct|class|union)\s+[A-Za-z_]\w*\s*;")
NOT_NAMES = {"namespace", "return", "else", "if", "for", "while", "switch", "operator", "main",
             "extern", "template", "typename"}

where = collections.defaultdict(set)
for path in sys.argv[1:]:
    with open(path, encoding="utf-8", errors="replace") as source:
        for line in source:
            if not line[:1].isalpha() and line[:1] != "_" or FORWARD.match(line):
                continue
            match = TYPE.match(line) or DEFINITION.match(line)
            if match and match.group(1) not in NOT_NAMES:
                where[match.group(1)].add(os.path.basename(path))
for name, files in sorted(where.items()):
    if len(files) > 1:
        print(f"{name}: {' '.join(sorted(files))}")
