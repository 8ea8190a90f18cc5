#!/usr/bin/env bash
# Checks the layering of the tree over its #include "..." lines (docs/build.md):
#
#   platform < core < registry < risk < medicine < esocial < documents < finance < app
#
# a folder's code includes its own layer and those below it, never one above; in
# core/ the same holds for core's own folders, in the order of CORE_FOLDERS below.
# updater/ and server/ stand on platform/ (and resources/) only. Code of a library
# never includes tests/, testing/, bench/ or fuzz/; the code of those folders (and
# of tests beside each folder) is not checked. The typed names of a catalog file
# (core/catalog/ArqConsulta.json gives "core/catalog/ArqConsulta.h", written by the
# build) hold names only and may be included from any layer of the client: code
# that reaches a module above it by name then spells its names checked.
#
#   scripts/check-layering.sh [tree]      (default: this tree)
#
# Fails listing each offending include as file:line: include (why).
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

LAYERS="platform core registry risk medicine esocial documents finance app"
# core's folders, lowest first: each may include those before it.
CORE_FOLDERS="catalog remote session util analytics cep config report registro contratos datamodules forms arquivos login admin solicitacoes main"

files=$(find platform core registry risk medicine esocial documents finance app updater server resources \
  -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.inc' \) 2>/dev/null |
  grep -vE '/(tests|testing|bench|fuzz)/' | sort || true)

catalogos=$(find platform core registry risk medicine esocial documents finance app \
  -type f -path '*/catalog/*.json' 2>/dev/null | sed 's/\.json$/.h/' | tr '\n' ' ' || true)

if [ -z "$files" ]; then
  echo "check-layering: no sources under $root" >&2
  exit 1
fi

# shellcheck disable=SC2086
out=$(awk -v layers="$LAYERS" -v corefolders="$CORE_FOLDERS" -v catalogos="$catalogos" '
BEGIN {
  n = split(catalogos, k, " "); for (i = 1; i <= n; i++) nomes[k[i]] = 1
  n = split(layers, l, " "); for (i = 1; i <= n; i++) rank[l[i]] = i
  n = split(corefolders, c, " "); for (i = 1; i <= n; i++) corerank[c[i]] = i
  bad = 0
}
FNR == 1 {
  split(FILENAME, p, "/"); top = p[1]; sub_ = (top == "core" && FILENAME ~ /^core\/[^\/]+\//) ? p[2] : ""
  if (top == "core" && sub_ == "") {
    print FILENAME ": core keeps its code in its folders (docs/build.md)"; bad++
  } else if (top == "core" && !(sub_ in corerank)) {
    print FILENAME ": core/" sub_ " is not in the order of core'"'"'s folders (scripts/check-layering.sh, docs/build.md)"; bad++
  }
}
/^[ \t]*#[ \t]*include[ \t]*"/ {
  line = $0
  sub(/^[ \t]*#[ \t]*include[ \t]*"/, "", line); sub(/".*$/, "", line)
  inc = line
  if (inc !~ /\//) next                      # a file beside this one (moc output, ...)
  split(inc, q, "/"); itop = q[1]
  where = FILENAME ":" FNR ": #include \"" inc "\""
  if (inc ~ /(^|\/)(tests|testing|bench|fuzz)\//) { print where " (library code includes test or tool code)"; bad++; next }
  if (itop == top && top != "core") next
  if (top == "updater" || top == "server") {
    if (itop != "platform" && itop != "resources" && itop != top) { print where " (" top "/ stands on platform/ only)"; bad++ }
    next
  }
  if (itop == "resources") next
  if (!(itop in rank)) {
    if (itop == "server" || itop == "updater") { print where " (the client does not include " itop "/)"; bad++ }
    next
  }
  if (!(top in rank)) next                   # resources/: data only
  if ((inc in nomes) && top != "platform") next # typed catalog names
  if (rank[itop] > rank[top]) { print where " (" top "/ is below " itop "/)"; bad++; next }
  if (top == "core" && itop == "core" && sub_ in corerank) {
    isub = q[2]
    if (!(isub in corerank)) { print where " (core/" isub " is not in the order of core'"'"'s folders)"; bad++; next }
    if (corerank[isub] > corerank[sub_]) { print where " (core/" sub_ " is below core/" isub ")"; bad++ }
  }
}
END { exit bad > 0 ? 1 : 0 }
' $files) && status=0 || status=$?

if [ "$status" -ne 0 ]; then
  echo "$out" | sed 's/^/check-layering: /' >&2
  echo "check-layering: $(echo "$out" | wc -l) offending include(s); the order is in docs/build.md" >&2
  exit 1
fi
echo "check-layering: $(echo "$files" | wc -l) files keep the layering"
