#!/usr/bin/env bash
# Refuses an #include that points up the layers: programs -> command line and forms -> the
# subsystems' core -> books/core (docs/architecture.md, "Layers"). Each folder may include its own
# headers and those of the folders listed for it below; a source folder that is not listed is
# refused too, so a new folder gets its place in the table (and in the document) first.
#
#   scripts/check_includes.sh [ROOT]     check the tree under ROOT (default: this repository)
#   scripts/check_includes.sh --self-test
#
# Exit status 0 when every include points down, 1 when one does not (each is listed).
set -euo pipefail

CORES="books/core slips/core printing/core settings/core maintenance/core online/core
       books_reports/core statements/core shell/core"
FORMS="books/forms printing/forms slips/forms settings/forms maintenance/forms online/forms
       books_reports/forms statements/forms shell/forms"

# The folders each folder may include besides itself.
declare -A MAY=(
    # the ground: the store, settings, caches and helpers
    [books/core]=""
    # the subsystems' core
    [slips/core]="books/core"
    [printing/core]="books/core"
    [settings/core]="books/core"
    [maintenance/core]="books/core"
    [online/core]="books/core"
    [books_reports/core]="books/core slips/core"
    [statements/core]="books/core slips/core books_reports/core"
    [shell/core]="$CORES"
    # the forms: their own core and what it may use, the page composer, the shared forms
    [books/forms]="books/core"
    [printing/forms]="books/core printing/core books/forms"
    [slips/forms]="books/core slips/core printing/core books/forms printing/forms"
    [settings/forms]="books/core settings/core slips/core slips/forms printing/core books/forms printing/forms"
    [maintenance/forms]="books/core maintenance/core printing/core books/forms printing/forms"
    [online/forms]="books/core online/core books/forms"
    [books_reports/forms]="books/core slips/core books_reports/core printing/core books/forms printing/forms"
    [statements/forms]="books/core slips/core books_reports/core statements/core printing/core books/forms printing/forms"
    [shell/forms]="$CORES $FORMS"
    # the installer: its own core and forms over the ground's helpers
    [setup/core]="books/core"
    [setup/forms]="books/core setup/core"
    # the command line: every core, and the page renderer for its PDFs
    [cli]="$CORES printing/forms"
    # the programs
    [app]="$CORES $FORMS cli"
    # the installer: its core on the ground's helpers; its speech library on espeak-ng only
    [setup/core]="books/core"
    [setup/speech]=""
)
# the installer's windows and its programs (app/kestrova*)
MAY[setup/forms]="books/core setup/core"
MAY[app/kestrova]="books/core setup/core setup/forms"

# The installer neither links the books nor starts Soramame: of books/core, these folders may
# include only the text, INI and file helpers (the soramame_text library).
TEXT_HELPERS="books/core/csv.h books/core/ini.h books/core/textfile.h books/core/textutil.h
              books/core/fileops.h books/core/prompter.h"
declare -A ONLY_HELPERS=([setup/core]=1 [setup/forms]=1 [app/kestrova]=1)

# The folder a path belongs to (into UNIT): app (app/kestrova for the installer's programs), cli,
# tests, bench, or SUBSYSTEM/core|forms.
unit_of() {
    local first="${1%%/*}" rest="${1#*/}"
    case "$first" in
    app)
        case "$rest" in
        kestrova*) UNIT="app/kestrova" ;;
        *) UNIT="app" ;;
        esac
        ;;
    cli | tests | bench) UNIT="$first" ;;
    *)
        local second="${rest%%/*}"
        if [ "$rest" != "$1" ] && [ "$rest" != "$second" ]; then
            UNIT="$first/$second"
        else
            UNIT="$first"
        fi
        ;;
    esac
}

