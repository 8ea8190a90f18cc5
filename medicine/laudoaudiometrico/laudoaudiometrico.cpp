/*
 * Keeps companies' audiometric reports and the text models they print with: one form searches
 * companies, edits their reports and previews them, the other edits the models section by section.
 * Both work on datasets fetched by name from dmArqCadastroGeral and dmArqConsulta, so open states
 * and cursor positions are shared between methods. The preview is the longest path: it checks the
 * model, reopens the queries for the report's period, counts into estatistica_, stores chart
 * pictures in the query rows and then fills the report's variables. Its order matters, because
 * later steps use the rows and cursors that earlier ones leave.
 */
#include "medicine/laudoaudiometrico/laudoaudiometrico.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/contratos/documentos.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/forms/painelcampos.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/report/relatorio.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "core/util/texto.h"
#include "platform/chart/grafico.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/vcl.h"
#include "registry/nucleo/pesquisas.h"
#include "registry/pesquisas/postopesquisa.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>

using qv::data::DataSetState;
using qv::data::TClientDataSet;
using qv::data::TDataSource;
using qv::ui::TcxButton;
using qv::ui::TDBGrid;
namespace cadastro = catalogo::ArqCadastroGeral;
namespace consulta = catalogo::ArqConsulta;

// Named, not anonymous: the module's other files share a unity batch with this one.
namespace laudo_audiometrico {

const QString kAtencao = QStringLiteral("Atenção");
const QColor kVermelho(0xd0, 0x10, 0x10);

// The three chart queries name their count alike.
using CGrafico = consulta::cdsGraficoAudiometria::Campo;

// The count of the row whose label is `rotulo` (the labels are fixed-width texts).
int contagem(TClientDataSet* ds, QLatin1String campo, const QString& rotulo, bool& achou)
{
    // Reset on entry, because a result of 0 alone cannot tell a row that counts 0 from a label
    // that is not there.
    achou = false;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        // The trimmed label has to match as a whole, so a row reading "Não Sugestivo" is not taken
        // for "Sugestivo".
        if (ds->FieldByName(campo)->AsString().trimmed() == rotulo) {
            achou = true;
            // Returning from inside the loop leaves the cursor on the matching row. The preview
            // relies on this when it stores the pie's picture right after counting a class.
            return ds->FieldByName(CGrafico::COUNT)->AsInteger();
        }
    }
    // Nothing matched, and the cursor has run to the end; a caller that needs a particular row
    // must reposition it.
    return 0;
}

// Turns the rows into chart values, one for each row and in the dataset's order: the trimmed label
// with its count. A dataset without rows gives an empty list.
QVector<qv::chart::Valor> valores(TClientDataSet* ds, QLatin1String campo)
{
    QVector<qv::chart::Valor> out;
    if (!qv::data::TemLinhas(ds))
        return out;
    // The bookmark undoes the walk below. The preview refreshes the charts between counting and
    // storing the pictures, and without it the pictures would land in the last row instead of the
    // one the count stopped at.
    const auto marca = ds->GetBookmark();
    for (ds->First(); !ds->Eof(); ds->Next())
        out.append(
            {ds->FieldByName(campo)->AsString().trimmed(), double(ds->FieldByName(CGrafico::COUNT)->AsInteger())});
    ds->GotoBookmark(marca);
    return out;
}

// The chart's picture into GRAFICO of the dataset's current row (a client-only
// field: the row's change is merged so that nothing waits to be sent).
void guardaGrafico(TClientDataSet* ds, const QByteArray& png)
{
    // Without a row there is nowhere to keep the picture, so it is dropped.
    if (!qv::data::TemLinhas(ds))
        return;
    ds->Edit();
    ds->FieldByName(CGrafico::GRAFICO)->SetValue(png);
    ds->Post();
    ds->MergeChangeLog();
}

// The size a chart is drawn at for the report: its picture's box on the page
// (350 x 230 for the bars, 400 x 260 for the pie) at one and a half times, so
// that the labels have the room they need ("Não Sugestivo", "Severo: 1")
// whatever size the chart has on the screen, then scaled into the box.
QSize tamanhoDe(const QSize& caixa)
{
    // Multiplied before it is divided, which keeps the half: 350 x 230 becomes 1050 x 690 and then
    // 525 x 345, and 400 x 260 becomes 600 x 390. A plain 3 / 2 in integers would be 1.
    return caixa * 3 / 2;
}

} // namespace laudo_audiometrico

namespace la = laudo_audiometrico;

// A period without exams gives 0.0 instead of a division by zero. The counts are converted before
// dividing, since in integers 3 / 4 would be 0: with Normais 3 and a total of 4 the result is
// 75.0.
double TEstatisticaLaudo::PorcentagemNormal() const
{
    return Total() == 0 ? 0.0 : double(Normais) / double(Total()) * 100.0;
}

// Guarded and converted like PorcentagemNormal: Alteradas 1 in a total of 4 gives 25.0, and a
// total of 0 gives 0.0.
double TEstatisticaLaudo::PorcentagemAlterados() const
{
    return Total() == 0 ? 0.0 : double(Alteradas) / double(Total()) * 100.0;
}

// The period as years for the report's text. Dates in 2023 and 2024 give "2023 á 2024", both in
// 2023 give "2023". An invalid end leaves the start year alone, and an invalid start gives an
// empty text even when the end is valid.
QString PeriodoLaudo(const QDate& inicial, const QDate& final)
{
    const QString ano = inicial.isValid() ? QString::number(inicial.year()) : QString();
    if (final.isValid() && inicial.isValid() && final.year() != inicial.year())
        return ano + QStringLiteral(" á ") + QString::number(final.year());
    return ano;
}

// --- TfrmLaudoAudiometricoCadastro -------------------------------------------------

