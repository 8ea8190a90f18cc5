/*
 * Lets the user pick a company and tick its exams, and feeds that choice to a report, a quote,
 * referral forms and an outside-exam routine. The datasets live in the shared module
 * dmArqConsulta, so ticks, filters and open rows outlast a single method. tomaEmpresa stores the
 * company and loads its exams; MontaFiltro turns the unticked ones into an exclusion filter;
 * relatorio and orcamento open the rows under it. Both take a flag that skips the preview, which
 * lets other buttons prepare the data without showing a report.
 */
#include "documents/relatorios/relexamependente.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/registro/telas.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "documents/relatorios/impencaminhamento.h"
#include "platform/data/dataset.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace nc = catalogo::ArqConsulta;
using qv::data::TClientDataSet;

namespace {

// Pages of RelExaPendente.fr3, one for each grouping; relatorio hides the two that do not apply.
const QString kPaginaExame = QStringLiteral("pgExaPendenteExa");
const QString kPaginaFuncionario = QStringLiteral("pgExaPendenteFun");
const QString kPaginaSetor = QStringLiteral("pgExaPendenteSet");

// Joins field names into the semicolon-separated list that SetIndexFieldNames takes, such as
// "POSNOME;FUNNOME", the first field being the main sort key.
QString ordemPendente(std::initializer_list<QLatin1String> campos)
{
    QStringList l;
    for (QLatin1String c : campos)
        l << QString(c);
    return l.join(QLatin1Char(';'));
}

qv::ui::TCheckBox* caixaPendente(QWidget* pai, const char* nome, const QString& texto)
{
    auto* c = new qv::ui::TCheckBox(texto, pai);
    c->setObjectName(QLatin1String(nome));
    return c;
}

// The parameters the three pending datasets share.
template <typename Parametros>
void parametrosPendencia(const Parametros& p, int empresa, int posto, const QDate& previsao, bool semPromocao)
{
    p.EMPCODIGO().SetAsInteger(empresa);
    p.POSCODIGO().SetAsInteger(posto);
    p.DATAVENCIMENTO().SetAsDate(previsao);
    // Both switches use 1 for "apply" and 2 for "ignore". A post of 0 gives TP2 = 2, so the rows
    // are not limited to one work post.
    p.TP1().SetAsInteger(semPromocao ? 1 : 2);
    p.TP2().SetAsInteger(posto > 0 ? 1 : 2);
}

void filtraPendente(TClientDataSet* ds, const QString& filtro)
{
    ds->SetFilter(filtro);
    ds->SetFiltered(true);
}

} // namespace