check_tree() {
    local root="$1" bad=0 file line text inc from to UNIT
    local pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)"'
    while IFS= read -r -d '' file; do
        file="${file#"$root"/}"
        unit_of "$file"
        from="$UNIT"
        case "$from" in tests | bench) continue ;; esac
        if [ -z "${MAY[$from]+set}" ]; then
            echo "$file: the folder $from has no place in the layer table (scripts/check_includes.sh)"
            bad=1
            continue
        fi
        while IFS=: read -r line text; do
            [[ "$text" =~ $pattern ]] || continue
            inc="${BASH_REMATCH[1]}"
            [[ "$inc" == */* ]] || continue
            unit_of "$inc"
            to="$UNIT"
            [ "$to" = "$from" ] && continue
            if [ "$to" = books/core ] && [ -n "${ONLY_HELPERS[$from]+set}" ]; then
                case " ${TEXT_HELPERS//$'\n'/ } " in
                *" $inc "*) continue ;;
                esac
                echo "$file:$line: includes \"$inc\": $from may include only the text helpers of books/core"
                bad=1
                continue
            fi
            case " ${MAY[$from]//$'\n'/ } " in
            *" $to "*) continue ;;
            esac
            echo "$file:$line: includes \"$inc\": $from may not include $to"
            bad=1
        done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$root/$file" || true)
    done < <(find "$root" -mindepth 1 \( -name '.*' -o -name 'build*' -o -name third_party \) -prune -o \
                  -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
    return "$bad"
}

# The check on a small tree: one include down, one up, one sideways between subsystems, and a
# folder without a place.
self_test() {
    local tmp rc=0 out
    tmp="$(mktemp -d)"
    trap 'rm -rf "$tmp"' RETURN
    mkdir -p "$tmp/books/core" "$tmp/slips/core" "$tmp/printing/core" "$tmp/stray/core" \
        "$tmp/setup/core" "$tmp/app/kestrova2"
    printf '#include "books/core/a.h"\n' >"$tmp/slips/core/slip.cpp"
    printf '#include "books/core/ini.h"\n#include "books/core/books.h"\n' >"$tmp/setup/core/x.cpp"
    printf '#include "setup/core/x.h"\n#include "slips/core/slip.h"\n' >"$tmp/app/kestrova2/main.cpp"
    printf '#include "books/core/b.h"\n#include "slips/core/slip.h"\n' >"$tmp/books/core/a.h"
    printf '#include "slips/core/slip.h"\n' >"$tmp/printing/core/page.cpp"
    printf '#include "books/core/a.h"\n' >"$tmp/stray/core/x.cpp"
    out="$(check_tree "$tmp")" || rc=$?
    local want="app/kestrova2/main.cpp:2: includes \"slips/core/slip.h\": app/kestrova may not include slips/core
books/core/a.h:2: includes \"slips/core/slip.h\": books/core may not include slips/core
printing/core/page.cpp:1: includes \"slips/core/slip.h\": printing/core may not include slips/core
setup/core/x.cpp:2: includes \"books/core/books.h\": setup/core may include only the text helpers of books/core
stray/core/x.cpp: the folder stray/core has no place in the layer table (scripts/check_includes.sh)"
    if [ "$rc" -ne 1 ] || [ "$out" != "$want" ]; then
        printf 'self-test failed (status %s):\n%s\n' "$rc" "$out"
        return 1
    fi
    rm -f "$tmp/books/core/a.h" "$tmp/printing/core/page.cpp" "$tmp/stray/core/x.cpp"
    printf '#include "books/core/ini.h"\n' >"$tmp/setup/core/x.cpp"
    printf '#include "setup/core/x.h"\n' >"$tmp/app/kestrova2/main.cpp"
    out="$(check_tree "$tmp")" || {
        printf 'self-test failed on a clean tree:\n%s\n' "$out"
        return 1
    }
    echo "self-test passed"
}

if [ "${1:-}" = "--self-test" ]; then
    self_test
else
    root="$(cd "${1:-$(dirname "$0")/..}" && pwd)"
    check_tree "$root"
fi
