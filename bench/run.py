#!/usr/bin/env python3
"""Times crc24 beside the read floors and other checksum tools, holds the ratios against
bench/targets.json, and writes bench/results.json and, from it, bench/RESULTS.md.

Usage: bench/run.py [--quick] [--only NAME,...] [BUILD_DIR [BEFORE_BUILD_DIR]]
       bench/run.py --render [--output FILE]

BUILD_DIR (default build-bench) is configured and built here. BEFORE_BUILD_DIR, a tree
already built from an earlier commit, runs side by side with it in the same rounds: its
crc24 in the sets that name it, its kernels_bench beside the kernels. --quick runs about a
fifth of the rounds and runs, to see the harness through; its figures are not for keeping.
--only runs the named scenarios and prints their tables, and writes no file. --render
writes RESULTS.md (or FILE) from results.json alone, keeping RESULTS.md's notes.

The data goes into a folder under $TMPDIR (default /tmp), so that is the disk whose cold
reads are timed. Ratios of commands run side by side carry over to another machine; the
times do not, so every ratio is the median of the ratios within a round.
"""

import argparse
import json
import os
import random
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field, replace
from pathlib import Path

BENCH = Path(__file__).resolve().parent
ROOT = BENCH.parent
RESULTS_JSON = BENCH / "results.json"
RESULTS_MD = BENCH / "RESULTS.md"
TARGETS_JSON = BENCH / "targets.json"
NOTES_HEADING = "## Notes"
BEFORE = ", before"  # the suffix of a command run from the build before
MIB = 1 << 20

# What a run needs on the PATH, and the Debian package of each (.ci/run bench installs them).
TOOLS = {"cmake": "cmake", "hyperfine": "hyperfine", "xxhsum": "xxhash", "b3sum": "b3sum",
         "taskset": "util-linux", "/usr/bin/time": "time", "cksum": "coreutils", "md5sum": "coreutils"}


# Statistics: one order statistic, and the ratio of two commands as the median of the
# ratios within each round, so that a slow spell of the shared machine falls on both.

def quantile(values, fraction):
    ordered = sorted(values)
    return ordered[int(fraction * (len(ordered) - 1) + 0.5)]


def median(values):
    return quantile(values, 0.5)


def paired_ratios(numerators, denominators):
    return [a / b for a, b in zip(numerators, denominators, strict=True)]


def median_ratio(numerators, denominators):
    return median(paired_ratios(numerators, denominators))


def turn_order(items, round_number):
    """Round r is led by item r mod n and every other round runs backwards: on the shared
    machine the first of a set was often the slower, whichever it was."""
    step = 1 if round_number % 2 else -1
    return [items[(round_number + step * turn) % len(items)] for turn in range(len(items))]


def stopwatch(argv, cwd, may_fail=False, peak_memory=False, environment=None):
    """Seconds the command took, or the most memory it held at once, in MiB. The memory is
    asked of /usr/bin/time, whose child starts small: one forked from here would count
    this process's memory as its own."""
    with tempfile.NamedTemporaryFile("r") as peak:
        prefix = ["/usr/bin/time", "-f", "%M", "-o", peak.name] if peak_memory else []
        start = time.perf_counter()
        done = subprocess.run(prefix + argv, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              env={**os.environ, **(environment or {})})
        seconds = time.perf_counter() - start
        if done.returncode and not may_fail:
            raise subprocess.CalledProcessError(done.returncode, argv)
        # A failed command's report starts with a line of its status.
        return int(peak.read().split()[-1]) / 1024 if peak_memory else seconds


# The scenarios. A command is a name and a template: {crc24}, {bench} (the build's bench/),
# {data} and {threads} are filled in, and a word {files} stands for the 20,000 small files.

@dataclass
class Scenario:
    name: str
    about: str
    commands: list  # (name, template)
    data: tuple  # what it runs on, made once before the first scenario
    rounds: int
    runs: int = 1  # in each round: hyperfine's runs, or the benchmark's repetitions
    timer: str = "hyperfine"  # or "seconds" or "peak MiB" (the stopwatch), or "benchmark"
    cwd: str = "."  # under the data folder
    prepare: str = ""  # before each run of the stopwatch, untimed
    may_fail: bool = False  # names that do not exist make a status other than 0
    before: tuple = ()  # the commands that also run from the build before
    measure: str = ""  # the benchmark's field
    environment: dict = field(default_factory=dict)  # set for every command of the scenario


