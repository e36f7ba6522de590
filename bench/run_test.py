"""The statistics, the turn order and the targets of bench/run.py, without timing anything.
Run: python3 -B -m unittest discover -s bench -p run_test.py"""

import itertools
import json
import os
import random
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import run


class Statistics(unittest.TestCase):
    def test_quantiles(self):
        cases = [  # values, fraction, expected
            ([3.0], 0.5, 3.0),
            ([5.0, 1.0, 4.0, 2.0, 3.0], 0.5, 3.0),
            ([5.0, 1.0, 4.0, 2.0, 3.0], 0.0, 1.0),
            ([5.0, 1.0, 4.0, 2.0, 3.0], 1.0, 5.0),
            ([5.0, 1.0, 4.0, 2.0, 3.0], 0.25, 2.0),
            ([5.0, 1.0, 4.0, 2.0, 3.0], 0.75, 4.0),
            ([4.0, 1.0, 3.0, 2.0], 0.5, 3.0),  # an even count takes the upper middle
        ]
        for values, fraction, expected in cases:
            with self.subTest(values=values, fraction=fraction):
                self.assertEqual(run.quantile(values, fraction), expected)

    def test_a_ratio_is_the_median_of_each_rounds_ratio(self):
        # Medians of each side alone would give 2 / 2 = 1; the rounds say 2.
        self.assertEqual(run.median_ratio([1.0, 2.0, 8.0], [0.5, 1.0, 2.0]), 2.0)
        # One slow round on both sides leaves the ratio alone.
        self.assertEqual(run.median_ratio([1.0, 10.0, 1.0], [1.0, 10.0, 1.0]), 1.0)

    def test_unpaired_rounds_are_refused(self):
        with self.assertRaises(ValueError):
            run.median_ratio([1.0, 2.0], [1.0])


class TurnOrder(unittest.TestCase):
    def test_each_item_leads_in_turn_and_each_round_runs_them_all(self):
        for n in range(1, 14):
            items = list(range(n))
            orders = [run.turn_order(items, r) for r in range(n)]
            with self.subTest(n=n):
                self.assertEqual(sorted(order[0] for order in orders), items)
                self.assertTrue(all(sorted(order) == items for order in orders))

    def test_three_items_take_every_order_in_six_rounds(self):
        orders = {tuple(run.turn_order("abc", r)) for r in range(6)}
        self.assertEqual(orders, set(itertools.permutations("abc")))


class Stopwatch(unittest.TestCase):
    def test_seconds_and_status(self):
        self.assertGreaterEqual(run.stopwatch(["sleep", "0.05"], "."), 0.05)
        with self.assertRaises(subprocess.CalledProcessError):
            run.stopwatch(["false"], ".")
        self.assertGreater(run.stopwatch(["false"], ".", may_fail=True), 0)

    @unittest.skipUnless(os.access("/usr/bin/time", os.X_OK), "needs /usr/bin/time")
    def test_peak_memory_is_the_commands_own(self):
        ballast = b"x" * (100 * run.MIB)  # what a child forked from here would start with
        self.assertLess(run.stopwatch(["true"], ".", peak_memory=True), 16)
        grow = [sys.executable, "-c", "b = b'x' * (64 << 20)"]
        self.assertGreaterEqual(run.stopwatch(grow, ".", peak_memory=True), 64)
        self.assertLess(run.stopwatch(["false"], ".", may_fail=True, peak_memory=True), 16)
        del ballast


def results_of(scenarios, threads=4):
    return {"threads": threads, "scenarios": {name: {"values": values} for name, values in scenarios.items()}}