TfrmLaudoAudiometricoCadastro::TfrmLaudoAudiometricoCadastro(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    setObjectName(QStringLiteral("frmLaudoAudiometricoCadastro"));
    SetCaption(QStringLiteral("Cadastro - Laudo Audiométrico"));
    resize(900, 640);
    SetTag(3001014);
    for (TcxButton* b : {btnIncluir, btnAlterar, btnExcluir})
        qv::ui::SetTag(b, 3001014);
    // The maintenance controls built in montaManutencao bind to this same source, so they show and
    // change the report row the dataset stands on.
    dsDados->SetDataSet(laudos());
    // The order of the items is tied to btnPesquisarClick, which switches on the index: 0 is the
    // code, 1 the Razão Social and 2 the Fantasia. Reordering them here means changing the cases
    // there.
    cbxTipoPesquisa->SetItems({QStringLiteral("Código"), QStringLiteral("Razão Social"), QStringLiteral("Fantasia")});
    cbxTipoPesquisa->setCurrentIndex(1);

    // The companies found above their reports.
    dsEmpresa = new TDataSource(this);
    dsEmpresa->setObjectName(QStringLiteral("dsEmpresa"));
    dsEmpresa->SetDataSet(empresas());
    grdEmpresa = new TDBGrid(pnlGrade);
    grdEmpresa->setObjectName(QStringLiteral("grdEmpresa"));
    grdEmpresa->SetDataSource(dsEmpresa);
    grdEmpresa->AddColumn(cadastro::cdsEmpresa::Campo::EMPRAZAOSOCIAL, QStringLiteral("Razão Social"), 420);
    grdEmpresa->AddColumn(cadastro::cdsEmpresa::Campo::EMPFANTASIA, QStringLiteral("Fantasia"), 260);
    // Inserting at positions 0 to 2 pushes what the base form already placed in the panel
    // downwards, so the second label ends up directly above it.
    if (auto* lg = qobject_cast<QVBoxLayout*>(pnlGrade->layout())) {
        lg->insertWidget(0, new QLabel(QStringLiteral("Empresas"), pnlGrade));
        lg->insertWidget(1, grdEmpresa, 1);
        lg->insertWidget(2, new QLabel(QStringLiteral("Laudos da Empresa"), pnlGrade));
    }
    cxGridDados->AddColumn(cadastro::cdsLaudoAudiometrico::Campo::AUDRAZAOSOCIAL, QStringLiteral("Razão Social"), 420);
    cxGridDados->AddColumn(cadastro::cdsLaudoAudiometrico::Campo::AUDDATAINICIAL, QStringLiteral("Data Inicial"), 110);
    cxGridDados->AddColumn(cadastro::cdsLaudoAudiometrico::Campo::AUDDATAFINAL, QStringLiteral("Data Final"), 110);

    btnVisualizar = Botao(pnlBotoes, "btnVisualizar", QStringLiteral("Visualizar"), 1,
        &TfrmLaudoAudiometricoCadastro::btnVisualizarClick);
    if (auto* lb = qobject_cast<QHBoxLayout*>(pnlBotoes->layout()))
        lb->insertWidget(3, btnVisualizar);

    montaManutencao();
    montaGraficos();
}

// The views go with the form; the charts they show are ours (each gives its
// view an empty chart as it goes).
TfrmLaudoAudiometricoCadastro::~TfrmLaudoAudiometricoCadastro() = default;

// Looked up by name in dmArqCadastroGeral at each call, not held by the form. Opening it or moving
// its cursor therefore affects whoever else uses the same dataset.
TClientDataSet* TfrmLaudoAudiometricoCadastro::empresas() const
{
    return dmArqCadastroGeral->DataSet(cadastro::cdsEmpresa::Nome);
}

// The reports of the company selected in the upper grid. The searches in this form reopen only the
// companies; the reports follow the company list's cursor.
TClientDataSet* TfrmLaudoAudiometricoCadastro::laudos() const
{
    return dmArqCadastroGeral->DataSet(cadastro::cdsLaudoAudiometrico::Nome);
}

// Builds the maintenance page by adding to one field panel in sequence: first the plain fields,
// with Quebra closing a row, then the hand-made controls for model, professional and post, and at
// last Monta. The controls are later found again by field name through Controle, as FormShow does
// to fill two of the lists.
void TfrmLaudoAudiometricoCadastro::montaManutencao()
{
    using L = cadastro::cdsLaudoAudiometrico::Campo;
    CamposManutencao(4)
        .Campo({L::AUDRAZAOSOCIAL, QStringLiteral("Empresa"), 60}, 3)
        .Campo({L::AUDCONTATO, QStringLiteral("Contato"), 30})
        .Quebra()
        .Campo({L::AUDTIPOFONE, QStringLiteral("Tipo Telefone"), 15, {}, TipoCampo::Lista})
        .Campo({L::AUDDDD, QStringLiteral("DDD"), 3})
        .Campo({L::AUDTELEFONE, QStringLiteral("Telefone"), 10})
        .Quebra()
        .Campo({L::AUDENDTIPO, QStringLiteral("Tipo Endereço"), 15, {}, TipoCampo::Lista})
        .Campo({L::AUDENDERECO, QStringLiteral("Endereço"), 50}, 2)
        .Campo({L::AUDENDNUMERO, QStringLiteral("Número"), 10})
        .Quebra()
        .Campo({L::AUDENDCOMPLEMENTO, QStringLiteral("Complemento"), 25})
        .Campo({L::AUDENDBAIRRO, QStringLiteral("Bairro"), 25})
        .Campo({L::AUDENDCIDADE, QStringLiteral("Cidade"), 30})
        .Campo({L::AUDENDESTADO, QStringLiteral("Estado"), 4, {}, TipoCampo::Lista, UnidadesFederacao()})
        .Quebra()
        .Campo({L::AUDENDCEP, QStringLiteral("CEP"), 10})
        .Campo({L::AUDGRAURISCO, QStringLiteral("Grau de Risco"), 4})
        .Campo({L::CNACODIGO, QStringLiteral("CNAE"), 10})
        .Campo({L::CNADESCRICAO, QStringLiteral("Descrição do CNAE"), 40, {}, TipoCampo::Texto})
        .Quebra()
        .Campo({L::AUDCNPJ, QStringLiteral("CNPJ"), 18})
        .Campo({L::AUDINSCESTADUAL, QStringLiteral("Inscrição Estadual"), 15})
        .Campo({L::AUDDATAINICIAL, QStringLiteral("Data Inicial"), 0, {}, TipoCampo::Data})
        .Campo({L::AUDDATAFINAL, QStringLiteral("Data Final"), 0, {}, TipoCampo::Data})
        .Quebra();
    // The model: a lookup of the núcleo's models by name.
    auto* modelo = new qv::ui::TDBLookupComboBox(pnlManutencao);
    modelo->setObjectName(QStringLiteral("lcbModelo"));
    auto* dsModelos = new TDataSource(this);
    dsModelos->SetDataSet(dmArqCadastroGeral->DataSet(cadastro::cdsRelAudiometricoModelo::Nome));
    // Two sources meet in this control: dsDados is the report that stores MODCODIGO, dsModelos the
    // list to choose from. The user sees MODNOME, but the key is what goes into the report, and
    // btnVisualizarClick looks the model up by it.
    modelo->SetDataSource(dsDados);
    modelo->SetDataField(L::MODCODIGO);
    modelo->SetListSource(dsModelos);
    modelo->SetKeyField(cadastro::cdsRelAudiometricoModelo::Campo::MODCODIGO);
    modelo->SetListField(cadastro::cdsRelAudiometricoModelo::Campo::MODNOME);
    CamposManutencao().Widget(QStringLiteral("Modelo"), modelo, 2);
    // The professional and the work post come from their searches.
    auto* profissional = new QWidget(pnlManutencao);
    auto* lp = new QHBoxLayout(profissional);
    lp->setContentsMargins(0, 0, 0, 0);
    auto* nomeProfissional = new qv::ui::TDBEdit(profissional);
    nomeProfissional->setObjectName(QStringLiteral("edtProfissional"));
    nomeProfissional->SetDataSource(dsDados);
    nomeProfissional->SetDataField(L::PRONOME);
    // Not typed, because the name has to agree with PROCODIGO and the PRR fields;
    // btnPesquisarProfissionalClick writes them all together.
    nomeProfissional->setReadOnly(true);
    btnPesquisarProfissional = Botao(profissional, "btnPesquisarProfissional", QStringLiteral("..."), 3001014,
        &TfrmLaudoAudiometricoCadastro::btnPesquisarProfissionalClick, {}, false);
    lp->addWidget(nomeProfissional, 1);
    lp->addWidget(btnPesquisarProfissional);
    CamposManutencao().Widget(QStringLiteral("Profissional Responsável"), profissional, 2).Quebra();
    auto* posto = new QWidget(pnlManutencao);
    auto* lpo = new QHBoxLayout(posto);
    lpo->setContentsMargins(0, 0, 0, 0);
    auto* nomePosto = new qv::ui::TDBEdit(posto);
    nomePosto->setObjectName(QStringLiteral("edtPosto"));
    nomePosto->SetDataSource(dsDados);
    nomePosto->SetDataField(L::POSNOME);
    // Read-only for the same reason: POSCODIGO and POSNOME are written as a pair by
    // btnPesquisarPostoClick.
    nomePosto->setReadOnly(true);
    btnPesquisarPosto = Botao(posto, "btnPesquisarPosto", QStringLiteral("..."), 3001014,
        &TfrmLaudoAudiometricoCadastro::btnPesquisarPostoClick, {}, false);
    lpo->addWidget(nomePosto, 1);
    lpo->addWidget(btnPesquisarPosto);
    CamposManutencao().Widget(QStringLiteral("Posto de Trabalho"), posto, 2);
    CamposManutencao().Monta();
    // The company, its CNPJ and state registration are shown, not typed.
    for (QLatin1String c : {L::AUDRAZAOSOCIAL, L::AUDCNPJ, L::AUDINSCESTADUAL, L::CNADESCRICAO})
        if (auto* e = CamposManutencao().Controle<qv::ui::TDBEdit>(c))
            e->setReadOnly(true);
}

