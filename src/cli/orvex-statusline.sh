#!/bin/bash
# Claude Code status-line hook: writes rate-limit data for orvex to read.
# Installed by `orvex --setup`.
# Reads JSON from standard input with a 5-second time-out and pipes it to python,
# since a large input would not fit into an argument.
input=""
while IFS= read -r -t 5 line; do
  input+="$line"$'\n'
done
[ -z "$line" ] || input+="$line"$'\n'
[ -n "$input" ] || exit 0

# The hook runs in the project's folder; -I keeps python from importing what lies there.
printf '%s' "$input" | python3 -I -c '
import json, os, sys, time

limits = json.loads(sys.stdin.buffer.read()).get("rate_limits")
if not limits:
    sys.exit(0)
out = {"source": "claude", "updated_at": int(time.time())}
for name in ("five_hour", "seven_day"):
    window = limits.get(name)
    if window:
        out[name] = {key: window.get(key, 0) for key in ("used_percentage", "resets_at")}

folder = os.environ.get("CLAUDE_CONFIG_DIR", os.path.expanduser("~/.claude"))
path = os.path.realpath(os.path.join(folder, "orvex-rate-limits.json"))
draft = "%s.%d.tmp" % (path, os.getpid())
try:
    with open(draft, "w") as file:
        json.dump(out, file)
    os.replace(draft, path)
except OSError:
    os.remove(draft)
    raise
' 2>/dev/null
