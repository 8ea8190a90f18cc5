/*
 * Fills the connection's parameters from CONFIG.INI or, failing that, from the management API by
 * CNPJ. ConfiguraConexao drives this and leaves the parameters alone once Sessao.CliCodigo is
 * above 0. CFG.CONFIG supplies just the CNPJ for a new request; the host and port stored in it are
 * not read back here. ValidarCliente makes that request, and what it throws passes through
 * ConfiguraConexao to the caller. The overrides for folder, address and dialog are process-wide
 * and are looked up at each call, so they must be set before the connect.
 */
#include "core/config/configuracao.h"
#include "platform/sys/error.h"

#include "core/config/validaclientecnpj.h"
#include "core/session/aplicacao.h"
#include "core/session/qvconnectionconfig.h"
#include "core/session/restconnection.h"
#include "core/session/sessao.h"
#include "core/util/arquivos.h"
#include "core/util/mensagens.h"
#include "platform/io/ini.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <stdexcept>

namespace qv::core {

namespace {

QString g_pasta;
QString g_api;
std::function<bool(QString&)> g_solicitaCNPJ;

QString caminho(const QString& nome)
{
    return QDir(PastaExecutavel()).filePath(nome);
}

} // namespace

// Without an override this needs a living QCoreApplication, from which Qt works out the path.
QString PastaExecutavel()
{
    return g_pasta.isEmpty() ? QCoreApplication::applicationDirPath() : g_pasta;
}

void DefinePastaExecutavel(const QString& pasta)
{
    g_pasta = pasta;
}

// The override wins and is returned as given. The variable is trimmed, so one holding just blanks
// counts as not set.
QString EnderecoAPIGerenciamento()
{
    if (!g_api.isEmpty())
        return g_api;
    return qEnvironmentVariable("QUILVANE_API_GERENCIAMENTO").trimmed();
}

void DefineEnderecoAPIGerenciamento(const QString& endereco)
{
    g_api = endereco;
}

void ConfiguraConexao(ParametrosConexao& conexao)
{
    // 1. Once the customer code is known the first connect's parameters stay.
    if (Sessao.CliCodigo > 0)
        return;
    // Drops a negative code left by an earlier attempt, so a failure before the file is read does
    // not keep it.
    Sessao.CliCodigo = 0;

    // 2. CONFIG.INI
    const QString config = caminho(QStringLiteral("CONFIG.INI"));
    if (QFileInfo::exists(config)) {
        qv::io::IniFile ini(config);
        conexao.HostName = ini.value(QStringLiteral("SERVIDOR"), QStringLiteral("HOST"));
        if (ini.value(QStringLiteral("SERVIDOR"), QStringLiteral("PROTOCOLO")).isEmpty()) {
            bool ok = false;
            int porta = ini.value(QStringLiteral("SERVIDOR"), QStringLiteral("PORTA"), QStringLiteral("0")).toInt(&ok);
            if (!ok)
                porta = 0;
            ini.setValue(QStringLiteral("SERVIDOR"), QStringLiteral("PROTOCOLO"), QStringLiteral("tcp/ip"));
            // PORTA=211 gives PORTAHTTP=1211; a PORTA that is missing or not a number counts as 0
            // and gives 1000.
            ini.setValue(QStringLiteral("SERVIDOR"), QStringLiteral("PORTAHTTP"), QString::number(porta + 1000));
            ini.save();
        }
        // The comparison is case-sensitive: "HTTP" takes the tcp/ip branch. A protocol just
        // written above is read back here as tcp/ip.
        if (ini.value(QStringLiteral("SERVIDOR"), QStringLiteral("PROTOCOLO")) == QLatin1String("http")) {
            conexao.CommunicationProtocol = QStringLiteral("http");
            conexao.Port = ini.value(QStringLiteral("SERVIDOR"), QStringLiteral("PORTAHTTP"));
        } else {
            conexao.CommunicationProtocol = QStringLiteral("tcp/ip");
            conexao.Port = ini.value(QStringLiteral("SERVIDOR"), QStringLiteral("PORTA"));
        }
        bool ok = false;
        const int codigo
            = ini.value(QStringLiteral("CLIENTE"), QStringLiteral("CODIGO"), QStringLiteral("0")).toInt(&ok);
        Sessao.CliCodigo = ok ? codigo : 0;
        // Set even when the file proves incomplete below; provisioning itself never sets this URL.
        TQVConnectionConfig::GetInstance().SetURL(
            ini.value(QStringLiteral("SERVIDOR"), QStringLiteral("URLAPI"), QStringLiteral("http://localhost")));
        // Code 0 is accepted, also when CODIGO is missing or not a number; a negative code, an
        // empty host or an empty port falls through to provisioning.
        if (Sessao.CliCodigo >= 0 && !conexao.HostName.isEmpty() && !conexao.Port.isEmpty())
            return;
    }

    // 3. Provisioning by CNPJ.
    QString cnpj;
    const QString cfg = caminho(QStringLiteral("CFG.CONFIG"));
    if (QFileInfo::exists(cfg)) {
        try {
            cnpj = TParametroConexao::LoadFromFile(cfg)->CNPJ();
        } catch (...) {
            cnpj.clear(); // an unreadable file holds no CNPJ
        }
    }
    if (cnpj.isEmpty() && !SolicitaCNPJ(cnpj)) {
        MensagemErro(QStringLiteral("Dados do Cliente informado incorretamente"), QStringLiteral("Atenção"));
        Aplicacao::Terminate();
        return;
    }
    // A refusal throws here, before the save, so the CFG.CONFIG already on disk stays as it was.
    const std::unique_ptr<TParametroConexao> p = TValidaCliente::ValidarCliente(cnpj);
    p->SaveToFile(cfg);
    conexao.HostName = p->SerHost();
    if (p->SerProtocolo() == QLatin1String("http")) {
        conexao.CommunicationProtocol = QStringLiteral("http");
        conexao.Port = QString::number(p->SerPortaHTTP());
    } else {
        conexao.CommunicationProtocol = QStringLiteral("tcp/ip");
        conexao.Port = QString::number(p->SerPorta());
    }
    Sessao.CliCodigo = p->CliCodigo();
}

bool SolicitaCNPJ(QString& pCNPJ)
{
    if (g_solicitaCNPJ)
        return g_solicitaCNPJ(pCNPJ);
    TfrmValidaClienteCNPJ dlg;
    const bool ok = dlg.exec() == QDialog::Accepted;
    if (ok)
        pCNPJ = dlg.CNPJ();
    return ok;
}

void DefineSolicitaCNPJ(std::function<bool(QString&)> substituto)
{
    g_solicitaCNPJ = std::move(substituto);
}

} // namespace qv::core