// Creates the charts without values; atualizaGraficos fills them when a report is previewed. The
// charts are held by members while the views only show them, which lets the preview draw the same
// chart again at the size the report needs.
void TfrmLaudoAudiometricoCadastro::montaGraficos()
{
    tsGrafico = new qv::ui::TcxTabSheet(pcDadosGerais, QStringLiteral("Gráfico"));
    tsGrafico->setObjectName(QStringLiteral("tsGrafico"));
    auto* lay = new QGridLayout(tsGrafico);
    audiometria_ = qv::chart::GraficoBarras({}, la::kVermelho, QStringLiteral("Audiometrias Normais e Alteradas"));
    painpse_ = qv::chart::GraficoBarras({}, la::kVermelho, QStringLiteral("Sugestivo de PAINPSE"));
    classificacoes_ = qv::chart::GraficoPizza({}, QStringLiteral("Classificação das Perdas"));
    // The view is given the chart by reference and does not take over the unique_ptr, so the
    // members must stay filled for as long as the views show them.
    auto vista = [&](std::unique_ptr<qv::chart::Grafico>& g, const char* nome) {
        QWidget* v = qv::chart::Vista(*g, tsGrafico);
        v->setObjectName(QLatin1String(nome));
        v->setMinimumSize(380, 260);
        return v;
    };
    chtAudiometria = vista(audiometria_, "chtAudiometria");
    chtPainpse = vista(painpse_, "chtPainpse");
    chtClassificacoes = vista(classificacoes_, "chtClassificacoes");
    lay->addWidget(chtAudiometria, 0, 0);
    lay->addWidget(chtPainpse, 0, 1);
    lay->addWidget(chtClassificacoes, 1, 0, 1, 2);
}

// Loads the three charts from the rows already in the datasets. It runs no query, so the caller
// has to reopen the three for the wanted period first. The labels come from PERDA in two of them
// and from RESULTADO in the PAINPSE one.
void TfrmLaudoAudiometricoCadastro::atualizaGraficos()
{
    qv::chart::AtualizaValores(
        *audiometria_, la::valores(dmArqConsulta->DataSet(consulta::cdsGraficoAudiometria::Nome), la::CGrafico::PERDA));
    qv::chart::AtualizaValores(*painpse_,
        la::valores(
            dmArqConsulta->DataSet(consulta::cdsGraficoPainpse::Nome), consulta::cdsGraficoPainpse::Campo::RESULTADO));
    qv::chart::AtualizaValores(*classificacoes_,
        la::valores(dmArqConsulta->DataSet(consulta::cdsGraficoClassificacoes::Nome), la::CGrafico::PERDA));
}

// Reloads the lists that the maintenance page offers, at each showing of the form. The combo boxes
// can only be filled here and not in the constructor, because their items are read from datasets
// opened a few lines earlier.
void TfrmLaudoAudiometricoCadastro::FormShow(QObject* sender)
{
    TfrmPadraoCadastro::FormShow(sender);
    qv::ui::TBusyCursor espera;
    // Limited to the session's núcleo. Reopening at each showing lets models saved in the other
    // form since then appear in the lookup.
    qv::data::Reabre(dmArqCadastroGeral->DataSet(cadastro::cdsRelAudiometricoModelo::Nome),
        {{cadastro::cdsRelAudiometricoModelo::Param::NUCCODIGO, Sessao.NucCodigo}});
    for (QLatin1String n : {cadastro::cdsTipoTelefone::Nome, cadastro::cdsTipoEndereco::Nome}) {
        TClientDataSet* ds = dmArqCadastroGeral->DataSet(n);
        // Closed first so that Open really fetches again; on a dataset already open it would
        // change nothing.
        ds->Close();
        ds->Open();
    }
    // The phone and address types are offered in their boxes.
    auto itens = [](QLatin1String dataset, QLatin1String campo) {
        QStringList out;
        TClientDataSet* ds = dmArqCadastroGeral->DataSet(dataset);
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName(campo)->AsString();
        return out;
    };
    using L = cadastro::cdsLaudoAudiometrico::Campo;
    // Controle may find no combo box for the field, and then the list is left unfilled.
    if (auto* c = CamposManutencao().Controle<qv::ui::TDBComboBox>(L::AUDTIPOFONE))
        c->SetItems(itens(cadastro::cdsTipoTelefone::Nome, cadastro::cdsTipoTelefone::Campo::TELDESCRICAO));
    if (auto* c = CamposManutencao().Controle<qv::ui::TDBComboBox>(L::AUDENDTIPO))
        c->SetItems(itens(cadastro::cdsTipoEndereco::Nome, cadastro::cdsTipoEndereco::Campo::ENDDESCRICAO));
}

