#!/usr/bin/env bash
# The layering check on this tree (it must pass) and on small trees of its own,
# each with one include that keeps the layering or one that breaks it.
set -uo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
check="$here/scripts/check-layering.sh"
failures=0

if ! out=$("$check" "$here" 2>&1); then
  echo "FAIL: this tree breaks its layering:"
  echo "$out"
  failures=$((failures + 1))
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# file | include line | expected: ok, or a text the failure names
cases=(
  "registry/cliente/a.cpp|#include \"core/forms/padrao.h\"|ok"
  "core/forms/a.cpp|#include \"core/util/mensagens.h\"|ok"
  "core/arquivos/a.cpp|#include \"core/forms/padrao.h\"|ok"
  "core/main/a.cpp|#include \"core/registro/telas.h\"|ok"
  "core/forms/a.cpp|#include \"moc_a.cpp\"|ok"
  "core/forms/tests/a_test.cpp|#include \"core/main/principal.h\"|ok"
  "registry/tests/a_test.cpp|#include \"medicine/subsistema.h\"|ok"
  "server/appserver/a.cpp|#include \"platform/data/dataset.h\"|ok"
  "core/session/a.cpp|#include \"core/util/mensagens.h\"|core/session/a.cpp:2: #include \"core/util/mensagens.h\" (core/session is below core/util)"
  "core/datamodules/a.cpp|  #  include \"core/main/principal.h\"|core/datamodules/a.cpp:2:"
  "core/forms/a.cpp|#include \"core/arquivos/armazenamento.h\"|(core/forms is below core/arquivos)"
  "platform/data/a.cpp|#include \"core/util/texto.h\"|(platform/ is below core/)"
  "registry/cliente/a.cpp|#include \"risk/analise/editor.h\"|(registry/ is below risk/)"
  "finance/a.cpp|#include \"app/subsistemas.h\"|(finance/ is below app/)"
  "core/novapasta/a.cpp|#include \"core/util/texto.h\"|core/novapasta is not in the order"
  "core/a.cpp|#include \"core/util/texto.h\"|core/a.cpp: core keeps its code in its folders"
  "core/util/a.cpp|#include \"core/util/tests/apoio.h\"|(library code includes test or tool code)"
  "registry/a.cpp|#include \"server/appserver/servidor.h\"|(the client does not include server/)"
  "updater/a.cpp|#include \"core/util/texto.h\"|(updater/ stands on platform/ only)"
  "registry/funcionario/a.cpp|#include \"medicine/catalog/ArqClinico.h\"|ok"
  "registry/funcionario/a.cpp|#include \"medicine/catalog/Outro.h\"|(registry/ is below medicine/)"
  "platform/data/a.cpp|#include \"core/catalog/ArqClinico.h\"|(platform/ is below core/)"
)

n=0
for c in "${cases[@]}"; do
  IFS='|' read -r file include expected <<<"$c"
  n=$((n + 1))
  tree="$tmp/$n"
  mkdir -p "$tree/$(dirname "$file")" "$tree/platform/sys"
  printf '#pragma once\n' >"$tree/platform/sys/base.h"
  mkdir -p "$tree/medicine/catalog" "$tree/core/catalog"
  printf '{}\n' >"$tree/medicine/catalog/ArqClinico.json"
  printf '{}\n' >"$tree/core/catalog/ArqClinico.json"
  printf '#include "platform/sys/base.h"\n%s\n' "$include" >"$tree/$file"
  out=$("$check" "$tree" 2>&1)
  status=$?
  if [ "$expected" = ok ]; then
    if [ $status -ne 0 ]; then
      echo "FAIL: $file with '$include' should pass; the check said:"
      echo "$out"
      failures=$((failures + 1))
    fi
  elif [ $status -eq 0 ]; then
    echo "FAIL: $file with '$include' should fail; it passed"
    failures=$((failures + 1))
  elif ! grep -qF -- "$expected" <<<"$out"; then
    echo "FAIL: $file with '$include' failed without naming '$expected':"
    echo "$out"
    failures=$((failures + 1))
  fi
done

if [ $failures -ne 0 ]; then
  echo "$failures of $((n + 1)) layering cases failed"
  exit 1
fi
echo "layering check: $((n + 1)) cases as expected"
