#!/bin/bash
# Runs the fault trials against a build: kills during generate and import, full disks during the
# writes of settings files (needs root for a tmpfs; skipped otherwise), a damaged index page.
#   bash tests/fault/run.sh BUILD_DIR [kill|disk|index ...]
# Work files go to ${FAULT_WORK:-/tmp/soramame-fault}; the exit status is 0 when every trial
# held (or was skipped).
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: run.sh BUILD_DIR [kill|disk|index ...]}
shift
cli=$(find "$build" -name soramame-cli -type f -perm -u+x | head -n 1)
if [ -z "$cli" ]; then
    echo "soramame-cli not found below $build (build the target soramame-cli)" >&2
    exit 2
fi
work=${FAULT_WORK:-/tmp/soramame-fault}
mkdir -p "$work"
trials=("$@")
[ ${#trials[@]} -eq 0 ] && trials=(kill disk index)
status=0
for t in "${trials[@]}"; do
    case $t in
        kill) script=kill_trial.py ;;
        disk) script=fulldisk_trial.py ;;
        index) script=index_trial.py ;;
        *) echo "unknown trial $t (kill, disk, index)" >&2; exit 2 ;;
    esac
    echo "== $t ($(date -u +%H:%M:%S))"
    /usr/bin/python3 -B "$here/$script" "$cli" "$work" || status=1
done
echo "== done ($(date -u +%H:%M:%S)), status $status"
exit $status
