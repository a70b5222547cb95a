"""Kills soramame-cli (SIGKILL) at random moments while it generates books and while it imports a
CSV file (a big one, stored with the journal's indexes dropped and built again, and a small one,
stored with the indexes kept), then checks that every table file passes PRAGMA integrity_check,
that the journal holds either none or all of the rows of the interrupted command, and that the
books open again and take the next writing command.

    /usr/bin/python3 tests/fault/kill_trial.py CLI WORKDIR [--runs N] [--seed S]
"""

import argparse
import os
import random
import signal
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402

GENERATE_ROWS = 100000
BASE_ROWS = 20000       # books the imports add to
BIG_IMPORT_ROWS = 150000  # source of a file of over 6 MB: stored with the indexes built again
SMALL_IMPORT_ROWS = 5000  # source of a small file: stored with the indexes kept


def kill_run(cli, home, args, moment):
    """Starts the command, kills it after `moment` seconds; True when it had finished first."""
    p = cli.start(home, *args)
    deadline = time.monotonic() + moment
    while time.monotonic() < deadline:
        if p.poll() is not None:
            return True, p.returncode
        time.sleep(0.002)
    if p.poll() is not None:
        return True, p.returncode
    p.send_signal(signal.SIGKILL)
    p.wait()
    return False, None


def check(cli, home, allowed):
    """Problems found after a run: damaged files, a journal that is neither before nor after,
    books that do not open, a lock left by the killed writer that refuses the next writer."""
    problems = []
    for path in common.table_files(home):
        result = common.integrity(path)
        if result != "ok":
            problems.append("%s: %s" % (os.path.basename(path), result[:200]))
    try:
        rows = common.journal_rows(home)
    except Exception as e:  # noqa: BLE001
        rows = None
        problems.append("journal unreadable: %s" % e)
    if rows is not None and rows not in allowed:
        problems.append("journal holds %d rows (expected one of %s)" % (rows, sorted(allowed)))
    rc, out, err = cli.run(home, "info")
    if rc != 0:
        problems.append("info fails (%d): %s" % (rc, (out + err).strip()[:200]))
    empty_csv = os.path.join(os.path.dirname(os.path.abspath(home)), "kill-header-only.csv")
    with open(empty_csv, "w", encoding="utf-8") as f:
        f.write("slip,date,kind,dept,debit,credit,amount,description\n")
    rc, out, err = cli.run(home, "import", empty_csv)
    if rc != 0:
        problems.append("a writing command is refused afterwards (%d): %s" % (
            rc, (out + err).strip()[:200]))
    return rows, problems


def trial(cli, name, slug, base, args, allowed, duration, runs, rng, work):
    killed = finished = bad = 0
    lines = []
    for i in range(runs):
        home = common.copy_home(base, os.path.join(work, "kill-%s" % slug))
        # Moments spread over the whole command, a few of them past its usual end.
        moment = rng.uniform(0.0, duration * 1.1)
        done, rc = kill_run(cli, home, args, moment)
        if done:
            finished += 1
        else:
            killed += 1
        rows, problems = check(cli, home, allowed)
        if done and rc != 0:
            problems.append("the command failed on its own (%d)" % rc)
        state = "finished" if done else "killed"
        if problems:
            bad += 1
            lines.append("  run %2d %s at %.3f s: %s" % (i + 1, state, moment, "; ".join(problems)))
        else:
            lines.append("  run %2d %s at %.3f s: ok, journal %d rows" % (i + 1, state, moment, rows))
    print("%s: %d runs (%d killed during the command, %d finished before the kill), %d with "
          "problems" % (name, runs, killed, finished, bad))
    for line in lines:
        print(line)
    return bad


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("cli")
    ap.add_argument("work")
    ap.add_argument("--runs", type=int, default=20)
    ap.add_argument("--seed", type=int, default=13)
    a = ap.parse_args()
    cli = common.Cli(a.cli)
    rng = random.Random(a.seed)
    work = os.path.abspath(a.work)
    os.makedirs(work, exist_ok=True)
    print("kill trial: seed %d, %d runs each" % (a.seed, a.runs))

    # generate: all or nothing of GENERATE_ROWS rows into empty books
    empty = common.fresh_home(cli, os.path.join(work, "kill-empty"))
    probe = common.copy_home(empty, os.path.join(work, "kill-probe"))
    gen_args = ["generate", "--rows", str(GENERATE_ROWS), "--seed", "7"]
    duration = common.timed(cli, probe, *gen_args)
    generated = common.journal_rows(probe)
    print("generate --rows %d takes %.2f s and writes %d rows" % (GENERATE_ROWS, duration, generated))
    bad = trial(cli, "kill during generate", "generate", empty, gen_args, {0, generated},
                duration, a.runs, rng, work)

    # import: all or nothing of a CSV file into books that already hold rows
    base = common.fresh_home(cli, os.path.join(work, "kill-base"), rows=BASE_ROWS, seed=3)
    before = common.journal_rows(base)
    for label, rows, runs in (("big", BIG_IMPORT_ROWS, a.runs),
                              ("small", SMALL_IMPORT_ROWS, max(1, a.runs // 2))):
        source = common.fresh_home(cli, os.path.join(work, "kill-source"), rows=rows, seed=5)
        csv = os.path.join(work, "kill-%s.csv" % label)
        cli.must(source, "export", "--format", "csv", "-o", csv)
        probe = common.copy_home(base, os.path.join(work, "kill-probe"))
        duration = common.timed(cli, probe, "import", csv)
        after = common.journal_rows(probe)
        print("import of a %.1f MB file of %d rows takes %.2f s (journal %d -> %d rows)" % (
            os.path.getsize(csv) / 1e6, after - before, duration, before, after))
        bad += trial(cli, "kill during import (%s file)" % label, "import-" + label, base,
                     ["import", csv], {before, after}, duration, runs, rng, work)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
