#!/usr/bin/env bash
# The rules of docs/screens.md that a count can see, per subsystem, held as
# ceilings in scripts/ratchets.txt: a count may fall, never rise, and when it
# falls its ceiling is lowered in the same change (the check says so), so that
# what was mended stays mended. Library code only: tests/, testing/, bench/ and
# fuzz/ are not counted.
#
#   campos-texto    field reads keyed by a string literal
#                   (FieldByName/FindField("...") or QStringLiteral("..."))
#                   instead of the catalog's typed names
#   campos-maiusc   all-capitals string literals shaped like a field name
#                   ("ANACODIGO", "FUNCODIGO"...): a field or parameter spelled
#                   by hand (the program's settings, "QUILVANE_...", left out)
#   protegido       hand-wired connect(... clicked or triggered ...) statements
#                   around Protegido(...)
#                   instead of Botao/LigaBotao
#   fora-da-base    row dialogs (classes that stand on TfrmPadraoManut) that do
#                   not stand on the row-dialog base TfrmPadraoFilho (pick lists
#                   that save nothing stand on TfrmPadraoEscolha and are not
#                   row dialogs)
#   sem-passeio     screens registered with RegistraTela<T>() that no walk
#                   (a test on qvtest::PasseioPrograma) opens by name
#   pastas          includes inside a subsystem that go up its folder order:
#                   catalog < datamodules < shared pieces < screens (the entry
#                   point subsistema.cpp stands above all)
#
#   scripts/check-ratchets.sh [tree]          check against the ceilings
#   scripts/check-ratchets.sh --counts [tree] print the counts in the
#                                             ceilings' format
set -euo pipefail
mode=check
if [ "${1:-}" = "--counts" ]; then
  mode=counts
  shift
fi
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

SUBSYSTEMS="core registry risk medicine esocial documents finance"
CHECKS="campos-texto campos-maiusc protegido fora-da-base sem-passeio pastas"
# The shared pieces of a subsystem: drawing, printing, code tables and search
# helpers that screens and data modules both use. Every other folder holds screens.
SHARED_FOLDERS="comum pesquisas tabelasesocial audiograma impressao"

library_files() {
  find "$1" -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null |
    grep -vE '/(tests|testing|bench|fuzz)/' | sort || true
}

count_matches() { # regex, files...
  local re="$1"
  shift
  [ $# -gt 0 ] || {
    echo 0
    return
  }
  { grep -ohE "$re" "$@" 2>/dev/null || true; } | wc -l | tr -d ' '
}

# The test files that walk the program (the walk harness or a fixture on it).
walk_files=$(grep -rlE 'PasseioPrograma|core/testing/passeio\.h' --include='*.cpp' --include='*.h' \
  core registry risk medicine esocial documents finance app 2>/dev/null |
  grep -E '/tests/|/testing/' | sort || true)

# Every class's direct base, over the whole client: "Derived Base" a line.
bases=$(find core registry risk medicine esocial documents finance app -type f -name '*.h' 2>/dev/null |
  grep -vE '/(tests|testing)/' | xargs -r cat |
  grep -oE '^[[:space:]]*class[[:space:]]+[A-Za-z0-9_]+[[:space:]]*(final[[:space:]]*)?:[[:space:]]*public[[:space:]]+[A-Za-z0-9_:]+' |
  sed -E 's/^[[:space:]]*class[[:space:]]+([A-Za-z0-9_]+)[[:space:]]*(final[[:space:]]*)?:[[:space:]]*public[[:space:]]+([A-Za-z0-9_:]+)/\1 \3/' |
  sed -E 's/ [A-Za-z0-9_]+::/ /g' | sort -u || true)

count_off_base() { # files of one subsystem
  [ $# -gt 0 ] || {
    echo 0
    return
  }
  local classes
  classes=$(grep -ohE '^[[:space:]]*class[[:space:]]+[A-Za-z0-9_]+[[:space:]]*(final[[:space:]]*)?:[[:space:]]*public' "$@" 2>/dev/null |
    sed -E 's/^[[:space:]]*class[[:space:]]+([A-Za-z0-9_]+).*/\1/' | sort -u || true)
  awk -v classes="$classes" '
    { base[$1] = $2 }
    END {
      n = split(classes, c, "\n"); total = 0
      for (i = 1; i <= n; i++) {
        k = c[i]; if (k == "" || k == "TfrmPadraoFilho" || k == "TfrmPadraoManut" || k == "TfrmPadraoEscolha") continue
        manut = 0; filho = 0; depth = 0
        for (x = base[k]; x != "" && depth < 32; x = base[x]) {
          if (x == "TfrmPadraoFilho" || x == "TfrmPadraoEscolha") filho = 1
          if (x == "TfrmPadraoManut") manut = 1
          depth++
        }
        if (manut && !filho) total++
      }
      print total
    }' <<<"$bases"
}

