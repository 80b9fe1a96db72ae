#!/usr/bin/env bash
# Prints how many jobs the build and test scripts run at once: VX_JOBS when it is set (a whole
# number, 1 or more), else every core of the machine.
#   jobs=$(scripts/jobs.sh)
set -euo pipefail
if [[ -n "${VX_JOBS:-}" ]]; then
  [[ "$VX_JOBS" =~ ^[1-9][0-9]*$ ]] || { echo "error: VX_JOBS must be a whole number of 1 or more, not '$VX_JOBS'" >&2; exit 2; }
  echo "$VX_JOBS"
else
  nproc
fi
