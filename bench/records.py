"""Endless made-up conversations, in the agents' formats and with their mix of line sizes."""

import itertools
import json
import random
import time
import uuid

WORDS = ("the request handler returns early when a cache entry is stale so we add one more test "
         "for this case and résumé parsing — then run it again").split()
CODE = ['    if (entry.name == "config") {', "        return load(path, options);", "    }", "",
        "// Keep the first match only.", "\tfor (auto& item : items) total += item.size;",
        'log("C:\\\\temp\\\\out.txt → done");']


def _lines(*records):
    return "".join(json.dumps(record, ensure_ascii=False, separators=(",", ":")) + "\n"
                   for record in records).encode()


class _Texts:
    """Prose of a few hundred bytes; tool output of 5 kB on average, cut at 30 kB as agents do."""

    def __init__(self):
        self.random = random.Random(1)
        self.clock = itertools.count(1_772_712_000)
        self.code = "\n".join(self.random.choices(CODE, k=5000))[:30_000]

    def prose(self):
        return "Now " + " ".join(self.random.choices(WORDS, k=self.random.randint(10, 150)))

    def output(self):
        return self.code[:int(self.random.lognormvariate(8, 1.2))]

    def time(self):
        return time.strftime("%Y-%m-%dT%H:%M:%S.000Z", time.gmtime(next(self.clock)))

    def id(self):
        return str(uuid.UUID(int=self.random.getrandbits(128)))


def claude_turns(cwd):
    texts = _Texts()

    def record(kind, message, **more):
        return {"parentUuid": texts.id(), "isSidechain": False, "userType": "external", "cwd": cwd,
                "sessionId": "bench", "version": "2.1.0", "gitBranch": "main", "type": kind,
                "message": {"role": kind, **message}, "uuid": texts.id(),
                "timestamp": texts.time(), **more}

    def response(turn, block):
        usage = {"input_tokens": 6, "cache_creation_input_tokens": 900, "output_tokens": 120,
                 "cache_read_input_tokens": 40_000 + turn % 100_000, "service_tier": "standard"}
        return record("assistant", {"id": f"msg_{turn}", "model": "claude-sonnet-4-6",
                                    "content": [block], "stop_reason": None, "usage": usage})

    for turn in itertools.count():
        tool, arguments = (("Read", {"file_path": f"{cwd}/src/module_{turn % 300}.cpp"})
                           if turn % 2 else ("Bash", {"command": f"make test CASE={turn}"}))
        output = texts.output()
        result = {"tool_use_id": f"tool_{turn}", "type": "tool_result", "content": output}
        prompts = [record("user", {"content": texts.prose()})] if turn % 8 == 0 else []
        yield _lines(*prompts,
                     response(turn, {"type": "text", "text": texts.prose()}),
                     response(turn, {"type": "tool_use", "id": f"tool_{turn}", "name": tool,
                                     "input": arguments}),
                     record("user", {"content": [result]}, toolUseResult={"stdout": output}))


def codex_turns(cwd, session_id="bench-codex"):
    texts = _Texts()

    def record(kind, **payload):
        return {"timestamp": texts.time(), "type": kind, "payload": payload}

    yield _lines(record("session_meta", id=session_id, cwd=cwd, timestamp=texts.time()),
                 record("event_msg", type="user_message", message=texts.prose()))
    for turn in itertools.count():
        usage = {"input_tokens": 1000 * turn, "output_tokens": 100 * turn}
        yield _lines(
            record("event_msg", type="agent_message", message=texts.prose()),
            record("response_item", type="function_call", name="shell", call_id=f"call_{turn}",
                   arguments=json.dumps({"command": ["bash", "-lc", f"make CASE={turn}"]})),
            record("response_item", type="function_call_output", call_id=f"call_{turn}",
                   output=texts.output()),
            record("event_msg", type="token_count",
                   info={"total_token_usage": usage, "last_token_usage": {"input_tokens": 9000}}))


def longest_line():
    """A record just under the 10 MiB that a line may have, dense enough to be costly to parse."""
    return _lines({"type": "progress", "data": [1] * (5 * 1024 * 1024 - 100)})
