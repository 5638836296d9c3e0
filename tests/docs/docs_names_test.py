#!/usr/bin/env python3
"""docs_names_test.py SOURCE BUILD CTEST [BENCHMARK]

Checks the names that README.md, docs/*.md and tests/interposers/README.md hand a reader against
what the repository and this build have, so that a rename fails a test instead of a reader's
command. It reads the inline code, the shell blocks (```sh and unmarked ones) and the links.

Each kind of name is known by its shape or by the words in front of it, and is looked up where
that kind is defined:

- paths: a word whose first folder is one at the top of the repository, or one letter away from
  one (test/), or a top-level file, must exist; so must a file name with a source file's ending,
  looked up by its base name. One under build/ must exist in this build. Anything under build-*/
  or ~ is made by a run, and is left alone; other relative paths (share/applications, fontconfig/)
  are the install tree's or other programs'.
- links: a relative link must lead to a file.
- tests: a span of the form Suite.Name (gtest's * and ? allowed) must match a test that ctest
  lists or that a GoogleTest binary of ctest's commands lists with --gtest_list_tests; ctest's -R
  and -E must match a test.
- identifiers: a span that is one name in mixed case (NoFusedMultiplyAdd, QOpenGLWidget,
  paintGL, lineEnds(...), Qt::AA_DisableShaderDiskCache) must be a ctest test, a GoogleTest
  suite or test, a CMake target, or an identifier of the C++ sources with their comments and
  strings left out (A::B as a pair the sources write), so that a test name that survives only in
  a comment still fails. Such a span
  is code or a test in these docs, never a word of prose, so one that is none of these is a
  stale name. Names in one case (vec3, DISPLAY, lintian) are commands, packages or variables
  of other programs, and are not checked; orbelle_* and trivane_* and *_test must be targets.
- labels: the values of -L and -LE, and a span after the word "label", must be ctest labels.
- presets: the values of --preset and --except, a span after the word "preset", and a span
  shaped like a preset name (gcc-*, clang-*, qt6-*, sanitize), must be configure presets; after
  ctest, cmake --build or cmake --workflow, presets of that kind.
- the scripts' options: after a script of the repository in a command, each argument must be one
  its usage line names (read from the script: its --options, a choice such as orbelle|trivane
  or one taken from an array named there, such as .ci/fresh_root's releases and .ci/cross's
  architectures); where the usage passes the rest on to ctest, an option must be one of
  `ctest --help`; to the benchmark, one of its --help; a COMMAND is checked as a command of its
  own. A script without a usage line takes no argument. A span that starts with -- and names no
  command belongs to the last script named before it in the same paragraph.
- CMake options: -DORBELLE_*= must set an option or cache variable that the CMake files define
  (option, cmake_dependent_option, set(... CACHE)); a bare ORBELLE_* may also be an environment
  variable that a shell script reads.
- .ci/fresh_root's functions and variables, for those who source it: a span that starts with
  fresh_root_* or FRESH_ROOT_* must start with one that a shell script defines.
- benchmarks: BM_* spans and --benchmark_filter values must name benchmarks of orbelle_bench,
  when it is built.

A word with a placeholder in it (<path>, NAME, DIR, ...) is left alone.
"""
import glob
import json
import os
import re
import shlex
import subprocess
import sys

PLACEHOLDER = re.compile(r"<[^>]*>|\.\.\.|…|\b(NAME|DIR|FILE|RELEASE|COMMAND|ARCHITECTURE|VERSION|ARCH|OBJDUMP|"
                         r"BITS|OPTION|PROGRAM|ARGUMENT)\b|\[|\]")
TOP_FILES = {"CMakeLists.txt", "CMakePresets.json", "LICENSE", "README.md"}
SOURCE_ENDINGS = ("cpp", "h", "py", "sh", "cmake", "json", "supp", "txt", "md", "desktop", "xml", "svg", "png")
SHELL_BLOCKS = ("```", "```sh", "```bash", "```shell", "```console")
SHELL_OPERATORS = {"&&", "||", "|", ";", "&", ">", ">>", "<", "2>&1"}
IDENTIFIER = r"[A-Za-z_]\w*"
MIXED_CASE = re.compile(r"(?=.*[a-z])(?=.*[A-Z])")