count_unwalked() { # subsystem
  local s="$1" n=0 c
  for c in $(grep -rhoE 'RegistraTela<[A-Za-z0-9_:]+>' "$s" --include='*.cpp' 2>/dev/null |
    sed -E 's/RegistraTela<([A-Za-z0-9_]+::)*([A-Za-z0-9_]+)>/\2/' | sort -u); do
    local nome="${c#T}"
    # shellcheck disable=SC2086
    if [ -z "$walk_files" ] || ! grep -qE "\\b$c\\b|\"$nome\"" $walk_files; then
      n=$((n + 1))
    fi
  done
  echo "$n"
}

count_folder_order() { # subsystem, files...
  local s="$1"
  shift
  [ $# -gt 0 ] || {
    echo 0
    return
  }
  awk -v s="$s" -v shared="$SHARED_FOLDERS" '
    function tier(folder) {
      if (folder == "catalog") return 1
      if (folder == "datamodules") return 2
      if (folder in sh) return 3
      return 4
    }
    BEGIN { n = split(shared, x, " "); for (i = 1; i <= n; i++) sh[x[i]] = 1; bad = 0 }
    FNR == 1 { split(FILENAME, p, "/"); from = (FILENAME ~ "^" s "/[^/]+/") ? p[2] : "" }
    /^[ \t]*#[ \t]*include[ \t]*"/ {
      if (from == "") next                      # the entry point stands above all
      line = $0; sub(/^[ \t]*#[ \t]*include[ \t]*"/, "", line); sub(/".*$/, "", line)
      split(line, q, "/"); if (q[1] != s || q[3] == "") next
      if (q[2] == from) next
      if (tier(q[2]) > tier(from)) bad++
    }
    END { print bad }' "$@"
}

declare -A count
for s in $SUBSYSTEMS; do
  mapfile -t files < <(library_files "$s")
  if [ "$s" = core ]; then
    # core's own folder order is the layering check's.
    count[$s pastas]=0
  else
    count[$s pastas]=$(count_folder_order "$s" "${files[@]}")
  fi
  count[$s campos-texto]=$(count_matches '(FieldByName|FindField)\((QStringLiteral\()?u?"' "${files[@]}")
  # The program's own settings ("QUILVANE_...") are environment names, not fields.
  if [ ${#files[@]} -gt 0 ]; then
    count[$s campos-maiusc]=$({ grep -ohE '"[A-Z]{3}[A-Z0-9_]{3,}"' "${files[@]}" 2>/dev/null || true; } |
      { grep -v '^"QUILVANE_' || true; } | wc -l | tr -d ' ')
  else
    count[$s campos-maiusc]=0
  fi
  if [ ${#files[@]} -gt 0 ]; then
    count[$s protegido]=$(awk '
      /connect\(/ { open = 1; stmt = "" }
      open { stmt = stmt $0; if ($0 ~ /;[ \t]*$/) { if (stmt ~ /Protegido\(/ && stmt ~ /(clicked|triggered)/) n++; open = 0 } }
      END { print n + 0 }' "${files[@]}")
  else
    count[$s protegido]=0
  fi
  count[$s fora-da-base]=$(count_off_base "${files[@]}")
  count[$s sem-passeio]=$(count_unwalked "$s")
done

if [ "$mode" = counts ]; then
  echo "# subsystem check ceiling (scripts/check-ratchets.sh)"
  for s in $SUBSYSTEMS; do
    for c in $CHECKS; do
      echo "$s $c ${count[$s $c]}"
    done
  done
  exit 0
fi

ceilings="$root/scripts/ratchets.txt"
if [ ! -f "$ceilings" ]; then
  echo "check-ratchets: no $ceilings (scripts/check-ratchets.sh --counts writes one)" >&2
  exit 1
fi
declare -A ceiling
while read -r s c n; do
  case "$s" in "" | "#"*) continue ;; esac
  ceiling[$s $c]=$n
done <"$ceilings"

bad=0
for s in $SUBSYSTEMS; do
  for c in $CHECKS; do
    have=${count[$s $c]}
    max=${ceiling[$s $c]:-0}
    if [ "$have" -gt "$max" ]; then
      echo "$s $c: $have, above its ceiling $max (scripts/ratchets.txt); scripts/check-ratchets.sh says what each count is"
      bad=$((bad + 1))
    elif [ "$have" -lt "$max" ]; then
      echo "$s $c: $have, below its ceiling $max: lower the ceiling in scripts/ratchets.txt to $have"
      bad=$((bad + 1))
    fi
  done
done
if [ "$bad" -gt 0 ]; then
  exit 1
fi
echo "check-ratchets: every count at its ceiling"
