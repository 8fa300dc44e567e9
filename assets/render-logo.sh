#!/usr/bin/env bash
# Renders the page logo from its drawing. The PNG is committed, so builds never
# need this; run it by hand after changing assets/logo.svg (needs librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
rsvg-convert --width 300 --height 174 --background-color none assets/logo.svg -o page/logo.png
