#!/usr/bin/env bash
# Runs a command under a locale whose decimal mark is a comma, so that a number written or read
# through the C library's locale shows up as a failure. A locale the system lacks is compiled
# into a folder of the build tree; when that cannot be done the run is skipped (exit 77).
# Usage: run_in_locale.sh LOCALE FOLDER COMMAND [ARG...]
set -u
wanted=$1
folder=$2
shift 2

decimal_mark() { env LC_ALL="$wanted" locale decimal_point 2>/dev/null; }

if [ "$(decimal_mark)" != "," ]; then
  mkdir -p "$folder"
  # localedef exits non-zero for mere warnings, so its result is judged by the locale it made.
  localedef -c -i "${wanted%%.*}" -f "${wanted#*.}" "$folder/$wanted" >/dev/null 2>&1
  export LOCPATH=$folder
  if [ "$(decimal_mark)" != "," ]; then
    echo "skipped: the locale $wanted is not installed and could not be made with localedef" \
      "(install the package locales)"
    exit 77
  fi
fi
export LC_ALL=$wanted
export BRINDLECOVE_DECIMAL_COMMA=1
exec "$@"