def tool_set(operands):
    return [(name, f"{command} {operands}") for name, command in (
        ("crc24", "{crc24}"),
        ("crc24 CRC24_THREADS=1", "env CRC24_THREADS=1 {crc24}"),
        ("crc24 CRC24_THREADS=8", "env CRC24_THREADS=8 {crc24}"),
        ("crc24 on CPUs 0-1", "taskset -c 0,1 {crc24}"),
        ("crc24 CRC24_THREADS=1 on CPUs 0-1", "taskset -c 0,1 env CRC24_THREADS=1 {crc24}"),
        ("read_baseline", "{bench}/read_baseline"),
        ("cksum", "cksum"),
        ("xxhsum -H3", "xxhsum -H3"),
        ("b3sum", "b3sum"),
        ("b3sum --num-threads 1", "b3sum --num-threads 1"),
        ("md5sum", "md5sum"))]


def thread_pair(operands):
    return [("crc24", f"env {{crc24}} {operands}"),
            ("crc24 CRC24_THREADS=1", f"env CRC24_THREADS=1 {{crc24}} {operands}")]


# The ladder: the floor's loop on each cached small file with the command's own calls added
# one at a time, as `strace -f crc24 @LIST` shows them (on threads: stat by name, open
# without waiting, preadv2 with RWF_NOWAIT, fstat, close; on one thread: open, fstat, read,
# fstat, close), so that each rung's ratio to the one before is what that call costs. Each
# rung is read_many --steps, every thread with a descriptor table of its own as the
# command's workers have; the first is the floor itself.
LADDER = [  # letter, what it adds, the steps on each file
    ("a", "the floor: open, read to the end, close", "open,read,close"),
    ("b", "+ stat by name first", "stat,open,read,close"),
    ("c", "+ fstat after the read", "stat,open,read,fstat,close"),
    ("d", "preadv2 to the size for the read to the end", "stat,open,preadv2,fstat,close"),
    ("e", "+ O_NONBLOCK and RWF_NOWAIT: the command's calls on threads",
     "stat,open_nonblock,preadv2_nowait,fstat,close"),
    ("f", "open first: open, fstat, preadv2, fstat, close", "open_nonblock,fstat,preadv2_nowait,fstat,close"),
    ("g", "the command's calls on one thread: open, fstat, read to the size, fstat, close",
     "open,fstat,read_size,fstat,close"),
]
OLD_FLOOR = "read_many --private-tables {threads} FILE..."  # the floor as it was launched, 20,000 arguments


def rung(steps, threads):
    """The name and template of the ladder's rung of `steps` on `threads` threads."""
    option = "" if steps == LADDER[0][2] else f" --steps={steps}"
    return (f"read_many --private-tables{option} {threads} @LIST",
            f"{{bench}}/read_many --private-tables{option} {threads} @{{data}}/small.list")


