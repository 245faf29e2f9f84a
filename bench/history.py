"""What long use leaves behind: a large repository, and an OpenCode database full of old sessions."""

import itertools
import json
import os
import sqlite3
import subprocess
import time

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
