"""skipped_tests.py FOLDER REPORT: from ctest's JUnit REPORT of a run in FOLDER, one line naming each
test that skipped itself and the reason it gave; a "100 % tests passed" can hide them.

A GoogleTest skip prints "...: Skipped" with the reason on the next line; a test that ctest counts
as skipped by its exit status says why in a line with "skipped: "; a report may also mark a test
with a <skipped message="..."> element.
"""
import sys
import xml.etree.ElementTree as ElementTree


def skip_reason(case):
    """The reason a <testcase> gave for skipping itself, "no reason given" for a skip without
    one, and None for a test that did not skip."""
    lines = (case.findtext("system-out") or "").splitlines()
    for i, line in enumerate(lines):
        if line.endswith(": Skipped"):
            return lines[i + 1] if i + 1 < len(lines) and lines[i + 1] else "no reason given"
        if "skipped: " in line:
            return line.split("skipped: ", 1)[1]
    marked = case.find("skipped")
    if marked is not None:
        return marked.get("message") or "no reason given"
    return None


def main(folder, report):
    skipped = []
    for case in ElementTree.parse(report).getroot().iter("testcase"):
        reason = skip_reason(case)
        if reason is not None:
            skipped.append(f"{case.get('name')} ({reason})")
    if skipped:
        print(f"skipped in {folder}: {len(skipped)}")
        print("".join(f"  {test}\n" for test in skipped), end="")
    else:
        print(f"skipped in {folder}: none")


if __name__ == "__main__":
    main(*sys.argv[1:])
