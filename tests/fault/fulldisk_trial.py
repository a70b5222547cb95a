"""Runs soramame-cli commands that write settings files on a small tmpfs that is full, with from
0, 1, 2 ... pages left free (until the command succeeds), so that each write of a settings file in turn meets the full disk.
Afterwards every settings file must be byte-identical to what it was before the command or to what
the command writes on a roomy disk: never empty, never cut. Needs root (mount -t tmpfs); skips
with a clear line when mounting is refused.

    /usr/bin/python3 tests/fault/fulldisk_trial.py CLI WORKDIR [--pages MAX]

A third pass uses the program's own write fault (SORAMAME_WRITE_FAULT): each step (open, write,
sync, close, rename) of writing each settings file the command changes fails in turn.

Scenarios: `init` on an empty data folder (it writes KankyoSet.ini, Ver.ini and the seed files
Kamoku.ini and bumon.ini), and `info` on books whose settings the start-up brings up to date
(KankyoSet.ini without the keys the start-up adds, an older Ver.ini and dataset.ini, department
groups without names).

A static full tmpfs makes only the first write that needs a new page fail: a settings file
rewritten in place frees its old page again. So each scenario also runs under strace's fault
injection (when strace is installed): the disk is full from the Nth write system call on, for
every N the command makes, which puts the failure on each write of a settings file in turn.
"""

import argparse
import errno
import os
import shutil
import sqlite3
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402

PAGE = 4096


def settings_files(home):
    """Relative paths of the text settings files below the data folder."""
    found = set()
    for root, _dirs, names in os.walk(home):
        for name in names:
            low = name.lower()
            if low.endswith(".ini") or low == "gridsize.dat":
                found.add(os.path.relpath(os.path.join(root, name), home))
    return found


def snapshot(home):
    out = {}
    for rel in settings_files(home):
        with open(os.path.join(home, rel), "rb") as f:
            out[rel] = f.read()
    return out


def rewrite_cp932(path, edit):
    with open(path, "rb") as f:
        text = f.read().decode("cp932")
    with open(path, "wb") as f:
        f.write(edit(text).encode("cp932"))


def find(home, name):
    for root, _dirs, names in os.walk(home):
        for n in names:
            if n.lower() == name.lower():
                return os.path.join(root, n)
    raise RuntimeError("%s not found below %s" % (name, home))


def stale_settings(cli, home):
    """Books whose start-up rewrites KankyoSet.ini, Ver.ini and dataset.ini."""
    common.fresh_home(cli, home)
    drop = ("貸借統一=", "期首金額更新=")
    rewrite_cp932(find(home, "KankyoSet.ini"),
                  lambda t: "".join(l for l in t.splitlines(True) if not l.startswith(drop)))
    rewrite_cp932(find(home, "Ver.ini"), lambda t: t.replace("設定=2082", "設定=2000"))
    with open(os.path.join(common.dataset_dir(home), "dataset.ini"), "wb") as f:
        f.write(b"[Ver]\r\nset=1\r\n")
    # Department groups without names: the start-up clears them and notes it in dataset.ini.
    con = sqlite3.connect(os.path.join(common.dataset_dir(home), "SubNameTable.dat"))
    con.execute("DELETE FROM SubNameTable WHERE SubNo>0")
    con.commit()
    con.close()


def du(path):
    total = 0
    for root, _dirs, names in os.walk(path):
        for n in names:
            total += (os.path.getsize(os.path.join(root, n)) + PAGE - 1) // PAGE * PAGE
    return total


def mount(point, size):
    os.makedirs(point, exist_ok=True)
    p = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%d" % size, "tmpfs", point],
                       capture_output=True, text=True)
    return p.returncode == 0, p.stderr.strip()


def umount(point):
    subprocess.run(["umount", point], capture_output=True)


def fill(point, leave_pages):
    """Fills the tmpfs with one-page files, then frees `leave_pages` of them."""
    folder = os.path.join(point, "fill")
    os.makedirs(folder, exist_ok=True)
    made = []
    block = b"\xAA" * PAGE
    while True:
        path = os.path.join(folder, "%06d" % len(made))
        try:
            with open(path, "wb") as f:
                f.write(block)
        except OSError as e:
            if e.errno != errno.ENOSPC:
                raise
            if os.path.exists(path):
                os.remove(path)
            break
        made.append(path)
    for path in made[:leave_pages]:
        os.remove(path)


