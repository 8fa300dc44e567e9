#!/bin/sh
# Runs a fuzz target for a bounded time from a copy of its seed corpus, so that
# nothing is written into the source tree. A failing input is written to the
# current folder.
#   run.sh TARGET FOLDER SECONDS [LIBFUZZER OPTION...]
# FOLDER holds corpus/ and dict.
set -eu
target=$1 folder=$2 seconds=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$folder/corpus" "$work/corpus"
# One input may take seconds under the sanitizers (500,000 bars three times
# over); one that takes half a minute hangs. 2 GB is more than any project within
# the engine's limits needs.
"$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -dict="$folder/dict" \
  -print_final_stats=1 "$@" "$work/corpus"