TfrmRelExamePendente::TfrmRelExamePendente(QWidget* parent)
    : TfrmDlgRelatorio(parent, "frmRelExamePendente", QStringLiteral("Relatório - Exames Pendentes"), 1)
{
    ckPostoTrabalho = caixaPendente(this, "ckPostoTrabalho", QStringLiteral("Considerar posto de trabalho"));
    LigaBotao(ckPostoTrabalho, this, &TfrmRelExamePendente::ckPostoTrabalhoClick);
    Linha(QString(), ckPostoTrabalho);
    auto* l = new QHBoxLayout;
    l->setContentsMargins(0, 0, 0, 0);
    btnPesqEmpresa = BotaoPesquisa(this, "btnPesqEmpresa", QStringLiteral("Pesquisar empresa"));
    LigaBotao(ComoBotao(btnPesqEmpresa), this, &TfrmRelExamePendente::btnPesqEmpresaClick);
    edtEmpresa = EditEscolha(this, "edtEmpresa");
    l->addWidget(btnPesqEmpresa);
    l->addWidget(edtEmpresa, 1);
    Linha(QStringLiteral("Empresa"), l);
    chkPromocaoSaude
        = caixaPendente(this, "chkPromocaoSaude", QStringLiteral("Não considerar exames de Promoção de Saúde"));
    Linha(QString(), chkPromocaoSaude);
    dtpPrevisao = new qv::ui::TDateEdit(this);
    dtpPrevisao->setObjectName(QStringLiteral("dtpPrevisao"));
    dtpPrevisao->setFixedWidth(110);
    auto* d = new QHBoxLayout;
    d->setContentsMargins(0, 0, 0, 0);
    d->addWidget(dtpPrevisao);
    d->addStretch();
    Linha(QStringLiteral("Data de realização dos Exames"), d);

    using E = nc::cdsEmpExame::Campo;
    // The grid is bound straight to the shared dataset, so a tick in the check column is written
    // to SELECIONA, where MontaFiltro reads it.
    dsEmpExame = new qv::data::TDataSource(nc::cdsEmpExame::De(dmArqConsulta), this);
    grdExames = new qv::ui::TDBGrid(this);
    grdExames->setObjectName(QStringLiteral("grdExames"));
    grdExames->SetDataSource(dsEmpExame);
    grdExames->setColumnWidth(grdExames->AddCheckColumn(QString(E::SELECIONA), QStringLiteral(" ")), 28);
    grdExames->AddColumn(QString(E::EXACODIGO), QStringLiteral("Código"), 70);
    grdExames->AddColumn(QString(E::EXANOMECOMERCIAL), QStringLiteral("Exame"), 380);
    grdExames->setMinimumHeight(220);
    Linha(QStringLiteral("Exames"), grdExames);
    ckTodos = caixaPendente(this, "ckTodos", QStringLiteral("Selecionar todos"));
    LigaBotao(ckTodos, this, &TfrmRelExamePendente::ckTodosClick);
    Linha(QString(), ckTodos);
    rgAgrupar = new qv::ui::TRadioGroup(QStringLiteral(" Agrupar por "), this);
    rgAgrupar->setObjectName(QStringLiteral("rgAgrupar"));
    rgAgrupar->SetItems({QStringLiteral("Exame"), QStringLiteral("Funcionário"), QStringLiteral("Setor")});
    rgAgrupar->SetColumns(3);
    rgAgrupar->SetItemIndex(PorExame);
    Linha(QString(), rgAgrupar);
    Monta();
    btnImprimir->setText(QStringLiteral("Relatório de Exames Pendentes"));
    btnOrcamento
        = Botao(this, "btnOrcamento", QStringLiteral("Orçamento"), 1, &TfrmRelExamePendente::btnOrcamentoClick);
    btnFichaEncaminhamento = Botao(this, "btnFichaEncaminhamento", QStringLiteral("Ficha de Encaminhamento"), 1,
        &TfrmRelExamePendente::btnFichaEncaminhamentoClick);
    btnPrepararExterno = Botao(this, "btnPrepararExterno", QStringLiteral("Preparar Externo"), 1,
        &TfrmRelExamePendente::btnPrepararExternoClick);
    for (QWidget* b : {btnPrepararExterno, btnFichaEncaminhamento, btnOrcamento})
        BotaoNaLinha(b);
    setMinimumWidth(820);
}

TfrmRelExamePendente::~TfrmRelExamePendente() = default;

void TfrmRelExamePendente::FormShow(QObject* sender)
{
    TfrmDlgRelatorio::FormShow(sender);
    // The due date returns to today at each showing, whatever was typed before.
    dtpPrevisao->SetDate(qv::sys::Clock::today());
}

void TfrmRelExamePendente::FormClose(QObject* sender)
{
    TfrmDlgRelatorio::FormClose(sender);
    // The exam list is in the shared module and would otherwise stay open after the form is gone.
    nc::cdsEmpExame::De(dmArqConsulta)->Close();
}

void TfrmRelExamePendente::ckPostoTrabalhoClick()
{
    // Ticking or unticking drops the chosen post and keeps the company; a post is taken again only
    // through a new company search.
    iPosCodigo = 0;
}

// Writes the state of the "all" box to each exam row. It serves the user's click and also
// tomaEmpresa, which ticks a newly loaded list.
void TfrmRelExamePendente::ckTodosClick()
{
    const nc::cdsEmpExame exames = nc::cdsEmpExame::De(dmArqConsulta);
    if (!exames->Active())
        return;
    const QString marca = ckTodos->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
    // Without this the grid would follow the cursor and repaint at each row; the guard turns the
    // controls on again on any exit.
    exames->DisableControls();
    const auto religa = qScopeGuard([&] { exames->EnableControls(); });
    // SELECIONA may be locked for the present company, which would refuse the writes below. The
    // lock is lifted for the loop and put back as it was.
    const bool somenteLeitura = exames.SELECIONA()->ReadOnly();
    exames.SELECIONA()->SetReadOnly(false);
    for (exames->First(); !exames->Eof(); exames->Next()) {
        exames->Edit();
        exames.SELECIONA()->SetAsString(marca);
        exames->Post();
    }
    exames.SELECIONA()->SetReadOnly(somenteLeitura);
    exames->First();
}

