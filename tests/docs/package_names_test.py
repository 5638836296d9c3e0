#!/usr/bin/env python3
"""package_names_test.py SOURCE

Holds the Debian packages that README.md, docs/ and cmake/RequiredLibraries.cmake name to the lists
the scripts install from: debian/control's Build-Depends and the lists of scripts/packages.sh.
- Every package of an apt-get install line in the docs is in one of them.
- An apt-get install line that its paragraph introduces as the packages the scripts install names
  exactly those that scripts/test installs: build_dependencies of scripts/common.sh, under no build
  profile.
- Every package that a message of RequiredLibraries.cmake names is in Build-Depends, or for Qt 6
  in the Qt 6 list of scripts/packages.sh.
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from docs_names_test import PLACEHOLDER, documents  # noqa: E402

# The words a paragraph introduces the scripts' own list with.
SCRIPTS_LIST = re.compile(r"the packages the scripts install", re.I)


def relation_names(relations):
    """The package of each relation and alternative in a Debian relation field (a, b (>= 1) <!p> | c)."""
    names = []
    for relation in relations.split(","):
        for alternative in relation.split("|"):
            words = alternative.split()
            if words:
                names.append(words[0].split(":")[0])
    return names


def control_build_depends(source):
    """The Build-Depends field of debian/control's source paragraph."""
    field, in_field = [], False
    with open(os.path.join(source, "debian", "control"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#"):
                continue
            if not line.strip():
                break
            if not line[0].isspace():
                in_field = line.startswith("Build-Depends:")
                line = line[len("Build-Depends:"):] if in_field else line
            if in_field:
                field.append(line)
    return " ".join(field)


def scripts_output(source, command):
    """What COMMAND prints with scripts/common.sh sourced."""
    return subprocess.run(["bash", "-c", f'source "$1" && {command}', "bash", os.path.join(source, "scripts", "common.sh")],
                          capture_output=True, text=True, check=True).stdout


def apt_lines(text):
    """Each apt-get install line of the shell blocks, continuation lines joined, with the prose line
    that last came before its block."""
    found, in_block, before, joined = [], False, "", ""
    for line in text.splitlines():
        if line.startswith("```"):
            in_block = not in_block and line.strip() in ("```sh", "```bash", "```shell", "```console")
            continue
        if not in_block:
            if line.strip():
                before = line
            continue
        line = re.sub(r"(^|\s)#.*$", "", line)
        if line.rstrip().endswith("\\"):
            joined += line.rstrip()[:-1] + " "
            continue
        command, joined = joined + line, ""
        if re.search(r"\bapt-get\b.*\binstall\b", command):
            found.append((command, before))
    return found


def installed_by(command):
    """The packages an apt-get install command names: no options, and no local .deb files."""
    words = command.split()
    words = words[words.index("install") + 1:]
    return [w for w in words if not w.startswith("-") and "/" not in w and not PLACEHOLDER.search(w)]


def library_messages(source):
    """(library, [package...]) for each orbelle_find_library_package call of RequiredLibraries.cmake,
    and the number of calls, so that a call the pattern misses fails the test too."""
    with open(os.path.join(source, "cmake", "RequiredLibraries.cmake"), encoding="utf-8") as f:
        text = f.read()
    calls = re.findall(r"^\s*orbelle_find_library_package\((.*?)\)\s*$", text, re.M | re.S)
    found = []
    keywords = ("DEBIAN", "PARTS", "FOUND", "ARGS", "FOR")
    for call in calls:
        words = call.split()
        if "DEBIAN" not in words:
            continue
        # DEBIAN's packages, then PARTS' pairs of a FOUND variable and the package that brings it.
        sections, keyword = {}, None
        for word in words[1:]:
            if word in keywords:
                keyword = word
                sections.setdefault(keyword, [])
            elif keyword:
                sections[keyword].append(word)
        found.append((words[0], sections.get("DEBIAN", []) + sections.get("PARTS", [])[1::2]))
    return found, len(calls)


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[0], file=sys.stderr)
        return 2
    source = argv[1]
    build_depends = set(relation_names(control_build_depends(source)))
    lists = {}
    for line in scripts_output(source, "print_package_lists").splitlines():
        name, *packages = line.split()
        lists[name] = set(packages)
    scripts_install = set(relation_names(scripts_output(source, "build_dependencies")))
    listed = build_depends.union(*lists.values())
    problems, checked, scripts_lines = [], 0, 0
    if not build_depends or not scripts_install or not lists.get("QT6_PACKAGES"):
        problems.append("debian/control's Build-Depends, build_dependencies or the Qt 6 list is empty")

    for document in documents(source):
        with open(os.path.join(source, document), encoding="utf-8") as f:
            text = f.read()
        for command, before in apt_lines(text):
            packages = installed_by(command)
            checked += 1
            for package in packages:
                if package not in listed:
                    problems.append(f"{document}: {package} is neither in debian/control's Build-Depends nor in "
                                    f"scripts/packages.sh: {command.strip()}")
            if SCRIPTS_LIST.search(before):
                scripts_lines += 1
                for package in sorted(scripts_install - set(packages)):
                    problems.append(f"{document}: the packages the scripts install, but not {package}")
                for package in sorted(set(packages) - scripts_install):
                    problems.append(f"{document}: {package} is not among the packages the scripts install")
    if scripts_lines == 0:
        problems.append("no docs line introduced as the packages the scripts install: that check checked nothing")

    messages, calls = library_messages(source)
    if len(messages) != calls or not messages:
        problems.append(f"RequiredLibraries.cmake: {calls} calls, of which {len(messages)} name packages after DEBIAN")
    for library, packages in messages:
        allowed, where = (lists["QT6_PACKAGES"], "the Qt 6 list") if library == "Qt6" else (build_depends, "Build-Depends")
        for package in packages:
            if package not in allowed:
                problems.append(f"RequiredLibraries.cmake: the message for {library} names {package}, not in {where}")

    for p in problems:
        print(f"FAIL {p}")
    print(f"{checked} apt-get lines ({scripts_lines} of the scripts' own list) and {len(messages)} configure "
          f"messages: {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
