#include "registry/cliente/importar.h"

#include "core/forms/padrao.h"
#include "core/registro/telas.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/ui/controls.h"
#include "platform/ui/vcl.h"
#include "registry/cliente/clientecadastro.h"
#include "registry/importacao/comum.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMenu>
#include <QUrl>

namespace {

QString escolhePlanilha(QWidget*)
{
    return qv::registry::importacao::EscolhePlanilha();
}

} // namespace

void MontaMenuImportacao(TfrmClienteCadastro* form)
{
    auto* menu = new QMenu(form->btnIncluir);
    QAction* importar = menu->addAction(QStringLiteral("Importar"));
    importar->setObjectName(QStringLiteral("mnuImportar"));
    qv::ui::SetTag(importar, 3001001);
    QAction* exames = menu->addAction(QStringLiteral("Importar Exames na Cliente selecionado"));
    exames->setObjectName(QStringLiteral("mnuImportarExames"));
    QObject::connect(
        importar, &QAction::triggered, form, [form] { TfrmPadrao::Protegido([form] { mnuImportarClick(form); }); });
    QObject::connect(
        exames, &QAction::triggered, form, [form] { TfrmPadrao::Protegido([form] { mnuImportarExamesClick(form); }); });
    form->btnIncluir->SetDropDownMenu(menu);
}

void mnuImportarClick(TfrmClienteCadastro* form)
{
    const QString arquivo = escolhePlanilha(form);
    if (arquivo.isEmpty())
        return;
    QVariantMap v{{QStringLiteral("NUCCODIGO"), Sessao.NucCodigo}, {QStringLiteral("USUCODIGO"), Sessao.UsuCodigo},
        {QStringLiteral("ARQUIVO"), arquivo}};
    if (!qv::core::RotinaValoresRegistrada(QStringLiteral("TImportacaoCliente.ImportarPlanilha"))) {
        qv::core::ChamaRotina(QStringLiteral("TImportacaoCliente.ImportarPlanilha"), v);
        return;
    }
    if (qv::core::ChamaRotina(QStringLiteral("TImportacaoCliente.ImportarPlanilha"), v)) {
        form->cbxTipoPesquisa->setCurrentIndex(1); // "Razão Social"
        form->edtPesquisa->setText(QString());
        form->btnPesquisarClick(form->btnPesquisar);
        MsgInformacao(QStringLiteral("Planilha importada com sucesso."));
    } else {
        MensagemErro(QStringLiteral("Problemas na importação.\r\n") + v.value(QStringLiteral("RETORNO")).toString(),
            QStringLiteral("Atenção"));
    }
}

void mnuImportarExamesClick(TfrmClienteCadastro* form)
{
    qv::data::TClientDataSet* empresas = form->dsDados->DataSet();
    if (!empresas || !empresas->Active() || empresas->IsEmpty()) {
        MensagemErro(QStringLiteral("Selecione um cliente para importar os exames."), QStringLiteral("Atenção"));
        return;
    }
    const QString arquivo = escolhePlanilha(form);
    if (arquivo.isEmpty())
        return;
    QVariantMap v{{QStringLiteral("USUCODIGO"), Sessao.UsuCodigo}, {QStringLiteral("CLICODIGO"), Sessao.CliCodigo},
        {QStringLiteral("NUCCODIGO"), Sessao.NucCodigo},
        {QStringLiteral("EMPCODIGO"), empresas->FieldByName(QStringLiteral("EMPCODIGO"))->AsInteger()},
        {QStringLiteral("ARQUIVO"), arquivo}};
    const QString rotina = QStringLiteral("TImportacaoFuncionario.ImportarPlanilha.Exames");
    if (!qv::core::RotinaValoresRegistrada(rotina)) {
        qv::core::ChamaRotina(rotina, v);
        return;
    }
    if (qv::core::ChamaRotina(rotina, v))
        MsgInformacao(QStringLiteral("Planilha importada com sucesso."));
    else
        MensagemErro(QStringLiteral("Problemas na importação.\r\n") + v.value(QStringLiteral("RETORNO")).toString(),
            QStringLiteral("Atenção"));
    const QString log = v.value(QStringLiteral("LOG")).toString();
    if (!log.isEmpty() && MsgConfirma(QStringLiteral("Deseja visualizar o log de importação?")))
        QDesktopServices::openUrl(QUrl::fromLocalFile(log));
}