QString TfrmRelExamePendente::FiltroExclusao(const QList<int>& desmarcados)
{
    // Codes 5 and 9 give "(EXACODIGO <> 5) AND (EXACODIGO <> 9) ": cutting four characters removes
    // "AND " and leaves a harmless trailing space. With no codes there is nothing to cut and the
    // text stays empty.
    QString filtro;
    for (int codigo : desmarcados)
        filtro += QStringLiteral("(EXACODIGO <> ") + QString::number(codigo) + QStringLiteral(") AND ");
    filtro.chop(4);
    return filtro;
}

// Reads the ticks from the grid's dataset, so it has to run again after they change; the filter
// does not follow them by itself. With the exam list closed no exam is excluded.
QString TfrmRelExamePendente::MontaFiltro()
{
    const nc::cdsEmpExame exames = nc::cdsEmpExame::De(dmArqConsulta);
    QList<int> desmarcados;
    if (exames->Active()) {
        exames->DisableControls();
        const auto religa = qScopeGuard([&] { exames->EnableControls(); });
        // The loop moves the cursor the user sees in the grid, so the row is remembered and
        // restored if the bookmark is still valid.
        const qv::data::TBookmark aqui = exames->GetBookmark();
        // Any value other than "S" counts as not ticked, an empty one included.
        for (exames->First(); !exames->Eof(); exames->Next())
            if (exames.SELECIONA()->AsString() != QLatin1String("S"))
                desmarcados << exames.EXACODIGO()->AsInteger();
        if (exames->BookmarkValid(aqui))
            exames->GotoBookmark(aqui);
    }
    const QString filtro = FiltroExclusao(desmarcados);
    filtraPendente(nc::cdsRelExaPendente::De(dmArqConsulta), filtro);
    return filtro;
}

void TfrmRelExamePendente::btnPesqEmpresaClick()
{
    // Undoes the lock that the previous company may have left on the ticks and on the "all" box;
    // tomaEmpresa locks them again if the new one needs it. This happens before the search, so it
    // holds even when the search is cancelled.
    grdExames->setEnabled(true);
    nc::cdsEmpExame::De(dmArqConsulta).SELECIONA()->SetReadOnly(false);
    ckTodos->setEnabled(true);
    ckTodos->setChecked(false);
    if (ckPostoTrabalho->isChecked()) {
        if (!MostraPesquisa(QStringLiteral("TfrmPesqEmpPostoTrabalho"), this, true))
            return;
        TClientDataSet* empresas = LinhaConsulta(nc::cdsEmpresa::Nome);
        TClientDataSet* postos = LinhaConsulta(nc::cdsPesqPostoTrabalho::Nome);
        if (!empresas)
            return;
        // The search may end with a company but no post; the company is then taken as a whole,
        // with post 0.
        if (!postos) {
            tomaEmpresa(empresas, QString(), 0);
            return;
        }
        const nc::cdsPesqPostoTrabalho posto(postos);
        tomaEmpresa(empresas, posto.POSNOME()->AsString(), posto.POSCODIGO()->AsInteger());
        return;
    }
    if (!MostraPesquisa(QStringLiteral("TfrmEmpresaPesquisa"), this, true))
        return;
    if (TClientDataSet* empresas = LinhaConsulta(nc::cdsEmpresa::Nome))
        tomaEmpresa(empresas, QString(), 0);
}

