#!/usr/bin/env python3
"""docs_names_selftest.py SOURCE BUILD CTEST [BENCHMARK]

Shows that docs_names_test.py catches a stale name of every kind it checks: it copies the docs
into a temporary folder, plants one rename at a time and requires the check to report exactly
the renamed name and nothing else, and requires the docs as they are to pass. Where the docs use
no name of a kind (the options of own_display.sh), a line that names it rightly is added first,
and must pass, then the same line with the rename.
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import docs_names_test  # noqa: E402

# kind, document, text as it is, the text with one name renamed, the name the check must report.
RENAMES = [
    ("CTest test", "docs/exact-arithmetic.md", "`NoFusedMultiplyAdd`", "`NoFusedMultiplyAdds`", "NoFusedMultiplyAdds"),
    ("CTest test", "docs/exact-arithmetic.md", "`Avx512KernelSharesNothingWithTheBaseline`",
     "`Avx512KernelSharesNothing`", "Avx512KernelSharesNothing"),
    ("GoogleTest test", "docs/exact-arithmetic.md", "`FloatIdentities.FloatRootIsTheDoubleRootRounded`",
     "`FloatIdentities.FloatRootIsTheDoubleRoot`", "FloatIdentities.FloatRootIsTheDoubleRoot"),
    ("GoogleTest suite", "docs/exact-arithmetic.md", "`FloatIdentities.DivisionBy1_25IsTheScaleBy0_8InDouble`",
     "`FloatIdentity.DivisionBy1_25IsTheScaleBy0_8InDouble`", "FloatIdentity.DivisionBy1_25IsTheScaleBy0_8InDouble"),
    ("GoogleTest suite", "docs/exact-arithmetic.md", "`Paths/LineEndsPathTest.*/oneSlot`",
     "`Paths/LineEndPathTest.*/oneSlot`", "Paths/LineEndPathTest.*/oneSlot"),
    ("label", "README.md", "`scripts/test -LE slow`", "`scripts/test -LE slower`", "slower"),
    ("label", "docs/exact-arithmetic.md", "the label `slow`", "the label `slowest`", "slowest"),
    ("preset", "docs/benchmark.md", "`--preset gcc-native`", "`--preset gcc-natives`", "gcc-natives"),
    ("path", "README.md", "`tests/interposers/`", "`tests/interposer/`", "tests/interposer/"),
    ("path", "docs/exact-arithmetic.md", "`tests/reference/make_reference.py`",
     "`tests/reference/make_references.py`", "tests/reference/make_references.py"),
    ("path", "README.md", "`line_ends_kernels.h`", "`line_end_kernels.h`", "line_end_kernels.h"),
    ("path", "docs/exact-arithmetic.md", "build/orbelle/liborbelle_core.a", "build/orbelle/liborbelle.a",
     "build/orbelle/liborbelle.a"),
    ("path", "docs/exact-arithmetic.md", "`tests/orbelle/sample_paint_test.cpp`",
     "`test/orbelle/sample_paint_test.cpp`", "test/orbelle/sample_paint_test.cpp"),
    ("link", "README.md", "(docs/platforms.md)", "(docs/platform.md)", "docs/platform.md"),
    ("option of .ci/cross", "docs/platforms.md", "`.ci/cross --arm64-clang`", "`.ci/cross --arm64-clangs`",
     "--arm64-clangs"),
    ("option of scripts/bench", "docs/benchmark.md", "`scripts/bench --preset NAME`",
     "`scripts/bench --presets NAME`", "--presets"),
    ("option of scripts/bench", "docs/benchmark.md", "`scripts/bench --benchmark_filter=Paint`",
     "`scripts/bench --benchmark_filters=Paint`", "--benchmark_filters=Paint"),
    ("CMake option", "docs/platforms.md", "`-DORBELLE_ARITHMETIC_ONLY=ON`", "`-DORBELLE_ARITHMETICS_ONLY=ON`",
     "ORBELLE_ARITHMETICS_ONLY"),
    ("CMake option", "docs/benchmark.md", "`-DORBELLE_BENCHMARK=OFF`", "`-DORBELLE_BENCHMARKS=OFF`",
     "ORBELLE_BENCHMARKS"),
    ("CMake option", "docs/platforms.md", "-DORBELLE_CROSS_PREFIX=", "-DORBELLE_CROSS_PREFIXES=",
     "ORBELLE_CROSS_PREFIXES"),
    ("C++ identifier", "README.md", "`paintGL`", "`paintGl`", "paintGl"),
    ("C++ identifier", "tests/interposers/README.md", "`QPainter::drawLines`", "`QPainter::drawLine`",
     "QPainter::drawLine"),
    ("CMake target", "docs/platforms.md", "`trivane_geometry_test`", "`trivane_geometries_test`",
     "trivane_geometries_test"),
]

# kind, document, a line that names it rightly, the line with one name renamed, the name to report.
ADDED = [
    ("CTest test", "docs/ci.md", "`HostileConditionsUnderIndirectGlx`", "`HostileConditionsUnderIndirectGLX`",
     "HostileConditionsUnderIndirectGLX"),
    ("CTest test", "docs/ci.md", "`WindowLoadTestsUnderOpenbox`", "`WindowLoadTestUnderOpenbox`",
     "WindowLoadTestUnderOpenbox"),
    ("GoogleTest test of a binary that ctest runs whole", "docs/ci.md",
     "`RepaintStormTest.EveryPaintIsWholeAndMemoryStaysFlat`", "`RepaintStormTest.EveryPaintIsWhole`",
     "RepaintStormTest.EveryPaintIsWhole"),
    ("GoogleTest suite", "docs/exact-arithmetic.md", "`FloatIdentities.*`", "`FloatIdentity.*`", "FloatIdentity.*"),
    ("label", "docs/building.md", "```sh\nctest --test-dir build -L 'slow|window'\n```",
     "```sh\nctest --test-dir build -L 'slow|windows'\n```", "windows"),
    ("label", "docs/ci.md", "`ctest -L scripts`", "`ctest -L script`", "script"),
    ("preset", "docs/ci.md", "preset `sanitize`", "preset `sanitise`", "sanitise"),
    ("preset", "docs/building.md", "`scripts/test --all --except clang-debug`",
     "`scripts/test --all --except clang-debugs`", "clang-debugs"),
    ("path", "README.md", "`tests/configure/`", "`tests/configuration/`", "tests/configuration/"),
    ("option of scripts/test", "docs/building.md", "`scripts/test --all`", "`scripts/test --every`", "--every"),
    ("option of scripts/test", "docs/building.md", "`scripts/test --all`, and `--all --except NAME`",
     "`scripts/test --all`, and `--all --excepting NAME`", "--excepting"),
    ("option of scripts/own_display.sh", "docs/building.md",
     "```sh\nscripts/own_display.sh --depth 16 --window-manager openbox --server-option +iglx xdpyinfo\n```",
     "```sh\nscripts/own_display.sh --depth 16 --window-manger openbox --server-option +iglx xdpyinfo\n```",
     "--window-manger"),
    ("option of scripts/own_display.sh", "docs/building.md", "`scripts/own_display.sh --server-option +iglx xdpyinfo`",
     "`scripts/own_display.sh --server-options +iglx xdpyinfo`", "--server-options"),
    ("argument of .ci/fresh_root", "docs/ci.md", "`.ci/fresh_root trixie`", "`.ci/fresh_root bullseye`", "bullseye"),
    ("argument of .ci/fresh_root", "docs/ci.md", "`.ci/fresh_root testing 'scripts/test --all'`",
     "`.ci/fresh_root testing 'scripts/test --al'`", "--al"),
    ("argument of .ci/cross", "docs/platforms.md", "`.ci/cross arm64 riscv64`", "`.ci/cross arm64 riscv`", "riscv"),
    ("argument of scripts/run", "README.md", "`scripts/run trivane`", "`scripts/run trivan`", "trivan"),
    ("CMake option", "docs/building.md", "`ORBELLE_QT6`", "`ORBELLE_QT7`", "ORBELLE_QT7"),
    ("function of .ci/fresh_root", "docs/ci.md", "`fresh_root_run DIR COMMAND`", "`fresh_root_runs DIR COMMAND`",
     "fresh_root_runs"),
    ("variable of .ci/fresh_root", "docs/ci.md", "`FRESH_ROOT_QT6_PRESET`", "`FRESH_ROOT_QT_PRESET`",
     "FRESH_ROOT_QT_PRESET"),
    ("test preset", "docs/building.md", "`ctest --preset sanitize`", "`ctest --preset sanitizer`", "sanitizer"),
    ("workflow preset", "docs/building.md", "`cmake --workflow --preset gcc-debug`",
     "`cmake --workflow --preset gcc-debugs`", "gcc-debugs"),
    ("variable a script reads", "docs/building.md", "`ORBELLE_OWN_DISPLAY=1`", "`ORBELLE_OWN_DISPLAYS=1`",
     "ORBELLE_OWN_DISPLAYS"),
]


def main(argv):
    if len(argv) not in (4, 5):
        print(__doc__.strip().splitlines()[0], file=sys.stderr)
        return 2
    check = docs_names_test.Check(argv[1], argv[2], argv[3], argv[4] if len(argv) == 5 else None)
    if check.benchmarks is None:
        print("orbelle_bench is not built: the benchmark's option is not planted")
    passed, failed = 0, 0

    def result(ok, text):
        nonlocal passed, failed
        print(("ok   " if ok else "FAIL ") + text)
        passed, failed = passed + ok, failed + (not ok)

    def reported(copy):
        return sorted({name for (_, name) in docs_names_test.check_documents(check, copy)[1]})

    with tempfile.TemporaryDirectory() as copy:
        for document in docs_names_test.documents(check.source):
            os.makedirs(os.path.dirname(os.path.join(copy, document)), exist_ok=True)
            shutil.copyfile(os.path.join(check.source, document), os.path.join(copy, document))
        names = reported(copy)
        result(not names, f"the docs as they are: {names or 'nothing'} reported")

        def planted(kind, document, before, after, name, old, new):
            path = os.path.join(copy, document)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            if before not in text:
                result(False, f"{kind}: {document} has no {old!r} to rename")
                return
            with open(path, "w", encoding="utf-8") as f:
                f.write(text.replace(before, after, 1))
            names = reported(copy)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            result(names == ([name] if name else []), f"{kind}: {old!r} renamed to {new!r} in {document}: {names or 'nothing'} reported")

        for kind, document, old, new, name in RENAMES:
            if name.startswith("--benchmark_") and check.benchmarks is None:
                continue
            planted(kind, document, old, new, name, old, new)
        for kind, document, good, bad, name in ADDED:
            with open(os.path.join(copy, document), encoding="utf-8") as f:
                text = f.read()
            planted(kind, document, text, text + "\n" + good + "\n", None, "", good)
            planted(kind, document, text, text + "\n" + bad + "\n", name, good, bad)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