// The base class handles its close while both datasets are still open; only then are they closed.
void TfrmLaudoAudiometricoCadastro::FormClose(QObject* sender)
{
    TfrmPadraoCadastro::FormClose(sender);
    empresas()->Close();
    laudos()->Close();
}

// Reopens the companies by the chosen kind of search. The index and TIPOPARAMETRO do not run in
// parallel: index 0 sends 3 with the code, index 1 sends 1 with the Razão Social and index 2 sends
// 2 with the Fantasia. Each case fills only the parameter that belongs to its kind.
void TfrmLaudoAudiometricoCadastro::btnPesquisarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnPesquisarClick(sender);
    const QString texto = edtPesquisa->text();
    const cadastro::cdsEmpresa ds(empresas());
    // The company list's scroll reopens its reports (the registry module's handler).
    qv::ui::TBusyCursor espera;
    switch (cbxTipoPesquisa->currentIndex()) {
    case 0:
        qv::data::Reabre(ds,
            {{cadastro::cdsEmpresa::Param::NUCCODIGO, Sessao.NucCodigo},
                {cadastro::cdsEmpresa::Param::TIPOPARAMETRO, 3},
                {cadastro::cdsEmpresa::Param::EMPCODIGO, TextoComoCodigo(texto)}});
        break;
    case 2:
        qv::data::Reabre(ds,
            {{cadastro::cdsEmpresa::Param::NUCCODIGO, Sessao.NucCodigo},
                {cadastro::cdsEmpresa::Param::TIPOPARAMETRO, 2}, {cadastro::cdsEmpresa::Param::EMPFANTASIA, texto}});
        break;
    // Index 1 comes here, and so does -1 when nothing is selected, so the search falls back to the
    // Razão Social.
    default:
        qv::data::Reabre(ds,
            {{cadastro::cdsEmpresa::Param::NUCCODIGO, Sessao.NucCodigo},
                {cadastro::cdsEmpresa::Param::TIPOPARAMETRO, 1}, {cadastro::cdsEmpresa::Param::EMPRAZAOSOCIAL, texto}});
        break;
    }
}

// Starts a report for the company the upper list stands on and fills it with that company's data.
// The values are copied into the report's own fields, so a later change to the company does not
// alter a report already written. Without a company in the list the click does nothing.
void TfrmLaudoAudiometricoCadastro::btnIncluirClick(QObject* sender)
{
    const cadastro::cdsEmpresa emp(empresas());
    if (!qv::data::TemLinhas(emp))
        return;
    qv::data::Reabre(dmArqCadastroGeral->DataSet(cadastro::cdsRelAudiometricoModelo::Nome),
        {{cadastro::cdsRelAudiometricoModelo::Param::NUCCODIGO, Sessao.NucCodigo}});
    const cadastro::cdsAudiometro audiometros(dmArqCadastroGeral->DataSet(cadastro::cdsAudiometro::Nome));
    qv::data::Reabre(audiometros, {{cadastro::cdsAudiometro::Param::NUCCODIGO, Sessao.NucCodigo}});
    // The base click has to come before the assignments below, which write to the new row; the
    // lists needed for it are reopened beforehand.
    TfrmPadraoCadastro::btnIncluirClick(sender);
    const cadastro::cdsLaudoAudiometrico l(laudos());
    auto copia = [](qv::data::TField* destino, const qv::data::TField* origem) { destino->SetValue(origem->Value()); };
    l.NUCCODIGO()->SetAsInteger(Sessao.NucCodigo);
    // A new report carries code 0 until it is saved, as a new model does in the other form.
    l.LAUDOCODIGO()->SetAsInteger(0);
    copia(l.EMPCODIGO(), emp.EMPCODIGO());
    copia(l.AUDRAZAOSOCIAL(), emp.EMPRAZAOSOCIAL());
    copia(l.AUDENDTIPO(), emp.EMPENDTIPOLOC());
    copia(l.AUDENDERECO(), emp.EMPENDLOC());
    copia(l.AUDENDNUMERO(), emp.EMPENDNUMEROLOC());
    copia(l.AUDENDCIDADE(), emp.EMPENDCIDADELOC());
    copia(l.AUDENDCOMPLEMENTO(), emp.EMPENDCOMPLOC());
    copia(l.AUDENDBAIRRO(), emp.EMPENDBAIRROLOC());
    copia(l.AUDENDESTADO(), emp.EMPENDESTADOLOC());
    copia(l.AUDENDCEP(), emp.EMPENDCEPLOC());
    copia(l.AUDTIPOFONE(), emp.EMPTIPOFONE());
    copia(l.AUDTELEFONE(), emp.EMPTELEFONE());
    copia(l.AUDDDD(), emp.EMPDDD());
    copia(l.AUDGRAURISCO(), emp.EMPGRAURISCO());
    // The contact starts as the company's EMPRESPJURIDICO; unlike the company's name and CNPJ it
    // can still be changed on the page.
    copia(l.AUDCONTATO(), emp.EMPRESPJURIDICO());
    copia(l.CNACODIGO(), emp.CNACODIGO());
    copia(l.CNADESCRICAO(), emp.CNADESCRICAO());
    copia(l.AUDCNPJ(), emp.EMPCNPJ());
    copia(l.AUDINSCESTADUAL(), emp.EMPINSCESTADUAL());
    // The first audiometer of the núcleo is the default. Its code is stored beside the name and
    // calibration, and btnVisualizarClick uses that code to refresh the other two. With no
    // audiometer registered the three fields are left as they are.
    if (qv::data::TemLinhas(audiometros)) {
        audiometros->First();
        l.AUDCODIGO()->SetValue(audiometros.AUDCODIGO()->Value());
        l.AUDNOME()->SetValue(audiometros.AUDNOME()->Value());
        l.AUDAFERICAO()->SetValue(audiometros.AUDAFERICAO()->Value());
    }
}

// Stops before the base class starts an edit when the company has no report to change.
void TfrmLaudoAudiometricoCadastro::btnAlterarClick(QObject* sender)
{
    if (!qv::data::TemLinhas(laudos())) {
        MensagemErro(QStringLiteral("Não existe Registro para Editar"), la::kAtencao);
        return;
    }
    TfrmPadraoCadastro::btnAlterarClick(sender);
}

