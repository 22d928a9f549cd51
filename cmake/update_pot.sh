#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the template of translations: every text the sources mark for translation.
# Usage: update_pot.sh XGETTEXT SOURCE-DIR OUTPUT
set -eu
xgettext="$1"
source="$2"
output="$3"
cd "$source"
# Every source of the programs: not the build trees, tests, benchmarks or fuzzers.
find . \( -name 'build*' -o -name e2e -o -name bench -o -name fuzz -o -name '.*' ! -name . \) -prune -o \
     \( -name '*.cc' -o -name '*.h' \) ! -name '*_test.cc' ! -name '*_fuzz.cc' -print | LC_ALL=C sort |
  "$xgettext" --files-from=- --language=C++ --from-code=UTF-8 \
    --keyword=translated --keyword=translatedIn:1c,2 \
    --keyword=screenText --keyword=screenTextIn:1c,2 --keyword=translatableIn:1c,2 --keyword=helpText \
    --package-name=pr2250rc --msgid-bugs-address=maintainers@users.noreply.c-seed-67abd292.example \
    --add-comments=Translators: --sort-by-file --no-location -o "$output"
