#!/usr/bin/env python3
"""Lists the functions of Classes/ that no test executed, from gcovr's JSON.

Usage: coverage-unrun.py coverage.json > unrun-functions.txt

The list starts with comment lines ("#"): the line and function totals, then
the function figures of each folder of Classes/ (a subsystem, its screens, the
platform). Then one line per function that ran not once, "file:line name",
sorted by file and line: first those of source files, then those defined in
headers. Lambdas are listed under the function that holds them.

The test programs compile without counters, so a function defined in a
header that only tests call runs there uncounted: the header part of the
list holds such functions besides the truly unrun ones. A function defined
in a header and used nowhere has no code and appears nowhere.
"""

import json
import sys
from collections import defaultdict


def folder_of(path):
    # Classes/<subsystem>[/ui]/...: the library a file belongs to.
    parts = path.split("/")
    if len(parts) > 3 and parts[2] in ("ui", "plugins"):
        return "/".join(parts[:3])
    return "/".join(parts[:2])


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        report = json.load(f)
    lines_total = lines_run = 0
    functions = defaultdict(lambda: [0, 0])
    unrun = []
    for entry in report["files"]:
        path = entry["file"]
        for line in entry["lines"]:
            if line.get("gcovr/noncode") or line.get("gcovr/excluded"):
                continue
            lines_total += 1
            lines_run += line["count"] > 0
        figures = functions[folder_of(path)]
        for function in entry["functions"]:
            figures[0] += 1
            if function["execution_count"] > 0:
                figures[1] += 1
            else:
                unrun.append((path, function["lineno"], function["name"]))
    functions_total = sum(f[0] for f in functions.values())
    functions_run = sum(f[1] for f in functions.values())

    def percent(part, whole):
        return f"{100.0 * part / whole:.1f} %" if whole else "-"

    print(f"# lines run: {lines_run} of {lines_total} ({percent(lines_run, lines_total)})")
    print(f"# functions run: {functions_run} of {functions_total} ({percent(functions_run, functions_total)})")
    print(f"# functions never run: {len(unrun)}")
    print("# by folder: functions run of all, never run")
    for folder in sorted(functions):
        total, run = functions[folder]
        print(f"#   {folder}: {run} of {total} ({percent(run, total)}), {total - run} never run")
    sources = sorted(u for u in unrun if not u[0].endswith(".h"))
    headers = sorted(u for u in unrun if u[0].endswith(".h"))
    print(f"# in source files: {len(sources)}; defined in headers: {len(headers)} (listed last)")
    for path, lineno, name in sources + headers:
        print(f"{path}:{lineno} {name}")


if __name__ == "__main__":
    main()
