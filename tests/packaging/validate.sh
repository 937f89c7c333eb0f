#!/bin/sh
# validate.sh TOOL FILE: runs the validator for a desktop integration file; exit 77 (skipped)
# when the validator is not installed.
tool=$1
file=$2
if ! command -v "$tool" >/dev/null 2>&1; then
  echo "SKIP: $tool is not installed (Debian: apt-get install desktop-file-utils appstream)"
  exit 77
fi
case $tool in
  appstreamcli) appstreamcli validate --no-net "$file" ;;
  *) "$tool" "$file" ;;
esac
