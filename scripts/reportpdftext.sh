#!/bin/sh
# reportpdftext.sh OUTDIR [BUILD] — writes every report of the fixture as PDF (tests/tools/reportpdf)
# and its text beside it (OUTDIR/NAME.txt, pdftotext -layout), with the printing time and
# the random tracking ids blanked, so two builds' reports can be compared with diff -r.
set -eu
out=${1:?usage: reportpdftext.sh OUTDIR [BUILD]}
build=${2:-build}
command -v pdftotext >/dev/null || { echo "pdftotext is missing (Debian package poppler-utils)" >&2; exit 2; }
QT_QPA_PLATFORM=offscreen "$build/tests/tools/reportpdf" "$out" >/dev/null
for f in "$out"/*.pdf; do
    pdftotext -layout "$f" - | sed -e 's/Printed .*/Printed -/' -e 's/\(Tracking id *\)[0-9A-F]*/\1-/' > "${f%.pdf}.txt"
done