def documents(source):
    names = ["README.md", "tests/interposers/README.md"]
    names += sorted(os.path.relpath(p, source) for p in glob.glob(os.path.join(source, "docs", "*.md")))
    return names


def code_of(text):
    """The prose without its code blocks, and the lines of shell blocks without the shell's comments
    (a line ending in a backslash joined to the next)."""
    prose, lines, in_block, shell, pending = [], [], False, False, ""
    for line in text.splitlines():
        if line.startswith("```"):
            if not in_block:
                shell = line.strip() in SHELL_BLOCKS
            in_block = not in_block
            prose.append("")
            continue
        if not in_block:
            prose.append(line)
        elif shell:
            line = re.sub(r"(^|\s)#.*$", "", line)
            if line.endswith("\\"):
                pending += line[:-1] + " "
                continue
            lines.append(pending + line)
            pending = ""
    return "\n".join(prose), lines


def spans_of(prose):
    """Each inline code span, with the text of its paragraph before it."""
    found = []
    for paragraph in re.split(r"\n\s*\n", prose):
        for m in re.finditer(r"`([^`]+)`", paragraph):
            found.append((m.group(1).replace("\n", " "), paragraph[:m.start()]))
    return found


def words(command):
    try:
        ws = shlex.split(command)
    except ValueError:
        ws = [w.strip("'\"") for w in command.split()]
    return ws


def option_values(ws, option):
    """The values given to option, as "--option VALUE" or "--option=VALUE"."""
    found = []
    for i, w in enumerate(ws):
        if w == option and i + 1 < len(ws):
            found.append(ws[i + 1])
        elif w.startswith(option + "="):
            found.append(w[len(option) + 1:])
    return found


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs).stdout


def source_files(source):
    """Every file of the repository, but .git and the build folders."""
    for top, dirs, files in os.walk(source):
        if top == source:
            dirs[:] = [d for d in dirs if d != ".git" and not d.startswith("build")]
        for f in files:
            yield os.path.join(top, f)


def one_letter_apart(a, b):
    """Whether one letter changed, added or left out makes a of b; not when they are equal."""
    if len(a) == len(b):
        return sum(x != y for x, y in zip(a, b)) == 1
    short, long = sorted((a, b), key=len)
    return len(long) == len(short) + 1 and any(long[:i] + long[i + 1:] == short for i in range(len(long)))


def cpp_identifiers(paths):
    """The identifiers of C++ files, and each pair A::B of them, their comments and literals left out."""
    found = set()
    literal = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
    for path in paths:
        with open(path, encoding="utf-8", errors="replace") as f:
            code = literal.sub(" ", f.read())
        found.update(re.findall(IDENTIFIER, code))
        found.update(f"{a}::{b}" for a, b in re.findall(rf"({IDENTIFIER})\s*::\s*(?=({IDENTIFIER}))", code))
    return found


