#!/usr/bin/env python3
"""Prints the time of each test program of a ctest run, longest first, from ctest's JUnit file
(ctest --output-junit FILE), so that each change sees what its tests cost.
  test-times.py JUNIT_FILE TITLE"""
import sys
import xml.etree.ElementTree as ElementTree


def outcome(case):
    if case.find("failure") is not None or case.get("status") == "fail":
        return "failed"
    if case.find("skipped") is not None or case.get("status") in ("notrun", "disabled"):
        return "not run"
    return "passed"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    path, title = sys.argv[1:]
    try:
        cases = ElementTree.parse(path).getroot().iter("testcase")
    except (OSError, ElementTree.ParseError) as error:
        print(f"{title}: no test times ({error})")
        return
    rows = sorted(((float(c.get("time", 0)), outcome(c), c.get("name", "?")) for c in cases), reverse=True)
    total = sum(t for t, _, _ in rows)
    print(f"{title}: {len(rows)} test programs, {total:.0f} s of test time")
    for seconds, result, name in rows:
        print(f"  {seconds:8.1f} s  {result:8}  {name}")


main()
