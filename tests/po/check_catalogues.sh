#!/usr/bin/env bash
# The catalogues against the sources as they are now: POTFILES.in lists every
# source with a translatable message (and only files that exist), and every
# catalogue in LINGUAS translates every message of a template made fresh
# from the sources, with nothing fuzzy, and passes msgfmt --check (printf
# directives, mnemonics' headers).
# Usage: check_catalogues.sh SOURCE XGETTEXT-OPTIONS...
set -u
source=$1
shift
cd "$source" || exit 1
status=0
fail() { echo "FAIL $*"; status=1; }

listed=$(grep -v -e '^#' -e '^$' po/POTFILES.in | sort)
for file in $listed; do [ -f "$file" ] || fail "po/POTFILES.in lists $file, which does not exist"; done
marked=$(grep -rlE '\bN?_\("' --include='*.cpp' --include='*.h' --include='*.c' \
           core gimp2 gimp3 2>/dev/null | sort)
for file in $marked; do
  grep -qxF "$file" <<<"$listed" || fail "$file has translatable messages but is not in po/POTFILES.in"
done

scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
xgettext "$@" --output="$scratch/fresh.pot" || exit 1
for language in $(grep -v '^#' po/LINGUAS); do
  msgfmt --check --output-file=/dev/null "po/$language.po" || fail "$language.po does not compile cleanly"
  msgmerge --quiet --output-file="$scratch/$language.po" "po/$language.po" "$scratch/fresh.pot"
  stats=$(msgfmt --statistics --output-file=/dev/null "$scratch/$language.po" 2>&1)
  case $stats in
    *fuzzy*|*untranslated*) fail "$language.po against the sources: $stats" ;;
    *) echo "ok   $language.po: $stats" ;;
  esac
done
exit $status
