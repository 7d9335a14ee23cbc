#!/usr/bin/env python3
"""Tests of the layer check on small trees: each case plants one fault and expects exactly its lines."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "layer_check.py")

# A small build: three engine modules (reactive links core; physics links core), the two layers above,
# the app, a test program per module, one for the framework, a shared test folder and a benchmark.
GRAPH = {
    "engine_modules": ["core", "reactive", "physics"],
    "targets": {
        "engine_core": {"layer": "engine", "owns": ["engine/core"], "links": []},
        "engine_reactive": {"layer": "engine", "owns": ["engine/reactive"], "links": ["engine_core"]},
        "engine_physics": {"layer": "engine", "owns": ["engine/physics"], "links": ["engine_core"]},
        "engine": {"layer": "", "owns": [], "links": ["engine_core", "engine_reactive", "engine_physics"]},
        "corvane": {"layer": "framework", "owns": ["framework"], "links": ["engine"]},
        "game": {"layer": "game", "owns": ["game"], "links": ["corvane"]},
        "corvane-game": {"layer": "app", "owns": ["app"], "links": ["game"]},
        "test_support": {"layer": "tests", "owns": ["tests/support"], "links": ["engine_core"]},
        "engine_reactive_tests": {"layer": "tests", "owns": ["tests/engine/reactive"],
                                  "links": ["test_support", "engine_reactive"]},
        "engine_physics_tests": {"layer": "tests", "owns": ["tests/engine/physics"],
                                 "links": ["test_support", "engine_physics"]},
        "corvane_tests": {"layer": "tests", "owns": ["tests/framework"], "links": ["test_support", "corvane"]},
        "bench_task": {"layer": "bench", "owns": ["bench/task.cpp"], "links": ["engine_reactive"]},
    },
}

# Files that break no rule.
CLEAN = {
    "engine/core/log.hpp": "#pragma once\n",
    "engine/core/log.cpp": '#include "engine/core/log.hpp"\n#include <string>\n',
    "engine/reactive/timer.hpp": '#pragma once\n#include "engine/core/log.hpp"\n',
    "engine/reactive/timer.cpp": '#include "engine/reactive/timer.hpp"\n',
    "engine/physics/world.hpp": '#pragma once\n#include "engine/core/log.hpp"\n',
    "engine/physics/world.cpp": '#include "world.hpp"\n',
    "framework/managers.hpp": '#pragma once\n#include "engine/reactive/timer.hpp"\n',
    "framework/managers.cpp": '#include "framework/managers.hpp"\n#include "engine/physics/world.hpp"\n',
    "game/m_game.cpp": '#include "framework/managers.hpp"\n',
    "app/main.cpp": '#include "game/m_game.cpp"\n',
    "tests/support/fixture.hpp": '#pragma once\n#include "engine/core/log.hpp"\n',
    "tests/support/physics_fake.hpp": '#pragma once\n#include "engine/physics/world.hpp"\n',
    "tests/engine/reactive/timer_test.cpp": '#include "engine/reactive/timer.hpp"\n#include "tests/support/fixture.hpp"\n',
    "tests/engine/physics/world_test.cpp": '#include "tests/support/physics_fake.hpp"\n',
    "tests/framework/managers_test.cpp": '#include "framework/managers.hpp"\n#include "tests/engine/physics/helper.hpp"\n',
    "tests/engine/physics/helper.hpp": '#pragma once\n',
    "bench/task.cpp": '#include "engine/reactive/timer.hpp"\n#include "tests/support/fixture.hpp"\n',
}


def run_check(files, graph=GRAPH):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        graph_path = os.path.join(root, "layer_graph.json")
        with open(graph_path, "w", encoding="utf-8") as f:
            json.dump(graph, f)
        done = subprocess.run([sys.executable, CHECK, "--root", root, "--graph", graph_path],
                              capture_output=True, text=True, check=False)
        lines = done.stdout.splitlines()
        return done.returncode, lines[:-1], lines[-1] if lines else ""


class LayerCheckTest(unittest.TestCase):
    def test_a_clean_tree_passes(self):
        code, violations, summary = run_check(CLEAN)
        self.assertEqual((code, violations), (0, []))
        self.assertTrue(summary.startswith("layer check: passed (17 files"), summary)

    def test_each_fault_gives_its_lines(self):
        # (why the row exists, planted files, expected lines)
        cases = [
            ("the engine includes the framework",
             {"engine/reactive/timer.cpp": '#include "engine/reactive/timer.hpp"\n#include "framework/managers.hpp"\n'},
             ["engine/reactive/timer.cpp:2: engine must not include framework (framework/managers.hpp): "
              "includes point down, engine <- framework <- game <- app"]),
            ("a framework header includes the game: judged by its own path, once",
             {"framework/managers.hpp": '#pragma once\n#include "game/m_game.cpp"\n'},
             ["framework/managers.hpp:2: framework must not include game (game/m_game.cpp): "
              "includes point down, engine <- framework <- game <- app"]),
            ("an engine module includes a module it does not link, through a relative include",
             {"engine/reactive/timer.cpp": '#include "../physics/world.hpp"\n'},
             ["engine/reactive/timer.cpp:1: engine_reactive does not link engine_physics, "
              "so it must not include engine/physics/world.hpp"]),
            ("a module's header is judged against its module even when no file includes it",
             {"engine/core/stray.hpp": '#pragma once\n#include "engine/reactive/timer.hpp"\n'},
             ["engine/core/stray.hpp:2: engine_core does not link engine_reactive, "
              "so it must not include engine/reactive/timer.hpp"]),
            ("a shared test header reaches a module: named once per program that includes it",
             {"tests/support/fixture.hpp": '#pragma once\n#include "engine/physics/world.hpp"\n'},
             ["tests/support/fixture.hpp:2: bench_task does not link engine_physics, so it must not include "
              "engine/physics/world.hpp, reached from bench/task.cpp",
              "tests/support/fixture.hpp:2: engine_reactive_tests does not link engine_physics, so it must "
              "not include engine/physics/world.hpp, reached from tests/engine/reactive/timer_test.cpp"]),
            ("engine tests include framework code and framework tests",
             {"tests/engine/reactive/timer_test.cpp": '#include "framework/managers.hpp"\n'
                                                      '#include "tests/framework/managers_test.cpp"\n'},
             ["tests/engine/reactive/timer_test.cpp:1: engine_reactive_tests links no layer above engine, "
              "so it must not include framework (framework/managers.hpp)",
              "tests/engine/reactive/timer_test.cpp:2: engine_reactive_tests links no layer above engine, "
              "so it must not include the tests of framework (tests/framework/managers_test.cpp)"]),
            ("product code includes test code, and another program's benchmark",
             {"game/m_game.cpp": '#include "tests/support/fixture.hpp"\n#include "bench/task.cpp"\n'},
             ["game/m_game.cpp:1: game must not include test code (tests/support/fixture.hpp)",
              "game/m_game.cpp:2: bench/task.cpp belongs to the program bench_task: only that program includes it"]),
            ("the app is the top: nothing below includes it",
             {"app/options.hpp": "#pragma once\n",
              "game/m_game.cpp": '#include "app/options.hpp"\n'},
             ["game/m_game.cpp:1: game must not include app (app/options.hpp): "
              "includes point down, engine <- framework <- game <- app"]),
            ("a new engine folder without its line builds into nothing",
             {"engine/audio/clip.cpp": '#include "engine/core/log.hpp"\n',
              "engine/core/log.cpp": '#include "engine/audio/clip.hpp"\n'},
             ["engine/audio/clip.cpp:1: belongs to no target: engine/audio/ needs its line in engine/CMakeLists.txt",
              "engine/core/log.cpp:1: engine/audio/ is not an engine module: add its line to "
              "engine/CMakeLists.txt (engine/audio/clip.hpp)"]),
        ]
        for why, planted, expected in cases:
            with self.subTest(why):
                code, violations, summary = run_check({**CLEAN, **planted})
                self.assertEqual(code, 1)
                self.assertEqual(sorted(violations), sorted(expected))
                self.assertEqual(summary.split(" (")[0], f"layer check: {len(expected)} violations")

    def test_modules_that_link_in_a_cycle_fail(self):
        graph = json.loads(json.dumps(GRAPH))
        graph["targets"]["engine_core"]["links"] = ["engine_physics"]
        files = {**CLEAN, "engine/CMakeLists.txt": "corvane_engine_module(core)\ncorvane_engine_module(physics MODULES core)\n"}
        code, violations, _ = run_check(files, graph)
        self.assertEqual(code, 1)
        self.assertEqual(violations, ["engine/CMakeLists.txt:1: engine modules link in a cycle: core -> physics -> core"])

    def test_an_unreadable_graph_is_an_error_not_a_pass(self):
        with tempfile.TemporaryDirectory() as root:
            done = subprocess.run([sys.executable, CHECK, "--root", root, "--graph", os.path.join(root, "none.json")],
                                  capture_output=True, text=True, check=False)
        self.assertEqual(done.returncode, 2)
        self.assertIn("cannot read the build's layer graph", done.stdout)


if __name__ == "__main__":
    unittest.main()