class Usage:
    """What a script takes, read from its usage line: its own options (and whether each takes a
    value), the choices its positional arguments have, and where the rest goes."""

    def __init__(self, text):
        self.options, self.choices, self.known, self.repeated = {}, [], False, False
        self.to_ctest = self.to_benchmark = self.to_command = self.free = False
        m = re.search(r"usage: (.*)", text)
        if not m:
            return
        self.known = True
        # The message ends where its quotes do.
        message = re.sub(r"""(\\n)?["'][^"']*$""", "", m.group(1))
        arrays = {n: v.split() for n, v in re.findall(r"^(?:declare -a )?(\w+)=\(([^)]*)\)", text, re.M)}
        line = re.sub(r"\$\(IFS='\|'; echo \"\$\{(\w+)\[\*\]\}\"\)", lambda a: "|".join(arrays.get(a.group(1), [])),
                      message)
        line = re.sub(r"\$\{(\w+)\[\*\]\}", lambda a: " ".join(arrays.get(a.group(1), [])), line)
        grammar, _, notes = line.partition(";")
        tokens = grammar.split()[1:]
        for i, token in enumerate(tokens):
            bare = token.strip("[]|.")
            if bare.startswith("--"):
                following = re.match(r"[\w-]*", tokens[i + 1].lstrip("[")).group() if i + 1 < len(tokens) else ""
                self.options[bare] = bool(re.fullmatch(r"[A-Z]+|[a-z][a-z0-9]*", following))
            elif re.fullmatch(r"[a-z0-9]+(\|[a-z0-9-]+)+", bare):
                self.choices.append(bare.split("|"))
        placeholder = re.search(r"each (\w+) one of: (.*)", notes)
        if placeholder:
            self.choices.append(placeholder.group(2).split())
            self.repeated = True
        # Where the rest goes, by its last placeholder: ctest, the benchmark, a command of its own,
        # or the program (ARGUMENT, FILE) as it is.
        rest = (re.findall(r"\b([A-Z][A-Z ]*[A-Z])\b", grammar) or [""])[-1]
        self.to_ctest = "CTEST" in rest
        self.to_benchmark = "BENCHMARK" in rest
        self.to_command = "COMMAND" in rest
        self.free = bool(re.search(r"\b(ARGUMENT|FILE)\b", rest)) and not (self.to_ctest or self.to_benchmark)