// Makes the row's company the current one: its data go to the members that the buttons use later,
// then its exams are loaded and the module check decides whether printing is allowed. The members
// and the edit are already changed when that check refuses.
void TfrmRelExamePendente::tomaEmpresa(TClientDataSet* empresas, const QString& posto, int posCodigo)
{
    const nc::cdsEmpresa emp(empresas);
    iEmpCodigo = emp.EMPCODIGO()->AsInteger();
    sEmpresa = emp.EMPRAZAOSOCIAL()->AsString();
    sCNPJ = emp.EMPCNPJ()->AsString();
    // Kept for btnPrepararExternoClick, which stops when it is not 0; the rest of the form does
    // not look at it.
    bloqGeral_ = emp.EMPBLOQGERAL()->AsInteger();
    const bool bloqComp = emp.EMPBLOQCOMP()->AsInteger() == 1;
    QString texto = QString::number(iEmpCodigo) + QStringLiteral(" - ") + sEmpresa;
    // A post counts only with the box ticked and a positive code. Company 12 with a post shows "12
    // - razão social - post"; otherwise the post part is missing and iPosCodigo is 0.
    if (ckPostoTrabalho->isChecked() && posCodigo > 0) {
        texto += QStringLiteral(" - ") + posto;
        iPosCodigo = posCodigo;
    } else {
        iPosCodigo = 0;
    }
    edtEmpresa->setText(texto);
    qv::ui::SetTag(edtEmpresa, iEmpCodigo);

    ckTodos->setChecked(false);
    // The filter on the pending rows was built from the previous company's ticks, so it is turned
    // off until MontaFiltro builds a new one.
    nc::cdsRelExaPendente::De(dmArqConsulta)->SetFiltered(false);
    const nc::cdsEmpExame exames = nc::cdsEmpExame::De(dmArqConsulta);
    Abre(exames, [&] { exames.Params().EMPCODIGO().SetAsInteger(iEmpCodigo); });
    {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        // The server answers "N" when the company lacks module M. Printing is then disabled and
        // the exams are left as loaded, without the automatic ticking below; the next company that
        // passes enables printing again.
        if (proxy.ValidaModulo(Sessao.NucCodigo, iEmpCodigo, QStringLiteral("M")) == QLatin1String("N")) {
            MsgInformacao(QStringLiteral("Empresa sem acesso aos Serviços de Medicina !"));
            HabilitaImpressao(false);
            return;
        }
    }
    HabilitaImpressao(true);
    // Checking the box in code changes only the box, as setChecked emits no clicked signal, so the
    // handler is called outright to write "S" to the rows.
    ckTodos->setChecked(true);
    ckTodosClick();
    if (bloqComp) {
        // The company's exams are fixed: every one stays ticked.
        exames.SELECIONA()->SetReadOnly(true);
        ckTodos->setEnabled(false);
    }
    rgAgrupar->setFocus(Qt::TabFocusReason);
}

QList<QPair<QString, QString>> TfrmRelExamePendente::variaveis() const
{
    // The heading is the edit's text, so it carries the post's name whenever one was taken.
    return {{QStringLiteral("Usuario"), Sessao.UsuNome}, {QStringLiteral("Cabecalho"), edtEmpresa->text()},
        {QStringLiteral("Periodo"), QStringLiteral("Exames com vencimento até ") + Data(dtpPrevisao->Date())}};
}

// Leaves cdsRelExaPendente open with the present parameters and filter. Callers that pass false
// rely on this state, as they read the dataset's filter right afterwards.
void TfrmRelExamePendente::relatorio(bool saida)
{
    using C = nc::cdsRelExaPendente::Campo;
    rgAgrupar->setFocus(Qt::OtherFocusReason);
    const nc::cdsRelExaPendente pendentes = nc::cdsRelExaPendente::De(dmArqConsulta);
    // The filter is put on the dataset before it is opened; only the exclusion is done here on the
    // client, while company, post, date and health promotion go as parameters.
    MontaFiltro();
    Abre(pendentes, [&] {
        parametrosPendencia(
            pendentes.Params(), iEmpCodigo, iPosCodigo, dtpPrevisao->Date(), chkPromocaoSaude->isChecked());
    });
    if (!saida)
        return;
    Modelo modelo{QStringLiteral("RelExaPendente.fr3"), variaveis(), {}};
    // The sort order and the visible page must agree, since the page groups consecutive rows. Each
    // order starts with the post; by sector, for example, it is post, sector, employee, exam.
    switch (rgAgrupar->ItemIndex()) {
    case PorFuncionario:
        pendentes->SetIndexFieldNames(ordemPendente({C::POSNOME, C::FUNNOME, C::EXANOMECOMERCIALDESC}));
        modelo.paginasOcultas = {kPaginaExame, kPaginaSetor};
        break;
    case PorSetor:
        pendentes->SetIndexFieldNames(ordemPendente({C::POSNOME, C::SETNOME, C::FUNNOME, C::EXANOMECOMERCIALDESC}));
        modelo.paginasOcultas = {kPaginaExame, kPaginaFuncionario};
        break;
    // Stands for PorExame, and for a radio group with nothing selected.
    default:
        pendentes->SetIndexFieldNames(ordemPendente({C::POSNOME, C::EXANOMECOMERCIALDESC, C::FUNNOME}));
        modelo.paginasOcultas = {kPaginaFuncionario, kPaginaSetor};
        break;
    }
    Visualiza(modelo);
}

