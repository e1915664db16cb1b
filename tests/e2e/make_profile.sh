#!/usr/bin/env bash
# Makes the template profile that every end-to-end test copies.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
vilo_make_profile "$1"
