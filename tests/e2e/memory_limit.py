#!/usr/bin/env python3
"""tests/e2e/memory_limit.py: started under an address-space limit too small for it (ulimit -v,
here through prlimit --as) the game says so in one line on stderr and ends with exit code 1,
without a crash; with room enough it starts as always. Each limit is tried a few times, as the
crash it replaces came in most runs but not in all. (Below some 60 MiB the system's loader
cannot even map the game's libraries, and says so itself before the game runs.)"""

import os
import subprocess
import tempfile

import harness as h

MIB = 1 << 20


def start_limited(s, limit_mib):
    """Starts the game on the session's display under an address-space limit of `limit_mib` MiB;
    returns (exit code or None when it ran on for 5 s, stderr, core files left)."""
    cwd = tempfile.mkdtemp(dir=s.tmp)
    argv = ["prlimit", "--as=%d" % (limit_mib * MIB), "--core=unlimited", "--", s.exe]
    try:
        done = subprocess.run(argv, env=s.base_env(), cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=5)
        code, err = done.returncode, done.stderr.decode(errors="replace")
    except subprocess.TimeoutExpired as running:
        code, err = None, (running.stderr or b"").decode(errors="replace")
    cores = [f for f in os.listdir(cwd) if f.startswith("core")]
    return code, err, cores


def scenario(s):
    for limit in (100, 200):
        for attempt in range(3):
            what = "a limit of %d MiB (run %d)" % (limit, attempt + 1)
            code, err, cores = start_limited(s, limit)
            lines = err.splitlines()
            s.check(code == 1, "%s: exit code 1 (got %s)" % (what, code))
            s.check(len(lines) == 1 and lines[0].startswith("tesselka: cannot start: ")
                    and "ulimit -v" in lines[0] and "%d MiB" % limit in lines[0],
                    "%s: one line on stderr that names the limit (got %r)" % (what, err))
            s.check(not cores, "%s: no core file is left behind (%s)" % (what, cores))
    code, err, _ = start_limited(s, 1024)
    s.check(code is None, "with 1 GiB the game starts and runs on (ended with %s: %r)" % (code, err))


if __name__ == "__main__":
    h.run("memory_limit", scenario, __doc__)
