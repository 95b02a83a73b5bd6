#!/usr/bin/env bash
# Fails when an include crosses a layer upward. The subsystems stand on each other in one
# order, engine <- widgets <- game <- puzzle, with platform beside them on the engine; only
# app/ (the main routine and the start-up list) sees them all. SDL headers belong to
# platform/sdl/ alone, and to the tests that feed the SDL side its own events.
#   tools/check_layers.sh [SOURCE_ROOT]    (default: the folder above this script)
# Prints one line per crossing include and exits 1; exits 0 when there is none.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

folders=()
for f in engine widgets game puzzle platform app tools tests bench; do
  [ -d "$f" ] && folders+=("$f")
done

# grep answers 1 when it finds no include at all, which is no crossing either.
{ grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.c' --include='*.inc' \
       '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "${folders[@]}" || [ $? -eq 1 ]; } |
awk '
function normalize(path,    parts, n, i, out, k) {
  n = split(path, parts, "/")
  k = 0
  for (i = 1; i <= n; i++) {
    if (parts[i] == "" || parts[i] == ".") continue
    if (parts[i] == "..") { if (k > 0) k--; continue }
    out[++k] = parts[i]
  }
  path = ""
  for (i = 1; i <= k; i++) path = path (i > 1 ? "/" : "") out[i]
  return path
}
BEGIN {
  top["engine"] = top["widgets"] = top["game"] = top["puzzle"] = top["platform"] = 1
  top["app"] = top["tools"] = top["tests"] = top["bench"] = top["data"] = 1
  # What each layer may not include.
  banned["engine"]   = " widgets game puzzle platform app "
  banned["widgets"]  = " game puzzle platform app "
  banned["game"]     = " puzzle platform app "
  banned["puzzle"]   = " platform app "
  banned["platform"] = " widgets game puzzle app "
  bad = 0
}
{
  # file:line:text
  first = index($0, ":"); file = substr($0, 1, first - 1); rest = substr($0, first + 1)
  second = index(rest, ":"); line = substr(rest, 1, second - 1); text = substr(rest, second + 1)
  if (!match(text, /[<"][^>"]+[>"]/)) next
  quote = substr(text, RSTART, 1)
  target = substr(text, RSTART + 1, RLENGTH - 2)
  split(file, fileParts, "/"); layer = fileParts[1]

  if (target ~ /^SDL2?\// || target ~ /^SDL[_.a-zA-Z0-9]*\.h$/) {
    if (file !~ /^platform\/sdl\// && file !~ /^tests\/platform\/[^\/]+\/sdl_[^\/]*$/) {
      printf "%s:%s: SDL is included only under platform/sdl/: %s\n", file, line, target
      bad = 1
    }
    next
  }
  if (quote != "\"") next
  # A quoted include is from the source root, or else beside the including file.
  split(target, targetParts, "/")
  if (!(targetParts[1] in top)) {
    dir = file; sub(/\/[^\/]*$/, "", dir)
    target = normalize(dir "/" target)
    split(target, targetParts, "/")
  }
  into = targetParts[1]
  if ((layer in banned) && index(banned[layer], " " into " ")) {
    printf "%s:%s: %s may not include %s/: %s\n", file, line, layer, into, target
    bad = 1
  }
}
END { exit bad }
' || { echo "check_layers: includes cross the layers upward (see above)" >&2; exit 1; }
echo "check_layers: no include crosses a layer upward"
