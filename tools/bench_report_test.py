#!/usr/bin/env python3
"""Tests of tools/bench-report on kept runs (--from-json): figure rows, runs labelled skipped, exit codes."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

REPORT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bench-report")
PROGRAM = "bench_game_render"


def run(name, counters, label=None, real_time=1.0):
    b = {"name": name, "run_name": name, "run_type": "iteration", "repetitions": 1, "repetition_index": 0,
         "threads": 1, "iterations": 1, "real_time": real_time, "cpu_time": real_time, "time_unit": "ms"}
    b.update(counters)
    if label is not None:
        b["label"] = label
    return b


RENDER = {"fps": 17.7, "frame_ms": 56.4, "sim_ms": 1.1, "render_ms": 56.7, "floor_ms": 55.1, "ratio": 1.03,
          "draws": 106, "gl_calls": 617, "floor_gl_calls": 444}
MEMORY = {"rss_mb": 57.0, "peak_mb": 57.5, "rounds": 3}
SIMULATION = {"fps": 1835.0, "median_us": 545.0}


def benchmarks(**changes):
    """The program's five runs as a good run prints them; `changes` replaces runs by name."""
    runs = {
        "BM_GameRenderAgainstFloor": run("BM_GameRenderAgainstFloor", RENDER),
        "BM_GameSimulationHeadless": run("BM_GameSimulationHeadless", SIMULATION),
        "BM_GameMemoryHeadless": run("BM_GameMemoryHeadless", MEMORY),
        "BM_GameMemoryWindow": run("BM_GameMemoryWindow", dict(MEMORY, rss_mb=208.3, peak_mb=208.3)),
    }
    runs.update(changes)
    return list(runs.values())


class BenchReportTest(unittest.TestCase):
    def report(self, benchmarks):
        with tempfile.TemporaryDirectory() as tmp:
            bench = os.path.join(tmp, "build", "bench")
            os.makedirs(bench)
            program = os.path.join(bench, PROGRAM)
            with open(program, "w") as f:
                f.write("#!/bin/sh\nexit 1\n")  # never run: the report reads the kept JSON
            os.chmod(program, 0o755)
            kept = os.path.join(tmp, "json")
            os.makedirs(kept)
            with open(os.path.join(kept, PROGRAM + ".json"), "w") as f:
                json.dump({"context": {}, "benchmarks": benchmarks}, f)
            p = subprocess.run([sys.executable, REPORT, "--build", os.path.join(tmp, "build"), "--only", PROGRAM,
                                "--from-json", kept], capture_output=True, text=True)
            return p.returncode, p.stdout, p.stderr

    def row(self, out, start):
        rows = [line for line in out.splitlines() if line.startswith("| " + start)]
        self.assertEqual(len(rows), 1, out)
        return rows[0]

    def test_goals_and_figures_of_a_good_run(self):
        code, out, err = self.report(benchmarks())
        self.assertEqual(code, 0, out + err)
        self.assertIn("| ratio 1.03 |", self.row(out, "BM_GameRenderAgainstFloor"))
        self.assertIn("| yes |", self.row(out, "BM_GameMemoryHeadless"))
        self.assertIn("17.7 fps (56.4 ms", self.row(out, "the game under the bot"))
        self.assertIn("1835 fps (545 us)", self.row(out, "the same play headless"))
        self.assertIn("208.3 MB (peak 208.3 MB)", self.row(out, "resident memory, 540 x 960 window"))
        # Figures are no goals: only the two goals are counted.
        self.assertIn("2 of 2 goals met", out)

    def test_skipped_runs_show_their_label_and_count_neither_way(self):
        cases = [
            ("window without a display", "BM_GameMemoryWindow", "skipped: no display",
             ["resident memory, 540 x 960 window"], "2 of 2 goals met"),
            ("render without a GL context", "BM_GameRenderAgainstFloor", "skipped: no GL context (no EGL device)",
             ["BM_GameRenderAgainstFloor", "the game under the bot", "its render frame"], "1 of 1 goals met"),
        ]
        for what, name, label, rows, summary in cases:
            with self.subTest(what):
                code, out, err = self.report(benchmarks(**{name: run(name, {}, label=label, real_time=0.0)}))
                self.assertEqual(code, 0, out + err)
                for start in rows:
                    self.assertIn(f"| {label} |", self.row(out, start))
                self.assertIn(summary, out)
                self.assertNotIn("not measured", err)

    def test_a_missed_bound_exits_1(self):
        code, out, _ = self.report(benchmarks(BM_GameMemoryHeadless=run("BM_GameMemoryHeadless", dict(MEMORY, rss_mb=90.0))))
        self.assertEqual(code, 1, out)
        self.assertIn("| **no** |", self.row(out, "BM_GameMemoryHeadless"))

    def test_a_figure_without_its_counter_is_not_measured(self):
        code, out, err = self.report(benchmarks(BM_GameSimulationHeadless=run("BM_GameSimulationHeadless", {"median_us": 545.0})))
        self.assertEqual(code, 2, out + err)
        self.assertIn("not measured: BM_GameSimulationHeadless counter 'fps'", err)


if __name__ == "__main__":
    unittest.main()
