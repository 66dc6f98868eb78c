#!/usr/bin/env python3
"""tools/coverage's lists on a small program built counting: each function of the source once, whatever symbols the
compiler made of it, and each block that never ran inside a function that ran."""

import importlib.machinery
import importlib.util
import os
import pathlib
import subprocess
import tempfile
import unittest

TOOL = pathlib.Path(__file__).resolve().parents[2] / "tools" / "coverage"
loader = importlib.machinery.SourceFileLoader("coverage", str(TOOL))
spec = importlib.util.spec_from_loader("coverage", loader)
coverage = importlib.util.module_from_spec(spec)
loader.exec_module(coverage)

# A constructor that has a complete- and a base-object symbol (its class has a virtual base) of which only the first
# runs, a template of which one instance of two runs, lambdas, one run, one never run in a function that runs and one
# in a function that never runs, a function that runs only when the program is given an argument, and blocks that
# never run in functions that do: a lone `return`, two branches, the first holding a branch of its own, and the right
# operand of `&&`.
SAMPLE = """\
#include <cstdio>
struct Base {};
struct Built : virtual Base {
    Built() { std::puts("built"); }
};
struct Derived : Built {};
template <typename T> T Twice(T value) { return value + value; }
int Sum(int n) {
    auto add = [n](int x) { return x + n; };
    void (*later)() = [] { std::puts("later"); };
    return add(1) + (later != nullptr);
}
void Unrun() {
    auto inner = [] { std::puts("never"); };
    inner();
    Derived derived;
}
void Played() { std::puts("played"); }
int Guarded(int n) {
    if (n < 0)
        return 0;
    if (n > 100) {
        std::puts("large");
        if (n > 200) std::puts("huge");
    } else if (n > 50) {
        std::puts("medium");
    }
    bool both = n > 10 && n % 2 == 0;
    return n + both;
}
int main(int argc, char**) {
    Built built;
    double (*other)(double) = &Twice<double>;
    std::printf("%d %d %d %d\\n", Twice(argc), Sum(argc), other != nullptr, Guarded(argc));
    if (argc > 1) Played();
    if (argc > 5) Unrun();
    return 0;
}
"""


class CoverageListsTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.folder.name)
        (self.root / "src").mkdir()
        (self.root / "src" / "sample.cpp").write_text(SAMPLE)
        self.build = self.root / "build"
        self.build.mkdir()
        subprocess.run(["clang++-19", "-O0", "-fprofile-instr-generate", "-fcoverage-mapping",
                        "-fcoverage-compilation-dir=.", "../src/sample.cpp", "-o", "sample"], cwd=self.build,
                       check=True)

    def tearDown(self):
        self.folder.cleanup()

    def export(self, pool: str, *arguments: str) -> str:
        """Runs the sample into a pool of its own and exports what that pool counted."""
        raw = self.build / pool / "%m.profraw"
        subprocess.run(["./sample", *arguments], cwd=self.build, env=dict(os.environ, LLVM_PROFILE_FILE=str(raw)),
                       check=True, capture_output=True)
        profile = self.build / f"{pool}.profdata"
        coverage.merge(sorted((self.build / pool).glob("*.profraw")), profile)
        return coverage.export(self.build, profile, [str(self.build / "sample")])

    def test_each_function_of_the_source_is_listed_once(self):
        functions = coverage.functions_of({"unit": self.export("unit"), "play": self.export("play", "x")},
                                          self.build, self.root)
        self.assertEqual([str(function) for function in functions],
                         ["src/sample.cpp:4 Built::Built", "src/sample.cpp:7 Twice", "src/sample.cpp:8 Sum",
                          "src/sample.cpp:9 Sum::lambda", "src/sample.cpp:10 Sum::lambda", "src/sample.cpp:13 Unrun",
                          "src/sample.cpp:14 Unrun::lambda", "src/sample.cpp:18 Played", "src/sample.cpp:19 Guarded",
                          "src/sample.cpp:31 main"])
        unrun = [str(function) for function in functions if not sum(function.counts.values())]
        self.assertEqual(unrun, ["src/sample.cpp:10 Sum::lambda", "src/sample.cpp:13 Unrun",
                                 "src/sample.cpp:14 Unrun::lambda"])
        # Of the template, whose `int` instance ran, the `double` instance never did.
        self.assertEqual(coverage.unrun_instances(functions), ["src/sample.cpp:7 Twice<double>"])
        played = [str(function) for function in functions if function.counts["play"] and not function.counts["unit"]]
        self.assertEqual(played, ["src/sample.cpp:18 Played"])

    def test_each_block_that_never_ran_in_a_function_that_ran_is_listed_once(self):
        unit, play = self.export("unit"), self.export("play", "x")
        functions = coverage.functions_of({"unit": unit, "play": play}, self.build, self.root)
        everything = self.build / "everything.profdata"
        coverage.merge([self.build / "unit.profdata", self.build / "play.profdata"], everything)
        exported = coverage.export(self.build, everything, [str(self.build / "sample")], "text")
        # The lone `return`, each branch of the two (the first with the branch inside it), the right operand, and the
        # call that only a sixth argument makes; nothing of the functions that never ran, nor of the constructor that
        # ran as one of its two symbols.
        self.assertEqual(coverage.unrun_blocks(exported, functions, self.build, self.root),
                         ["src/sample.cpp:21 Guarded: return 0;",
                          "src/sample.cpp:23 Guarded: std::puts(\"large\");",
                          "src/sample.cpp:26 Guarded: std::puts(\"medium\");",
                          "src/sample.cpp:28 Guarded: n % 2 == 0;",
                          "src/sample.cpp:36 main: Unrun();"])
        folders = coverage.summarise(functions, {"src/sample.cpp": (30, 20)},
                                     coverage.unrun_blocks(exported, functions, self.build, self.root))
        self.assertEqual(folders["src/sample.cpp"].blocks_unrun, 5)

    def program(self, name: str, source: str) -> str:
        (self.root / "src" / f"{name}.cpp").write_text(source)
        subprocess.run(["clang++-19", "-O0", "-fprofile-instr-generate", "-fcoverage-mapping",
                        "-fcoverage-compilation-dir=.", f"../src/{name}.cpp", "-o", name], cwd=self.build, check=True)
        return str(self.build / name)

    def test_a_block_of_braces_alone_is_one_line(self):
        # The empty body of a loop whose condition never held, its braces on two lines.
        spin = self.program("spin", "void Spin(volatile bool& busy) {\n    while (busy) {\n    }\n}\n"
                                    "int main() { volatile bool busy = false; Spin(busy); return 0; }\n")
        raw = self.build / "spin_pool" / "%m.profraw"
        subprocess.run([spin], env=dict(os.environ, LLVM_PROFILE_FILE=str(raw)), check=True)
        profile = self.build / "spin_pool.profdata"
        coverage.merge(sorted((self.build / "spin_pool").glob("*.profraw")), profile)
        functions = coverage.functions_of({"unit": coverage.export(self.build, profile, [spin])}, self.build,
                                          self.root)
        exported = coverage.export(self.build, profile, [spin], "text")
        self.assertEqual(coverage.unrun_blocks(exported, functions, self.build, self.root),
                         ["src/spin.cpp:2 Spin: { }"])

    def test_only_a_function_built_unlike_the_one_that_ran_is_mismatched(self):
        # The inline function that one program uses and the other leaves as a placeholder, and each program's `main`,
        # are no mismatch; a function of one name built two ways is.
        inline = "inline int Twice(int x) { return x + x; }\n"
        uses = self.program("uses", inline + "int Shared(int x) { return x; }\n"
                                             "int main(int c, char**) { return Twice(c) - 2 + Shared(0); }\n")
        leaves = self.program("leaves", inline + "int Shared(int x) { if (x) return 1; return 0; }\n"
                                                 "int main(int c, char**) { return c > 5 ? 1 : Shared(0); }\n")
        raw = self.build / "pool" / "%m.profraw"
        subprocess.run([uses], env=dict(os.environ, LLVM_PROFILE_FILE=str(raw)), check=True)
        coverage.merge(sorted((self.build / "pool").glob("*.profraw")), self.build / "pool.profdata")
        self.assertEqual(coverage.mismatched(self.build / "pool.profdata", [uses, leaves]), ["_Z6Sharedi"])

    def test_a_file_outside_the_sources_is_left_out(self):
        (self.root / "src" / "sample.cpp").rename(self.root / "sample.cpp")
        subprocess.run(["clang++-19", "-O0", "-fprofile-instr-generate", "-fcoverage-mapping",
                        "-fcoverage-compilation-dir=.", "../sample.cpp", "-o", "sample"], cwd=self.build, check=True)
        self.assertEqual(coverage.functions_of({"unit": self.export("unit")}, self.build, self.root), [])


if __name__ == "__main__":
    unittest.main()
