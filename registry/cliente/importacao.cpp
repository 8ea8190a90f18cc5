/*
 * Hangs a menu on the registry's include button and runs the spreadsheet imports behind it. Each
 * handler checks that its contract is available, gets a file name, fills the contract and calls
 * it, then reports the outcome from the return value and RETORNO. The client import ends by
 * running the registry's search again; the exam import first needs a row in the company list and
 * may offer a log at the end. File choice and log opening go through function members that can be
 * replaced after construction.
 */
#include "registry/cliente/importacao.h"

#include "core/contratos/cadastro.h"
#include "core/forms/padraocadastro.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "registry/cliente/abaslista.h"
#include "registry/importacao/comum.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>

using qv::contratos::cadastro::ImportacaoClientes;
using qv::contratos::cadastro::ImportacaoExames;

TImportacaoClienteMenu::TImportacaoClienteMenu(TfrmPadraoCadastro* form) : QObject(form), form_(form)
{
    setObjectName(QStringLiteral("importacaoClientes"));
    // The button owns the menu and the menu owns its actions, so both action pointers are valid
    // only while btnIncluir lives.
    auto* menu = new QMenu(form->btnIncluir);
    mnuImportar = menu->addAction(QStringLiteral("Importar"));
    mnuImportar->setObjectName(QStringLiteral("mnuImportar"));
    qv::ui::SetTag(mnuImportar, 3001001);
    ImportarExamesnaEmpresaSelecionadoa1 = menu->addAction(QStringLiteral("Importar Exames na Cliente selecionado"));
    ImportarExamesnaEmpresaSelecionadoa1->setObjectName(QStringLiteral("mnuImportarExames"));
    form->btnIncluir->SetDropDownMenu(menu);
    TfrmPadrao::LigaAcao(mnuImportar, this, &TImportacaoClienteMenu::mnuImportarClick);
    TfrmPadrao::LigaAcao(
        ImportarExamesnaEmpresaSelecionadoa1, this, &TImportacaoClienteMenu::ImportarExamesnaEmpresaSelecionadoa1Click);
    EscolhePlanilha = [] { return qv::registry::importacao::EscolhePlanilha(); };
    AbreLog = [](const QString& arquivo) { QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo)); };
}

void TImportacaoClienteMenu::mnuImportarClick()
{
    if (!qv::contratos::Disponivel<ImportacaoClientes>()) {
        MsgInformacao(qv::core::RecursoIndisponivel(ImportacaoClientes::Rotina()));
        return;
    }
    // An unset EscolhePlanilha counts as a cancelled choice: either way the name is empty and the
    // import ends without a message.
    const QString arquivo = EscolhePlanilha ? EscolhePlanilha() : QString();
    if (arquivo.isEmpty())
        return;
    ImportacaoClientes importacao;
    importacao.NUCCODIGO = Sessao.NucCodigo;
    importacao.USUCODIGO = Sessao.UsuCodigo;
    importacao.ARQUIVO = arquivo;
    if (qv::contratos::Chama(importacao)) {
        // The search runs again with its text box emptied, so that an earlier term does not narrow
        // the list shown after the import.
        form_->cbxTipoPesquisa->setCurrentIndex(1); // "Razão Social"
        form_->edtPesquisa->clear();
        form_->btnPesquisarClick(form_->btnPesquisar);
        MsgInformacao(QStringLiteral("Planilha importada com sucesso."));
    } else {
        MensagemErro(QStringLiteral("Problemas na importação.\r\n") + importacao.RETORNO, QStringLiteral("Atenção"));
    }
}

void TImportacaoClienteMenu::ImportarExamesnaEmpresaSelecionadoa1Click()
{
    const auto empresa = qv::registry::cliente::CamposEmpresa();
    if (!empresa->Active() || empresa->IsEmpty()) {
        MensagemErro(QStringLiteral("Selecione um cliente para importar os exames."), QStringLiteral("Atenção"));
        return;
    }
    if (!qv::contratos::Disponivel<ImportacaoExames>()) {
        MsgInformacao(qv::core::RecursoIndisponivel(ImportacaoExames::Rotina()));
        return;
    }
    const QString arquivo = EscolhePlanilha ? EscolhePlanilha() : QString();
    if (arquivo.isEmpty())
        return;
    ImportacaoExames importacao;
    importacao.USUCODIGO = Sessao.UsuCodigo;
    importacao.CLICODIGO = Sessao.CliCodigo;
    importacao.NUCCODIGO = Sessao.NucCodigo;
    // The company comes from the selected list row, the other codes from the session.
    importacao.EMPCODIGO = empresa.EMPCODIGO()->AsInteger();
    importacao.ARQUIVO = arquivo;
    if (qv::contratos::Chama(importacao))
        MsgInformacao(QStringLiteral("Planilha importada com sucesso."));
    else
        MensagemErro(QStringLiteral("Problemas na importação.\r\n") + importacao.RETORNO, QStringLiteral("Atenção"));
    // The log is offered after a failure as well as a success; an empty LOG skips the question.
    if (!importacao.LOG.isEmpty() && MsgConfirma(QStringLiteral("Deseja visualizar o log de importação?")) && AbreLog)
        AbreLog(importacao.LOG);
}

#include "moc_importacao.cpp"
