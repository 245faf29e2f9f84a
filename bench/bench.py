"""Measures orvex and its yardsticks in one run. Only the ratios carry over to other machines."""

import json
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from contextlib import ExitStack, closing
from pathlib import Path
from types import SimpleNamespace

import history
import records
from terminal import FOOTER, InTerminal
from workload import SESSIONS, Home, Machine

IS_SMALL = "--small" in sys.argv
FULL = SimpleNamespace(processes=1000, big_bytes=200_000_000, seconds=60, repeats=21,
                       files=50_000, old_messages=60_000, titles=100_000, items=(100, 10_000),
                       keys=12)
SMALL = SimpleNamespace(processes=20, big_bytes=2_000_000, seconds=3, repeats=3,
                        files=200, old_messages=500, titles=1_000, items=(10, 100), keys=4)
HISTORIES = {"ended transcripts": history.ended_transcripts,
             "stale session files": history.stale_session_files,
             "ended project folders": history.unstarted_session,
             "ended rollouts today": history.ended_rollouts}


def report(figure, value, unit, limit=None, detail=""):
    """The limit is the bound that the README's table of costs gives."""
    verdict = ""
    if limit is not None and not IS_SMALL:  # the limits hold for the full workload
        verdict = f"{'within' if value <= limit else 'OVER'} {limit:g}"
    print(f"{figure:<50}{value:7.2f} {unit:<5}{verdict:<12}{detail}".rstrip(), flush=True)


def compare(figure, ours, yardstick, unit, limit):
    report(figure, ours / yardstick, "x", limit, f"{ours:.1f} against {yardstick:.1f} {unit}")


def elapsed_ms(action):
    start = time.perf_counter()
    action()
    return (time.perf_counter() - start) * 1000


def run_ms(command, env=None):
    return elapsed_ms(lambda: subprocess.run(command, env=env, stdout=subprocess.PIPE, check=True))


def cpu_ms(command, env):
    """Of the command and the children that it has waited for."""
    def used():
        usage = resource.getrusage(resource.RUSAGE_CHILDREN)
        return (usage.ru_utime + usage.ru_stime) * 1000

    before = used()
    run_ms(command, env)
    return used() - before


# A child's peak counts the process that it was forked from, so a small one forks it.
PEAK_OF_CHILD = """
import os, sys
child = os.fork()
if child == 0:
    os.dup2(os.open(os.devnull, os.O_WRONLY), 1)
    os.execvpe(sys.argv[1], sys.argv[1:], os.environ)
_, status, usage = os.wait4(child, 0)
print(usage.ru_maxrss if os.waitstatus_to_exitcode(status) == 0 else -1)
"""


def peak_mib(command, env):
    """The command's own, without its children's."""
    kib = int(subprocess.check_output([sys.executable, "-S", "-c", PEAK_OF_CHILD, *command],
                                      env=env))
    if kib < 0:
        sys.exit(f"{command} failed")
    return kib / 1024


def first_frame_ms(orvex, home):
    start = time.perf_counter()
    with closing(InTerminal([orvex], home.env)) as screen:
        screen.wait_for(FOOTER)
        return (time.perf_counter() - start) * 1000


def medians(repeats, *measures):
    """Takes the measures in turns, so that a change in the machine's load hits all of them."""
    rounds = [[measure() for measure in measures] for _ in range(repeats)]
    return [statistics.median(column) for column in zip(*rounds)]


def check_workload(orvex, homes):
    """A monitor that sees nothing is fast too."""
    for home in homes.values():
        sessions = json.loads(subprocess.check_output([orvex, "--json"], env=home.env))["sessions"]
        whole = [s for s in sessions if s["total_tokens"] and s["git_added"]
                 and (s["children"] or s["agent_cli"] == "opencode")]
        if len(whole) != home.sessions:
            sys.exit(f"{home.folder.name}: orvex sees {len(whole)} of {home.sessions} sessions")


def measure_starts(orvex, homes, size):
    big = homes["transcript"]
    ours, wc = medians(size.repeats, lambda: run_ms([orvex, "--json"], big.env),
                       lambda: run_ms(["wc", "-l", big.transcript.path]))
    compare("cold --json / wc -l", ours, wc, "ms", 3.8)
    ours, ps = medians(size.repeats, lambda: first_frame_ms(orvex, homes["small"]),
                       lambda: run_ms(["ps", "-eo", "pid,ppid,rss,pcpu,args"]))
    compare("launch to first frame / ps", ours, ps, "ms", 1.2)


