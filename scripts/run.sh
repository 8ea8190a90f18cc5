#!/usr/bin/env bash
# Installs what is missing, builds, starts the local stand-ins (application
# server with the demo database, token-login API, management API over HTTPS with
# the test authority), writes a CONFIG.INI beside the client that points at
# them, and runs the client. Demo login: demo / demo123.
#
# Without a display the client runs under Xvfb for QUILVANE_RUN_SECONDS (20 by
# default) and leaves a screenshot of its login form; the script says where.
#
# Ports (environment): QUILVANE_HTTP_PORT (1213), QUILVANE_TOKEN_PORT (18080),
# QUILVANE_MANAGEMENT_PORT (18443), QUILVANE_NFSE_PORT (18445, the municipal NFS-e service), QUILVANE_CEP_PORT (1215, postal codes), QUILVANE_INSTALLER_PORT (1217,
# the installer web server the updater downloads from), QUILVANE_STORAGE_PORT (1219, the object storage of
# the stored files), QUILVANE_SMTP_PORT (1587, the SMTP server with STARTTLS; each message it
# receives lands in QUILVANE_RUN_DIR/emails as a .eml file). State (database, logs, screenshot) goes to
# QUILVANE_RUN_DIR (default ./build/run).
#
# The installer stand-in serves the client just built as version QUILVANE_UPDATE_VERSION
# (1.0.0.1 by default); when that variable is given, the application server reports it too,
# so that the client offers the update at login and the updater fetches and installs it.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/deps.sh"
"$here/scripts/build.sh"
build="${QUILVANE_BUILD_DIR:-$here/build}"
bin="$build/bin"
state="${QUILVANE_RUN_DIR:-$build/run}"
mkdir -p "$state"

http_port="${QUILVANE_HTTP_PORT:-1213}"
token_port="${QUILVANE_TOKEN_PORT:-18080}"
mgmt_port="${QUILVANE_MANAGEMENT_PORT:-18443}"
cep_port="${QUILVANE_CEP_PORT:-1215}"
installer_port="${QUILVANE_INSTALLER_PORT:-1217}"
storage_port="${QUILVANE_STORAGE_PORT:-1219}"
smtp_port="${QUILVANE_SMTP_PORT:-1587}"
cnpj_port="${QUILVANE_CNPJ_PORT:-1221}"
esocial_port="${QUILVANE_ESOCIAL_PORT:-18444}"
nfse_port="${QUILVANE_NFSE_PORT:-18445}"
update_version="${QUILVANE_UPDATE_VERSION:-1.0.0.1}"
appserver_extra=()
if [ -n "${QUILVANE_UPDATE_VERSION:-}" ]; then
  appserver_extra+=(--service-version "$QUILVANE_UPDATE_VERSION")
fi
# The DataSnap authentication of this run: made up here, handed to both sides
# (the client reads it from QUILVANE_DATASNAP_USUARIO / QUILVANE_DATASNAP_SENHA).
ds_user="quilvane"
ds_password="$(head -c 18 /dev/urandom | base64 | tr -d '/+=')"
# The SMTP account of this run, made up the same way; the stand-in reads the
# password from a file only this user can read.
smtp_user="demo@quilvane.local"
smtp_password="$(head -c 18 /dev/urandom | base64 | tr -d '/+=')"
(umask 077 && printf '%s' "$smtp_password" >"$state/smtp-senha")

