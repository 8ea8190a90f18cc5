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
#   fora-da-base    row dialogs (classes that stand on TfrmPadraoManut, directly
#                   or through bases of their own, among several bases too,
#                   declared in headers or .cpp files, heads wrapped over lines)
#                   that do not stand on the row-dialog base TfrmPadraoFilho
#                   (pick lists that save nothing stand on TfrmPadraoEscolha and
#                   are not row dialogs)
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

# Every count comes from one awk pass over the files (a tree's check starts a
# handful of processes, not one per file or per screen).
# shellcheck disable=SC2086
mapfile -t lib < <(find $SUBSYSTEMS -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null |
  grep -vE '/(tests|testing|bench|fuzz)/' | LC_ALL=C sort || true)
# The .cpp files where screens are registered (tests included, as a walk's own
# registrations count).
# shellcheck disable=SC2086
mapfile -t registering < <(find $SUBSYSTEMS -type f -name '*.cpp' 2>/dev/null | LC_ALL=C sort || true)
# The test files that walk the program (the walk harness or a fixture on it).
mapfile -t walks < <(grep -rlE 'PasseioPrograma|core/testing/passeio\.h' --include='*.cpp' --include='*.h' \
  core registry risk medicine esocial documents finance app 2>/dev/null |
  grep -E '/tests/|/testing/' | LC_ALL=C sort || true)
# Every class's bases, over the whole client's headers (and, with the library
# files above, its .cpp files).
mapfile -t headers < <(find core registry risk medicine esocial documents finance app -type f -name '*.h' 2>/dev/null |
  grep -vE '/(tests|testing)/' | LC_ALL=C sort || true)

declare -A count
while read -r s c n; do
  count[$s $c]=$n
