/*
 * Turns the choices of one screen into dataset parameters, opens the list, the detail and the
 * additionals with them, and packs the template name, its variables and the hidden pages into a
 * Modelo. Imprimir shows that Modelo in the preview, while GerarRelatorio builds an unseen form,
 * fills it through Prepara and sends the same Modelo through EmiteEmStream as PDF bytes. The
 * datasets belong to dmArqConsulta and are shared, so both paths take the list's filter off again
 * when they end. The grand total comes from the detail and the additionals, not from the list.
 */
#include "finance/prestadores/relproffaturamento.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/report/relatorio.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/data/formatting.h"
#include "platform/sys/error.h"
#include "platform/ui/controls.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <memory>

namespace nc = catalogo::ArqConsulta;

using qv::data::TClientDataSet;

namespace {

// The value of an aggregate field; 0 when it cannot be read (a closed
// dataset, a null aggregate).
double agregadoProf(qv::data::TField* f)
{
    if (!f || !f->DataSet() || !f->DataSet()->Active())
        return 0;
    bool ok = false;
    const double v = f->Value().toDouble(&ok);
    return ok ? v : 0;
}

// One column per item puts the options in a single row, and item 0 starts selected, so ItemIndex()
// has a usable value before the user touches the group.
qv::ui::TRadioGroup* radios(QWidget* pai, const char* nome, const QString& titulo, const QStringList& itens)
{
    auto* rg = new qv::ui::TRadioGroup(titulo, pai);
    rg->setObjectName(QLatin1String(nome));
    rg->SetItems(itens);
    rg->SetColumns(int(itens.size()));
    rg->SetItemIndex(0);
    return rg;
}

} // namespace

// The session's codes are copied here once, so a later change of session does not reach an open
// form. Linha is called in the order in which the rows are meant to appear.
TfrmProfFaturamento::TfrmProfFaturamento(QWidget* parent)
    : TfrmDlgRelatorio(parent, "frmProfFaturamento", QStringLiteral("Relatório de Faturamento de Prestadores"), 1)
{
    pNucCodigo = Sessao.NucCodigo;
    pCliCodigo = Sessao.CliCodigo;
    prestador = new TEscolhaPrestador(this, true);
    // The trade name comes with the provider chosen in the search (not with a
    // typed code).
    connect(prestador->btnPesqPrestador, &QAbstractButton::clicked, this, &TfrmProfFaturamento::fantasiaDaPesquisa);
    TEscolhaEmpresa::Opcoes op;
    op.codigo = true;
    op.sobreposicao = true;
    empresa = new TEscolhaEmpresa(this, op);
    Periodo(0, 0);
    auto* caixas = new QHBoxLayout;
    chkAudiometria = new qv::ui::TCheckBox(QStringLiteral("Somente Audiometrias com gráfico"), this);
    chkAudiometria->setObjectName(QStringLiteral("chkAudiometria"));
    chkExameAprovado = new qv::ui::TCheckBox(QStringLiteral("Somente com Exames Aprovados"), this);
    chkExameAprovado->setObjectName(QStringLiteral("chkExameAprovado"));
    caixas->addWidget(chkAudiometria);
    caixas->addWidget(chkExameAprovado);
    caixas->addStretch();
    Linha(QString(), caixas);
    rgTipoData = radios(
        this, "rgTipoData", QStringLiteral("Data"), {QStringLiteral("Cadastro"), QStringLiteral("Realização")});
    Linha(QString(), rgTipoData);
    rgAgrupa = radios(this, "rgAgrupa", QStringLiteral("Agrupar Por"),
        {QStringLiteral("Data/Funcionário"), QStringLiteral("Exame"), QStringLiteral("Funcionário")});
    Linha(QString(), rgAgrupa);
    rgTipoFiltro = radios(this, "rgTipoFiltro", QStringLiteral("Filtro"),
        {QStringLiteral("Todos"), QStringLiteral("Interno"), QStringLiteral("Externo")});
    Linha(QString(), rgTipoFiltro);
    Monta();
    // These links come last because they need both choosers and the period's date field to exist
    // already.
    prestador->proximo = empresa->edtEmpCodigo;
    empresa->proximo = edtDataInicial;
}