// Brings what was typed into the dataset, checks the company and both dates and leaves the saving
// to the base class. A failed check returns with the dataset still in edit, so the user can
// correct the field and save again. Outside an edit there is nothing to save.
void TfrmLaudoAudiometricoCadastro::btnGravarClick(QObject* sender)
{
    NormalizaEdits();
    TClientDataSet* ds = laudos();
    if (!qv::data::Editando(ds))
        return;
    // An edit may still hold text that has not reached its field, for instance when it keeps the
    // focus while the button is pressed. The checks below read the fields, so the text is pushed
    // into them first.
    for (QWidget* w : CamposManutencao().Ordem())
        if (auto* e = qobject_cast<qv::ui::TDBEdit*>(w))
            e->DataLink().UpdateRecord();
    const cadastro::cdsLaudoAudiometrico l(ds);
    // Trimmed, so a name made only of blanks counts as missing.
    if (l.AUDRAZAOSOCIAL()->AsString().trimmed().isEmpty()) {
        MensagemErro(QStringLiteral("Empresa Inválida"), la::kAtencao);
        return;
    }
    if (l.AUDDATAINICIAL()->IsNull()) {
        MensagemErro(QStringLiteral("Data Inicial Inválida"), la::kAtencao);
        return;
    }
    if (l.AUDDATAFINAL()->IsNull()) {
        MensagemErro(QStringLiteral("Data Final Inválida"), la::kAtencao);
        return;
    }
    TfrmPadraoCadastro::btnGravarClick(sender);
}

// Writes the professional picked in the search into the report being edited. Outside an edit, or
// when the search is cancelled, the report is left untouched.
void TfrmLaudoAudiometricoCadastro::btnPesquisarProfissionalClick()
{
    TClientDataSet* ds = laudos();
    if (!qv::data::Editando(ds))
        return;
    qv::registry::Escolha escolha;
    if (!qv::registry::PesquisaPrestador(escolha, this))
        return;
    const cadastro::cdsLaudoAudiometrico l(ds);
    l.PROCODIGO()->SetAsInteger(escolha.codigo);
    l.PRONOME()->SetAsString(escolha.nome);
    // The choice carries only code and name. The three PRR fields are read from the row
    // cdsProfissional stands on after the search, so this must run before anything moves or
    // reopens that dataset.
    const consulta::cdsProfissional p(dmArqConsulta->DataSet(consulta::cdsProfissional::Nome));
    l.PRRORGAO()->SetValue(p.PRRORGAO()->Value());
    l.PRRESTADO()->SetValue(p.PRRESTADO()->Value());
    l.PRRNUMERO()->SetValue(p.PRRNUMERO()->Value());
}

// Lets the user pick a work post of the report's company, through a dataset that the search form
// and this method share: it is opened here, moved by the form and read here afterwards.
void TfrmLaudoAudiometricoCadastro::btnPesquisarPostoClick()
{
    TClientDataSet* ds = laudos();
    if (!qv::data::Editando(ds))
        return;
    const consulta::cdsPostoPesquisa postos(dmArqConsulta->DataSet(consulta::cdsPostoPesquisa::Nome));
    // The company comes from the report, not from the upper list.
    const int empresa = cadastro::cdsLaudoAudiometrico(ds).EMPCODIGO()->AsInteger();
    qv::data::Reabre(
        postos, {{consulta::cdsPostoPesquisa::Param::EMPCODIGO, empresa}, {consulta::cdsPostoPesquisa::Param::TP, 1}});
    // The result is declared outside the block because the search form is destroyed at its end.
    // The chosen row outlives the form, since it is in the dataset.
    int resultado = qv::ui::mrCancel;
    {
        TfrmPostoPesquisa pesquisa(nullptr);
        frmPostoPesquisa = &pesquisa;
        // Declared after the form and so destroyed before it: frmPostoPesquisa is cleared while
        // the form still exists, however the block is left, and never points to a dead one.
        const auto esquece = qScopeGuard([] { frmPostoPesquisa = nullptr; });
        pesquisa.pEmpCodigo = empresa;
        resultado = pesquisa.ShowModal();
    }
    // An empty list can also be confirmed with OK, so the rows are checked as well before one is
    // read.
    if (resultado != qv::ui::mrOk || !qv::data::TemLinhas(postos))
        return;
    const cadastro::cdsLaudoAudiometrico l(ds);
    l.POSCODIGO()->SetValue(postos.POSCODIGO()->Value());
    l.POSNOME()->SetValue(postos.POSNOME()->Value());
}

