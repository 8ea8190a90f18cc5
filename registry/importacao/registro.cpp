/*
 * Connects the five spreadsheet imports to the rest of the program. RegistraImportacoes registers
 * two as routines that ask for the file and show the outcome themselves, and three as contracts,
 * whose caller fills in the codes and the file and gets the result back in the same structure. All
 * run behind the progress window except the job-history import.
 */
#include "registry/importacao/registro.h"

#include "core/contratos/cadastro.h"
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
        // The block ends the window's life before the result message appears. The callbacks below
        // refer to it, so the import has to run inside the block.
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
    namespace cadastro = qv::contratos::cadastro;
    // The employee register's "Importar" (employee "Novo" menu): the access
    // question, the file, the progress window and the result.
    qv::core::RegistraRotina(cadastro::ImportacaoFuncionarios::Rotina(), [] {
        // Asked before the file is chosen, and only of a user without the right; refusing ends the
        // routine with nothing done.
        if (!importacao::PodeIncluirSetorGHE()
            && !MsgConfirma(QStringLiteral("Você não possui acesso para importar Setor/Função/GHE, deseja continuar?")))
            return;
        const QString arquivo = escolhePlanilhaImportacao();
        // An empty path means no file was chosen, and the routine ends without a message.
        if (!arquivo.isEmpty())
            ExecutarImportacaoFuncionarios(arquivo);
    });
    // The employee register's "Importar" of the job-history "Novo" menu: the file
    // and the result; no access right is asked.
    qv::core::RegistraRotina(cadastro::ImportacaoLocacao::Rotina(), [] {
        const QString arquivo = escolhePlanilhaImportacao();
        if (arquivo.isEmpty())
            return;
        QString retorno;
        // The núcleo is read from the session when the routine runs, not when it is registered. No
        // callbacks are passed, so this import shows no progress and cannot be cancelled.
        if (TImportacaoLocacao::ImportarPlanilha(Sessao.NucCodigo, arquivo, retorno))
            MsgInformacao(QStringLiteral("Planilha importada com sucesso."));
        else
            MsgInformacao(QStringLiteral("Problemas na importação.\r\n") + retorno);
    });

    // The client registry's "Importar Exames na Cliente selecionado".
    qv::contratos::Registra<cadastro::ImportacaoExames>([](cadastro::ImportacaoExames& i) {
        // Capturing the request by reference holds because the import has finished when
        // ExecutaComProgresso returns. RETORNO and LOG are handed over from the request itself,
        // for the caller to read afterwards.
        return ExecutaComProgresso(
            QStringLiteral("Aguarde - Realizando importação de exames"), [&](const importacao::Acompanhamento& a) {
                // The exame qualifier matters: another class of the same name, outside that
                // namespace, imports the employees above.
                return exame::TImportacaoFuncionario::ImportarPlanilha(
                    i.USUCODIGO, i.CLICODIGO, i.NUCCODIGO, i.EMPCODIGO, i.ARQUIVO, i.RETORNO, i.LOG, a);
            });
    });
    qv::contratos::Registra<cadastro::ImportacaoClientes>([](cadastro::ImportacaoClientes& i) {
        return ExecutaComProgresso(
            QStringLiteral("Aguarde - Realizando importação de clientes"), [&](const importacao::Acompanhamento& a) {
                return TImportacaoCliente::ImportarPlanilha(i.NUCCODIGO, i.USUCODIGO, i.ARQUIVO, i.RETORNO, a);
            });
    });
    qv::contratos::Registra<cadastro::ImportacaoPrestadores>([](cadastro::ImportacaoPrestadores& i) {
        return ExecutaComProgresso(
            QStringLiteral("Aguarde - Realizando importação de prestadores"), [&](const importacao::Acompanhamento& a) {
                // The client code comes before the núcleo code here, and both parameters are int,
                // so swapping them would still compile. True means the sheet was worked through,
                // even if some rows failed.
                return TImportacaoPrestador::ImportarPlanilha(i.CLICODIGO, i.NUCCODIGO, i.ARQUIVO, i.RETORNO, a);
            });
    });
}

} // namespace qv::registry