def classify(before, after_ref, now):
    """Bad files of one run: (path, what happened)."""
    bad = []
    for rel in sorted(set(before) | set(after_ref) | set(now)):
        old, new, got = before.get(rel), after_ref.get(rel), now.get(rel)
        if got == old or got == new:
            continue
        if got is None:
            bad.append((rel, "missing"))
        elif len(got) == 0:
            bad.append((rel, "empty (was %s bytes)" % (len(old) if old is not None else "no file")))
        else:
            bad.append((rel, "%d bytes, neither the old %s nor the new %s" % (
                len(got), len(old) if old is not None else "none", len(new) if new is not None
                else "none")))
    return bad


def references(cli, name, before_home, args, work):
    """The settings files before the command and after it on a roomy disk (run twice, to see that
    it writes the same every time)."""
    refs = []
    for _ in range(2):
        ref = common.copy_home(before_home, os.path.join(work, "disk-ref"))
        rc, out, err = cli.run(ref, *args)
        if rc != 0:
            sys.exit("%s fails on a roomy disk: %s%s" % (name, out, err))
        refs.append(snapshot(ref))
    if refs[0] != refs[1]:
        print("  note: %s writes different settings on two runs" % name)
    before = snapshot(before_home)
    changed = sorted(r for r in set(before) | set(refs[0]) if before.get(r) != refs[0].get(r))
    return before, refs[0], changed


def report(name, how, runs, changed, lines, bad_runs, silent):
    print("%s, %s: %d runs, files it changes: %s; %d runs left a settings file neither old nor "
          "new (%d of them with status 0)" % (name, how, runs, ", ".join(changed), bad_runs,
                                               silent))
    for line in lines:
        print(line)


def outcome(free_text, rc, out, err, bad):
    msg = (out + err).strip().replace("\n", " | ")[:160]
    return "  %s: status %d, %s%s" % (free_text, rc, "; ".join("%s %s" % b for b in bad),
                                      (" — " + msg) if msg else "")


def tmpfs_scenario(cli, name, before_home, args, pages, point, work):
    """The command on a tmpfs that is full but for 0, 1, 2 ... pages, until it succeeds."""
    before, after_ref, changed = references(cli, name, before_home, args, work)
    size = du(before_home) + du(os.path.join(work, "disk-ref")) + 96 * PAGE
    runs = bad_runs = silent = 0
    lines = []
    clean = 0  # consecutive runs that ended as on a roomy disk
    free = -1
    while clean < 3 and free < pages:
        free += 1
        ok, why = mount(point, size)
        if not ok:
            return None, why
        try:
            home = os.path.join(point, "home")
            shutil.copytree(before_home, home)
            fill(point, free)
            rc, out, err = cli.run(home, *args, timeout=120)
            now = snapshot(home)
        finally:
            umount(point)
        runs += 1
        clean = clean + 1 if rc == 0 and now == after_ref else 0
        bad = classify(before, after_ref, now)
        if bad:
            bad_runs += 1
            silent += rc == 0
            lines.append(outcome("%d pages free" % free, rc, out, err, bad))
    report(name, "tmpfs with 0 to %d pages free" % free, runs, changed, lines, bad_runs, silent)
    return bad_runs, None


# The system calls that write file data; the injected failure hits the Nth of them and every one
# after it, as a disk that fills up at that moment.
WRITES = "write,pwrite64,writev,pwritev,pwritev2,sendfile,copy_file_range"