// Previews the current report. The report and its model are checked before the period's queries
// run; then come the counts, the chart pictures, the report module and its variables. A missing
// template is noticed only once the module exists, and the guard set up there cleans up in that
// case too.
void TfrmLaudoAudiometricoCadastro::btnVisualizarClick()
{
    TClientDataSet* ds = laudos();
    if (!qv::data::TemLinhas(ds)) {
        MsgInformacao(QStringLiteral("Nenhum Laudo Audiométrico vinculado à empresa. Verifique!"));
        return;
    }
    const cadastro::cdsLaudoAudiometrico l(ds);
    // A code of 0 or below means that no model was chosen; an empty field also reads as 0.
    if (l.MODCODIGO()->AsInteger() <= 0) {
        MsgInformacao(QStringLiteral("Este Laudo audiométrico não tem nenhum modelo de selecionado\n"
                                     "Por favor vá na tela de manutenção e selecione um modelo de Laudo!"));
        return;
    }
    qv::ui::TBusyCursor espera;
    // The model of the report: one removed from the núcleo's models is said, not
    // replaced by whichever model the list stands on.
    const cadastro::cdsRelAudiometricoModelo modelos(
        dmArqCadastroGeral->DataSet(cadastro::cdsRelAudiometricoModelo::Nome));
    qv::data::Reabre(modelos, {{cadastro::cdsRelAudiometricoModelo::Param::NUCCODIGO, Sessao.NucCodigo}});
    // Besides checking that the model exists, Locate leaves the cursor on it, so whatever reads
    // the models dataset afterwards gets this report's model.
    if (!modelos->Locate(cadastro::cdsRelAudiometricoModelo::Campo::MODCODIGO, l.MODCODIGO()->AsInteger())) {
        MsgInformacao(QStringLiteral("O modelo deste Laudo audiométrico não existe mais\n"
                                     "Por favor vá na tela de manutenção e selecione um modelo de Laudo!"));
        return;
    }
    const QVariant empresa = l.EMPCODIGO()->AsInteger();
    // A report without a work post sends 0 to the queries instead of null.
    const QVariant posto = l.POSCODIGO()->IsNull() ? QVariant(0) : QVariant(l.POSCODIGO()->AsInteger());
    const QVariant inicial = l.AUDDATAINICIAL()->AsDateTime().date();
    const QVariant final = l.AUDDATAFINAL()->AsDateTime().date();
    // Reopens any of the period's datasets with the same four values. The parameter names are
    // taken from the wrapper type D, so a type that lacks one of them fails to compile. Using it
    // for all four queries keeps history, counts and charts on the same company, post and dates.
    auto periodo = [&]<typename D>(const D c) {
        qv::data::Reabre(c,
            {{D::Param::EMPCODIGO, empresa}, {D::Param::POSCODIGO, posto}, {D::Param::DATAINICIAL, inicial},
                {D::Param::DATAFINAL, final}});
    };
    const consulta::cdsHistoricoAudiometrico historico(
        dmArqConsulta->DataSet(consulta::cdsHistoricoAudiometrico::Nome));
    periodo(historico);
    historico->First();

    // The report's own audiometer among the núcleo's: its name and calibration as
    // they stand now; one no longer listed keeps what the report holds.
    const cadastro::cdsAudiometro audiometros(dmArqCadastroGeral->DataSet(cadastro::cdsAudiometro::Nome));
    qv::data::Reabre(audiometros, {{cadastro::cdsAudiometro::Param::NUCCODIGO, Sessao.NucCodigo}});
    // The code is tested for null first, as AsInteger would turn a missing one into 0 and search
    // for that.
    if (!l.AUDCODIGO()->IsNull()
        && audiometros->Locate(cadastro::cdsAudiometro::Campo::AUDCODIGO, l.AUDCODIGO()->AsInteger())) {
        if (!qv::data::Editando(ds))
            ds->Edit();
        l.AUDNOME()->SetValue(audiometros.AUDNOME()->Value());
        l.AUDAFERICAO()->SetValue(audiometros.AUDAFERICAO()->Value());
        ds->Post();
    }

    // Cleared at each preview: classes without a row are skipped further down and would otherwise
    // keep the figures of the report previewed before.
    estatistica_ = {};
    bool achou = false;
    const consulta::cdsGraficoAudiometria graficoAudio(dmArqConsulta->DataSet(consulta::cdsGraficoAudiometria::Nome));
    periodo(graficoAudio);
    // A label without a row counts as 0. The second search starts again from the first row, so the
    // order of the rows does not matter.
    estatistica_.Normais = la::contagem(graficoAudio, la::CGrafico::PERDA, QStringLiteral("Normal"), achou);
    estatistica_.Alteradas = la::contagem(graficoAudio, la::CGrafico::PERDA, QStringLiteral("Alterado"), achou);
    const consulta::cdsGraficoPainpse graficoPainpse(dmArqConsulta->DataSet(consulta::cdsGraficoPainpse::Nome));
    periodo(graficoPainpse);
    int n = la::contagem(
        graficoPainpse, consulta::cdsGraficoPainpse::Campo::RESULTADO, QStringLiteral("Sugestivo"), achou);
    // A missing row is printed as "0" here, whereas a severity class that is missing keeps the
    // value it got from the reset.
    estatistica_.Sugestivo = achou ? QString::number(n) : QStringLiteral("0");
    n = la::contagem(
        graficoPainpse, consulta::cdsGraficoPainpse::Campo::RESULTADO, QStringLiteral("Não Sugestivo"), achou);
    estatistica_.NaoSugestivo = achou ? QString::number(n) : QStringLiteral("0");
    const consulta::cdsGraficoClassificacoes classes(dmArqConsulta->DataSet(consulta::cdsGraficoClassificacoes::Nome));
    periodo(classes);
    classes->First();

    // The charts show the period and go, as pictures, into the rows the cursors stand on.
    atualizaGraficos();
    // The picture goes into the row where the last count stopped, which for this query is
    // "Alterado" when there is one. The drawing uses the report's size, 525 x 345, and not that of
    // the view on the screen.
    la::guardaGrafico(graficoAudio, qv::chart::Png(qv::chart::Desenha(*audiometria_, la::tamanhoDe(QSize(350, 230)))));
    la::guardaGrafico(graficoPainpse, qv::chart::Png(qv::chart::Desenha(*painpse_, la::tamanhoDe(QSize(350, 230)))));
    if (qv::data::TemLinhas(classes)) {
        // Drawn once, before the loop, and stored in the row of each class found.
        const QByteArray pizza = qv::chart::Png(qv::chart::Desenha(*classificacoes_, la::tamanhoDe(QSize(400, 260))));
        // Pairs each label with the member that receives its count. The order also decides which
        // class counts as the last one found.
        const std::pair<const char*, QString*> nomes[]
            = {{"Normal", &estatistica_.Normal}, {"Leve", &estatistica_.Leve}, {"Moderado", &estatistica_.Moderado},
                {"Severo", &estatistica_.Severo}, {"Profundo", &estatistica_.Profundo}};
        qv::data::TBookmark ultima;
        for (const auto& [classe, destino] : nomes) {
            // A successful count leaves the cursor on the class's row, which is where
            // guardaGrafico writes; a missing class must be skipped, or the picture would go to
            // the wrong row.
            const int conta = la::contagem(classes, la::CGrafico::PERDA, QString::fromLatin1(classe), achou);
            if (!achou)
                continue;
            *destino = QString::number(conta);
            la::guardaGrafico(classes, pizza);
            // Overwritten at each class found, so it ends with the count of the last one. With
            // Normal 5, Leve 2 and Severo 1 it goes through "5" and "2" and stays at "1".
            estatistica_.Perda = *destino;
            // Needed because a later class that is missing runs the cursor to the end: with Severo
            // found and Profundo not, the bookmark brings it back to Severo.
            ultima = classes->GetBookmark();
        }
        // The cursor stays on the last class found.
        if (!ultima.isEmpty())
            classes->GotoBookmark(ultima);
    }
    historico->First();

    auto modulo = std::make_unique<TdmArqRelatorioFast>(this);
    dmArqRelatorioFast = modulo.get();
    // Runs on every way out of the method from here on. The module is freed while
    // dmArqRelatorioFast still points to it, and the pointer is cleared right after, so nobody
    // finds a freed module through it later.
    const auto limpa = qScopeGuard([&] {
        modulo.reset();
        dmArqRelatorioFast = nullptr;
    });
    const QString caminho = CarregaRelatorio(QStringLiteral("RelLaudoAudiometrico.fr3"), Sessao.NucCodigo);
    if (caminho.isEmpty())
        return;
    // Belongs to the module, so it must not be used after the guard has run.
    qv::report::Report* r = modulo->frxReport;
    r->loadFromFile(caminho);
    auto texto = [r](const char* nome, const QString& valor) {
        // Report variables are evaluated, so a text has to arrive quoted to be taken as it stands.
        r->setVariable(QLatin1String(nome), qv::report::Report::quoted(valor));
    };
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    texto("AUDNOME", l.AUDNOME()->AsString());
    // A missing calibration date prints as nothing; converting the null field would give a date
    // that was never entered.
    texto("AUDAFERICAO",
        l.AUDAFERICAO()->IsNull() ? QString()
                                  : l.AUDAFERICAO()->AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy")));
    texto("Perda", estatistica_.Perda);
    texto("Normal", estatistica_.Normal);
    texto("Leve", estatistica_.Leve);
    texto("Moderado", estatistica_.Moderado);
    texto("Severo", estatistica_.Severo);
    texto("Profundo", estatistica_.Profundo);
    // Put in lower case first, so that names stored in capitals reach NomeProprio in one form.
    texto("Cidade", NomeProprio(l.AUDENDCIDADE()->AsString().toLower()));
    // Two decimals with the Brazilian comma, whatever the system's locale: 33.333 becomes "33,33".
    auto porcentagem = [&](double v) { return br.toString(v, 'f', 2); };
    texto("PorcentagemAlterados", porcentagem(estatistica_.PorcentagemAlterados()));
    texto("PorcentagemNormal", porcentagem(estatistica_.PorcentagemNormal()));
    texto("Sugestivo", estatistica_.Sugestivo);
    texto("NaoSugestivo", estatistica_.NaoSugestivo);
    texto("Alteradas", QString::number(estatistica_.Alteradas));
    texto("Normais", QString::number(estatistica_.Normais));
    texto("Total", QString::number(estatistica_.Total()));
    texto("Periodo", PeriodoLaudo(l.AUDDATAINICIAL()->AsDateTime().date(), l.AUDDATAFINAL()->AsDateTime().date()));
    const cadastro::cdsConsNucleo nucleo(dmArqCadastroGeral->DataSet(cadastro::cdsConsNucleo::Nome));
    // An open dataset that already has the session's núcleo is used as it is, with the cursor
    // moved to it; otherwise it is fetched again. Active is tested first so that Locate is not
    // called on a closed dataset.
    if (!nucleo->Active() || !nucleo->Locate(cadastro::cdsConsNucleo::Campo::NUCCODIGO, Sessao.NucCodigo))
        qv::data::Reabre(nucleo,
            {{cadastro::cdsConsNucleo::Param::CLICODIGO, Sessao.CliCodigo},
                {cadastro::cdsConsNucleo::Param::NUCCODIGO, Sessao.NucCodigo},
                {cadastro::cdsConsNucleo::Param::TIPOPARAMETRO, 0}});
    if (nucleo->Active())
        nucleo->Locate(cadastro::cdsConsNucleo::Campo::NUCCODIGO, Sessao.NucCodigo);
    texto("NUCRAZAOSOCIAL",
        qv::data::TemLinhas(nucleo) ? NomeProprio(nucleo.NUCRAZAOSOCIAL()->AsString().toLower()) : QString());
    texto("QuebraPagina", QStringLiteral(" \r"));
    // Has to stay last and inside this method: the variables are set by now, and the module lives
    // only until the method returns.
    modulo->ExecutaRelatorio(QStringLiteral("V"));
}

// --- TfrmModeloRelAudiometrico ---------------------------------------------------

const QStringList& TfrmModeloRelAudiometrico::CamposSecoes()
{
    // One order for everything that handles sections by index: the constructor pairs entry i with
    // tab i, and btnAltModeloClick turns the active tab's index into a field. MODCONCLUSAO1 stands
    // before MODCONCLUSAO because the tab "Conclusão pt. 1" shows the former and "Conclusão pt. 2"
    // the latter. The list is built once, at the first call, which makes returning a reference
    // possible.
    static const QStringList campos{cadastro::cdsRelAudiometricoModelo::Campo::MODINTRODUCAO,
        cadastro::cdsRelAudiometricoModelo::Campo::MODINFOTECNICAS,
        cadastro::cdsRelAudiometricoModelo::Campo::MODOBJETIVOS,
        cadastro::cdsRelAudiometricoModelo::Campo::MODCLASSIFICACOES,
        cadastro::cdsRelAudiometricoModelo::Campo::MODMETODOSTRABALHO,
        cadastro::cdsRelAudiometricoModelo::Campo::MODCONCLUSAO1,
        cadastro::cdsRelAudiometricoModelo::Campo::MODCONCLUSAO,
        cadastro::cdsRelAudiometricoModelo::Campo::MODENCERRAMENTO};
    return campos;
}

TfrmModeloRelAudiometrico::TfrmModeloRelAudiometrico(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmModeloRelAudiometrico"));
    SetCaption(QStringLiteral("Cadastro -  Relatório Audiométrico"));
    SetTag(3001015);
    resize(800, 600);
    dsModelo = new TDataSource(this);
    dsModelo->setObjectName(QStringLiteral("dsModelo"));
    dsModelo->SetDataSet(modelos());

    auto* lay = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Modelo:"), this));
    edtModelo = new qv::ui::TDBEdit(this);
    edtModelo->setObjectName(QStringLiteral("edtModelo"));
    edtModelo->SetDataSource(dsModelo);
    edtModelo->SetDataField(cadastro::cdsRelAudiometricoModelo::Campo::MODNOME);
    topo->addWidget(edtModelo, 1);
    lay->addLayout(topo);

    pcSecoes = new qv::ui::TPageControl(this);
    pcSecoes->setObjectName(QStringLiteral("pcSecoes"));
    // Eight captions for the eight fields of CamposSecoes, in the same order. A section added to
    // one list needs its counterpart in the other, since the loop below indexes both with the same
    // number.
    const QStringList abas{QStringLiteral("Introdução"), QStringLiteral("Informações Técnicas"),
        QStringLiteral("Objetivos"), QStringLiteral("Classificações"), QStringLiteral("Métodos de Trabalho"),
        QStringLiteral("Conclusão pt. 1"), QStringLiteral("Conclusão pt. 2"), QStringLiteral("Termo de Encerramento")};
    for (int i = 0; i < abas.size(); ++i) {
        auto* aba = new qv::ui::TTabSheet(pcSecoes, abas[i]);
        auto* la = new QVBoxLayout(aba);
        auto* v = new qv::ui::TDBRichView(aba);
        v->setObjectName(QStringLiteral("rve") + CamposSecoes()[i]);
        v->SetDataSource(dsModelo);
        v->SetDataField(CamposSecoes()[i]);
        la->addWidget(v);
        // Kept in tab order, which is what lets Secao find a view by its index.
        secoes_.append(v);
    }
    lay->addWidget(pcSecoes, 1);

    // The buttons in a row, each as wide as its caption: hiding the browse
    // buttons while a new model is typed brings "Editar" next to "Gravar".
    auto* botoes = PainelPadrao(this, "pnlBotoes");
    auto* lb = new QHBoxLayout(botoes);
    lb->setContentsMargins(8, 4, 8, 4);
    btnIncluir = Botao(botoes, "btnIncluir", QStringLiteral("Novo Modelo"), 3001015,
        &TfrmModeloRelAudiometrico::btnIncluirClick, CorBotaoNovo());
    btnAnterior = Botao(
        botoes, "btnAnterior", QStringLiteral("Anterior"), 3001015, &TfrmModeloRelAudiometrico::btnAnteriorClick);
    btnProximo
        = Botao(botoes, "btnProximo", QStringLiteral("Próximo"), 3001015, &TfrmModeloRelAudiometrico::btnProximoClick);
    btnAltModelo = Botao(botoes, "btnAltModelo", QStringLiteral("Editar"), 3001015,
        &TfrmModeloRelAudiometrico::btnAltModeloClick, CorBotaoEditar());
    btnGravar = Botao(botoes, "btnGravar", QStringLiteral("Gravar"), 3001015,
        &TfrmModeloRelAudiometrico::btnGravarClick, CorBotaoGravar());
    btnCancelar = Botao(
        botoes, "btnCancelar", QStringLiteral("Cancelar"), 3001015, &TfrmModeloRelAudiometrico::btnCancelarClick);
    btnSair = BotaoPadrao(botoes, "btnSair", QStringLiteral("Sair"), 3001015);
    connect(btnSair, &QPushButton::clicked, this, [this] { Close(); });
    for (TcxButton* b : {btnIncluir, btnAnterior, btnProximo, btnAltModelo, btnGravar, btnCancelar}) {
        // At least 80 wide, and wider when the caption asks for more, so that a text such as "Novo
        // Modelo" is not cut.
        b->setMinimumSize(std::max(80, b->sizeHint().width()), 28);
        lb->addWidget(b);
    }
    lb->addStretch(1);
    btnSair->setMinimumSize(std::max(80, btnSair->sizeHint().width()), 28);
    lb->addWidget(btnSair);
    lay->addWidget(botoes);
}

TClientDataSet* TfrmModeloRelAudiometrico::modelos() const
{
    return dmArqCadastroGeral->DataSet(cadastro::cdsRelAudiometricoModelo::Nome);
}

// An index outside the sections gives a null pointer instead of failing, so callers must check the
// result.
qv::ui::TDBRichView* TfrmModeloRelAudiometrico::Secao(int indice) const
{
    return secoes_.value(indice);
}

// Switches between browsing and typing a new model. While typing, Gravar and Cancelar take the
// place of the browse buttons and of Sair. btnAltModelo is left out on purpose of both groups, as
// the sections of a new model are written through it as well.
void TfrmModeloRelAudiometrico::modoEdicao(bool edicao)
{
    for (TcxButton* b : {btnIncluir, btnAnterior, btnProximo, btnSair})
        b->setVisible(!edicao);
    btnGravar->setVisible(edicao);
    btnCancelar->setVisible(edicao);
}

// Loads the models of the session's núcleo at each showing and starts in browse mode.
void TfrmModeloRelAudiometrico::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    qv::data::Reabre(modelos(), {{cadastro::cdsRelAudiometricoModelo::Param::NUCCODIGO, Sessao.NucCodigo}});
    modoEdicao(false);
}