def keep_busy(machine, homes, screens, seconds):
    for _ in range(seconds):
        machine.churn()
        for home in homes.values():
            home.grow()
        stay_quiet(screens, 1)


def stay_quiet(screens, seconds):
    for _ in range(seconds):
        time.sleep(1)
        for screen in screens.values():
            screen.drain()


def key_to_redraw_ms(screen):
    screen.drain()
    took = elapsed_ms(screen.open_help)
    screen.close_help()
    return took


def measure_while_open(orvex, machine, homes, size):
    with ExitStack() as stack:
        screens = {name: stack.enter_context(closing(InTerminal([orvex], home.env)))
                   for name, home in homes.items()}
        for screen in screens.values():
            screen.wait_for(FOOTER)
        top = InTerminal(["top", "-d", "2"], {**homes["small"].env, "PATH": os.defpath})
        screens["top"] = stack.enter_context(closing(top))
        keep_busy(machine, homes, screens, 1)

        big = screens["transcript"]
        before = {name: screen.own_cpu_ms() for name, screen in screens.items()}
        children_before = big.children_cpu_ms()
        seconds = elapsed_ms(lambda: keep_busy(machine, homes, screens, size.seconds)) / 1000
        cpu = {name: (screens[name].own_cpu_ms() - before[name]) / seconds for name in screens}

        compare("CPU while open / top -d 2", cpu["transcript"], cpu["top"], "ms/s", 0.6)
        for name in ("transcript", "rollout", "subagents"):
            compare(f"CPU with big {name} / with small files", cpu[name], cpu["small"], "ms/s", 1.2)
        children = (big.children_cpu_ms() - children_before) / seconds
        compare("CPU of its children / top -d 2", children, cpu["top"], "ms/s", 0.3)
        report("key to redraw", *medians(size.repeats, lambda: key_to_redraw_ms(big)), "ms")

        report("resident memory", big.resident_mib(), "MiB", 12, f"top {top.resident_mib():.1f}")
        homes["transcript"].transcript.append(records.longest_line())
        keep_busy(machine, homes, screens, 4)
        report("resident memory after a 10 MiB line", big.resident_mib(), "MiB", 12)


