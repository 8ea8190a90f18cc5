#include "registry/importacao/registro.h"

#include "core/datamodules/modulodados.h"
#include "core/registro/telas.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "registry/importacao/importacaocliente.h"
#include "registry/importacao/importacaoexame.h"
#include "registry/importacao/importacaofuncionario.h"
#include "registry/importacao/importacaolocacao.h"
#include "registry/importacao/importacaoprestador.h"
#include "registry/importacao/progresso.h"

#include <QApplication>
#include <QFileDialog>
#include <QVariantMap>

namespace qv::registry {

namespace {

QString escolhePlanilhaImportacao()
{
    return importacao::EscolhePlanilha();
}

} // namespace

void ExecutarImportacaoFuncionarios(const QString& arquivo)
{
    QString retorno;
    bool ok = false;
    {
        TfrmImportacaoFuncionario janela(QApplication::activeWindow());
        janela.show();
        QApplication::processEvents();
        ok = TImportacaoFuncionario::ImportarPlanilha(
            arquivo, [&janela](const QString& m, int p, int max) { janela.AtualizarProgressoImportacao(m, p, max); },
            retorno, [&janela] { return janela.Cancelado(); });
    }
    if (ok)
        MsgInformacao(QStringLiteral("Planilha importada com sucesso."));
    else
        MsgInformacao(QStringLiteral("Problemas na importação.\r\n") + retorno);
}

void RegistraImportacoes()
{
    // The employee register's "Importar" (employee "Novo" menu): the access
    // question, the file, the progress window and the result. Out: nothing.
    qv::core::RegistraRotina(QStringLiteral("TfrmFuncionarioCadastro.ExecutarImportacao"), [] {
        if (!importacao::PodeIncluirSetorGHE()
            && !MsgConfirma(QStringLiteral("Você não possui acesso para importar Setor/Função/GHE, deseja continuar?")))
            return;
        const QString arquivo = escolhePlanilhaImportacao();
        if (!arquivo.isEmpty())
            ExecutarImportacaoFuncionarios(arquivo);
    });
    // The employee register's "Importar" of the job-history "Novo" menu: the file
    // and the result; no access right is asked.
    qv::core::RegistraRotina(QStringLiteral("TfrmFuncionarioCadastro.ImportarLocacao"), [] {
        const QString arquivo = escolhePlanilhaImportacao();
        if (arquivo.isEmpty())
            return;
        QString retorno;
        if (TImportacaoLocacao::ImportarPlanilha(Sessao.NucCodigo, arquivo, retorno))
            MsgInformacao(QStringLiteral("Planilha importada com sucesso."));
        else
            MsgInformacao(QStringLiteral("Problemas na importação.\r\n") + retorno);
    });

    // The client registry's "Importar Exames na Cliente selecionado". In:
    // USUCODIGO, CLICODIGO, NUCCODIGO, EMPCODIGO, ARQUIVO. Out: RETORNO, LOG (the
    // log's path when one was written).
    qv::core::RegistraRotinaValores(
        QStringLiteral("TImportacaoFuncionario.ImportarPlanilha.Exames"), [](QVariantMap& v) {
            QString retorno, log;
            const bool ok = ExecutaComProgresso(
                QStringLiteral("Aguarde - Realizando importação de exames"), [&](const importacao::Acompanhamento& a) {
                    return exame::TImportacaoFuncionario::ImportarPlanilha(v.value(QStringLiteral("USUCODIGO")).toInt(),
                        v.value(QStringLiteral("CLICODIGO")).toInt(), v.value(QStringLiteral("NUCCODIGO")).toInt(),
                        v.value(QStringLiteral("EMPCODIGO")).toInt(), v.value(QStringLiteral("ARQUIVO")).toString(),
                        retorno, log, a);
                });
            v.insert(QStringLiteral("RETORNO"), retorno);
            v.insert(QStringLiteral("LOG"), log);
            return ok;
        });

    // In: NUCCODIGO, USUCODIGO, ARQUIVO. Out: RETORNO.
    qv::core::RegistraRotinaValores(QStringLiteral("TImportacaoCliente.ImportarPlanilha"), [](QVariantMap& v) {
        QString retorno;
        const bool ok = ExecutaComProgresso(
            QStringLiteral("Aguarde - Realizando importação de clientes"), [&](const importacao::Acompanhamento& a) {
                return TImportacaoCliente::ImportarPlanilha(v.value(QStringLiteral("NUCCODIGO")).toInt(),
                    v.value(QStringLiteral("USUCODIGO")).toInt(), v.value(QStringLiteral("ARQUIVO")).toString(),
                    retorno, a);
            });
        v.insert(QStringLiteral("RETORNO"), retorno);
        return ok;
    });
    // In: CLICODIGO, NUCCODIGO, ARQUIVO. Out: RETORNO.
    qv::core::RegistraRotinaValores(QStringLiteral("TImportacaoPrestador.ImportarPlanilha"), [](QVariantMap& v) {
        QString retorno;
        const bool ok = ExecutaComProgresso(
            QStringLiteral("Aguarde - Realizando importação de prestadores"), [&](const importacao::Acompanhamento& a) {
                return TImportacaoPrestador::ImportarPlanilha(v.value(QStringLiteral("CLICODIGO")).toInt(),
                    v.value(QStringLiteral("NUCCODIGO")).toInt(), v.value(QStringLiteral("ARQUIVO")).toString(),
                    retorno, a);
            });
        v.insert(QStringLiteral("RETORNO"), retorno);
        return ok;
    });
}

} // namespace qv::registry