std::unique_ptr<TParametroConexao> TValidaCliente::ValidarCliente(const QString& pCNPJ)
{
    const QString base = qv::core::EnderecoAPIGerenciamento();
    if (base.isEmpty())
        throw std::runtime_error(QStringLiteral("O endereço da API de gerenciamento não está configurado. "
                                                "Defina a variável de ambiente QUILVANE_API_GERENCIAMENTO.")
                                     .toStdString());
    TRestConnection rest;
    rest.BaseURL = base;
    rest.Resource = QStringLiteral("v1/management/quilvaneconfig");
    rest.RaiseOnErro500 = false;
    rest.AddGetParams(QStringLiteral("cnpj"), pCNPJ);
    rest.Execute(TRestConnection::Metodo::GET);
    // The body becomes the error text as it stands; an empty body with status 404 gives "HTTP
    // 404".
    if (rest.HTTPCode() != 200) {
        QString texto = rest.Content().trimmed();
        if (texto.isEmpty())
            texto = QStringLiteral("HTTP %1").arg(rest.HTTPCode());
        throw qv::sys::Error(texto, qv::sys::ErrorCategory::Server);
    }
    auto p = TParametroConexao::FromJson(rest.ContentBytes());
    // Overwrites the answer's own CNPJ and status, which may be empty and false; the saved CNPJ is
    // what the next provisioning starts from.
    p->SetCNPJ(pCNPJ);
    p->SetStatus(true);
    return p;
}