void TfrmProfFaturamento::fantasiaDaPesquisa()
{
    TClientDataSet* ds = LinhaConsulta(QString(nc::cdsProfissionalPesq::Nome));
    if (!ds)
        return;
    const nc::cdsProfissionalPesq pro(ds);
    // The current row of the search must be the provider now chosen. If the list stands on 30001
    // while the chooser holds 30000, the earlier trade name stays; a chooser with no provider (0)
    // never matches.
    if (pro.PROCODIGO()->AsInteger() == prestador->Codigo() && prestador->Codigo() > 0)
        sFantasia = pro.PROFANTASIA()->AsString();
}

// The dates go into the fields at once, for a form that is never shown, and are also kept aside so
// that FormShow can set them again. The code is written to the code box and to the name box's tag,
// which must agree.
void TfrmProfFaturamento::Prepara(int proCodigo, const QString& proNome, const QString& proFantasia,
    const QDate& inicio, const QDate& fim, bool audiometria, bool aprovado, int tipoData)
{
    prestador->edtProCodigo->setText(QString::number(proCodigo));
    prestador->edtPrestador->setText(proNome);
    qv::ui::SetTag(prestador->edtPrestador, proCodigo);
    sFantasia = proFantasia;
    inicioPreparado_ = inicio;
    fimPreparado_ = fim;
    edtDataInicial->SetDate(inicio);
    edtDataFinal->SetDate(fim);
    chkAudiometria->setChecked(audiometria);
    chkExameAprovado->setChecked(aprovado);
    // Just 1 selects "Realização"; 0, 2 or -1 fall back to "Cadastro". The query later gets the
    // index plus one, so 1 arrives there as 2.
    rgTipoData->SetItemIndex(tipoData == 1 ? 1 : 0);
}

// The prefilled period is put back after the base handler, so it stands whatever that handler left
// in the fields. An invalid start date means nothing was prefilled.
void TfrmProfFaturamento::FormShow(QObject* sender)
{
    TfrmDlgRelatorio::FormShow(sender);
    if (inicioPreparado_.isValid()) {
        edtDataInicial->SetDate(inicioPreparado_);
        edtDataFinal->SetDate(fimPreparado_);
    }
}