# The eSocial services' client authority of this run and the demo núcleo's A1
# certificate (CNPJ 11222333000181) it signs: the password is made up here (at most
# 20 characters, the núcleo's password field) and kept in a file only this user
# can read; the private keys live in the PFX file only. The demo núcleo's NFS-e
# record points at it and at the NFS-e folders of this run ($state/nfse).
esocial_dir="$state/esocial"
mkdir -p "$esocial_dir"
esocial_password="$(head -c 15 /dev/urandom | base64 | tr -d '/+=')"
(
  umask 077
  cd "$esocial_dir"
  rm -f ac.key nucleo.key nucleo.csr
  openssl req -x509 -newkey rsa:2048 -nodes -keyout ac.key -out ac.pem -days 30 \
    -subj "/CN=AC Teste eSocial Quilvane" >/dev/null 2>&1
  openssl req -newkey rsa:2048 -nodes -keyout nucleo.key -out nucleo.csr \
    -subj "/CN=NUCLEO DEMONSTRACAO:11222333000181" >/dev/null 2>&1
  openssl x509 -req -in nucleo.csr -CA ac.pem -CAkey ac.key -set_serial "0x$(head -c 8 /dev/urandom | od -An -tx1 | tr -d ' \n')" \
    -days 30 -out nucleo.pem >/dev/null 2>&1
  printf '%s' "$esocial_password" >nucleo-senha
  openssl pkcs12 -export -inkey nucleo.key -in nucleo.pem -certfile ac.pem -out nucleo.pfx \
    -passout file:nucleo-senha
  rm -f ac.key nucleo.key nucleo.csr
)

pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
}
trap cleanup EXIT INT TERM

