#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails, naming them, when a source, script or build file lacks the licence line in its
# first two lines (the second after a #! line). Usage: check_licence_lines.sh SOURCE-DIR
set -eu
cd "$1"
missing=$(find . \( -name 'build*' -o -name '.git' -o -name demo \) -prune -o -type f \
               \( -name '*.cc' -o -name '*.h' -o -name CMakeLists.txt -o -name '*.cmake' \
                  -o -name '*.sh' -o -name '*.awk' -o -path './scripts/*' -o -path './.ci/*' \) -print |
  while read -r file; do
    head -n 2 "$file" | grep -q "SPDX-License-Identifier: GPL-3.0-or-later" || echo "$file"
  done)
[ -z "$missing" ] || { echo "without the licence line:"; echo "$missing"; exit 1; }
