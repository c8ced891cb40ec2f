#!/usr/bin/env bash
# Fails when a file under src/ includes a header from a layer above its own, or from a sibling
# folder of the same layer. The layers, lowest first:
#   platform < protocol < app < session < widgets < loginwindow | conversation | web | lang
#   < mainwindow
# app/main.cpp is the program's entry: it puts every layer together and is not checked.
set -euo pipefail
cd "$(dirname "$0")/../src"

rank_of() {
  case "$1" in
    app/main.cpp) echo 99 ;;
    platform/*) echo 0 ;;
    protocol/*) echo 1 ;;
    app/*) echo 2 ;;
    session/*) echo 3 ;;
    widgets/*) echo 4 ;;
    loginwindow/* | conversation/* | web/* | lang/*) echo 5 ;;
    mainwindow/*) echo 6 ;;
    *) echo -1 ;;
  esac
}

status=0
while IFS= read -r file; do
  from_rank=$(rank_of "$file")
  [ "$from_rank" -eq 99 ] && continue
  if [ "$from_rank" -lt 0 ]; then
    echo "$file: folder has no layer (add it to scripts/check-layers.sh)"
    status=1
    continue
  fi
  from_dir=${file%%/*}
  while IFS= read -r included; do
    to_dir=${included%%/*}
    to_rank=$(rank_of "$included")
    if [ "$to_rank" -lt 0 ]; then
      continue  # not one of ours (generated headers, test helpers)
    fi
    if [ "$to_dir" = "$from_dir" ]; then
      [ "$to_rank" -le "$from_rank" ] && continue
    elif [ "$to_rank" -lt "$from_rank" ]; then
      continue
    fi
    echo "$file includes $included: points up or across the layers"
    status=1
  done < <(sed -n -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1/p' "$file")
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' \) -printf '%P\n' | sort)

if [ "$status" -eq 0 ]; then
  echo "Layers: every include points down."
fi
exit "$status"
