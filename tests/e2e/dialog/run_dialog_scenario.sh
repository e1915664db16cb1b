#!/usr/bin/env bash
# Runs one dialog scenario: a private X server, the probe module loaded into
# the plug-in's GTK, and the driver scenario, which answers the dialog through
# answer_dialog.sh. Usage:
#   run_dialog_scenario.sh VILO DRIVER TEMPLATE PROBE SEND_DELETE SCENARIO [SCREENSHOT]
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib.sh"
vilo=$1 driver=$2 template=$3 probe=$4 send_delete=$5 scenario=$6

vilo_start_x_server || exit 1
probe_dir=$(mktemp -d "${TMPDIR:-/tmp}/vilo-probe.XXXXXX") || { kill "$X_SERVER_PID"; exit 1; }
trap 'kill "$X_SERVER_PID" 2>/dev/null; rm -rf "$probe_dir"' EXIT

export GTK_MODULES=$probe VILO_PROBE_DIR=$probe_dir VILO_SEND_DELETE=$send_delete
export VILO_ANSWER_DIALOG=$here/answer_dialog.sh VILO_SCREENSHOT=${7:-}
export GIMP_TIMEOUT=${GIMP_TIMEOUT:-90}
# The object dialog then logs its draw times and what its runs do.
export VILO_PREVIEW_TIMING=1
"$here/../run_scenario.sh" "$vilo" "$driver" "$template" "$scenario"
