"""Damages one page of an index of the journal's file (SiwakeTable.dat) with random bytes and runs
`soramame-cli import` of a small file: the import must refuse with status 1 (the check at opening
finds the damage) and store nothing. Each index of the
journal is tried at its root page and (when it has more) at a leaf page in its middle, each on a
fresh copy of the books; `info` is run on the damaged books as well.

    /usr/bin/python3 tests/fault/index_trial.py CLI WORKDIR [--seed S]
"""

import argparse
import os
import random
import sqlite3
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402

ROWS = 20000
SMALL_CSV = ("slip,date,kind,dept,debit,credit,amount,description\n"
             "A,20240510,2,,,35,3000,会費\n"
             "B,20240511,3,,12,,800,文具\n")


def index_pages(path):
    """(index name, root page, a leaf page in its middle) of each index of the journal."""
    con = sqlite3.connect(path)
    try:
        page_size = con.execute("PRAGMA page_size").fetchone()[0]
        out = []
        for name, root in con.execute(
                "SELECT name, rootpage FROM sqlite_master WHERE type='index' AND "
                "tbl_name='SiwakeTable' ORDER BY name").fetchall():
            leaves = [r[0] for r in con.execute(
                "SELECT pageno FROM dbstat WHERE name=? AND pagetype='leaf' ORDER BY path",
                (name,))]
            out.append((name, root, leaves[len(leaves) // 2] if leaves else root))
        return page_size, out
    finally:
        con.close()


def damage(path, page, page_size, rng):
    with open(path, "r+b") as f:
        f.seek((page - 1) * page_size)
        f.write(bytes(rng.getrandbits(8) for _ in range(page_size)))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("cli")
    ap.add_argument("work")
    ap.add_argument("--seed", type=int, default=13)
    a = ap.parse_args()
    cli = common.Cli(a.cli)
    rng = random.Random(a.seed)
    work = os.path.abspath(a.work)
    os.makedirs(work, exist_ok=True)
    base = common.fresh_home(cli, os.path.join(work, "index-base"), rows=ROWS, seed=3)
    csv = os.path.join(work, "index-small.csv")
    with open(csv, "w", encoding="utf-8") as f:
        f.write(SMALL_CSV)
    page_size, indexes = index_pages(os.path.join(common.dataset_dir(base), "SiwakeTable.dat"))
    before = common.journal_rows(base)

    runs = refused = stored = unreadable = info_refused = 0
    lines = []
    for name, root, leaf in indexes:
        variants = [("root", root)] + ([("leaf", leaf)] if leaf != root else [])
        for where, page in variants:
            home = common.copy_home(base, os.path.join(work, "index-run"))
            journal = os.path.join(common.dataset_dir(home), "SiwakeTable.dat")
            damage(journal, page, page_size, rng)
            info_rc, info_out, info_err = cli.run(home, "info")
            rc, out, err = cli.run(home, "import", csv)
            try:
                rows = common.journal_rows(home)
            except sqlite3.Error as e:
                rows = "unreadable (%s)" % e
                unreadable += 1
            check = common.integrity(journal)
            runs += 1
            if rc == 1 and rows == before:
                refused += 1
            if rc == 0 and "imported" in out or (isinstance(rows, int) and rows != before):
                stored += 1
            info_refused += info_rc == 1
            msg = (out + err).strip().replace("\n", " | ")[:150]
            lines.append("  %s page %d of %s: info status %d, import status %d (%s), journal %s "
                         "rows (before %d), integrity_check afterwards: %s" % (
                             where, page, name, info_rc, rc, msg, rows, before,
                             "ok" if check == "ok" else "fails"))
    print("damaged index page (%d journal rows, %d indexes): %d runs, import refused with status 1 "
          "and stored nothing %d, import stored rows into the damaged file %d; journal not "
          "countable afterwards %d; info refused %d" % (
              before, len(indexes), runs, refused, stored, unreadable, info_refused))
    for line in lines:
        print(line)
    return 0 if refused == runs and stored == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
