"""A program in a 160 x 48 pseudo-terminal, and what it costs."""

import os
import pty
import select
import subprocess
import termios
import time
from pathlib import Path

FOOTER = b"quit"  # drawn last, so it marks a whole frame


class InTerminal:
    def __init__(self, command, env):
        self.master, slave = pty.openpty()
        termios.tcsetwinsize(slave, (48, 160))
        self.process = subprocess.Popen(command, env=env, stdin=slave, stdout=slave, stderr=slave,
                                        start_new_session=True)
        os.close(slave)

    def wait_for(self, text):
        seen, deadline = b"", time.monotonic() + 30
        while text not in seen:
            if time.monotonic() > deadline or not select.select([self.master], [], [], 30)[0]:
                raise TimeoutError(f"{self.process.args} never showed {text}")
            seen += os.read(self.master, 1 << 16)

    def drain(self):
        while select.select([self.master], [], [], 0)[0]:
            os.read(self.master, 1 << 16)

    def press(self, key):
        os.write(self.master, key)

    def open_help(self, keys_before=b""):
        """Keys are handled in order, so the help shows once the others are done."""
        self.press(keys_before + b"?")
        self.wait_for(b"Keybindings")

    def close_help(self):
        self.press(b" ")
        self.wait_for(b"Summary")  # a heading that the help covers

    def own_cpu_ms(self):
        """Of all its threads, to the nanosecond: the clock that clock_getcpuclockid names."""
        return time.clock_gettime((~self.process.pid << 3) | 2) * 1000

    def children_cpu_ms(self):
        fields = self._proc("stat").rpartition(")")[2].split()
        return (int(fields[13]) + int(fields[14])) * 1000 / os.sysconf("SC_CLK_TCK")

    def resident_mib(self):
        return int(self._proc("statm").split()[1]) * os.sysconf("SC_PAGESIZE") / 2**20

    def holdings(self):
        folder = Path(f"/proc/{self.process.pid}")
        listing = subprocess.run(["ps", "-o", "state=", "--ppid", str(self.process.pid)],
                                 stdout=subprocess.PIPE, check=False).stdout
        return {"MiB": round(self.resident_mib(), 2), "descriptors": len(os.listdir(folder / "fd")),
                "threads": len(os.listdir(folder / "task")), "zombies": listing.count(b"Z")}

    def close(self):
        self.process.kill()
        self.process.wait()
        os.close(self.master)

    def _proc(self, name):
        return Path(f"/proc/{self.process.pid}/{name}").read_text()