done < <(
  {
    printf 'L\t%s\n' "${lib[@]+"${lib[@]}"}"
    printf 'R\t%s\n' "${registering[@]+"${registering[@]}"}"
    printf 'W\t%s\n' "${walks[@]+"${walks[@]}"}"
    printf 'H\t%s\n' "${headers[@]+"${headers[@]}"}"
  } | awk -F'\t' -v subsystems="$SUBSYSTEMS" -v shared="$SHARED_FOLDERS" '
    function count_keyed(line,    n) {
      n = 0
      while (match(line, /(FieldByName|FindField)\((QStringLiteral\()?u?"/)) { n++; line = substr(line, RSTART + RLENGTH) }
      return n
    }
    function count_caps(line,    n, m) {
      n = 0
      while (match(line, /"[A-Z][A-Z][A-Z][A-Z0-9_][A-Z0-9_][A-Z0-9_][A-Z0-9_]*"/)) {
        m = substr(line, RSTART, RLENGTH)
        if (substr(m, 1, 10) != "\"QUILVANE_") n++
        line = substr(line, RSTART + RLENGTH)
      }
      return n
    }
    # A class head, fed line by line: "class Name ... : bases {" possibly over a
    # few lines. 1 when one with bases ended here, its name in hname and its
    # bases (names only, blank-separated) in hbases.
    function head(line,    t) {
      if (hpend == "") {
        if (line !~ /^[ \t]*class[ \t]+[A-Za-z_][A-Za-z0-9_]*/) return 0
        hpend = line; hlines = 1
      } else {
        hpend = hpend " " line; hlines++
      }
      if (hpend !~ /[{;]/ && hlines < 4) return 0
      t = hpend; hpend = ""
      return parsehead(t)
    }
    function parsehead(t,    rest, n, parts, i, b) {
      sub(/[{;].*$/, "", t)
      gsub(/::/, "##", t)
      if (index(t, ":") == 0) return 0
      hname = t; sub(/^[ \t]*class[ \t]+/, "", hname); sub(/[^A-Za-z0-9_].*$/, "", hname)
      rest = substr(t, index(t, ":") + 1)
      while (match(rest, /<[^<>]*>/)) rest = substr(rest, 1, RSTART - 1) substr(rest, RSTART + RLENGTH)
      n = split(rest, parts, ",")
      hbases = ""
      for (i = 1; i <= n; i++) {
        b = parts[i]; sub(/^[ \t]+/, "", b)
        while (b ~ /^(public|protected|private|virtual)[ \t]/) { sub(/^[a-z]+[ \t]+/, "", b); sub(/^[ \t]+/, "", b) }
        sub(/[^A-Za-z0-9_#].*$/, "", b); sub(/^.*##/, "", b)
        if (b != "") hbases = hbases " " b
      }
      return hname != "" && hbases != ""
    }
    function addbases(d, list,    n, x, i) {
      n = split(list, x, " ")
      for (i = 1; i <= n; i++)
        if (index(" " base[d] " ", " " x[i] " ") == 0) base[d] = base[d] " " x[i]
    }
    function tier(folder) {
      if (folder == "catalog") return 1
      if (folder == "datamodules") return 2
      if (folder in sh) return 3
      return 4
    }
    # true when the walks name the class as a word or the screen by its quoted name
    function walked(c,    q, i) {
      if (c in words) return 1
      q = "\"" substr(c, 2) "\""
      for (i = 1; i <= nchunks; i++)
        if (index(chunk[i], q)) return 1
      return 0
    }
    BEGIN {
      ns = split(subsystems, subs, " ")
      for (i = 1; i <= ns; i++) {
        insub[subs[i]] = 1
        for (k = 1; k <= 6; k++) cnt[subs[i], k] = 0
      }
      n = split(shared, x, " "); for (i = 1; i <= n; i++) sh[x[i]] = 1
    }
    # 1 campos-texto, 2 campos-maiusc, 3 protegido, 4 fora-da-base, 5 sem-passeio, 6 pastas
    $1 == "L" {
      f = $2; split(f, p, "/"); s = p[1]
      if (s != lasts) { open = 0; stmt = ""; lasts = s }
      from = (f ~ ("^" s "/[^/]+/")) ? p[2] : ""
      hpend = ""
      while ((getline line < f) > 0) {
        cnt[s, 1] += count_keyed(line)
        cnt[s, 2] += count_caps(line)
        if (line ~ /connect\(/) { open = 1; stmt = "" }
        if (open) {
          stmt = stmt line
          if (line ~ /;[ \t]*$/) { if (stmt ~ /Protegido\(/ && stmt ~ /(clicked|triggered)/) cnt[s, 3]++; open = 0 }
        }
        if (s != "core" && from != "" && line ~ /^[ \t]*#[ \t]*include[ \t]*"/) {
          inc = line; sub(/^[ \t]*#[ \t]*include[ \t]*"/, "", inc); sub(/".*$/, "", inc)
          split(inc, q, "/")
          if (q[1] == s && q[3] != "" && q[2] != from && tier(q[2]) > tier(from)) cnt[s, 6]++
        }
        if (head(line)) {
          k = hname
          addbases(k, hbases)
          if (!((s, k) in defined)) { defined[s, k] = 1; ndef[s]++; def[s, ndef[s]] = k }
        }
      }
      close(f)
      next
    }
    $1 == "R" {
      f = $2; split(f, p, "/"); s = p[1]
      while ((getline line < f) > 0)
        while (match(line, /RegistraTela<[A-Za-z0-9_:]+>/)) {
          k = substr(line, RSTART + 13, RLENGTH - 14); sub(/^.*::/, "", k)
          line = substr(line, RSTART + RLENGTH)
          if (!((s, k) in registered)) { registered[s, k] = 1; nreg[s]++; reg[s, nreg[s]] = k }
        }
      close(f)
      next
    }
    $1 == "W" {
      f = $2; haswalks = 1
      while ((getline line < f) > 0) {
        # the text is kept in pieces of whole lines: one long string grown a
        # line at a time would be copied at every line
        if (nchunks == 0 || length(chunk[nchunks]) > 65536) chunk[++nchunks] = line
        else chunk[nchunks] = chunk[nchunks] "\n" line
        nw = split(line, w, /[^A-Za-z0-9_]+/)
        for (i = 1; i <= nw; i++) words[w[i]] = 1
      }
      close(f)
      next
    }
    $1 == "H" {
      f = $2
      hpend = ""
      while ((getline line < f) > 0)
        if (head(line)) addbases(hname, hbases)
      close(f)
      next
    }
    END {
      for (i = 1; i <= ns; i++) {
        s = subs[i]
        for (j = 1; j <= ndef[s]; j++) {
          k = def[s, j]
          if (k == "TfrmPadraoFilho" || k == "TfrmPadraoManut" || k == "TfrmPadraoEscolha") continue
          # every base it stands on, through the bases of its bases
          manut = 0; filho = 0; nq = 0; walk++
          nb = split(base[k], x, " "); for (b = 1; b <= nb; b++) queue[++nq] = x[b]
          for (h = 1; h <= nq && h <= 512; h++) {
            y = queue[h]
            if ((walk, y) in seen) continue
            seen[walk, y] = 1
            if (y == "TfrmPadraoFilho" || y == "TfrmPadraoEscolha") filho = 1
            if (y == "TfrmPadraoManut") manut = 1
            if (y in base) { nb = split(base[y], x, " "); for (b = 1; b <= nb; b++) queue[++nq] = x[b] }
          }
          if (manut && !filho) cnt[s, 4]++
        }
        for (j = 1; j <= nreg[s]; j++)
          if (!haswalks || !walked(reg[s, j])) cnt[s, 5]++
        if (s == "core") cnt[s, 6] = 0
        print s, "campos-texto", cnt[s, 1]
        print s, "campos-maiusc", cnt[s, 2]
        print s, "protegido", cnt[s, 3]
        print s, "fora-da-base", cnt[s, 4]
        print s, "sem-passeio", cnt[s, 5]
        print s, "pastas", cnt[s, 6]
      }
    }'
)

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
