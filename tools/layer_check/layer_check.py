#!/usr/bin/env python3
"""The layer check: reads every #include of our C++ tree and fails on one that breaks the layering.

Rules, each violation printed as "file:line: rule" on one line:
  layers   includes point down: engine <- framework <- game <- app. A program in tests/, bench/ or
           tools/ tests or serves the highest layer it links, and may include that layer and those below,
           the test folders of those layers and tests/support; no file includes another program's
           bench/ or tools/ files, and nothing but the app includes app/.
  modules  a file includes only the engine modules its target links. A translation unit is judged with
           every header it reaches (a shared header is judged in each program that includes it); a
           header of an engine module is judged against its module as well.
  owner    every file belongs to a target (a folder of engine/ is a module only once engine/CMakeLists.txt
           has its line), and the engine's modules link one another without a cycle.

What each target owns and links comes from the build: CMake writes it to layer_graph.json (see
cmake/layer.cmake), so the graph checked here is the graph the build links.
"""

import argparse
import json
import os
import re
import sys

SCANNED = ("engine", "framework", "game", "app", "tools", "tests", "bench")
SOURCE_SUFFIXES = (".cpp", ".cc", ".cxx")
HEADER_SUFFIXES = (".hpp", ".h", ".hh", ".ipp", ".inl")
PRODUCT_RANK = {"engine": 0, "framework": 1, "game": 2, "app": 3}
RANK_NAME = {rank: name for name, rank in PRODUCT_RANK.items()}
# Folders of tests/ and the product layer each one tests.
TEST_FOLDER_RANK = {"support": 0, "engine": 0, "framework": 1, "game": 2, "e2e": 2}
# Layers whose libraries carry a product layer (the engine's modules are matched by prefix).
LAYER_TARGETS = {"corvane": 1, "game": 2}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


class Graph:
    def __init__(self, data):
        self.modules = list(data["engine_modules"])
        self.targets = data["targets"]
        self.owned = []  # (path, target), longest first
        for name, t in self.targets.items():
            for path in t.get("owns", []):
                self.owned.append((path.rstrip("/"), name))
        self.owned.sort(key=lambda item: len(item[0]), reverse=True)
        self._closure = {}

    def owner(self, path):
        for owned, name in self.owned:
            if path == owned or path.startswith(owned + "/"):
                return name
        return None

    def closure(self, name):
        if name not in self._closure:
            seen, stack = set(), [name]
            while stack:
                t = stack.pop()
                if t in seen:
                    continue
                seen.add(t)
                stack.extend(self.targets.get(t, {}).get("links", []))
            self._closure[name] = seen
        return self._closure[name]

    def rank(self, name):
        """The product layer a target belongs to or, for tests, benchmarks and tools, serves."""
        layer = self.targets[name]["layer"]
        if layer in PRODUCT_RANK:
            return PRODUCT_RANK[layer]
        rank = 0
        for t in self.closure(name):
            rank = max(rank, LAYER_TARGETS.get(t, 0))
        return rank

    def module_cycle(self):
        """One cycle among the engine modules' links, as a list of module names, or None."""
        links = {m: [l[len("engine_"):] for l in self.targets.get("engine_" + m, {}).get("links", [])
                     if l.startswith("engine_") and l[len("engine_"):] in self.modules]
                 for m in self.modules}
        state, path = {}, []

        def visit(m):
            state[m] = "open"
            path.append(m)
            for n in links[m]:
                if state.get(n) == "open":
                    return path[path.index(n):] + [n]
                if n not in state:
                    found = visit(n)
                    if found:
                        return found
            path.pop()
            state[m] = "done"
            return None

        for m in self.modules:
            if m not in state:
                found = visit(m)
                if found:
                    return found
        return None


def where(path):
    """(top folder, second folder) of a root-relative path."""
    parts = path.split("/")
    return parts[0], (parts[1] if len(parts) > 2 else None)


