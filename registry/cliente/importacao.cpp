#include "registry/cliente/importacao.h"

#include "core/forms/padraocadastro.h"
#include "core/registro/telas.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMenu>
#include <QUrl>

namespace {

const QString kImportaClientes = QStringLiteral("TImportacaoCliente.ImportarPlanilha");
const QString kImportaExames = QStringLiteral("TImportacaoFuncionarioExame.ImportarPlanilha");

} // namespace

TImportacaoClienteMenu::TImportacaoClienteMenu(TfrmPadraoCadastro* form) : QObject(form), form_(form)
{
    setObjectName(QStringLiteral("importacaoClientes"));
    auto* menu = new QMenu(form->btnIncluir);
    mnuImportar = menu->addAction(QStringLiteral("Importar"));
    mnuImportar->setObjectName(QStringLiteral("mnuImportar"));
    ImportarExamesnaEmpresaSelecionadoa1 = menu->addAction(QStringLiteral("Importar Exames na Cliente selecionado"));
    ImportarExamesnaEmpresaSelecionadoa1->setObjectName(QStringLiteral("ImportarExamesnaEmpresaSelecionadoa1"));
    form->btnIncluir->SetDropDownMenu(menu);
    connect(mnuImportar, &QAction::triggered, this, [this] { TfrmPadrao::Protegido([this] { mnuImportarClick(); }); });
    connect(ImportarExamesnaEmpresaSelecionadoa1, &QAction::triggered, this,
        [this] { TfrmPadrao::Protegido([this] { ImportarExamesnaEmpresaSelecionadoa1Click(); }); });
    EscolhePlanilha = [form] {
        return QFileDialog::getOpenFileName(
            form, QStringLiteral("Importar"), QString(), QStringLiteral("Planilhas (*.xls *.xlsx)"));
    };
    AbreLog = [](const QString& arquivo) { QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo)); };
}

void TImportacaoClienteMenu::mnuImportarClick()
{
    if (!qv::core::RotinaValoresRegistrada(kImportaClientes)) {
        MsgInformacao(qv::core::RecursoIndisponivel(kImportaClientes));
        return;
    }
    const QString arquivo = EscolhePlanilha ? EscolhePlanilha() : QString();
    if (arquivo.isEmpty())
        return;
    QVariantMap v;
    v.insert(QStringLiteral("NUCCODIGO"), Sessao.NucCodigo);
    v.insert(QStringLiteral("USUCODIGO"), Sessao.UsuCodigo);
    v.insert(QStringLiteral("ARQUIVO"), arquivo);
    if (qv::core::ChamaRotina(kImportaClientes, v)) {
        form_->cbxTipoPesquisa->setCurrentIndex(1);
        form_->edtPesquisa->clear();
        form_->btnPesquisarClick(form_->btnPesquisar);
        MsgInformacao(QStringLiteral("Planilha importada com sucesso."));
    } else {
        MensagemErro(QStringLiteral("Problemas na importação.\r\n") + v.value(QStringLiteral("pRetorno")).toString(),
            QStringLiteral("Atenção"));
    }
}

void TImportacaoClienteMenu::ImportarExamesnaEmpresaSelecionadoa1Click()
{
    qv::data::TClientDataSet* ds = dmArqAdmCadEmpresa->cdsEmpresa;
    if (!ds->Active() || ds->IsEmpty()) {
        MensagemErro(QStringLiteral("Selecione um cliente para importar os exames."), QStringLiteral("Atenção"));
        return;
    }
    if (!qv::core::RotinaValoresRegistrada(kImportaExames)) {
        MsgInformacao(qv::core::RecursoIndisponivel(kImportaExames));
        return;
    }
    const QString arquivo = EscolhePlanilha ? EscolhePlanilha() : QString();
    if (arquivo.isEmpty())
        return;
    QVariantMap v;
    v.insert(QStringLiteral("USUCODIGO"), Sessao.UsuCodigo);
    v.insert(QStringLiteral("CLICODIGO"), Sessao.CliCodigo);
    v.insert(QStringLiteral("NUCCODIGO"), Sessao.NucCodigo);
    v.insert(QStringLiteral("EMPCODIGO"), ds->FieldByName(QStringLiteral("EMPCODIGO"))->AsInteger());
    v.insert(QStringLiteral("ARQUIVO"), arquivo);
    if (qv::core::ChamaRotina(kImportaExames, v))
        MsgInformacao(QStringLiteral("Planilha importada com sucesso."));
    else
        MensagemErro(QStringLiteral("Problemas na importação.\r\n") + v.value(QStringLiteral("pRetorno")).toString(),
            QStringLiteral("Atenção"));
    const QString log = v.value(QStringLiteral("pLog")).toString();
    if (!log.isEmpty() && MsgConfirma(QStringLiteral("Deseja visualizar o log de importação?")) && AbreLog)
        AbreLog(log);
}

#include "moc_importacao.cpp"
