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

# Runs in parallel read the locale while another may be making it: it is made aside and renamed
# into place, so nobody reads it half written, and a run that finds it made leaves it alone.
make_locale() {
  mkdir -p "$folder" || return
  local scratch
  scratch=$(mktemp -d "$folder/.making.XXXXXX") || return
  # localedef exits non-zero for mere warnings, so its result is judged by the locale it made.
  localedef -c -i "${wanted%%.*}" -f "${wanted#*.}" "$scratch/$wanted" >/dev/null 2>&1
  mv -T "$scratch/$wanted" "$folder/$wanted" 2>/dev/null
  rm -rf "$scratch"
}

if [ "$(decimal_mark)" != "," ]; then
  export LOCPATH=$folder
  if [ "$(decimal_mark)" != "," ]; then
    make_locale
    if [ "$(decimal_mark)" != "," ]; then
      echo "skipped: the locale $wanted is not installed and could not be made with localedef" \
        "(install the package locales)"
      exit 77
    fi
  fi
fi
export LC_ALL=$wanted
export BRINDLECOVE_DECIMAL_COMMA=1
exec "$@"
