"""Refreshes orvex thousands of times while sessions come and go and their files are mistreated,
and fails when its memory, descriptors, threads or zombies have grown."""

import os
import random
import sys
import tempfile
import time
from contextlib import closing
from pathlib import Path

import records
from terminal import FOOTER, InTerminal
from workload import SESSIONS, Home, Machine

SLACK_MIB = 1


def cut(file):
    os.truncate(file.path, file.path.stat().st_size // 2)


def replace(file):
    draft = file.path.with_suffix(".draft")
    draft.write_bytes(next(file.turns))
    draft.replace(file.path)


def delete(file):
    file.path.unlink()


def disturb(machine, home, chance):
    home.grow()
    if chance.random() < 0.3:
        chance.choice([cut, replace, delete])(chance.choice(home.growing))
    if chance.random() < 0.1:
        number = chance.randrange(2, SESSIONS)
        home.add_claude_session(machine.restart_agent(number), machine.projects[number])
    if not home.rollout.path.exists():
        home.rollout.turns = records.codex_turns(str(machine.projects[0]))


def holdings(screen):
    """The least of several looks, since a title job or git may be running during any one."""
    looks = []
    for _ in range(20):
        time.sleep(0.05)
        screen.drain()
        looks.append(screen.holdings())
    return {name: min(look[name] for look in looks) for name in looks[0]}


def main():
    build = Path(sys.argv[1])
    rounds = [100, 200] if "--small" in sys.argv else [1000, 4000]
    chance = random.Random(1)
    with tempfile.TemporaryDirectory(prefix="orvex-soak-") as root, \
            closing(Machine(Path(root), build / "tests/stand_in", 20)) as machine:
        (machine.bin / "claude").symlink_to("/bin/false")
        home = Home(machine, "home", subagents=1_000_000)
        with closing(InTerminal([build / "orvex"], home.env)) as screen:
            screen.wait_for(FOOTER)
            seen = []
            for count in rounds:
                for _ in range(count):
                    disturb(machine, home, chance)
                    screen.open_help(keys_before=b"r")
                    screen.close_help()
                seen.append(holdings(screen))
                print(f"after {count} more refreshes: {seen[-1]}", flush=True)
    warm, last = seen
    warm["MiB"] += SLACK_MIB
    if grown := [name for name in last if last[name] > warm[name]]:
        sys.exit(f"grew: {', '.join(grown)}")


if __name__ == "__main__":
    main()
