#!/usr/bin/env bash
# Runs every command of two builds of soramame-cli on books each of them makes from the same seed,
# and compares what they write: standard output, standard error, the exit status, the exported
# files and the text of the printed PDFs. For changes that must not change any output.
#
#   scripts/compare_cli.sh OLD_CLI NEW_CLI [WORKDIR] [ROWS]
#
# WORKDIR (default: a temporary folder) keeps the transcripts OLD.txt and NEW.txt; ROWS (default
# 3000) is the size of the generated books. Exit status 0 when both transcripts are the same.
# The generator's timing ("in N ms (N rows/s)") and the session's folder are masked.
set -euo pipefail

if [ $# -lt 2 ]; then
    sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi
old="$(realpath "$1")"
new="$(realpath "$2")"
work="${3:-$(mktemp -d)}"
rows="${4:-3000}"
mkdir -p "$work"
work="$(realpath "$work")"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$work/xdg"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

# run TAG CLI TRANSCRIPT ARGS... : one command and its results, appended to the transcript.
run() {
    local cli="$1" log="$2" rc=0
    shift 2
    printf '$ %s\n' "$*" >>"$log"
    "$cli" "$@" >out.txt 2>err.txt || rc=$?
    # the session's folder differs between the two builds
    sed -E -e 's/ in [0-9]+ ms \([0-9]+ rows\/s\)/ in N ms (N rows\/s)/' -e "s#$PWD/#./#g" \
        out.txt >>"$log"
    if [ -s err.txt ]; then
        printf '[stderr]\n' >>"$log"
        sed -e "s#$PWD/#./#g" err.txt >>"$log"
    fi
    printf '[status %s]\n' "$rc" >>"$log"
}

# file TRANSCRIPT NAME... : the files a command wrote (PDFs as their text).
files() {
    local log="$1" f
    shift
    for f in "$@"; do
        printf '[file %s]\n' "$f" >>"$log"
        if [ ! -e "$f" ]; then
            printf '(missing)\n' >>"$log"
        elif [[ "$f" == *.pdf ]]; then
            pdfinfo "$f" | grep -E '^(Pages|Page size):' >>"$log"
            pdftotext -layout "$f" - >>"$log"
        else
            cat "$f" >>"$log"
        fi
        rm -f "$f"
    done
}

session() {
    local tag="$1" cli="$2"
    local dir="$work/$tag" log="$work/$tag.txt"
    rm -rf "$dir" "$log"
    mkdir -p "$dir"
    cd "$dir"
    local h=(--home home)
    local c="$cli"

    # usage and errors
    run "$c" "$log"
    run "$c" "$log" --help
    run "$c" "$log" "${h[@]}" nosuchcommand
    run "$c" "$log" "${h[@]}" info
    run "$c" "$log" "${h[@]}" init
    run "$c" "$log" "${h[@]}" init --start 20241301

    # the books
    run "$c" "$log" "${h[@]}" init --start 20240401 --name 比較 --org1 テスト会 --org2 会計
    run "$c" "$log" "${h[@]}" init --start 20240401
    run "$c" "$log" "${h[@]}" generate --rows "$rows" --seed 11 --kinds 2
    run "$c" "$log" "${h[@]}" generate --rows 10
    run "$c" "$log" "${h[@]}" info

    # exports, and the CSV export imported into fresh books
    run "$c" "$log" "${h[@]}" export --format ledger -o journal.ledger
    files "$log" journal.ledger
    run "$c" "$log" "${h[@]}" export --format csv -o slips.csv
    run "$c" "$log" "${h[@]}" export --format qif -o x
    run "$c" "$log" --home home2 init --start 20240401 --name 取込
    run "$c" "$log" --home home2 import slips.csv
    run "$c" "$log" --home home2 info
    run "$c" "$log" --home home2 import nosuchfile.csv
    files "$log" slips.csv

    # ledgers: every account of the year as CSV, some as tables over months and scopes
    local a m
    for a in $(seq 1 80); do
        run "$c" "$log" "${h[@]}" ledger --account "$a" --year --csv
    done
    for a in 1 2 5 10 20 35 40 60; do
        run "$c" "$log" "${h[@]}" ledger --account "$a"
        run "$c" "$log" "${h[@]}" ledger --account "$a" --month 3
        run "$c" "$log" "${h[@]}" ledger --account "$a" --year
        run "$c" "$log" "${h[@]}" ledger --account "$a" --month 2 --dept kind:1 --csv
        run "$c" "$log" "${h[@]}" ledger --account "$a" --month 5 --dept kind:2
        run "$c" "$log" "${h[@]}" ledger --account "$a" --month 6 --dept group:1:1
        run "$c" "$log" "${h[@]}" ledger --account "$a" --month 7 --dept sub:1
        run "$c" "$log" "${h[@]}" ledger --account "$a" --month 8 --dept dept:1
        run "$c" "$log" "${h[@]}" ledger --account "$a" --next --month 1
    done
    run "$c" "$log" "${h[@]}" ledger
    run "$c" "$log" "${h[@]}" ledger --account 1 --year --next
    run "$c" "$log" "${h[@]}" ledger --account 1 --dept nowhere
    run "$c" "$log" "${h[@]}" ledger --account 1 --month 13

    # the journal book
    for m in $(seq 1 12); do
        run "$c" "$log" "${h[@]}" journal --month "$m"
        run "$c" "$log" "${h[@]}" journal --month "$m" --csv
    done
    run "$c" "$log" "${h[@]}" journal --next --month 1
    run "$c" "$log" "${h[@]}" journal
    run "$c" "$log" "${h[@]}" journal --year

    # the reports
    local r o
    local -a opts=(
        "" "--csv" "--year" "--year --csv" "--month 3" "--month 9 --csv" "--next --month 1"
        "--kind 1" "--kind 2" "--kind 99" "--kind 7" "--month 4 --current-month"
        "--dept kind:1" "--dept kind:2 --csv" "--dept group:1:1" "--dept sub:1" "--dept dept:1"
        "--dept bogus" "--category 1" "--category 2 --summary" "--category 3 --year --csv"
        "--summary --dept kind:2" "--list 0" "--list 1 --year" "--list 2 --csv" "--list business"
        "--list business --kind 2 --csv" "--list 5" "--year --month 2"
    )
    for r in trial-balance monthly-bs monthly-is by-account aggregation; do
        for o in "${opts[@]}"; do
            # shellcheck disable=SC2086
            run "$c" "$log" "${h[@]}" report "$r" $o
        done
    done
    run "$c" "$log" "${h[@]}" report
    run "$c" "$log" "${h[@]}" report nosuchreport

    # printing
    local -a prints=(
        "slip --slip 1" "slip --slip 25" "slip --slip 999999" "ledger --account 1 --month 1"
        "ledger --account 35 --year" "journal --month 4" "annual-list" "annual-list --list 1"
        "aggregation --month 3" "aggregation --list business" "by-account --category 1"
        "by-account --category 2 --summary" "trial-balance --month 6" "monthly-bs --kind 2"
        "monthly-is --year" "monthly-is --month 5 --current-month" "nosuchreport" "slip"
    )
    local p
    for p in "${prints[@]}"; do
        # shellcheck disable=SC2086
        run "$c" "$log" "${h[@]}" print $p -o report.pdf
        files "$log" report.pdf
    done
    run "$c" "$log" "${h[@]}" print ledger --account 1
    rm -f out.txt err.txt
    cd "$work"
}

session OLD "$old"
session NEW "$new"
if diff -u "$work/OLD.txt" "$work/NEW.txt" >"$work/diff.txt"; then
    echo "same output: $(grep -c '^\$ ' "$work/NEW.txt") commands ($work/NEW.txt)"
else
    echo "outputs differ ($work/diff.txt):"
    head -n 60 "$work/diff.txt"
    exit 1
fi