TfrmDlgRelatorio::Modelo TfrmProfFaturamento::PrepararRelatorio()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard gives the cursor back on an exception too, for instance when a dataset fails to
    // open.
    const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // The queries take their choices as 1 or 2: a ticked box gives 2, an empty one 1. A company
    // code below 1 gives type 1, so code 0 means all companies and 30001 gives type 2.
    const int tipoParametro = chkAudiometria->isChecked() ? 2 : 1;
    const int empresaEscolhida = empresa->Codigo();
    const int tipoEmpresa = empresaEscolhida < 1 ? 1 : 2;
    const int proCodigo = prestador->Codigo();
    const int tipoData = rgTipoData->ItemIndex() + 1;
    const int status = chkExameAprovado->isChecked() ? 2 : 1;
    const int filtro = qMax(0, rgTipoFiltro->ItemIndex());
    const QDate inicio = edtDataInicial->Date(), fim = edtDataFinal->Date();

    TClientDataSet* linhas = dmArqConsulta->DataSet(nc::cdsProfFaturamento::Nome);
    {
        using P = nc::cdsProfFaturamento::Param;
        // The dataset is shared, so a filter left on it would hide rows of the new result. It is
        // cleared before the reopening.
        linhas->SetFiltered(false);
        linhas->SetFilter(QString());
        qv::data::Reabre(linhas,
            {{P::TIPOPARAMETRO, tipoParametro}, {P::TIPOPARAMETRO1, tipoEmpresa}, {P::EMPCODIGO, empresaEscolhida},
                {P::PROCODIGO, proCodigo}, {P::TIPODATA, tipoData}, {P::DATAINICIAL, inicio}, {P::DATAFINAL, fim},
                {P::STATUS, status}});
    }
    TClientDataSet* det = dmArqConsulta->DataSet(nc::cdsProfFaturamentoDet::Nome);
    {
        using P = nc::cdsProfFaturamentoDet::Param;
        qv::data::Reabre(det,
            {{P::NUCCODIGO, pNucCodigo}, {P::CLICODIGO, pCliCodigo}, {P::TIPOPARAMETRO, tipoParametro},
                {P::TIPOPARAMETRO1, tipoEmpresa}, {P::TIPOPARAMETRO2, filtro}, {P::TIPOPARAMETRO3, 2},
                {P::EMPCODIGO, empresaEscolhida}, {P::PROCODIGO, proCodigo}, {P::TIPODATA, tipoData},
                {P::DATAINICIAL, inicio}, {P::DATAFINAL, fim}, {P::STATUS, status}});
    }
    // The provider's additionals of the period, read for this report.
    TClientDataSet* adicionais = dmArqConsulta->DataSet(nc::cdsProfFaturamentoAdicional::Nome);
    {
        using P = nc::cdsProfFaturamentoAdicional::Param;
        qv::data::Reabre(adicionais, {{P::PROCODIGO, proCodigo}, {P::DATAINICIAL, inicio}, {P::DATAFINAL, fim}});
    }
    // The detail got this choice as a parameter; the list has none for it and is filtered here.
    // The button's caption goes into the condition, as in TIPOATENDIMENTO ='Interno', so captions
    // 1 and 2 must stay equal to the stored values.
    if (filtro == 1 || filtro == 2) {
        linhas->SetFilter(QStringLiteral("TIPOATENDIMENTO ='") + rgTipoFiltro->SelectedCaption() + QLatin1Char('\''));
        linhas->SetFiltered(true);
    }
    linhas->SetIndexFieldNames(QStringLiteral("FEADATA;FUNNOME;EMPCODIGO;EXANOMECOMERCIAL"));

    det->SetAggregatesActive(true);
    adicionais->SetAggregatesActive(true);
    // The additionals are read by provider and period alone, so they count in full whatever the
    // company or filter: 50,00 of one company's exams plus 150,00 gives 200,00.
    rTotalGeral = agregadoProf(nc::cdsProfFaturamentoDet(det).TOTALGERAL())
        + agregadoProf(nc::cdsProfFaturamentoAdicional(adicionais).FATTOTALGERAL());

    const QString total = qv::data::FormatFloat(QStringLiteral("R$ ###,###,##0.00"), rTotalGeral);
    const QString nomePrestador
        = prestador->edtProCodigo->text().trimmed() + QStringLiteral(" - ") + prestador->edtPrestador->text();
    const QString periodo = PeriodoTexto();
    const QString filtroTexto = rgTipoFiltro->SelectedCaption();
    const QString usuario = QStringLiteral("Sr(a). ") + Sessao.UsuNome;
    Modelo modelo{QStringLiteral("ProfFaturamento.fr3"), {{QStringLiteral("Fantasia"), sFantasia}}, {}};
    auto& v = modelo.variaveis;
    // Sort order and TipoRel go in pairs, so change them together. An index other than 1 or 2,
    // including -1, groups by date.
    switch (rgAgrupa->ItemIndex()) {
    case 1:
        linhas->SetIndexFieldNames(QStringLiteral("EXANOMECOMERCIAL;FUNNOME"));
        v.append({{QStringLiteral("Prestador"), nomePrestador}, {QStringLiteral("Filtro"), filtroTexto},
            {QStringLiteral("Periodo"), periodo}, {QStringLiteral("TipoRel"), QStringLiteral("Exame")},
            {QStringLiteral("TotalGeral"), total}, {QStringLiteral("Usuario"), usuario}});
        break;
    case 2:
        linhas->SetIndexFieldNames(QStringLiteral("FUNNOME;EXANOMECOMERCIAL"));
        v.append({{QStringLiteral("Prestador"), nomePrestador}, {QStringLiteral("Filtro"), filtroTexto},
            {QStringLiteral("Periodo"), periodo}, {QStringLiteral("TotalGeral"), total},
            {QStringLiteral("Usuario"), usuario}, {QStringLiteral("TipoRel"), QStringLiteral("Funcionario")}});
        break;
    default:
        linhas->SetIndexFieldNames(QStringLiteral("FEADATA;FUNNOME"));
        v.append({{QStringLiteral("TotalDia"), QStringLiteral("0")}, {QStringLiteral("TotalGeral"), total},
            {QStringLiteral("Prestador"), nomePrestador}, {QStringLiteral("Filtro"), filtroTexto},
            {QStringLiteral("Periodo"), periodo}, {QStringLiteral("Usuario"), usuario},
            {QStringLiteral("TipoRel"), QStringLiteral("Data")}});
        break;
    }
    // Hiding the page does not spare the detail query, since the grand total is taken from it.
    if (!bRelDetalhado)
        modelo.paginasOcultas << QStringLiteral("pgFatProfDetalhado");
    return modelo;
}

