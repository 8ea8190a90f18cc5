#!/usr/bin/env bash
# The ratchets on this tree (every count at its ceiling) and on small trees of
# their own, each breaking one ceiling on purpose or falling below one.
set -uo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
check="$here/scripts/check-ratchets.sh"
failures=0

if ! out=$("$check" "$here" 2>&1); then
  echo "FAIL: this tree is off its ceilings:"
  echo "$out"
  failures=$((failures + 1))
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A small tree: one risk screen on the row-dialog base, registered and walked,
# a shared piece and a data module, every count 0 but the ones written below.
base_tree() {
  local t="$1"
  mkdir -p "$t/scripts" "$t/core/forms" "$t/risk/forms" "$t/risk/datamodules" "$t/risk/comum" "$t/risk/tests"
  cat >"$t/core/forms/padrao.h" <<'EOF'
class TfrmPadraoManut : public TfrmPadrao {};
class TfrmPadraoFilho : public TfrmPadraoManut {};
EOF
  cat >"$t/risk/forms/tela.h" <<'EOF'
#include "risk/comum/apoio.h"
class TfrmTela : public TfrmPadraoFilho {};
EOF
  printf '#include "risk/datamodules/modulo.h"\nvoid f() { RegistraTela<TfrmTela>(); }\n' >"$t/risk/subsistema.cpp"
  printf '#include "risk/datamodules/modulo.h"\n' >"$t/risk/comum/apoio.h"
  printf 'class TdmArqModulo {};\n' >"$t/risk/datamodules/modulo.h"
  printf 'class P : public qvtest::PasseioPrograma {};\nvoid g() { abreTela("btn", "frmTela", {}); }\n' >"$t/risk/tests/passeio_test.cpp"
  "$check" --counts "$t" >"$t/scripts/ratchets.txt"
}

# file | line appended to it | expected: ok, or a text the failure names
cases=(
  "risk/forms/tela.cpp|auto v = ds->FieldByName(\"ANACODIGO\");|risk campos-texto: 1, above its ceiling 0"
  "risk/forms/tela.cpp|auto v = ds->FieldByName(QStringLiteral(\"ANANOME\"));|risk campos-texto: 1, above its ceiling 0"
  "risk/forms/tela.cpp|auto v = De(catalogo::ArqAnaliseRisco::cdsAnalise::ANACODIGO);|ok"
  "medicine/exames/a.cpp|auto n = QStringLiteral(\"FUNCODIGO\");|medicine campos-maiusc: 1, above its ceiling 0"
  "medicine/exames/a.cpp|auto n = QStringLiteral(\"Atenção\");|ok"
  "risk/forms/tela.cpp|connect(btnGravar, &QPushButton::clicked, this, [this] { Protegido([this] { Grava(); }); });|risk protegido: 1, above its ceiling 0"
  "risk/forms/tela.cpp|connect(btnGravar, &QPushButton::clicked, this,\n    [this] { Protegido([this] { Grava(); }); });|risk protegido: 1, above its ceiling 0"
  "risk/forms/tela.cpp|connect(edt, &QLineEdit::editingFinished, this, [this] { Protegido([this] { Sai(); }); });|ok"
  "risk/forms/outra.h|class TfrmOutra : public TfrmPadraoManut {};|risk fora-da-base: 1, above its ceiling 0"
  "risk/forms/outra.h|class TfrmBaseParalela : public TfrmPadraoManut {};\nclass TfrmOutra : public TfrmBaseParalela {};|risk fora-da-base: 2, above its ceiling 0"
  "risk/forms/outra.h|class TfrmOutra final : public TfrmPadraoFilho {};|ok"
  "risk/forms/outra.cpp|class TfrmBaseLinha : public TfrmPadraoManut {};\nclass TfrmLinha : public TfrmBaseLinha {};|risk fora-da-base: 2, above its ceiling 0"
  "risk/forms/outra.h|class TLinha {};\nclass TfrmOutra : public TLinha, public TfrmPadraoManut {};|risk fora-da-base: 1, above its ceiling 0"
  "risk/forms/outra.h|class TfrmOutra\n    : public TfrmPadraoManut {\n};|risk fora-da-base: 1, above its ceiling 0"
  "risk/forms/outra.h|class TfrmBaseLinha : public qv::TfrmPadraoManut {};\nclass TfrmLinha final\n    : public QObjectHolder<int>, public TfrmBaseLinha {};|risk fora-da-base: 2, above its ceiling 0"
  "risk/forms/outra.h|class TLinha {};\nclass TfrmOutra : public TfrmPadraoFilho, public TLinha {};|ok"
  "risk/forms/outra.cpp|class TfrmBaseLinha : public TfrmPadraoFilho {};\nclass TfrmLinha : public TfrmBaseLinha {};|ok"
  "risk/forms/outra.h|class TfrmPadraoEscolha : public TfrmPadraoManut {};\nclass TfrmEscolha : public TfrmPadraoEscolha {};|ok"
  "risk/forms/outra.h|class TfrmPadraoEscolha : public TfrmPadraoManut {};\nclass TfrmOutra : public TfrmPadraoManut {};|risk fora-da-base: 1, above its ceiling 0"
  "risk/subsistema.cpp|void h() { RegistraTela<TfrmNaoAndada>(); }|risk sem-passeio: 1, above its ceiling 0"
  "risk/subsistema.cpp|void h() { RegistraTela<qv::risco::TfrmTela>(); }|ok"
  "risk/datamodules/modulo.cpp|#include \"risk/forms/tela.h\"|risk pastas: 1, above its ceiling 0"
  "risk/datamodules/modulo.cpp|#include \"risk/comum/apoio.h\"|risk pastas: 1, above its ceiling 0"
  "risk/comum/outro.cpp|#include \"risk/datamodules/modulo.h\"|ok"
  "risk/tests/a_test.cpp|auto v = ds->FieldByName(\"ANACODIGO\");|ok"
)

n=0
for c in "${cases[@]}"; do
  IFS='|' read -r file line expected <<<"$c"
  n=$((n + 1))
  tree="$tmp/$n"
  base_tree "$tree"
  mkdir -p "$tree/$(dirname "$file")"
  printf '%b\n' "$line" >>"$tree/$file"
  out=$("$check" "$tree" 2>&1)
  status=$?
  if [ "$expected" = ok ]; then
    if [ $status -ne 0 ]; then
      echo "FAIL: $file with '$line' should keep every ceiling; the check said:"
      echo "$out"
      failures=$((failures + 1))
    fi
  elif [ $status -eq 0 ] || ! grep -qF "$expected" <<<"$out"; then
    echo "FAIL: $file with '$line' should fail naming '$expected'; status $status, it said:"
    echo "$out"
    failures=$((failures + 1))
  fi
done

# A count that falls asks for its ceiling to be lowered.
tree="$tmp/fall"
base_tree "$tree"
printf 'auto v = ds->FieldByName("ANACODIGO");\n' >"$tree/risk/forms/tela.cpp"
"$check" --counts "$tree" >"$tree/scripts/ratchets.txt"
printf '\n' >"$tree/risk/forms/tela.cpp"
out=$("$check" "$tree" 2>&1)
if [ $? -eq 0 ] || ! grep -qF "risk campos-texto: 0, below its ceiling 1: lower the ceiling" <<<"$out"; then
  echo "FAIL: a count below its ceiling should ask for the ceiling to be lowered; it said:"
  echo "$out"
  failures=$((failures + 1))
fi

if [ $failures -gt 0 ]; then
  echo "$failures of $((n + 2)) ratchet checks failed"
  exit 1
fi
echo "$((n + 2)) passed, 0 failed"