class Checker:
    def __init__(self, root, graph):
        self.root = root
        self.graph = graph
        self.includes = {}  # file -> [(line, written, resolved or None)]
        self.violations = []
        self.reached_reported = set()
        self.include_count = 0

    def files(self):
        found = []
        for top in SCANNED:
            for dirpath, dirnames, filenames in os.walk(os.path.join(self.root, top)):
                dirnames.sort()
                for f in sorted(filenames):
                    if f.endswith(SOURCE_SUFFIXES + HEADER_SUFFIXES):
                        found.append(os.path.relpath(os.path.join(dirpath, f), self.root).replace(os.sep, "/"))
        return found

    def read_includes(self, path):
        if path in self.includes:
            return self.includes[path]
        result = []
        try:
            with open(os.path.join(self.root, path), encoding="utf-8", errors="replace") as f:
                for number, text in enumerate(f, 1):
                    m = INCLUDE.match(text)
                    if not m:
                        continue
                    written = m.group(2).strip()
                    resolved = self.resolve(path, written, m.group(1) == '"')
                    if resolved is None and written.split("/")[0] in SCANNED:
                        resolved = os.path.normpath(written).replace(os.sep, "/")
                    if resolved is not None:
                        result.append((number, written, resolved))
        except OSError:
            pass
        self.includes[path] = result
        return result

    def resolve(self, includer, written, quoted):
        # As the compiler looks: beside the includer (quoted form only), then from the source root.
        candidates = []
        if quoted:
            candidates.append(os.path.join(os.path.dirname(includer), written))
        candidates.append(written)
        for c in candidates:
            rel = os.path.normpath(c).replace(os.sep, "/")
            if rel.startswith("../") or rel.split("/")[0] not in SCANNED:
                continue
            if os.path.isfile(os.path.join(self.root, rel)):
                return rel
        return None

    def report(self, path, line, rule):
        self.violations.append(f"{path}:{line}: {rule}")

    def check_layers(self, path, line, target, included):
        g = self.graph
        own_top, _ = where(path)
        top, sub = where(included)
        own_rank = g.rank(target)
        layer = g.targets[target]["layer"]
        if top in PRODUCT_RANK:
            if PRODUCT_RANK[top] > own_rank:
                if layer in PRODUCT_RANK:
                    rule = (f"{layer} must not include {top} ({included}): includes point down, "
                            f"engine <- framework <- game <- app")
                else:
                    rule = (f"{target} links no layer above {RANK_NAME[own_rank]}, so it must not include "
                            f"{top} ({included})")
                self.report(path, line, rule)
            return
        if top == "tests":
            if layer in PRODUCT_RANK:
                self.report(path, line, f"{layer} must not include test code ({included})")
            elif sub not in TEST_FOLDER_RANK:
                if g.owner(included) != target:
                    self.report(path, line, f"tests/{sub}/ is no test folder others may include ({included})")
            elif TEST_FOLDER_RANK[sub] > own_rank:
                self.report(path, line, f"{target} links no layer above {RANK_NAME[own_rank]}, so it must not "
                                        f"include the tests of {RANK_NAME[TEST_FOLDER_RANK[sub]]} ({included})")
            return
        if top in ("bench", "tools") and g.owner(included) != target:
            self.report(path, line, f"{included} belongs to the program {g.owner(included)}: "
                                    f"only that program includes it")

    def check_module(self, path, line, target, included, via=None):
        """False (and reported) when the include leaves what the target links."""
        top, module = where(included)
        if top != "engine":
            return True
        if module not in self.graph.modules:
            self.report(path, line, f"engine/{module}/ is not an engine module: add its line to "
                                    f"engine/CMakeLists.txt ({included})")
            return False
        if "engine_" + module in self.graph.closure(target):
            return True
        if via:
            # Once per program: the first of its files that reaches the header names the path.
            if (path, line, target) in self.reached_reported:
                return False
            self.reached_reported.add((path, line, target))
        reached = f", reached from {via}" if via else ""
        self.report(path, line, f"{target} does not link engine_{module}, so it must not include {included}{reached}")
        return False

    def run(self):
        g = self.graph
        cycle = g.module_cycle()
        if cycle:
            self.report("engine/CMakeLists.txt", declaration_line(self.root, cycle[0]),
                        "engine modules link in a cycle: " + " -> ".join(cycle))
        files = self.files()
        for path in files:
            target = g.owner(path)
            if target is None:
                top, sub = where(path)
                hint = (f"engine/{sub}/ needs its line in engine/CMakeLists.txt" if top == "engine"
                        else "its folder needs a target in the CMake lists")
                self.report(path, 1, f"belongs to no target: {hint}")
                continue
            includes = self.read_includes(path)
            self.include_count += len(includes)
            is_unit = path.endswith(SOURCE_SUFFIXES)
            allowed = []
            for line, _, included in includes:
                self.check_layers(path, line, target, included)
                if not (is_unit or path.startswith("engine/")) or self.check_module(path, line, target, included):
                    allowed.append(included)
            if is_unit:
                self.check_reached(path, target, allowed)
        # One line per fault, however many programs reach it.
        self.violations = list(dict.fromkeys(self.violations))
        return len(files)

    def check_reached(self, unit, target, start):
        # The walk stops at an include already reported: what lies behind it would only repeat the fault.
        seen = {unit}
        stack = list(start)
        while stack:
            header = stack.pop()
            if header in seen:
                continue
            seen.add(header)
            for line, _, included in self.read_includes(header):
                if self.check_module(header, line, target, included, via=unit):
                    stack.append(included)


def declaration_line(root, module):
    try:
        with open(os.path.join(root, "engine", "CMakeLists.txt"), encoding="utf-8") as f:
            for number, text in enumerate(f, 1):
                if re.match(rf"\s*corvane_engine_module\(\s*{re.escape(module)}\b", text):
                    return number
    except OSError:
        pass
    return 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True, help="the source tree")
    parser.add_argument("--graph", required=True, help="layer_graph.json of a configured build")
    args = parser.parse_args()
    try:
        with open(args.graph, encoding="utf-8") as f:
            graph = Graph(json.load(f))
    except (OSError, ValueError, KeyError) as e:
        print(f"{args.graph}:1: cannot read the build's layer graph: {e}")
        return 2
    checker = Checker(os.path.abspath(args.root), graph)
    count = checker.run()
    for v in checker.violations:
        print(v)
    summary = f"{count} files, {checker.include_count} includes of our own files"
    if checker.violations:
        print(f"layer check: {len(checker.violations)} violations ({summary})")
        return 1
    print(f"layer check: passed ({summary})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