void TfrmProfFaturamento::Imprimir()
{
    if (prestador->edtPrestador->text().isEmpty() || prestador->Codigo() == 0) {
        MsgInformacao(QStringLiteral("Profissional Inválido!"));
        return;
    }
    TClientDataSet* linhas = dmArqConsulta->DataSet(nc::cdsProfFaturamento::Nome);
    // The filter of the list is this report's own: gone once it is shown.
    const auto semFiltro = qScopeGuard([linhas] {
        linhas->SetFiltered(false);
        linhas->SetFilter(QString());
    });
    // The list's filter must last until Visualiza returns; the guard above then removes it, also
    // when the preparation or the preview throws.
    Visualiza(PrepararRelatorio());
}

// The PDF is written to a temporary folder and read back before the folder is deleted on return. A
// stream that takes fewer bytes than the file has, or reports -1, gives false.
bool TfrmProfFaturamento::EmiteEmStream(const Modelo& modelo, QIODevice* pStream)
{
    // The report's print steps with a PDF of their own, its bytes handed on.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("relatorio.pdf"));
    if (!pasta.isValid() || !Visualiza(modelo, {}, arquivo))
        return false;
    QFile pdf(arquivo);
    if (!pdf.open(QIODevice::ReadOnly))
        return false;
    return pStream->write(pdf.readAll()) == pdf.size();
}

bool TfrmProfFaturamento::GerarRelatorio(int pProCodigo, const QString& pProNome, const QString& pProFantasia,
    const QDate& pDataIni, const QDate& pDataFinal, bool pAudiometria, bool pExameAprovado, int pTipoData,
    QIODevice* pStream, QString& pRetorno)
{
    Q_UNUSED(pRetorno);
    auto form = std::make_unique<TfrmProfFaturamento>();
    form->Prepara(pProCodigo, pProNome, pProFantasia, pDataIni, pDataFinal, pAudiometria, pExameAprovado, pTipoData);
    form->bRelDetalhado = true;
    TClientDataSet* linhas = dmArqConsulta->DataSet(nc::cdsProfFaturamento::Nome);
    const auto semFiltro = qScopeGuard([linhas] {
        linhas->SetFiltered(false);
        linhas->SetFilter(QString());
    });
    // A false result becomes an exception, so a caller that gets a return value gets true.
    if (!EmiteEmStream(form->PrepararRelatorio(), pStream))
        throw qv::sys::Error(QStringLiteral("O relatório do prestador não pôde ser gerado."));
    return true;
}
