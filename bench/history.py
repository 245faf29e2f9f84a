"""What long use leaves behind: a large repository, and what ended sessions leave."""

import itertools
import json
import os
import sqlite3
import subprocess
import time

import records

RECENT_SESSIONS = 20
MESSAGES_PER_SESSION = 100
SCHEMA = """
PRAGMA journal_mode = WAL;
CREATE TABLE project (id TEXT PRIMARY KEY, name TEXT);
CREATE TABLE session (id TEXT PRIMARY KEY, project_id TEXT, parent_id TEXT, title TEXT,
  directory TEXT, version TEXT, time_created INTEGER, time_updated INTEGER);
CREATE TABLE message (id TEXT PRIMARY KEY, session_id TEXT, time_created INTEGER, data TEXT);
CREATE INDEX session_parent ON session (parent_id);
CREATE INDEX message_session ON message (session_id, time_created, id);
"""


def stale_repository(folder, files):
    """Its files' times differ from the index's, so every `git status` reads them all."""
    paths = [folder / f"module{n // 100}" / f"file{n}.c" for n in range(files)]
    for number, path in enumerate(paths):
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(f"int value{number % 100};\n" * 200)
    git = ["git", "-C", folder, "-c", "user.name=Bench", "-c", "user.email=bench@example.invalid"]
    for step in (["init", "-q", "-b", "main"], ["add", "."], ["commit", "-q", "-m", "Start"]):
        subprocess.run(git + step, check=True)
    for path in paths:
        os.utime(path, (1e9, 1e9))
    (folder / "notes.txt").write_text("new\n")
    return folder


ENDED_PIDS = 200_000  # beyond those that the bench's processes take


def ended(path, data):
    """A file of a session that ended an hour ago."""
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)
    then = time.time() - 3600
    os.utime(path, (then, then))


def ended_transcripts(machine, home, count):
    """In the folder of a live session whose file has no status, as Claude Code 2.1.87 writes it."""
    agent, cwd = machine.agents[1], machine.projects[1]
    home.write_session_file(agent.pid, cwd, status=None)
    turn = next(records.claude_turns(str(cwd)))
    for number in range(count):
        ended(home.transcript_path(agent.pid, cwd).with_name(f"ended{number}.jsonl"), turn)


def stale_session_files(machine, home, count):
    """Claude Code leaves them behind when it does not end by itself."""
    for number in range(count):
        project = machine.projects[number % len(machine.projects)]
        home.write_session_file(ENDED_PIDS + number, project)


def unstarted_session(machine, home, count):
    """A live session has no transcript until its first prompt, beside the folders of ended ones."""
    agent, cwd = machine.agents[-1], machine.projects[-1]
    home.write_session_file(agent.pid, cwd, session_id=f"new{agent.pid}")
    home.transcript_path(agent.pid, cwd).unlink()
    home.sessions -= 1
    turn = next(records.claude_turns(str(cwd)))
    for number in range(count):
        ended(home.transcript_path(ENDED_PIDS + number, machine.root / f"ended{number}"), turn)


def ended_rollouts(machine, home, count):
    """In today's folder: those of earlier days cost nothing."""
    for number in range(count):
        turns = records.codex_turns(str(machine.projects[0]), f"ended{number}")
        path = home.rollout.path.with_name(f"rollout-ended{number}.jsonl")
        ended(path, next(turns) + next(turns))


class OpenCodeDatabase:
    """Twenty recent sessions, the newest of which is at work, and old ones before them."""

    def __init__(self, home, project, old_messages):
        path = home / ".local/share/opencode/opencode.db"
        path.parent.mkdir(parents=True)
        self.db = sqlite3.connect(path)
        self.db.executescript(SCHEMA)
        self.numbers = itertools.count()
        for number in range(old_messages // MESSAGES_PER_SESSION + RECENT_SESSIONS):
            self.session = f"ses_{number}"
            self.db.execute("INSERT INTO session VALUES (?, 'p', NULL, 'A title', ?, '1', ?, ?)",
                            [self.session, str(project), number, number])
            for _ in range(MESSAGES_PER_SESSION):
                self._add_message()
        self.append()
        self.db.execute("PRAGMA wal_checkpoint(TRUNCATE)")

    def append(self):
        self._add_message()
        self.db.execute("UPDATE session SET time_updated = ? WHERE id = ?",
                        [int(time.time() * 1000), self.session])
        self.db.commit()

    def _add_message(self):
        number = next(self.numbers)
        data = {"role": "assistant" if number % 4 else "user", "modelID": "big",
                "providerID": "acme", "time": {"created": number, "completed": number},
                "tokens": {"input": 6, "output": 120, "cache": {"read": number, "write": 900}},
                "path": {"cwd": "/work/project" * 40}}
        self.db.execute("INSERT INTO message VALUES (?, ?, ?, ?)",
                        [f"msg_{number:08}", self.session, number, json.dumps(data)])