# read_parallel splits each file, which is no floor for small ones: their threads wait on
# each other. Both thread settings of one small file go through env alike.
BIG_SET = tool_set("{data}/big")
BIG_SET.insert(6, ("read_parallel {threads}", "{bench}/read_parallel {threads} 256 {data}/big"))
SCENARIOS = [
    Scenario("big", "1 GiB file", BIG_SET, ("big",), rounds=5, runs=5,
             before=("crc24", "crc24 CRC24_THREADS=1")),
    Scenario("small", "20,000 small files", tool_set("{files}"), ("small",), rounds=5, runs=5,
             cwd="small", before=("crc24",)),
    # The small files cached, given as a list as the command is given them, beside the floors
    # and the ladder of the command's own calls (below); on one thread in a set of its own.
    Scenario("cached", "20,000 small files cached, as a list", [
        ("crc24 @LIST", "{crc24} @{data}/small.list"),
        ("read_many {threads} @LIST", "{bench}/read_many {threads} @{data}/small.list"),
        (OLD_FLOOR, "{bench}/read_many --private-tables {threads} {files}"),
        *(rung(steps, "{threads}") for _, _, steps in LADDER)],
        ("small",), rounds=5, runs=5, cwd="small", before=("crc24 @LIST",)),
    Scenario("cached1", "20,000 small files cached, as a list, on one thread", [
        ("crc24 CRC24_THREADS=1 @LIST", "{crc24} @{data}/small.list"),
        *(rung(steps, 1) for _, _, steps in LADDER)],
        ("small",), rounds=5, runs=5, cwd="small", environment={"CRC24_THREADS": "1"},
        before=("crc24 CRC24_THREADS=1 @LIST",)),
    Scenario("one", "one small file", [
        ("crc24", "{crc24} one"), ("cksum", "cksum one"),
        ("crc24 CRC24_THREADS=1", "env CRC24_THREADS=1 {crc24} one"),
        ("crc24 CRC24_THREADS=1024", "env CRC24_THREADS=1024 {crc24} one")],
        ("one",), rounds=5, runs=40, before=("crc24",)),
    Scenario("missing", "200,000 missing names in a list", thread_pair("@missing.list"),
             ("missing",), rounds=5, runs=3, may_fail=True),
    Scenario("check", "20,000 missing entries in `--check`", thread_pair("--check missing.report"),
             ("missing",), rounds=5, runs=3, may_fail=True),
    Scenario("empty", "1,000,000 empty lines in a list", thread_pair("@empty.list"),
             ("empty",), rounds=5, runs=3, may_fail=True),
    # Cold reads swing by a third from run to run.
    Scenario("cold", "4 GiB out of the cache", [
        ("crc24", "{crc24} {data}/cold"),
        ("crc24 CRC24_THREADS=1", "env CRC24_THREADS=1 {crc24} {data}/cold")],
        ("cold",), rounds=15, timer="seconds", prepare="{bench}/drop_cached {data}/cold"),
    # The data dropped, names and metadata still cached: a cold run after another may start
    # slower or faster for what ran before it, hence every order of the three in turn.
    Scenario("dropped", "20,000 small files, data dropped", [
        ("crc24 @LIST", "{crc24} @{data}/small.list"),
        ("read_uring {threads} @LIST", "{bench}/read_uring {threads} @{data}/small.list"),
        ("read_many {threads} @LIST", "{bench}/read_many {threads} @{data}/small.list")],
        ("small",), rounds=15, timer="seconds", cwd="small",
        prepare="{bench}/drop_cached @{data}/small.list", before=("crc24 @LIST",)),
    # On the shared machine single runs swing more than the two differ.
    Scenario("tree", "20,000 files in 200 directories", [
        ("crc24 -r", "{crc24} -r tree"), ("crc24 @LIST", "{crc24} @tree.lst")],
        ("tree",), rounds=31, timer="seconds"),
    Scenario("flat", "20,000 files in one directory", [
        ("crc24 -r", "{crc24} -r small"), ("crc24 @LIST", "{crc24} @small.walk")],
        ("small",), rounds=31, timer="seconds"),
    # An audit beside a plain check of a report that `crc24 -r` made of the small files.
    Scenario("audit", "a report of 20,000 small files", [
        ("crc24 --check --new=DIR", "{crc24} --check --new=small small.report"),
        ("crc24 --check", "{crc24} --check small.report")],
        ("small", "report"), rounds=5, runs=5),
    Scenario("rss", "peak RSS", [
        ("1 GiB file", "{crc24} {data}/big"),
        ("a list of 100,000 names", "{crc24} @{data}/names"),
        ("one small file at CRC24_THREADS=1024", "env CRC24_THREADS=1024 {crc24} {data}/one"),
        ("20,000 small files", "{crc24} {files}")],
        ("big", "small", "one"), rounds=1, timer="peak MiB", cwd="small"),
    # Repetitions interleaved at random, each library's set-up outside the timing.
    Scenario("library", "libcrc24 on one core", [
        ("library", "{bench}/library_bench --benchmark_enable_random_interleaving=true")],
        (), rounds=1, runs=10, timer="benchmark", measure="real_time"),
    # Each call chained on the last one's register; the fold floors are the fold loop alone.
    Scenario("kernels", "the kernels in the cache", [
        ("kernels", "{bench}/kernels_bench --benchmark_min_time=0.1"),
        ("floors", "{bench}/fold_floor --benchmark_min_time=0.1")],
        (), rounds=3, runs=5, timer="benchmark", measure="bytes_per_second", before=("kernels",)),
]
SCENARIO = {s.name: s for s in SCENARIOS}


