#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Lints the man pages the build made: mandoc's warnings and groff's, none allowed.
set -u
status=0
for page in "$@"; do
  report=$( (mandoc -T lint -W warning "$page"; groff -ww -man -z "$page") 2>&1)
  if [ -n "$report" ]; then
    printf '%s\n' "$report"
    status=1
  fi
done
[ $status -eq 0 ] && echo "$# man pages clean"
exit $status