class Check:
    def __init__(self, source, build, ctest, benchmark):
        self.source, self.build = source, build
        self.top = set(os.listdir(source)) - {".git"}
        files = list(source_files(source))
        self.base_names = {os.path.basename(f) for f in files}
        with open(os.path.join(source, "CMakePresets.json")) as f:
            listed = json.load(f)
        self.preset_kinds = {kind: {p["name"] for p in listed.get(f"{kind}Presets", []) if not p.get("hidden")}
                             for kind in ("configure", "build", "test", "workflow")}
        self.presets = self.preset_kinds["configure"]

        shown = json.loads(run([ctest, "--test-dir", build, "--show-only=json-v1"], check=True))
        self.tests, self.labels, binaries = set(), set(), set()
        for test in shown["tests"]:
            self.tests.add(test["name"])
            for p in test.get("properties", []):
                if p["name"] == "LABELS":
                    self.labels.update(p["value"])
            for word in test.get("command", []):
                if word.startswith(os.path.abspath(build) + os.sep) and os.access(word, os.X_OK):
                    binaries.add(word)
        self.suites, self.test_names = set(), set()
        self.full_names = set(self.tests)
        for binary in sorted(binaries):
            with open(binary, "rb") as f:
                if b"gtest_list_tests" not in f.read():
                    continue
            suite = None
            for line in run([binary, "--gtest_list_tests"], timeout=60).splitlines():
                name = line.split("#")[0].strip()
                if not name or line.startswith("Running main()"):
                    continue
                if not line.startswith(" "):
                    suite = name.rstrip(".")
                    self.suites.update({suite, suite.split("/")[-1]})
                elif suite:
                    self.test_names.update({name, name.split("/")[0]})
                    self.full_names.add(f"{suite}.{name}")
        self.ctest_options = set(re.findall(r"(?<![\w-])(--?[A-Za-z][\w-]*)", run([ctest, "--help"])))

        self.benchmarks, self.benchmark_options = None, None
        if benchmark:
            out = run([benchmark, "--benchmark_list_tests"])
            self.benchmarks = [re.sub(r"/iterations:\d+$", "", l) for l in out.splitlines() if l.startswith("BM_")]
            self.benchmark_options = set(re.findall(r"(--\w+)", run([benchmark, "--help"])))

        cmake_text, shell_text, cpp = "", "", []
        for path in files:
            name = os.path.basename(path)
            if name == "CMakeLists.txt" or name.endswith(".cmake"):
                with open(path, encoding="utf-8", errors="replace") as f:
                    cmake_text += f.read() + "\n"
            elif name.endswith((".cpp", ".h")):
                cpp.append(path)
            else:
                with open(path, "rb") as f:
                    head = f.read(64)
                if head.startswith(b"#!") and b"sh" in head.split(b"\n")[0] or name.endswith(".sh"):
                    with open(path, encoding="utf-8", errors="replace") as f:
                        shell_text += f.read() + "\n"
        self.cache_variables = set(re.findall(r"\b(?:cmake_dependent_)?option\(\s*(\w+)", cmake_text))
        self.cache_variables.update(re.findall(r"\bset\(\s*(\w+)\b[^)]*\bCACHE\b", cmake_text))
        self.targets = set(re.findall(r"\badd_(?:executable|library)\(\s*([\w:]+)", cmake_text))
        self.environment = set(re.findall(r"\$\{?(ORBELLE_\w+)", shell_text))
        self.shell_names = set(re.findall(r"^\s*(?:declare -\w+ )?(\w+)(?:\(\)|=)", shell_text, re.M))
        self.identifiers = cpp_identifiers(cpp)
        self.usages = {}
        self.problems = {}

    def problem(self, document, name, text):
        # One report a name in each document, however many ways it was found.
        self.problems.setdefault((document, name), f"{document}: {name}: {text}")

    def usage(self, script):
        if script not in self.usages:
            with open(os.path.join(self.source, script), encoding="utf-8", errors="replace") as f:
                self.usages[script] = Usage(f.read())
        return self.usages[script]

    def script_of(self, word):
        """The repository's shell script that word runs, if any (debian/rules, a makefile, is none)."""
        word = word.lstrip("(").rstrip(");")
        if word.startswith("./"):
            word = word[2:]
        path = os.path.join(self.source, word)
        if "/" in word and word.split("/")[0] in self.top and os.path.isfile(path):
            with open(path, "rb") as f:
                first = f.readline()
            if word.endswith(".sh") or re.match(rb"#!.*[/ ](ba|da)?sh(\s|$)", first):
                return word
        return None

    def matches_test(self, pattern):
        """Whether a test's full name matches pattern, with gtest's wildcards."""
        pattern = re.compile(re.escape(pattern).replace(r"\*", ".*").replace(r"\?", "."))
        return any(pattern.fullmatch(t) for t in self.full_names)

    def near_top(self, name):
        """Whether name is one letter away from a top-level entry's name: a misspelt path (test/)."""
        return len(name) > 2 and any(one_letter_apart(name, top) for top in self.top)

    def path(self, document, word):
        if re.search(r"\s", word):
            return  # a quoted command, checked as one
        word = word.lstrip("(").rstrip(".,:;)")
        if word.startswith("./"):
            word = word[2:]
        first = word.split("/")[0]
        if PLACEHOLDER.search(word) or first.startswith("build-") or word.startswith("~"):
            return
        if first == "build":
            # The default build's folder: this build has what a build makes, where it makes it.
            rest = word[len("build/"):]
            if rest and not rest.startswith("screenshots") and not glob.glob(os.path.join(self.build, rest)):
                self.problem(document, word, f"this build has no {rest}")
            return
        # A program that a build makes is named by its path in the build too (tools/winshot).
        if ("/" in word and first in self.top) or word in TOP_FILES or "/" in word and self.near_top(first):
            if not glob.glob(os.path.join(self.source, word)) and not glob.glob(os.path.join(self.build, word)):
                self.problem(document, word, "no such file or folder")
        elif re.fullmatch(r"[\w.-]+\.(" + "|".join(SOURCE_ENDINGS) + r")|[\w-]+\.\*", word):
            # Suite.* is a file's name with any ending, or a suite's every test.
            if not any(re.fullmatch(re.escape(word).replace(r"\*", ".*"), b) for b in self.base_names) and not (
                    word.endswith(".*") and self.matches_test(word)):
                self.problem(document, word, "no file of the repository has this name")

    def cmake_option(self, document, word):
        m = re.match(r"-D(ORBELLE_\w+)(:\w+)?=", word)
        if m and m.group(1) not in self.cache_variables:
            self.problem(document, m.group(1), "no option or cache variable of the CMake files")
        m = re.fullmatch(r"(ORBELLE_\w+)(=\S*)?", word)
        if m and m.group(1) not in self.cache_variables | self.environment:
            self.problem(document, m.group(1), "neither a CMake option nor a variable that a script reads")

    def labels_of(self, document, ws):
        for option in ("-L", "-LE"):
            for labels in option_values(ws, option):
                for label in labels.split("|"):
                    if not PLACEHOLDER.search(label) and label not in self.labels:
                        self.problem(document, label, "no test has this label")

    def preset(self, document, name, kind="configure"):
        if not PLACEHOLDER.search(name) and name not in self.preset_kinds[kind]:
            self.problem(document, name, f"no such {kind} preset in CMakePresets.json")

    def arguments(self, document, script, ws):
        """Checks the arguments ws of script against its usage line; returns how many it took."""
        usage = self.usage(script)
        i, position = 0, 0
        while i < len(ws):
            w = ws[i]
            if w in SHELL_OPERATORS or w.startswith(("#", ">", "2>")):
                return i
            end = w.endswith((")", ";"))
            w = w.rstrip(");")
            option = w.split("=")[0]
            if PLACEHOLDER.search(w):
                position += not w.startswith("-")
            elif not usage.known:
                self.problem(document, w, f"{script} takes no argument")
            elif option in usage.options:
                if usage.options[option] and "=" not in w:
                    i += 1
            elif w.startswith("-") and usage.to_ctest:
                if option not in self.ctest_options:
                    self.problem(document, w, f"neither an option of {script} nor of ctest")
            elif w.startswith("-") and usage.to_benchmark:
                if self.benchmark_options is not None:
                    known = option in self.benchmark_options
                else:
                    known = option.startswith("--benchmark_")  # the library's flags, with no benchmark to ask
                if not known:
                    self.problem(document, w, f"neither an option of {script} nor of the benchmark")
            elif w.startswith("-") and not usage.free:
                self.problem(document, w, f"not an option of {script}")
            elif usage.choices and (position < len(usage.choices) or usage.repeated):
                choices = usage.choices[min(position, len(usage.choices) - 1)]
                if w not in choices:
                    self.problem(document, w, f"{script} takes one of {'|'.join(choices)} here")
                position += 1
            elif usage.to_command:
                # What follows is a command of its own: as a quoted word, or the rest of the line.
                if " " in w:
                    self.command(document, w)
                    position += 1
                else:
                    return i
            i += 1
            if end:
                return i
        return i

    def command(self, document, command, ws=None):
        ws = words(command) if ws is None else ws
        for w in ws:
            self.path(document, w)
            self.cmake_option(document, w)
        # ctest --preset names a test preset, cmake --build and --workflow theirs.
        kind = "configure"
        if ws and ws[0] == "ctest":
            kind = "test"
        elif ws[:2] in (["cmake", "--build"], ["cmake", "--workflow"]):
            kind = ws[1][2:]
        for value in option_values(ws, "--preset"):
            self.preset(document, value, kind)
        for value in option_values(ws, "--except"):
            self.preset(document, value)
        if any(w.endswith(("ctest", "scripts/test")) for w in ws) or ws[:1] in (["-L"], ["-LE"]):
            self.labels_of(document, ws)
        if any(w.endswith(("ctest", "scripts/test")) for w in ws):
            for pattern in option_values(ws, "-R") + option_values(ws, "-E"):
                if not any(re.search(pattern, t) for t in self.tests):
                    self.problem(document, pattern, "-R or -E matches no test")
        if self.benchmarks is not None:
            for pattern in option_values(ws, "--benchmark_filter"):
                if not any(re.search(pattern, b) for b in self.benchmarks):
                    self.problem(document, pattern, "--benchmark_filter matches no benchmark")
        i = 0
        while i < len(ws):
            script = self.script_of(ws[i])
            i += 1
            if script:
                i += self.arguments(document, script, ws[i:])

    def identifier(self, document, span):
        """A name in mixed case: a test, a suite, a target or an identifier of the C++ sources."""
        if span in self.tests or span in self.suites or span in self.test_names or span in self.targets:
            return
        parts = span.split("::")
        pairs = [f"{a}::{b}" for a, b in zip(parts, parts[1:])]
        if all(p in self.identifiers for p in parts + pairs):
            return
        self.problem(document, span, "no test, suite, target or identifier of the sources has this name")

    def span(self, document, span, before):
        ws = words(span)
        if ws and ws[0].startswith("--") and not self.script_of(ws[0]):
            # An option alone: the last script the paragraph names takes it.
            scripts = [s for s in (self.script_of(w) for w in words(" ".join(re.findall(r"`([^`]+)`", before)))) if s]
            if scripts:
                self.arguments(document, scripts[-1], ws)
        self.command(document, span, ws)
        first = ws[0] if ws else ""
        if re.fullmatch(r"(fresh_root|FRESH_ROOT)_\w+", first) and first not in self.shell_names:
            self.problem(document, first, "no function or variable of .ci/fresh_root has this name")
        if PLACEHOLDER.search(span):
            return
        context = before[-12:].split()[-1].lower() if before[-12:].split() else ""
        if context in ("label", "labels", "labelled"):
            if span not in self.labels:
                self.problem(document, span, "no test has this label")
        # Package names (qt6-base-dev) look alike.
        preset_like = re.fullmatch(r"(gcc|clang|qt6)-[a-z0-9-]+|sanitize", span) and not span.endswith("-dev")
        if preset_like or context in ("preset", "presets"):
            self.preset(document, span)
        if re.fullmatch(r"BM_\w+(/\w+)*", span):
            if self.benchmarks is not None and span not in self.benchmarks:
                self.problem(document, span, "no such benchmark")
            return
        # A test's full name, which may hold gtest's wildcards.
        ending = span.rsplit(".", 1)[-1]
        if re.fullmatch(r"[A-Z][\w/*?]*\.[\w/*?]+", span) and ending not in SOURCE_ENDINGS:
            if not self.matches_test(span):
                self.problem(document, span, "no such test")
            return
        # One name, qualified or called: NoFusedMultiplyAdd, Qt::AA_DisableShaderDiskCache, lineEnds(...).
        name = re.fullmatch(rf"({IDENTIFIER}(?:::{IDENTIFIER})*)(\(.*\))?", span)
        if name and MIXED_CASE.match(name.group(1)):
            self.identifier(document, name.group(1))
        elif (re.fullmatch(r"(orbelle|trivane)_\w+|\w+_test", span) and not span.startswith("dh_")
              and span not in self.targets):
            self.problem(document, span, "no target of the CMake files has this name")

    def links(self, document, text):
        for target in re.findall(r"\]\(([^)\s]+)\)", text):
            if re.match(r"[a-z]+:", target) or target.startswith("#"):
                continue
            path = os.path.normpath(os.path.join(self.source, os.path.dirname(document), target.split("#")[0]))
            if not os.path.exists(path):
                self.problem(document, target, "the link leads nowhere")

    def document(self, document, text):
        """Checks one document's text; returns how many spans and shell lines it had."""
        prose, lines = code_of(text)
        spans = spans_of(prose)
        for span, before in spans:
            self.span(document, span, before)
        for line in lines:
            self.command(document, line)
        self.links(document, text)
        return len(spans) + len(lines)


def check_documents(check, root):
    """Checks the documents as they are under root (the source, or a copy of its documents);
    returns the number of spans and lines checked and the problems found."""
    check.problems = {}
    checked = 0
    for document in documents(check.source):
        with open(os.path.join(root, document), encoding="utf-8") as f:
            checked += check.document(document, f.read())
    return checked, check.problems


def main(argv):
    if len(argv) not in (4, 5):
        print(__doc__.strip().splitlines()[0], file=sys.stderr)
        return 2
    check = Check(argv[1], argv[2], argv[3], argv[4] if len(argv) == 5 else None)
    checked, problems = check_documents(check, check.source)
    for p in problems.values():
        print(p)
    if check.benchmarks is None:
        print("orbelle_bench is not built: the benchmarks' names were not checked")
    print(f"{checked} code spans and shell lines: {len(problems)} names that do not exist")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
