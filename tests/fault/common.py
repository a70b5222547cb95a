"""Shared helpers of the fault trials: running soramame-cli on a data folder, checking the table
files with SQLite and counting journal rows. Standard library only (run with /usr/bin/python3)."""

import os
import shutil
import sqlite3
import subprocess
import sys
import time

START = "20240401"  # first day of the fiscal period every trial registers


class Cli:
    def __init__(self, program):
        self.program = os.path.abspath(program)
        if not os.access(self.program, os.X_OK):
            sys.exit("soramame-cli not found: %s" % self.program)

    def env(self):
        env = dict(os.environ)
        env["QT_QPA_PLATFORM"] = "offscreen"
        return env

    def run(self, home, *args, timeout=600):
        """Runs one command to its end; returns (exit status, stdout, stderr)."""
        p = subprocess.run([self.program, "--home", home, *args], capture_output=True,
                           text=True, errors="replace", env=self.env(), timeout=timeout)
        return p.returncode, p.stdout, p.stderr

    def start(self, home, *args):
        return subprocess.Popen([self.program, "--home", home, *args],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                env=self.env())

    def must(self, home, *args):
        rc, out, err = self.run(home, *args)
        if rc != 0:
            sys.exit("soramame-cli %s failed (%d): %s%s" % (" ".join(args), rc, out, err))
        return out


def dataset_dir(home):
    """The one data set folder below dat/."""
    dat = os.path.join(home, "dat")
    names = [n for n in os.listdir(dat) if os.path.isdir(os.path.join(dat, n))]
    if len(names) != 1:
        raise RuntimeError("expected one data set in %s, found %s" % (dat, names))
    return os.path.join(dat, names[0])


def table_files(home):
    """Every SQLite table file of the data set and the dictionary (*.dat holding a database)."""
    found = []
    for folder in (dataset_dir(home), os.path.join(home, "dic")):
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if name.lower().endswith(".dat") and os.path.isfile(path):
                with open(path, "rb") as f:
                    if f.read(16) == b"SQLite format 3\x00":
                        found.append(path)
    return found


def integrity(path):
    """The result of PRAGMA integrity_check ("ok" when sound). Opening the file rolls back a
    journal left by a killed writer, as the program's own opening does."""
    try:
        con = sqlite3.connect(path, timeout=5)
        try:
            rows = con.execute("PRAGMA integrity_check").fetchall()
        finally:
            con.close()
        return "; ".join(str(r[0]) for r in rows)
    except sqlite3.Error as e:
        return "error: %s" % e


def journal_rows(home):
    """Business rows of the journal (live and trashed), read straight from the table's own pages
    (no index, so that a damaged index does not hide them)."""
    path = os.path.join(dataset_dir(home), "SiwakeTable.dat")
    con = sqlite3.connect(path, timeout=5)
    try:
        return con.execute("SELECT COUNT(*) FROM SiwakeTable NOT INDEXED WHERE PASSWORDCHK=0").fetchone()[0]
    finally:
        con.close()


def fresh_home(cli, path, rows=0, seed=1):
    """A data folder with the first period registered and, when rows > 0, generated books."""
    if os.path.exists(path):
        shutil.rmtree(path)
    os.makedirs(path)
    cli.must(path, "init", "--start", START, "--name", "2024")
    if rows:
        cli.must(path, "generate", "--rows", str(rows), "--seed", str(seed))
    return path


def copy_home(src, dst):
    if os.path.exists(dst):
        shutil.rmtree(dst)
    shutil.copytree(src, dst)
    return dst


def timed(cli, home, *args):
    """Runs a command and returns how long it took in seconds."""
    t = time.monotonic()
    cli.must(home, *args)
    return time.monotonic() - t
