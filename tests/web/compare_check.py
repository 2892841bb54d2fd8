#!/usr/bin/env python3
"""Compares the check tool's lines from the native and the browser build.

Usage: compare_check.py NATIVE WEB

Every motor given in the program's units must come out the same text: each
number to the last bit, the chart's pixels, the CSV and data file, the
report's digits. A motor described in SI must have the same chart; its
numbers may differ in the last bit, because the description's units and
derivation are still evaluated in long double (quadruple in the browser),
and each such motor is listed with the numbers that differ.
"""
import sys

NAMES = ["VS", "KE", "KT", "FS", "FD", "RC", "MINRPM", "MAXRPM", "MINAMPS", "MAXAMPS",
         "MAXINOZ", "AMPHP", "MAXHP", "AMPEFF", "MAXEFF"]


def field(words, key):
    return words[words.index(key) + 1] if key in words else None


def main():
    native = open(sys.argv[1]).read().splitlines()
    web = open(sys.argv[2]).read().splitlines()
    if len(native) != len(web):
        print(f"web: {len(native)} native lines, {len(web)} from the browser build")
        return 1
    failures, described_differ = [], []
    for n, w in zip(native, web):
        if n == w:
            continue
        nw, ww = n.split(" "), w.split(" ")
        label = nw[0]
        if not label.endswith("d") or field(nw, "chart") != field(ww, "chart"):
            failures.append(label)
            continue
        numbers = [NAMES[i] for i in range(len(NAMES))
                   if len(nw) > i + 1 and len(ww) > i + 1 and nw[i + 1] != ww[i + 1]]
        described_differ.append(f"{label} ({', '.join(numbers) or 'digits of the CSV'})")
    motors = sum(1 for line in native if not line.split(" ")[0].endswith("d"))
    charts = sum(1 for line in native if " chart " in line)
    print(f"web: {motors} motors and {len(native) - motors} descriptions, {charts} charts: "
          f"{len(failures)} differ where they must not")
    for label in failures:
        print(f"web: differs: {label}")
    if described_differ:
        print(f"web: descriptions whose numbers differ in the last bit, their charts the same: "
              f"{'; '.join(described_differ)}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
