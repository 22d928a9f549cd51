#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a text the sources mark for translation is missing from a catalogue in
# po/ or has no translation there (the catalogue then needs msgmerge with a fresh
# template, and the new texts translated).
# Usage: check_catalogues.sh XGETTEXT MSGCMP SOURCE-DIR SCRATCH-POT
set -eu
xgettext="$1"
msgcmp="$2"
source="$3"
pot="$4"
"$source/cmake/update_pot.sh" "$xgettext" "$source" "$pot"
for po in "$source"/po/*.po; do
  "$msgcmp" "$po" "$pot"
done