wait_port() {
  for _ in $(seq 1 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    sleep 0.1
  done
  echo "Nothing listens on port $1; see $state/*.log" >&2
  return 1
}

"$bin/quilvane-appserver" --host 127.0.0.1 --port "$http_port" --tcp-port -1 \
  --db "$state/quilvane-demo.db" --demo --user "$ds_user" --password "$ds_password" \
  --cep-url "http://127.0.0.1:$cep_port/" --storage-dir "$state/armazenamento/principal" "${appserver_extra[@]}" \
  --demo-nfse-dir "$state/nfse" --demo-nfse-pfx "$esocial_dir/nucleo.pfx" --demo-nfse-senha "$esocial_dir/nucleo-senha" \
  >"$state/appserver.log" 2>&1 &
pids+=($!)
"$bin/quilvane-tokenapi-standin" --port "$token_port" >"$state/tokenapi.log" 2>&1 &
pids+=($!)
"$bin/cep-standin" "$cep_port" >"$state/cep.log" 2>&1 &
pids+=($!)
# The federal revenue's CNPJ query (captcha and answer page) for "Novo" of the registries.
"$bin/cnpj-standin" "$cnpj_port" >"$state/cnpj.log" 2>&1 &
pids+=($!)
# Stored files: the application server writes into the main bucket's folder.
"$bin/storage-standin" "$state/armazenamento/principal" "$state/armazenamento/empresas" "$storage_port" \
  >"$state/storage.log" 2>&1 &
pids+=($!)
"$bin/quilvane-smtp-standin" --port "$smtp_port" --cert "$here/server/testca/server.pem" \
  --key "$here/server/testca/server.key" --usuario "$smtp_user" --senha-arquivo "$state/smtp-senha" \
  --pasta "$state/emails" >"$state/smtp.log" 2>&1 &
pids+=($!)
# A copy: the update replaces the served client in build/bin.
cp "$bin/Quilvane" "$state/Quilvane.ex_"
"$bin/quilvane-installer-standin" --port "$installer_port" --publica "$update_version=$state/Quilvane.ex_" \
  >"$state/installer.log" 2>&1 &
pids+=($!)
cat >"$state/customers.json" <<EOF
{"11222333000181": {"serHost": "127.0.0.1", "cliCodigo": 1, "serPorta": 211, "msgErro": "",
                    "status": true, "cNPJ": "", "serProtocolo": "http", "serPortaHTTP": $http_port}}
EOF
"$bin/quilvane-management-standin" --port "$mgmt_port" --customers "$state/customers.json" \
  --cert "$here/server/testca/server.pem" --key "$here/server/testca/server.key" \
  >"$state/management.log" 2>&1 &
pids+=($!)
# The eSocial web services: the núcleo's certificate may send for any employer of the demo.
rm -f "$esocial_dir/servicos.ini"
"$bin/quilvane-esocial-standin" --port "$esocial_port" --cert "$here/server/testca/server.pem" \
  --key "$here/server/testca/server.key" --ac-clientes "$esocial_dir/ac.pem" \
  --tabela "$esocial_dir/servicos.ini" --procuracao "11222333000181=*" >"$state/esocial.log" 2>&1 &
pids+=($!)
# The municipal NFS-e web service (ABRASF 2.02, Guarulhos 3518800): the same
# client authority, so the núcleo's certificate above signs and authenticates the
# RPS batches. The INI files pointing at it go to $state/nfse/ArqINI (the shipped
# ones point at port 18445).
mkdir -p "$state/nfse"
"$bin/quilvane-nfse-standin" --port "$nfse_port" --cert "$here/server/testca/server.pem" \
  --key "$here/server/testca/server.key" --ac-clientes "$esocial_dir/ac.pem" \
  --ini "$state/nfse/ArqINI" >"$state/nfse.log" 2>&1 &
pids+=($!)
# The bank's collection: a remittance saved into $state/banco/remessa is
# answered with its return in $state/banco/retorno (every title liquidated).
mkdir -p "$state/banco/remessa" "$state/banco/retorno"
"$bin/quilvane-bank-standin" --pasta "$state/banco" >"$state/banco.log" 2>&1 &
pids+=($!)
wait_port "$http_port"
wait_port "$token_port"
wait_port "$mgmt_port"
wait_port "$cep_port"
wait_port "$installer_port"
wait_port "$storage_port"
wait_port "$smtp_port"
wait_port "$cnpj_port"
wait_port "$esocial_port"
wait_port "$nfse_port"
for _ in $(seq 1 50); do [ -f "$esocial_dir/servicos.ini" ] && break; sleep 0.1; done

# The client's settings. Without CONFIG.INI the client provisions itself from
# the management API (CNPJ 11222333000181).
cat >"$bin/CONFIG.INI" <<EOF
[SERVIDOR]
HOST=127.0.0.1
PROTOCOLO=http
PORTA=211
PORTAHTTP=$http_port
URLAPI=http://127.0.0.1:$token_port

[CLIENTE]
CODIGO=1
EOF
export QUILVANE_API_GERENCIAMENTO="https://localhost:$mgmt_port/"
export QUILVANE_CA_BUNDLE="$here/server/testca/ca.pem"
export QUILVANE_URL_INSTALADOR="http://127.0.0.1:$installer_port/"
export QUILVANE_DATASNAP_USUARIO="$ds_user" QUILVANE_DATASNAP_SENHA="$ds_password"
export QUILVANE_ARMAZENAMENTO_PRINCIPAL="http://127.0.0.1:$storage_port/principal/"
export QUILVANE_ARMAZENAMENTO_EMPRESAS="http://127.0.0.1:$storage_port/empresas/"
export QUILVANE_SMTP_HOST="localhost" QUILVANE_SMTP_PORTA="$smtp_port" QUILVANE_SMTP_USUARIO="$smtp_user"
export QUILVANE_SMTP_SENHA="$smtp_password" QUILVANE_SMTP_REMETENTE="$smtp_user"
export QUILVANE_URL_CONSULTA_CNPJ="http://127.0.0.1:$cnpj_port/"
export QUILVANE_ESOCIAL_SERVICOS="$esocial_dir/servicos.ini"

echo "Application server: http://127.0.0.1:$http_port/datasnap/ (log $state/appserver.log)"
echo "Login: demo / demo123"
echo "E-mails sent by the client land in $state/emails"
echo "eSocial: the núcleo's A1 certificate is $esocial_dir/nucleo.pfx (password in $esocial_dir/nucleo-senha)"
echo "NFS-e: https://localhost:$nfse_port/nfse/abrasf, the same certificate; INI files in $state/nfse/ArqINI"
echo "Bank: save remittances into $state/banco/remessa; their returns appear in $state/banco/retorno"
if [ -z "${DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  shot="$state/login.png"
  rm -f "$shot"
  echo "No display: running the client under Xvfb for ${QUILVANE_RUN_SECONDS:-20} s."
  QUILVANE_CAPTURA="$shot" QUILVANE_CAPTURA_MS=2500 \
    timeout "${QUILVANE_RUN_SECONDS:-20}" xvfb-run -a -s "-screen 0 1280x800x24" "$bin/Quilvane" || true
  if [ -f "$shot" ]; then
    echo "Screenshot of the login form: $shot"
  else
    echo "No screenshot was taken; see the output above." >&2
  fi
  exit 0
fi
"$bin/Quilvane"