def slowest_key_ms(screen, home, keys):
    """A refresh begins half a second after a key, so that is when the next key comes."""
    slowest = 0
    for key in [screen.open_help, screen.close_help] * (keys // 2):
        home.grow()
        time.sleep(0.502)
        screen.drain()
        slowest = max(slowest, elapsed_ms(key))
    return slowest


def measure_slowest_key(orvex, home, size):
    with closing(InTerminal([orvex], home.env)) as screen:
        screen.wait_for(FOOTER)
        start = time.monotonic()
        report("slowest key, with both", slowest_key_ms(screen, home, 2 * size.seconds), "ms", 50)
        seconds = time.monotonic() - start
        report("CPU of its children, with both", screen.children_cpu_ms() / seconds, "ms/s", 100)


def measure_history(orvex, machine, small, size):
    repository = history.stale_repository(machine.root / "large", size.files)
    homes = {"repository": Home(machine, "repository", repository=repository),
             "new": Home(machine, "new", old_messages=0),
             "old": Home(machine, "old", old_messages=size.old_messages),
             "both": Home(machine, "both", repository=repository, old_messages=size.old_messages)}
    os.sync()
    check_workload(orvex, homes)
    print(f"a repository of {size.files} stale files, {size.old_messages} old OpenCode messages")
    large, empty = medians(size.repeats, lambda: first_frame_ms(orvex, homes["repository"]),
                           lambda: first_frame_ms(orvex, small))
    compare("first frame with the repository / without", large, empty, "ms", 1.2)
    old, new = medians(size.repeats, lambda: cpu_ms([orvex, "--json"], homes["old"].env),
                       lambda: cpu_ms([orvex, "--json"], homes["new"].env))
    compare("--json and children, CPU with messages / without", old, new, "ms", 1.2)
    measure_slowest_key(orvex, homes["both"], size)


def write_titles(home, count):
    """As an earlier version left them: every session ever seen, each with its title."""
    path = home.folder / ".cache/orvex/summaries.json"
    path.parent.mkdir(parents=True, exist_ok=True)
    titles = {f"ses_{number:08}": f"Old title number {number}" for number in range(count)}
    path.write_text(json.dumps(titles, separators=(",", ":")))


def measure_titles(orvex, machine, size):
    homes = {count: Home(machine, f"titles-{count}") for count in (size.titles, 10)}
    for count, home in homes.items():
        write_titles(home, count)
    # The first run keeps only the newest titles; every later one finds them so.
    first = run_ms([orvex, "--once"], homes[size.titles].env)
    run_ms([orvex, "--once"], homes[10].env)
    many, few = medians(size.repeats, lambda: run_ms([orvex, "--once"], homes[size.titles].env),
                        lambda: run_ms([orvex, "--once"], homes[10].env))
    report(f"--once with {size.titles} cached titles / with 10", many / few, "x", 1.2,
           f"{many:.1f} against {few:.1f} ms, the first run {first:.1f} ms")


def with_sqlite3(machine, name, script):
    """A home with an OpenCode at work, where `sqlite3` is this shell script."""
    home = Home(machine, name, old_messages=0)
    tools = home.folder / "bin"
    tools.mkdir()
    (tools / "git").symlink_to(machine.bin / "git")
    (tools / "sqlite3").write_text(f"#!/bin/sh\n{script}\n")
    (tools / "sqlite3").chmod(0o755)
    home.env["PATH"] = str(tools)
    return home


def measure_flood(orvex, machine):
    home = with_sqlite3(machine, "flood", f"exec {shutil.which('yes')}")
    report("peak memory of --json with a flooding sqlite3", peak_mib([orvex, "--json"], home.env),
           "MiB", 64)


def measure_slow_sqlite3(orvex, machine, size):
    """Beside an OpenCode whose database changes between any two keys."""
    script = f"{shutil.which('sleep')} 1.5\nexec {machine.bin / 'sqlite3'} \"$@\""
    home = with_sqlite3(machine, "slow", script)
    with closing(InTerminal([orvex], home.env)) as screen:
        screen.wait_for(FOOTER)
        report(f"slowest of {size.keys} keys, sqlite3 taking 1.5 s",
               slowest_key_ms(screen, home, size.keys), "ms", 50)


def measure_histories(orvex, machine, size):
    """Each history at two sizes, open side by side while nothing else happens."""
    homes = {}
    for name, add in HISTORIES.items():
        for count in size.items:
            homes[name, count] = Home(machine, f"{add.__name__}-{count}")
            add(machine, homes[name, count], count)
    os.sync()
    check_workload(orvex, homes)
    with ExitStack() as stack:
        screens = {key: stack.enter_context(closing(InTerminal([orvex], home.env)))
                   for key, home in homes.items()}
        for screen in screens.values():
            screen.wait_for(FOOTER)
        stay_quiet(screens, min(6, size.seconds))  # past a full refresh and the first title jobs
        before = {key: screen.own_cpu_ms() for key, screen in screens.items()}
        seconds = elapsed_ms(lambda: stay_quiet(screens, size.seconds)) / 1000
        cpu = {key: (screens[key].own_cpu_ms() - before[key]) / seconds for key in screens}
        few, many = size.items
        for name in HISTORIES:
            compare(f"CPU, {many} {name} / {few}", cpu[name, many], cpu[name, few], "ms/s", 1.5)
            more, less = screens[name, many].resident_mib(), screens[name, few].resident_mib()
            report(f"memory, {many} {name} - {few}", more - less, "MiB", 2,
                   f"{more:.1f} against {less:.1f} MiB")


def main():
    build = Path(sys.argv[1])
    orvex = build / "orvex"
    size = SMALL if IS_SMALL else FULL
    print(f"{size.processes} idle processes, {SESSIONS} sessions, "
          f"big files of {size.big_bytes // 10**6} MB, {os.cpu_count()} cores", flush=True)
    with tempfile.TemporaryDirectory(prefix="orvex-bench-") as root, \
            closing(Machine(Path(root), build / "tests/stand_in", size.processes)) as machine:
        homes = {name: Home(machine, name, **{name: size.big_bytes})
                 for name in ("transcript", "rollout", "subagents")}
        homes["small"] = Home(machine, "small")
        os.sync()
        check_workload(orvex, homes)
        measure_starts(orvex, homes, size)
        measure_while_open(orvex, machine, homes, size)
        measure_history(orvex, machine, homes["small"], size)
        measure_titles(orvex, machine, size)
        measure_flood(orvex, machine)
        measure_slow_sqlite3(orvex, machine, size)
        measure_histories(orvex, machine, size)


if __name__ == "__main__":
    main()