// Fills two datasets from the same parameters, one listing by exam and one by post and exam, both
// used by the quote's report. With saida false they are just left open and filtered.
void TfrmRelExamePendente::orcamento(bool saida)
{
    using O = nc::cdsRelExaPendOrcamento::Campo;
    using P = nc::cdsRelExaPendOrcPosto::Campo;
    const nc::cdsRelExaPendOrcamento exames = nc::cdsRelExaPendOrcamento::De(dmArqConsulta);
    const nc::cdsRelExaPendOrcPosto postos = nc::cdsRelExaPendOrcPosto::De(dmArqConsulta);
    // MontaFiltro sets the filter on the pending rows alone; the returned text is what carries the
    // same exclusion to the two datasets of the quote.
    const QString filtro = MontaFiltro();
    const QDate previsao = dtpPrevisao->Date();
    const bool semPromocao = chkPromocaoSaude->isChecked();
    Abre(exames, [&] { parametrosPendencia(exames.Params(), iEmpCodigo, iPosCodigo, previsao, semPromocao); });
    Abre(postos, [&] { parametrosPendencia(postos.Params(), iEmpCodigo, iPosCodigo, previsao, semPromocao); });
    filtraPendente(exames, filtro);
    filtraPendente(postos, filtro);
    exames->SetIndexFieldNames(QString(O::EXANOMECOMERCIAL));
    postos->SetIndexFieldNames(ordemPendente({P::POSNOME, P::EXANOMECOMERCIAL}));
    if (saida)
        Visualiza({QStringLiteral("RelExaPendOrcamento.fr3"), variaveis(), {}});
}

void TfrmRelExamePendente::Imprimir()
{
    relatorio(true);
}

void TfrmRelExamePendente::btnOrcamentoClick()
{
    orcamento(true);
}

void TfrmRelExamePendente::btnFichaEncaminhamentoClick()
{
    // Opens the pending rows for the present choice without a preview, so that the dialog finds
    // them ready and the filter read below matches the ticks.
    relatorio(false);
    // Puts the ticks' filter back on the pending rows however the dialog ends. Locals are
    // destroyed in reverse order, so the dialog is already gone when this runs.
    const auto reaplica = qScopeGuard([this] { MontaFiltro(); });
    TfrmImpEncaminhamento ficha(this);
    ficha.iEmpCodigo = iEmpCodigo;
    ficha.sEmpresa = sEmpresa;
    ficha.sCNPJ = sCNPJ;
    ficha.sFiltroExame = nc::cdsRelExaPendente::De(dmArqConsulta)->Filter();
    ficha.ShowModal();
}

void TfrmRelExamePendente::btnPrepararExternoClick()
{
    // Both sets are opened before the block is checked, so a blocked company still has its pending
    // rows and quote rows refreshed.
    relatorio(false);
    orcamento(false);
    if (bloqGeral_ != 0)
        return; // a company under a general block gets no preparation
    // The routine gets this date twice, as a date in DATAEXAME and as text in DATAREALIZACAO.
    // EMPRAZAOSOCIAL receives the edit's whole text, code and any post included, rather than
    // sEmpresa.
    const QDate previsao = dtpPrevisao->Date();
    // The routine's keys: the company's fields by their names, and its own.
    QVariantMap valores{{QString(nc::cdsEmpresa::Campo::EMPCODIGO), qv::ui::Tag(edtEmpresa)},
        {QStringLiteral("DATAEXAME"), previsao}, {QStringLiteral("DATAREALIZACAO"), Data(previsao)},
        {QStringLiteral("FILTRO"), nc::cdsRelExaPendente::De(dmArqConsulta)->Filter()},
        {QString(nc::cdsEmpresa::Campo::EMPRAZAOSOCIAL), edtEmpresa->text()}};
    qv::core::ChamaRotina(QStringLiteral("TfrmExternoPreparacao"), valores);
}