def quickened(scenario):
    return replace(scenario, rounds=max(1, scenario.rounds // 5), runs=min(scenario.runs, max(2, scenario.runs // 5)))


# The data: made once, synced, so that no write-back of it runs while commands are timed.

def random_file(path, size):
    with open(path, "wb") as out:
        while size > 0:
            chunk = min(size, 64 * MIB)
            out.write(os.urandom(chunk))
            size -= chunk


def small_files(folder, seed, names):
    """Files of 1 to 4 KB cut from one random pool, the same cuts for the same seed."""
    pool, pick = os.urandom(8192), random.Random(seed)
    for name in names:
        start = pick.randrange(4096)
        (folder / name).write_bytes(pool[start:start + 1024 + pick.randrange(3073)])


def lines(path, items):
    path.write_text("".join(f"{item}\n" for item in items))


def make_big(data, crc24):
    random_file(data / "big", 1 << 30)


def make_cold(data, crc24):
    with open(data / "cold", "wb") as out:
        for _ in range(4):
            with open(data / "big", "rb") as big:
                shutil.copyfileobj(big, out, 64 * MIB)


def make_small(data, crc24):
    # Four-character names keep the 20,000 of them within one argument's size limit.
    names = [f"{i:04x}" for i in range(20000)]
    (data / "small").mkdir()
    small_files(data / "small", 7, names)
    lines(data / "small.list", names)
    lines(data / "small.walk", (f"small/{name}" for name in names))  # as `crc24 -r small` walks them
    lines(data / "names", names * 5)


def make_report(data, crc24):
    with open(data / "small.report", "w") as report:
        subprocess.run([crc24, "-r", "small"], cwd=data, stdout=report, stderr=subprocess.DEVNULL, check=True)


def make_one(data, crc24):
    random_file(data / "one", 3000)


def make_missing(data, crc24):
    """Names under a folder that is not there, and a report of 20,000 of them with a value each."""
    lines(data / "missing.list", (f"missing/{i}" for i in range(1, 200001)))
    lines(data / "missing20k.list", (f"missing/{i}" for i in range(1, 20001)))
    report = subprocess.run(["env", "CRC24_THREADS=1", crc24, "@missing20k.list"], cwd=data,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
    (data / "missing.report").write_text(re.sub(r"error 23$", "1", report, flags=re.MULTILINE))


def make_empty(data, crc24):
    (data / "empty.list").write_text("\n" * 1000000)


def make_tree(data, crc24):
    """The same kind of files in 200 directories of 100, and their names in walk order."""
    names = [f"tree/d{d:03d}/{d * 100 + i:04x}" for d in range(200) for i in range(100)]
    for d in range(200):
        (data / f"tree/d{d:03d}").mkdir(parents=True)
    small_files(data, 11, names)
    lines(data / "tree.lst", names)


MAKERS = {"big": make_big, "cold": make_cold, "small": make_small, "report": make_report, "one": make_one,
          "missing": make_missing, "empty": make_empty, "tree": make_tree}


def make_data(data, crc24, scenarios):
    needed = {name for s in scenarios for name in s.data}
    for name in MAKERS:  # big before cold, which is four of it; small before its report
        if name in needed or (name == "big" and "cold" in needed):
            print(f"making {name} in {data} ...", file=sys.stderr)
            MAKERS[name](data, crc24)
    os.sync()


# Running a scenario: each command's values, one a round (a benchmark: one a repetition).

@dataclass
class Bench:
    places: dict  # what the templates' fields stand for
    before: dict  # the same for the build before, or empty
    files: list

    def argv(self, template, before=False):
        fields = {**self.places, **(self.before if before else {})}
        words = []
        for word in shlex.split(template):
            words += self.files if word == "{files}" else [word.format(**fields)]
        return words

    def commands(self, scenario):
        """(name, argv) of each command, each one from the build before beside it."""
        expanded = []
        for name, template in scenario.commands:
            label = name.format(**self.places)
            expanded.append((label, self.argv(template)))
            if self.before and name in scenario.before:
                expanded.append((label + BEFORE, self.argv(template, before=True)))
        return expanded


def time_with_hyperfine(scenario, commands, cwd, scratch):
    values = {name: [] for name, _ in commands}
    for round_number in range(scenario.rounds):
        export = scratch / f"{scenario.name}.{round_number}.json"
        argv = ["hyperfine", "-N", "--warmup", "1", "--runs", str(scenario.runs),
                f"--output={scratch / 'stdout'}", "--export-json", str(export)]
        argv += ["--ignore-failure"] if scenario.may_fail else []
        for name, command in turn_order(commands, round_number):
            argv += ["-n", name, shlex.join(command)]
        subprocess.run(argv, cwd=cwd, check=True, stdout=sys.stderr, env={**os.environ, **scenario.environment})
        for result in json.loads(export.read_text())["results"]:
            values[result["command"]].append(result["median"])
    return values


def time_with_stopwatch(scenario, commands, cwd, prepare):
    values = {name: [] for name, _ in commands}
    for round_number in range(scenario.rounds):
        for name, command in turn_order(commands, round_number):
            if prepare:
                subprocess.run(prepare, cwd=cwd, check=True, stdout=subprocess.DEVNULL)
            values[name].append(stopwatch(command, cwd, scenario.may_fail, scenario.timer == "peak MiB",
                                          scenario.environment))
    return values


def time_benchmark(scenario, commands, cwd):
    """Each benchmark's figure at each repetition, the programs alternating by round; a
    program that this build or machine lacks is left out."""
    values = {}
    commands = [(name, command) for name, command in commands if os.access(command[0], os.X_OK)]
    for round_number in range(scenario.rounds):
        for name, command in turn_order(commands, round_number):
            output = subprocess.run(command + [f"--benchmark_repetitions={scenario.runs}",
                                               "--benchmark_format=json"], cwd=cwd, check=True,
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
            suffix = BEFORE if name.endswith(BEFORE) else ""
            for run in json.loads(output)["benchmarks"]:
                if run["run_type"] == "iteration":
                    values.setdefault(run["name"] + suffix, []).append(run[scenario.measure])
    return values


def run_scenario(scenario, bench, scratch):
    print(f"timing {scenario.name}: {scenario.about} ...", file=sys.stderr)
    commands = bench.commands(scenario)
    cwd = Path(bench.places["data"]) / scenario.cwd
    if scenario.timer == "hyperfine":
        values = time_with_hyperfine(scenario, commands, cwd, scratch)
    elif scenario.timer == "benchmark":
        values = time_benchmark(scenario, commands, cwd)
    else:
        values = time_with_stopwatch(scenario, commands, cwd, scenario.prepare and bench.argv(scenario.prepare))
    return {"rounds": scenario.rounds, "runs": scenario.runs, "values": values}


# The targets: each bounds one command's figure or the ratio of two in one scenario.

def fastest_kernel(scenarios):
    rates = scenarios.get("kernels", {}).get("values", {})
    kernels = [name.removesuffix("/1048576") for name in rates
               if name.endswith("/1048576") and not name.startswith(("crcupdate", "floor")) and BEFORE not in name]
    return max(kernels, key=lambda k: median(rates[f"{k}/1048576"]), default="")


def target_value(target, results, of_suffix=""):
    values = results["scenarios"].get(target["scenario"], {}).get("values", {})
    names = {"threads": results["threads"], "fastest": fastest_kernel(results["scenarios"])}
    of = target["of"].format(**names) + of_suffix
    to = target.get("to", "").format(**names)
    if of not in values or (to and to not in values):
        return None
    return median_ratio(values[of], values[to]) if to else median(values[of])


def met(target, measured):
    if measured is None or ("at_most" not in target and "at_least" not in target):
        return None
    return measured <= target["at_most"] if "at_most" in target else measured >= target["at_least"]


def evaluate(targets, results, run_before):
    """Each target's figure, the run before's, and the build before's where it ran the same."""
    figures = {}
    for target in targets:
        if "missed" in target:  # a count of the rows of one letter above that are not met
            measured = sum(met(t, figures[t["key"]]["measured"]) is False
                           for t in targets[:targets.index(target)] if (t.get("id") or "").startswith(target["missed"]))
            build_before = None
        else:
            measured = target_value(target, results)
            ran_before = target["of"] in getattr(SCENARIO.get(target["scenario"]), "before", ())
            build_before = target_value(target, results, BEFORE) if ran_before else None
        figures[target["key"]] = {"measured": measured, "run_before": run_before.get(target["key"])}
        if build_before is not None:
            figures[target["key"]]["build_before"] = build_before
    return figures


# RESULTS.md, from results.json alone, and the hand-written notes after it.

HEADER = """\
# Speed

Written by `bench/run.py` from `bench/results.json`, against the bounds of
`bench/targets.json`. It times `crc24` with hyperfine (standard output to a
file) beside `read_baseline`, which reads the files the same way on one thread
and touches every byte without computing anything, beside its parallel floor
`read_parallel` and beside other checksum tools: over a 1 GiB file in the page
cache and over 20,000 files of 1 to 4 KB, one 3 KB file, a list of 200,000
names that do not exist, a report of 20,000 of them and a list of 1,000,000
empty lines (each set in {big} rounds, each round led by the next command in
turn). The 20,000 small files, cached, are also given as `crc24 @LIST` beside
the floors for many small files, which take the same `@LIST` and make plain
system calls: `read_many` (threads that open, read to the end and close, with
`--private-tables` each with a descriptor table of its own) and the ladder of
the command's own calls, on its threads and on one; beside them, the old
launch of the floor with its 20,000 names as arguments. An audit
(`--check --new=DIR`) runs beside a plain `--check` of a report of them. Then
come {cold} pairs of cold reads of a 4 GiB file (evicted with
`posix_fadvise(POSIX_FADV_DONTNEED)` before each run, in alternating order),
{tree} pairs of `crc24 -r` over 20,000 such files in 200 directories, and as
many over 20,000 in one, each beside `crc24 @LIST` of the same names, the peak
memory, and in {dropped} rounds the small files with their data dropped
before each run beside `read_uring` (io_uring) and `read_many`. Every ratio is
the median of the ratios within a round. The times belong to the machine and
the day; the ratios, measured side by side, are what carry over.
"""


def fmt(value, pattern, unit=""):
    return "–" if value is None else pattern % value + unit


def table(head, rows):
    return "\n".join([f"| {' | '.join(head)} |", "|" + "---|" * len(head)] +
                     [f"| {' | '.join(row)} |" for row in rows]) + "\n"


def commands_table(results):
    def cells(scenario, command):
        values = results["scenarios"].get(scenario, {}).get("values", {})
        if command not in values:
            return ["–"] * 3
        return [fmt(median(values[command]) * 1000, "%.1f", " ms")] + [
            fmt(median_ratio(values[command], values[floor]) if floor in values else None, "%.2f")
            for floor in ("read_baseline", "cksum")]
    names = [name.format(threads=results["threads"]) for name, _ in SCENARIO["big"].commands]
    return table(["command", "1 GiB file: median", "/ read_baseline", "/ cksum",
                  "20,000 small files: median", "/ read_baseline", "/ cksum"],
                 [[f"`{name}`"] + cells("big", name) + cells("small", name) for name in names])


def label(target, threads):
    text = target["text"].format(threads=threads)
    return f"{target['id']}: {text}" if target.get("id") else text


def targets_table(results, targets, head):
    bound = "at least" if "at_least" in targets[0] else "at most"
    rows = []
    for target in targets:
        figures = results["targets"][target["key"]]
        pattern, unit = ("%d", "") if "missed" in target else ("%.2f", f" {target['unit']}" if "unit" in target else "")
        limit = target.get("at_most", target.get("at_least"))
        verdict = met(target, figures["measured"])
        rows.append([label(target, results["threads"]), fmt(figures["measured"], pattern, unit),
                     fmt(figures["run_before"], pattern, unit), fmt(limit, pattern, unit) if limit is not None else "",
                     "" if limit is None else {True: "yes", False: "no", None: "–"}[verdict]])
    return table([head, "measured", "in the run before", bound, "met"], rows)


def before_table(results, targets):
    """The build before beside this one: each command run from both, and the targets it
    gives a figure for."""
    rows = []
    for scenario in SCENARIOS:
        values = results["scenarios"].get(scenario.name, {}).get("values", {})
        for name in scenario.before:
            now, then = name.format(threads=results["threads"]), name.format(threads=results["threads"]) + BEFORE
            if scenario.timer != "benchmark" and then in values:
                rows.append([f"`{now}`, {scenario.about}", fmt(median(values[now]) * 1000, "%.1f", " ms"),
                             fmt(median(values[then]) * 1000, "%.1f", " ms"),
                             fmt(median_ratio(values[now], values[then]), "%.2f")])
    for target in targets:
        figures = results["targets"][target["key"]]
        if "build_before" in figures:
            rows.append([label(target, results["threads"]), fmt(figures["measured"], "%.2f"),
                         fmt(figures["build_before"], "%.2f"), ""])
    return table([f"beside the build before ({results['before_build']})", "this build", "the build before",
                  "this / before, in each round"], rows)


def dropped_table(results):
    values = results["scenarios"].get("dropped", {}).get("values", {})
    threads = results["threads"]
    crc24, uring, many = "crc24 @LIST", f"read_uring {threads} @LIST", f"read_many {threads} @LIST"
    if not all(name in values for name in (crc24, uring, many)):
        return ""

    def spread(row_label, series, pattern, unit=""):
        q = {f: fmt(quantile(series, f), pattern, unit) for f in (0, 0.25, 0.5, 0.75, 1)}
        return [row_label, q[0.5], f"{q[0.25]} – {q[0.75]}", f"{q[0]} – {q[1]}"]
    rows = [spread(f"`{name}`", [s * 1000 for s in values[name]], "%.1f", " ms") for name in (crc24, uring, many)]
    rows += [spread(f"`{crc24}` / `{floor}`, in each round", paired_ratios(values[crc24], values[floor]), "%.2f")
             for floor in (uring, many)]
    rounds = results["scenarios"]["dropped"]["rounds"]
    return table([f"{rounds} rounds, the data of the small files dropped before each run", "median",
                  "quartiles", "least – most"], rows)


def ladder_table(results):
    """Each rung of the ladder on the command's threads and on one: its median, and its ratio
    to the floor and to the rung before, each the median of the ratios within a round; then
    the command beside the floor and the rung of its own calls, and the floor as it was
    launched before, with its names as arguments."""
    threads = results["threads"]
    sets = [(results["scenarios"].get(name, {}).get("values", {}), n) for name, n in (("cached", threads), ("cached1", 1))]
    if not all(values for values, _ in sets):
        return ""

    def cells(values, name, floor, before=None):
        if name not in values:
            return ["–"] * 3
        ratio = [fmt(median_ratio(values[name], values[to]), "%.2f") if to in values else "" for to in (floor, before)]
        return [fmt(median(values[name]) * 1000, "%.1f", " ms")] + ratio

    def of(letter, n):
        return rung(next(steps for rung_letter, _, steps in LADDER if rung_letter == letter), n)[0]
    rows = []
    for number, (letter, about, steps) in enumerate(LADDER):
        rows.append([f"{letter}: {about}", f"`{steps}`"] + [
            cell for values, n in sets
            for cell in cells(values, rung(steps, n)[0], of("a", n), rung(LADDER[number - 1][2], n)[0] if number else None)])
    rows.append(["the command, beside its own calls (e; g on one thread)", "`crc24 @LIST`, `CRC24_THREADS=1` on one"] + [
        cell for (values, n), (name, own) in zip(sets, (("crc24 @LIST", "e"), ("crc24 CRC24_THREADS=1 @LIST", "g")))
        for cell in cells(values, name, of("a", n), of(own, n))])
    old = OLD_FLOOR.format(threads=threads)
    rows.append(["the floor launched as before, 20,000 names as arguments", f"`{old}`"] +
                cells(sets[0][0], old, of("a", threads)) + ["–", "", ""])
    return ("The ladder: the 20,000 small files cached and given as `@LIST`, read by `read_many --private-tables "
            "--steps=...`, each rung with one more of the command's calls than the one before, so that its "
            "ratio to the rung before is what that call costs:\n\n" +
            table(["rung", "calls on each file", f"{threads} threads: median", "/ floor (a)", "/ the rung before",
                   "1 thread: median", "/ floor (a)", "/ the rung before"], rows))


def library_table(results):
    ns = results["scenarios"].get("library", {}).get("values", {})
    rows = []
    for size in (64, 4096, 1048576):
        own, gcrypt, zlib = (ns.get(f"{name}/{size}") for name in ("libcrc24", "libgcrypt", "zlib_crc32"))
        if own and gcrypt and zlib:
            rows.append([f"{size} B", fmt(median(own), "%.1f", " ns"), fmt(median(gcrypt), "%.1f", " ns"),
                         fmt(median_ratio(own, gcrypt), "%.2f"), fmt(median(zlib), "%.1f", " ns"),
                         fmt(median_ratio(own, zlib), "%.2f")])
    if not rows:
        return ""
    return ("libcrc24 on one core, medians of `bench/library_bench` (each library's set-up outside the timing):\n\n" +
            table(["buffer", "`crc24_update`", "libgcrypt CRC-24", "/ libgcrypt", "zlib `crc32`", "/ zlib"], rows))


def kernels_table(results):
    """Each kernel's rate at 64 B, 4 KiB and 1 MiB, and at 1 MiB as a fraction of its fold floor."""
    rates = results["scenarios"].get("kernels", {}).get("values", {})
    floor_of = {"pclmul": "floor128", "vpclmul": "floor256", "avx512": "floor512"}

    def gb(name):
        return fmt(median(rates[name]) / 1e9 if name in rates else None, "%.1f")

    def of_floor(kernel):
        own, floor = f"{kernel}/1048576", f"{floor_of.get(kernel)}/1048576"
        return fmt(median_ratio(rates[own], rates[floor]) if floor in rates else None, "%.2f")
    rows = [[f"`{k}`", *(gb(f"{k}/{size}") for size in (64, 4096, 1048576)), of_floor(k),
             *(gb(f"{k}/{size}{BEFORE}") for size in (64, 4096, 1048576))]
            for k in ("crcupdate", "portable", "pclmul", "vpclmul", "avx512", "pmull") if f"{k}/64" in rates]
    rows += [[f"`{floor}`, the fold loop alone", "", "", gb(f"{floor}/1048576"), "", "", "", ""]
             for floor in floor_of.values() if f"{floor}/1048576" in rates]
    if not rows:
        return ""
    return table(["kernel, GB/s", "64 B", "4 KiB", "1 MiB", "1 MiB / its floor", "64 B, before",
                  "4 KiB, before", "1 MiB, before"], rows)


def render(results, targets, notes):
    counts = {name: results["scenarios"].get(name, {}).get("rounds", 0) for name in ("big", "cold", "tree", "dropped")}
    parts = [HEADER.format(**counts)]
    if results.get("quick"):
        parts.append("A quick run (`--quick`): about a fifth of the rounds and runs, to see the harness\n"
                     "through; its figures are not for comparing.\n")
    parts.append(f"Machine: {results['machine']}. Build: {results['build']}, {results['date']}.\n")
    main = [t for t in targets if t.get("table") != "kernels"]
    kernel_targets = [t for t in targets if t.get("table") == "kernels"]
    parts += [commands_table(results), targets_table(results, main, "target")]
    if results.get("before_build"):
        parts.append(before_table(results, targets))
    parts += [part for part in (ladder_table(results), dropped_table(results), library_table(results),
                                kernels_table(results)) if part]
    fastest = fastest_kernel(results["scenarios"])
    parts.append(targets_table(results, kernel_targets, f"kernel target (fastest kernel: `{fastest}`)"))
    return "\n".join(parts) + (f"\n{notes}" if notes else "")


def notes_of(markdown_path):
    """The hand-written part of RESULTS.md, from its notes heading on."""
    text = markdown_path.read_text() if markdown_path.exists() else ""
    start = text.find(f"\n{NOTES_HEADING}\n")
    return text[start + 1:] if start >= 0 else ""


# The machine the times belong to.

def first_line(argv):
    done = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return done.stdout.splitlines()[0].strip() if done.stdout else "unknown"


def field_of(path, prefix):
    for line in Path(path).read_text().splitlines():
        if line.startswith(prefix):
            return line[len(prefix):].strip().strip('"')
    return ""


def machine(build):
    cpu = field_of("/proc/cpuinfo", "model name").lstrip(": ") or "unknown CPU"
    load = " ".join(Path("/proc/loadavg").read_text().split()[:3])
    compiler = field_of(build / "CMakeCache.txt", "CMAKE_CXX_COMPILER:FILEPATH=")
    return "; ".join([f"{cpu}, {len(os.sched_getaffinity(0))} CPUs, load average {load}",
                      field_of("/etc/os-release", "PRETTY_NAME="), first_line([compiler, "--version"]),
                      first_line(["cksum", "--version"]), first_line(["xxhsum", "--version"]),
                      first_line(["b3sum", "--version"])])


def described(source):
    done = subprocess.run(["git", "-C", str(source), "describe", "--always", "--dirty"],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return done.stdout.strip() or str(source)  # a tree that is no checkout, by its place


def check_tools():
    missing = sorted({package for tool, package in TOOLS.items() if not shutil.which(tool)})
    if missing:
        sys.exit(f"bench/run.py: missing {', '.join(missing)}; `.ci/run bench` installs them")


def build(build_dir):
    quiet = {"check": True, "stdout": subprocess.DEVNULL}
    subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build_dir), "-DCMAKE_BUILD_TYPE=Release",
                    "-DCRC24_BENCH=ON"], **quiet)
    subprocess.run(["cmake", "--build", str(build_dir), "--parallel"], **quiet)


def measure(options, scenarios):
    build_dir = Path(options.build_dir).resolve()
    before_dir = Path(options.before_build_dir).resolve() if options.before_build_dir else None
    check_tools()
    build(build_dir)
    # The parallel floors get as many threads as the command's default: the CPUs this
    # process may use, up to 16.
    threads = min(len(os.sched_getaffinity(0)), 16)
    results = {"build": described(ROOT), "date": time.strftime("%Y-%m-%d", time.gmtime()),
               "machine": machine(build_dir), "threads": threads, "quick": options.quick,
               "before_build": before_dir and described(field_of(before_dir / "CMakeCache.txt",
                                                                 "CMAKE_HOME_DIRECTORY:INTERNAL=")),
               "scenarios": {}}
    with tempfile.TemporaryDirectory() as data, tempfile.TemporaryDirectory() as scratch:
        data = Path(data)
        make_data(data, str(build_dir / "crc24"), scenarios)
        places = {"crc24": str(build_dir / "crc24"), "bench": str(build_dir / "bench"),
                  "data": str(data), "threads": threads}
        before = {"crc24": str(before_dir / "crc24"), "bench": str(before_dir / "bench")} if before_dir else {}
        files = sorted(os.listdir(data / "small")) if (data / "small").exists() else []
        bench = Bench(places, before, files)
        for scenario in scenarios:
            results["scenarios"][scenario.name] = run_scenario(scenario, bench, Path(scratch))
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build_dir", nargs="?", default=str(ROOT / "build-bench"))
    parser.add_argument("before_build_dir", nargs="?")
    parser.add_argument("--quick", action="store_true", help="about a fifth of the rounds and runs")
    parser.add_argument("--only", help="the scenarios to run, by name; prints their tables, writes nothing")
    parser.add_argument("--render", action="store_true", help="write RESULTS.md from results.json")
    parser.add_argument("--output", default=str(RESULTS_MD), help="where --render writes")
    options = parser.parse_args()
    targets = json.loads(TARGETS_JSON.read_text())
    if options.render:
        results = json.loads(RESULTS_JSON.read_text())
        Path(options.output).write_text(render(results, targets, notes_of(RESULTS_MD)))
        return
    names = options.only.split(",") if options.only else list(SCENARIO)
    unknown = [name for name in names if name not in SCENARIO]
    if unknown:
        sys.exit(f"bench/run.py: no scenario {', '.join(unknown)}; there are {', '.join(SCENARIO)}")
    scenarios = [quickened(SCENARIO[n]) if options.quick else SCENARIO[n] for n in names]
    results = measure(options, scenarios)
    run_before = json.loads(RESULTS_JSON.read_text())["targets"] if RESULTS_JSON.exists() else {}
    results["targets"] = evaluate(targets, results, {k: v["measured"] for k, v in run_before.items()})
    if options.only:
        print(render(results, targets, ""))
        return
    RESULTS_JSON.write_text(json.dumps(results, indent=1) + "\n")
    # Rendered from the file as written, so that --render gives the same bytes.
    RESULTS_MD.write_text(render(json.loads(RESULTS_JSON.read_text()), targets, notes_of(RESULTS_MD)))
    print(RESULTS_MD.read_text())


if __name__ == "__main__":
    main()
