#!/usr/bin/env python3
"""Compares the check tool's lines from the native and the browser build.

Usage: compare_check.py NATIVE WEB

Every motor, typed in the program's units or described in SI, must come out
the same text: each number to the last bit, the chart's pixels, the CSV and
data file and description file, the report's digits, a description's
datasheet check. A line that differs is listed with the
numbers that differ.
"""
import sys

NAMES = ["VS", "KE", "KT", "FS", "FD", "RC", "MINRPM", "MAXRPM", "MINAMPS", "MAXAMPS",
         "MAXINOZ", "AMPHP", "MAXHP", "AMPEFF", "MAXEFF"]


def field(words, key):
    return words[words.index(key) + 1] if key in words else None


def check_words(words):
    """The datasheet check's numbers, between "check" and the state's JSON."""
    if "check" not in words:
        return []
    rest = words[words.index("check") + 1:]
    return rest[:next((i for i, word in enumerate(rest) if word.startswith("{")), len(rest))]


def main():
    native = open(sys.argv[1]).read().splitlines()
    web = open(sys.argv[2]).read().splitlines()
    if len(native) != len(web):
        print(f"web: {len(native)} native lines, {len(web)} from the browser build")
        return 1
    failures = []
    for n, w in zip(native, web):
        if n == w:
            continue
        nw, ww = n.split(" "), w.split(" ")
        numbers = [NAMES[i] for i in range(len(NAMES))
                   if len(nw) > i + 1 and len(ww) > i + 1 and nw[i + 1] != ww[i + 1]]
        if field(nw, "chart") != field(ww, "chart"):
            numbers.append("chart")
        if field(nw, "toml") != field(ww, "toml"):
            numbers.append("description file")
        if check_words(nw) != check_words(ww):
            numbers.append("datasheet check")
        failures.append(f"{nw[0]} ({', '.join(numbers) or 'digits of the CSV or report'})")
    motors = sum(1 for line in native if not line.split(" ")[0].endswith("d"))
    charts = sum(1 for line in native if " chart " in line)
    print(f"web: {motors} motors and {len(native) - motors} descriptions, {charts} charts: "
          f"{len(failures)} differ")
    for label in failures:
        print(f"web: differs: {label}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
