"""A busy machine: idle processes, ten stand-in agents, and homes that differ in one big file."""

import json
import os
import re
import shutil
import subprocess
import time

import records
from history import OpenCodeDatabase

SESSIONS = 10
SUBAGENTS = 50
SMALL_BYTES = 200_000


class GrowingFile:
    def __init__(self, path, turns, size):
        self.path, self.turns = path, turns
        path.parent.mkdir(parents=True, exist_ok=True)
        with path.open("wb") as file:
            while file.tell() < size:
                file.write(next(turns))

    def append(self, data=None):
        with self.path.open("ab") as file:
            file.write(data or next(self.turns))


class Machine:
    """The processes, which every home shares. The first agent is Codex, the others Claude Code."""

    def __init__(self, root, stand_in, idle_processes):
        self.root, self.bin = root, root / "bin"
        self.bin.mkdir()
        for tool in ("git", "sqlite3"):
            (self.bin / tool).symlink_to(shutil.which(tool))
        self.processes = [self._start(["sleep", "3600"]) for _ in range(idle_processes)]
        self.projects = [self._project(f"project{n}") for n in range(SESSIONS)]
        for name in ("codex", "claude", "opencode", "server"):
            (root / name).symlink_to(stand_in)
        self.agents = [self._start_agent(n) for n in range(SESSIONS)]
        # It has a session only in a home with a database.
        self.processes.append(self._start([root / "opencode"], self.projects[0]))
        self.passing = []

    def churn(self):
        """Starts a process and ends an older one, so that the process table never rests."""
        self.passing.append(self._start(["sleep", "3600"]))
        if len(self.passing) > 3:
            self._end(self.passing.pop(0))

    def restart_agent(self, number):
        self._end(self.agents[number])
        self.agents[number] = self._start_agent(number)
        return self.agents[number]

    def close(self):
        for process in self.processes + self.agents + self.passing:
            self._end(process)

    def _start_agent(self, number):
        agent = self.root / ("claude" if number else "codex")
        return self._start([agent, "--", self.root / "server", "listen"], self.projects[number])

    def _project(self, name):
        folder = self.root / name
        subprocess.run(["git", "init", "-q", "-b", "main", folder], check=True)
        (folder / "notes.txt").write_text("new\n")
        return folder

    @staticmethod
    def _start(command, cwd=None):
        return subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL, start_new_session=True)

    @staticmethod
    def _end(process):
        os.killpg(process.pid, 9)
        process.wait()


class Home:
    """A user's files for the machine's agents. One transcript and the rollout keep growing."""

    def __init__(self, machine, name, transcript=SMALL_BYTES, rollout=SMALL_BYTES, subagents=0,
                 repository=None, old_messages=None):
        projects = machine.projects[:-1] + [repository or machine.projects[-1]]
        self.folder = machine.root / name
        self.env = {"HOME": str(self.folder), "PATH": str(machine.bin), "LANG": "C.UTF-8",
                    "TERM": "xterm-256color"}
        today = self.folder / time.strftime(".codex/sessions/%Y/%m/%d")
        self.rollout = GrowingFile(today / "rollout-bench.jsonl",
                                   records.codex_turns(str(machine.projects[0])), rollout)
        self.transcript, *_ = [
            self.add_claude_session(machine.agents[n], projects[n],
                                    transcript if n == 1 else SMALL_BYTES)
            for n in range(1, SESSIONS)]
        self.growing = [self.transcript, self.rollout]
        if subagents:
            self.growing.append([self._subagent(n, subagents // SUBAGENTS)
                                 for n in range(SUBAGENTS)][-1])
        self.sessions = SESSIONS
        if old_messages is not None:
            self.growing.append(OpenCodeDatabase(self.folder, projects[0], old_messages))
            self.sessions += 1

    def grow(self):
        for file in self.growing:
            file.append()

    def add_claude_session(self, agent, project_folder, size=SMALL_BYTES):
        self.write_session_file(agent.pid, project_folder)
        return GrowingFile(self.transcript_path(agent.pid, project_folder),
                           records.claude_turns(str(project_folder)), size)

    def write_session_file(self, pid, cwd, session_id=None, status="busy"):
        """Claude Code 2.1.87 writes no status."""
        folder = self.folder / ".claude/sessions"
        folder.mkdir(parents=True, exist_ok=True)
        fields = {"pid": pid, "sessionId": session_id or f"s{pid}", "cwd": str(cwd),
                  "status": status, "startedAt": int(time.time() * 1000) - pid}
        if not status:
            del fields["status"]
        (folder / f"{pid}.json").write_text(json.dumps(fields))

    def transcript_path(self, pid, cwd):
        project = re.sub(r"[./_]", "-", str(cwd))
        return self.folder / ".claude/projects" / project / f"s{pid}.jsonl"

    def _subagent(self, number, size):
        folder = self.transcript.path.with_suffix("") / "subagents"
        file = GrowingFile(folder / f"agent-{number}.jsonl", records.claude_turns("/"), size)
        (folder / f"agent-{number}.meta.json").write_text('{"description":"Look around"}')
        return file
