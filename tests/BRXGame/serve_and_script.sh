#!/bin/sh
# t7 serve's login and game servers, driven by a Lua script run with t7 script.
# usage: serve_and_script.sh T7 SCRIPT
set -eu
T7=$1
SCRIPT=$2
dir=$(mktemp -d)
"$T7" serve "$dir" --quiet > "$dir/serve.out" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -rf "$dir"' EXIT
i=0
until grep -q '^game server on' "$dir/serve.out"; do
  i=$((i + 1))
  if [ $i -gt 100 ]; then echo "t7 serve did not start:"; cat "$dir/serve.out"; exit 1; fi
  sleep 0.1
done
LS_PORT=$(sed -n 's/^login server on ws:\/\/.*://p' "$dir/serve.out")
export LS_PORT
timeout 30 "$T7" script --trusted "$SCRIPT"