def strace_scenario(cli, name, before_home, args, work):
    """The command with the disk full from its Nth write on, for every N (strace's fault
    injection on a roomy disk)."""
    before, after_ref, changed = references(cli, name, before_home, args, work)
    home = common.copy_home(before_home, os.path.join(work, "disk-trace"))
    log = os.path.join(work, "disk-trace.log")
    subprocess.run(["strace", "-f", "-qq", "-e", "trace=" + WRITES, "-o", log, cli.program,
                    "--home", home, *args], capture_output=True, env=cli.env())
    with open(log, errors="replace") as f:
        total = sum(1 for line in f if "(" in line and "+++" not in line)
    runs = bad_runs = silent = 0
    lines = []
    for n in range(1, total + 1):
        home = common.copy_home(before_home, os.path.join(work, "disk-trace"))
        p = subprocess.run(["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + WRITES,
                            "-e", "inject=%s:error=ENOSPC:when=%d+" % (WRITES, n), cli.program,
                            "--home", home, *args], capture_output=True, text=True,
                           errors="replace", env=cli.env(), timeout=120)
        now = snapshot(home)
        runs += 1
        bad = classify(before, after_ref, now)
        if bad:
            bad_runs += 1
            silent += p.returncode == 0
            lines.append(outcome("full from write %d of %d" % (n, total), p.returncode, p.stdout,
                                 p.stderr, bad))
    report(name, "disk full from the Nth write on, N = 1 to %d" % total, runs, changed, lines,
           bad_runs, silent)
    return bad_runs


STEPS = ("open", "write", "sync", "close", "rename")


def seam_scenario(cli, name, before_home, args, work):
    """The command with the program's own write fault (SORAMAME_WRITE_FAULT): each step of writing
    each settings file the command changes fails with ENOSPC in turn, and every step of every file
    at once."""
    before, after_ref, changed = references(cli, name, before_home, args, work)
    faults = ["%s:%s" % (step, os.path.basename(rel)) for rel in changed for step in STEPS]
    faults += ["%s:*" % step for step in STEPS]
    runs = bad_runs = silent = refused = 0
    lines = []
    for fault in faults:
        home = common.copy_home(before_home, os.path.join(work, "disk-seam"))
        env = cli.env()
        env["SORAMAME_WRITE_FAULT"] = fault
        p = subprocess.run([cli.program, "--home", home, *args], capture_output=True, text=True,
                           errors="replace", env=env, timeout=120)
        now = snapshot(home)
        runs += 1
        refused += p.returncode != 0
        bad = classify(before, after_ref, now)
        if bad:
            bad_runs += 1
            silent += p.returncode == 0
            lines.append(outcome("fault %s" % fault, p.returncode, p.stdout, p.stderr, bad))
    report(name, "SORAMAME_WRITE_FAULT on each step of each file (%d of the runs ended with an "
           "error status)" % refused, runs, changed, lines, bad_runs, silent)
    return bad_runs


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("cli")
    ap.add_argument("work")
    ap.add_argument("--pages", type=int, default=600)
    a = ap.parse_args()
    cli = common.Cli(a.cli)
    work = os.path.abspath(a.work)
    os.makedirs(work, exist_ok=True)
    point = os.path.join(work, "disk-mnt")
    ok, why = mount(point, 1 << 20)
    if not ok:
        print("full-disk trial SKIPPED: cannot mount a tmpfs (%s); run it as root" % why)
        return 0
    umount(point)

    empty = os.path.join(work, "disk-empty")
    if os.path.exists(empty):
        shutil.rmtree(empty)
    os.makedirs(empty)
    stale = os.path.join(work, "disk-stale")
    stale_settings(cli, stale)
    scenarios = [
        ("init", empty, ["init", "--start", common.START, "--name", "2024"]),
        ("info with stale settings", stale, ["info"]),
    ]

    total = 0
    for name, home, args in scenarios:
        bad, why = tmpfs_scenario(cli, name, home, args, a.pages, point, work)
        if bad is None:
            print("full-disk trial SKIPPED: cannot mount a tmpfs (%s)" % why)
            return 0
        total += bad
    for name, home, args in scenarios:
        total += seam_scenario(cli, name, home, args, work)
    if shutil.which("strace"):
        for name, home, args in scenarios:
            total += strace_scenario(cli, name, home, args, work)
    else:
        print("full disk from every write: SKIPPED (strace is not installed)")
    return 1 if total else 0


if __name__ == "__main__":
    sys.exit(main())