class Targets(unittest.TestCase):
    targets = json.loads(run.TARGETS_JSON.read_text())

    def test_each_target_names_commands_its_scenario_runs(self):
        for target in self.targets:
            if "missed" in target:
                continue
            scenario = run.SCENARIO[target["scenario"]]
            if scenario.timer == "benchmark":
                continue  # benchmark names come from the programs
            names = [name for name, _ in scenario.commands]
            with self.subTest(key=target["key"]):
                self.assertIn(target["of"], names)
                self.assertIn(target.get("to", target["of"]), names)

    def test_keys_are_unique_and_bounds_go_one_way(self):
        self.assertEqual(len({t["key"] for t in self.targets}), len(self.targets))
        for target in self.targets:
            with self.subTest(key=target["key"]):
                self.assertFalse("at_most" in target and "at_least" in target)

    def test_bounds_met_missed_and_unmeasured(self):
        targets = [
            {"key": "P1", "id": "P1", "text": "", "scenario": "s", "of": "a", "to": "b", "at_most": 0.5},
            {"key": "P2", "id": "P2", "text": "", "scenario": "s", "of": "b", "to": "a", "at_most": 0.5},
            {"key": "P3", "id": "P3", "text": "", "scenario": "gone", "of": "a", "at_most": 1},
            {"key": "Q1", "id": "Q1", "text": "", "scenario": "s", "of": "b", "at_most": 0},
            {"key": "K", "text": "", "scenario": "s", "of": "b", "to": "a", "at_least": 1.5},
            {"key": "S5", "id": "S5", "text": "", "missed": "P", "at_most": 0},
        ]
        figures = run.evaluate(targets, results_of({"s": {"a": [1.0, 1.0, 1.0], "b": [2.0, 4.0, 2.0]}}), {"P1": 0.4})
        self.assertEqual({k: v["measured"] for k, v in figures.items()},
                         {"P1": 0.5, "P2": 2.0, "P3": None, "Q1": 2.0, "K": 2.0, "S5": 1})
        self.assertEqual([run.met(t, figures[t["key"]]["measured"]) for t in targets],
                         [True, False, None, False, True, False])
        self.assertEqual(figures["P1"]["run_before"], 0.4)
        self.assertIsNone(figures["P2"]["run_before"])

    def test_the_build_before_is_measured_where_it_ran(self):
        targets = [t for t in self.targets if t["key"] in ("P7.list", "P11", "P1.b3sum")]
        threads = 4
        one = "read_many --private-tables --steps=open,fstat,read_size,fstat,close 1 @LIST"
        results = results_of({
            "cached": {"crc24 @LIST": [2.0], "crc24 @LIST" + run.BEFORE: [3.0], "read_many --private-tables 4 @LIST": [1.0]},
            "cached1": {"crc24 CRC24_THREADS=1 @LIST": [1.0], one: [1.0]},
            "big": {"crc24": [1.0], "b3sum": [4.0]}}, threads)
        figures = run.evaluate(targets, results, {})
        self.assertEqual(figures["P7.list"], {"measured": 2.0, "run_before": None, "build_before": 3.0})
        self.assertNotIn("build_before", figures["P11"])  # no before copy ran
        self.assertNotIn("build_before", figures["P1.b3sum"])

    def test_the_fastest_kernel_is_taken_at_1_mib_without_the_floors_and_the_build_before(self):
        rates = {"portable/1048576": [1.0], "avx512/1048576": [3.0], "pclmul/1048576": [2.0],
                 "floor512/1048576": [9.0], "crcupdate/1048576": [0.1], "pclmul/1048576" + run.BEFORE: [8.0]}
        self.assertEqual(run.fastest_kernel({"kernels": {"values": rates}}), "avx512")
        self.assertEqual(run.fastest_kernel({}), "")


FLOORS = run.ROOT / "build-bench" / "bench"


@unittest.skipUnless(os.access(FLOORS / "read_many", os.X_OK), "needs the floors built in build-bench")
class Floors(unittest.TestCase):
    """The floors for many small files read every byte of every listed file, whatever the
    calls of their rung, the threads or the launch: each prints the same word of what it
    touched."""

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        folder = Path(self.folder.name)
        pick = random.Random(5)
        self.names = [f"f{i}" for i in range(300)]
        for name in self.names:  # one over the read block, so that a file takes two reads
            (folder / name).write_bytes(pick.randbytes(pick.choice([1, 4095, 70000, 262145])))
        (folder / "all.list").write_text("\n".join(self.names))  # no LF after the last name

    def tearDown(self):
        self.folder.cleanup()

    def floor(self, *words):
        return subprocess.run([str(FLOORS / words[0]), *words[1:]], cwd=self.folder.name,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)

    def test_every_rung_and_launch_touches_the_same_bytes(self):
        launches = [("read_many", "1", "@all.list"), ("read_many", "3", *self.names)]
        launches += [("read_many", "--private-tables", f"--steps={steps}", threads, "@all.list")
                     for _, _, steps in run.LADDER for threads in ("1", "4")]
        if os.access(FLOORS / "read_uring", os.X_OK):
            launches += [("read_uring", "2", "@all.list"), ("read_uring", "--in-flight", "3", "2", "@all.list")]
        words = {}
        for launch in launches:
            with self.subTest(launch=launch[:5]):
                done = self.floor(*launch)
                self.assertEqual(done.returncode, 0)
                words[launch] = done.stdout
        self.assertEqual(len(set(words.values())), 1, words)

    def test_steps_out_of_order_a_missing_file_or_list_fail(self):
        (Path(self.folder.name) / "gone.list").write_text("f0\nnot-there\n")
        cases = [  # the floor's words after its name
            ("--steps=read,open,close", "1", "@all.list"),  # a read before the open
            ("--steps=open,read", "1", "@all.list"),  # no close
            ("--steps=open,preadv2,close", "1", "@all.list"),  # to a size not known
            ("--steps=stat,open,close,fstat", "1", "@all.list"),  # after the close
            ("--steps=open,open,read,close", "1", "@all.list"),
            ("--steps=open,seek,close", "1", "@all.list"),
            ("--steps=", "1", "@all.list"),
            ("0", "@all.list"),
            ("2", "@gone.list"),
            ("--steps=stat,open,preadv2,close", "2", "@gone.list"),
            ("2", "@no.list"),
        ]
        for words in cases:
            with self.subTest(words=words):
                self.assertEqual(self.floor("read_many", *words).returncode, 1)


class CheckedInResults(unittest.TestCase):
    def test_the_stored_figures_are_what_the_stored_values_give(self):
        results = json.loads(run.RESULTS_JSON.read_text())
        targets = json.loads(run.TARGETS_JSON.read_text())
        run_before = {k: v["run_before"] for k, v in results["targets"].items()}
        self.assertEqual(run.evaluate(targets, results, run_before), results["targets"])


if __name__ == "__main__":
    unittest.main()
