#!/usr/bin/env python3
"""docs_names_test.py SOURCE BUILD CTEST [BENCHMARK]

Checks the names that README.md and docs/ hand a reader against what the repository and this
build have, so that a rename fails a test instead of a reader's command: files and folders,
links, presets, benchmarks and benchmark filters, CTest labels and test names. It reads the
inline code and the shell blocks. A name with a placeholder in it (<path>, NAME, DIR, ...) is
left alone, and so is anything under build-*/ or the home folder, which a build or run makes.
"""
import glob
import json
import os
import re
import subprocess
import sys

PLACEHOLDER = re.compile(r"<[^>]*>|\.\.\.|…|\b(NAME|DIR|FILE|RELEASE|COMMAND|ARCHITECTURE|VERSION|ARCH|OBJDUMP)\b|\[|\]")
TOP_FILES = {"CMakeLists.txt", "CMakePresets.json", "LICENSE", "README.md"}


def documents(source):
    names = ["README.md", "tests/interposers/README.md"]
    names += sorted(os.path.relpath(p, source) for p in glob.glob(os.path.join(source, "docs", "*.md")))
    return names


def code_of(text):
    """The inline code spans and the lines of shell blocks, without the shell's comments."""
    spans, lines, in_block = [], [], False
    for line in text.splitlines():
        if line.startswith("```"):
            in_block = not in_block and line.strip() in ("```sh", "```bash", "```shell", "```console")
            continue
        if in_block:
            lines.append(re.sub(r"(^|\s)#.*$", "", line))
        else:
            spans += re.findall(r"`([^`]+)`", line)
    return spans, lines


def words(command):
    return [w.strip("'\"") for w in command.split()]


def option_values(command, option):
    """The values given to option in command, as "--option VALUE" or "--option=VALUE"."""
    found, ws = [], words(command)
    for i, w in enumerate(ws):
        if w == option and i + 1 < len(ws):
            found.append(ws[i + 1])
        elif w.startswith(option + "="):
            found.append(w[len(option) + 1:].strip("'\""))
    return found


class Check:
    def __init__(self, source, build, ctest, benchmark):
        self.source, self.build = source, build
        self.top = set(os.listdir(source)) - {".git"}
        with open(os.path.join(source, "CMakePresets.json")) as f:
            self.presets = {p["name"] for p in json.load(f)["configurePresets"] if not p.get("hidden")}
        listed = subprocess.run([ctest, "--test-dir", build, "-N"], capture_output=True, text=True, check=True).stdout
        self.tests = re.findall(r"^\s*Test\s+#\d+: (\S+)", listed, re.M)
        labels = subprocess.run([ctest, "--test-dir", build, "--print-labels"], capture_output=True, text=True,
                                check=True).stdout
        self.labels = {l.strip() for l in labels.split("All Labels:")[-1].splitlines() if l.strip()}
        self.benchmarks = None
        if benchmark:
            out = subprocess.run([benchmark, "--benchmark_list_tests"], capture_output=True, text=True).stdout
            self.benchmarks = [re.sub(r"/iterations:\d+$", "", l) for l in out.splitlines() if l.startswith("BM_")]
        self.problems = []

    def problem(self, document, text):
        self.problems.append(f"{document}: {text}")

    def path(self, document, word):
        word = word.rstrip(".,:;)")
        if word.startswith("./"):
            word = word[2:]
        first = word.split("/")[0]
        if PLACEHOLDER.search(word) or first.startswith("build-") or word.startswith("~"):
            return
        if first == "build":
            # The default build's folder: this build has what a build makes, where it makes it.
            rest = word[len("build/"):]
            if rest and not rest.startswith("screenshots") and not glob.glob(os.path.join(self.build, rest)):
                self.problem(document, f"{word}: this build has no {rest}")
            return
        # A program that a build makes is named by its path in the build too (tools/winshot).
        if ("/" in word and first in self.top) or word in TOP_FILES:
            if not glob.glob(os.path.join(self.source, word)) and not glob.glob(os.path.join(self.build, word)):
                self.problem(document, f"{word} does not exist")

    def command(self, document, command):
        ws = words(command)
        for w in ws:
            self.path(document, w)
        for preset in option_values(command, "--preset") + option_values(command, "--except"):
            if not PLACEHOLDER.search(preset) and preset not in self.presets:
                self.problem(document, f"{command}: no preset {preset} in CMakePresets.json")
        if any(w.endswith(("ctest", "scripts/test")) for w in ws):
            for option in ("-L", "-LE"):
                for labels in option_values(command, option):
                    for label in labels.split("|"):
                        if label not in self.labels:
                            self.problem(document, f"{command}: no test has the label {label}")
            for pattern in option_values(command, "-R") + option_values(command, "-E"):
                if not any(re.search(pattern, t) for t in self.tests):
                    self.problem(document, f"{command}: -R {pattern} matches no test")
        if self.benchmarks is not None:
            for pattern in option_values(command, "--benchmark_filter"):
                if not any(re.search(pattern, b) for b in self.benchmarks):
                    self.problem(document, f"{command}: --benchmark_filter={pattern} matches no benchmark")

    def span(self, document, span):
        self.command(document, span)
        if PLACEHOLDER.search(span):
            return
        # Package names (qt6-base-dev) look alike.
        preset_like = re.fullmatch(r"(gcc|clang|qt6)-[a-z0-9-]+|sanitize", span) and not span.endswith("-dev")
        if preset_like and span not in self.presets:
            self.problem(document, f"`{span}`: no such preset in CMakePresets.json")
        if self.benchmarks is not None and re.fullmatch(r"BM_\w+(/\w+)*", span) and span not in self.benchmarks:
            self.problem(document, f"`{span}`: no such benchmark")
        # A test's full name, which may hold gtest's wildcards.
        if re.fullmatch(r"[\w/]+\.[\w/*]+", span) and re.search(r"Test\b", span):
            pattern = re.compile(re.escape(span).replace(r"\*", ".*") + "$")
            if not any(pattern.match(t) for t in self.tests):
                self.problem(document, f"`{span}`: no such test")

    def links(self, document, text):
        for target in re.findall(r"\]\(([^)\s]+)\)", text):
            if re.match(r"[a-z]+:", target) or target.startswith("#"):
                continue
            path = os.path.normpath(os.path.join(self.source, os.path.dirname(document), target.split("#")[0]))
            if not os.path.exists(path):
                self.problem(document, f"the link {target} leads nowhere")


def main(argv):
    if len(argv) not in (4, 5):
        print(__doc__.strip().splitlines()[0], file=sys.stderr)
        return 2
    check = Check(argv[1], argv[2], argv[3], argv[4] if len(argv) == 5 else None)
    checked = 0
    for document in documents(check.source):
        with open(os.path.join(check.source, document), encoding="utf-8") as f:
            text = f.read()
        spans, lines = code_of(text)
        for span in spans:
            check.span(document, span)
        for line in lines:
            check.command(document, line)
        check.links(document, text)
        checked += len(spans) + len(lines)
    for p in check.problems:
        print(p)
    if check.benchmarks is None:
        print("orbelle_bench is not built: the benchmarks' names were not checked")
    print(f"{checked} code spans and shell lines: {len(check.problems)} names that do not exist")
    return 1 if check.problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
