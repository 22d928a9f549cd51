# SPDX-License-Identifier: GPL-3.0-or-later
# Drops the paragraph macros scdoc writes where no paragraph starts: right after a
# heading or an indent, or right before another macro that breaks the line anyway.
function macro(line) { return line ~ /^\.(SH|SS|TH|P|PP|RS|RE|nf|fi)( |$)/ }
{
  if (held) {
    held = 0
    if (!macro($0)) print ".P"
  }
  if ($0 == ".P") {
    if (!macro(last)) held = 1
    next
  }
  print
  last = $0
}