// Asks about work not yet saved before it is lost. Two states count: a row still in edit, and rows
// posted but not yet applied to the server, which ChangeCount reports. A closed dataset has
// neither and is left alone.
void TfrmModeloRelAudiometrico::FormClose(QObject* sender)
{
    TfrmPadrao::FormClose(sender);
    const cadastro::cdsRelAudiometricoModelo ds(modelos());
    if (!ds->Active() || !(qv::data::Editando(ds) || ds->ChangeCount() > 0))
        return;
    if (MsgConfirma(QStringLiteral("Existem registros que não estão gravados, deseja grava-los?"), la::kAtencao)) {
        // ApplyUpdates sends posted changes, so the row in edit has to be posted first.
        if (qv::data::Editando(ds))
            ds->Post();
        ds->ApplyUpdates(0);
    } else {
        // Cancel drops the row in edit and CancelUpdates the rows posted earlier; either one alone
        // would leave part of the changes behind.
        ds->Cancel();
        ds->CancelUpdates();
    }
}

// Opens a new model, fetching the list first if it is closed. The row gets code 0 and the
// session's núcleo, and the focus goes to the name because btnGravarClick refuses a model without
// one.
void TfrmModeloRelAudiometrico::btnIncluirClick()
{
    const cadastro::cdsRelAudiometricoModelo ds(modelos());
    if (!ds->Active())
        qv::data::Reabre(ds, {{cadastro::cdsRelAudiometricoModelo::Param::NUCCODIGO, Sessao.NucCodigo}});
    ds->Insert();
    const cadastro::cdsRelAudiometricoModelo m(ds);
    m.MODCODIGO()->SetAsInteger(0);
    m.NUCCODIGO()->SetAsInteger(Sessao.NucCodigo);
    modoEdicao(true);
    edtModelo->setFocus(Qt::OtherFocusReason);
}

void TfrmModeloRelAudiometrico::btnAnteriorClick()
{
    if (modelos()->Active())
        modelos()->Prior();
}

void TfrmModeloRelAudiometrico::btnProximoClick()
{
    if (modelos()->Active())
        modelos()->Next();
}

// Edits the section on the active tab in the rich text editor. The new text goes only into the
// dataset; if it is still unsaved when the form closes, FormClose asks about it.
void TfrmModeloRelAudiometrico::btnAltModeloClick()
{
    const cadastro::cdsRelAudiometricoModelo ds(modelos());
    // An empty list is refused unless a row is being typed, so the first model of a núcleo can
    // have its sections written before it is saved.
    if (!ds->Active() || (ds->IsEmpty() && !qv::data::Editando(ds)))
        return;
    // With no active tab the index is -1, and value() then gives an empty name instead of reading
    // outside the list.
    const QString campo = CamposSecoes().value(pcSecoes->ActivePageIndex());
    if (campo.isEmpty())
        return;
    qv::contratos::documentos::EditarTextoRico editor;
    editor.TEXTO = ds->FieldByName(campo)->AsString();
    // TEXTO carries the text both ways. When the editor is not confirmed the method ends before
    // Edit, so a model that was only being browsed is not left in edit.
    if (!qv::contratos::Chama(editor))
        return;
    if (!qv::data::Editando(ds))
        ds->Edit();
    ds->FieldByName(campo)->SetAsString(editor.TEXTO);
}

// Saves the model and returns to browse mode only when the server has accepted it.
void TfrmModeloRelAudiometrico::btnGravarClick()
{
    const cadastro::cdsRelAudiometricoModelo ds(modelos());
    // The name may still be only in the edit box; it has to reach the field before the check below
    // reads it.
    edtModelo->DataLink().UpdateRecord();
    if (cadastro::cdsRelAudiometricoModelo(ds).MODNOME()->AsString().trimmed().isEmpty()) {
        MensagemErro(QStringLiteral("Nome de Modelo Inválido"), la::kAtencao);
        edtModelo->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (qv::data::Editando(ds))
        ds->Post();
    ds->ApplyUpdates(0);
    // Applied rows leave the change log, so a count above 0 here means that something was refused.
    if (ds->ChangeCount() > 0) {
        // Refused: the server's reason was shown; the model stays to be corrected.
        ds->Edit();
        return;
    }
    modoEdicao(false);
}

// Drops the row being typed and every change not yet applied, then returns to browse mode. The
// dataset may be closed, and then only the buttons change.
void TfrmModeloRelAudiometrico::btnCancelarClick()
{
    const cadastro::cdsRelAudiometricoModelo ds(modelos());
    if (ds->Active()) {
        ds->Cancel();
        ds->CancelUpdates();
    }
    modoEdicao(false);
}
