/*
 * Drives the dialog that replaces a company's active risk analysis with a new one by pairing old
 * functions with new ones. The user loads the old analysis, then builds the pairs in
 * cdsSincFuncao, one at a time or by name search, and both ways end in sincroniza. The sector and
 * function datasets live in the shared module dmArqAnaliseRisco, so their current rows are the
 * input of a pairing and moving them changes what gets paired. Applying first checks that each old
 * function with employees has a pair, then sends the pairs as XML to the server, which does the
 * activation.
 */
#include "risk/ativacao/analiseriscoativacao.h"

#include "core/datamodules/ArqMain.h"
#include "core/datamodules/modulodados.h"
#include "core/remote/proxies.h"
#include "core/util/assinatura.h"
#include "core/util/cursor.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/data/formatting.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/lightbox.h"
#include "platform/ui/pagecontrol.h"
#include "risk/catalog/AnaliseRiscoAtivacao.h"
#include "risk/catalog/ArqAnaliseRisco.h"
#include "risk/datamodules/ArqAnaliseRisco.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

using qv::data::TClientDataSet;
using qv::data::TDataSource;
using qv::data::TField;
using qv::ui::TcxButton;
using qv::ui::TDBGrid;
namespace nar = catalogo::ArqAnaliseRisco;
namespace nsf = catalogo::frmAnaliseRiscoAtivacao;
using CSinc = nsf::cdsSincFuncao::Campo;

namespace {

// The dialog's own datasets, from its catalog entry.
class TdmAnaliseRiscoAtivacao : public TModuloDados {
public:
    TdmAnaliseRiscoAtivacao()
        : TModuloDados(QStringLiteral("TfrmAnaliseRiscoAtivacao"), QStringLiteral("frmAnaliseRiscoAtivacao"))
    {
        CriaDoCatalogo(GanchosModulo::Consulta());
    }
};

// Handed to Botao for every button except the load button, which passes 1.
constexpr int kTelaAtivacaoAR = 4001001;
// An old function's key in the mapping.
const QString kChaveAntiga = QStringList{CSinc::SETCODIGO, CSinc::GHECODIGO, CSinc::FCOCODIGO}.join(QLatin1Char(';'));

// Fetches a dataset by its name as plain text, for the risk and exam lists that are used here
// without typed field access.
TClientDataSet* dsAtiv(const char* nome)
{
    return dmArqAnaliseRisco->DataSet(QLatin1String(nome));
}
// This and the three functions below return a typed view over a dataset of the shared module, not
// a copy. A row reached through one view is therefore the current row of the next one asked for,
// and the pairing code depends on that.
nar::cdsConsSetARAnt setoresAntigosAtiv()
{
    return nar::cdsConsSetARAnt::De(dmArqAnaliseRisco);
}
nar::cdsConsFcoARAnt funcoesAntigasAtiv()
{
    return nar::cdsConsFcoARAnt::De(dmArqAnaliseRisco);
}
nar::cdsConsSetARNova setoresNovosAtiv()
{
    return nar::cdsConsSetARNova::De(dmArqAnaliseRisco);
}
nar::cdsConsFcoARNova funcoesNovasAtiv()
{
    return nar::cdsConsFcoARNova::De(dmArqAnaliseRisco);
}
// Takes a colour with red in the lowest byte, the reverse of the usual RRGGBB order. 0x4242F4
// gives red 244, green 66, blue 66, a red; 0x80FFFF gives 255, 255, 128, a light yellow.
QColor corWindowsAtiv(unsigned v)
{
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// Shows the wait cursor for the length of a scope, so an early return or an exception also ends
// it. It sets the arrow on leaving rather than the cursor found on entry, so an inner scope would
// end the wait of an outer one; the uses here are not nested.
struct AmpulhetaAtiv {
    AmpulhetaAtiv() { CursorTela(Qt::WaitCursor); }
    ~AmpulhetaAtiv() { CursorTela(Qt::ArrowCursor); }
};

// A read-only grid over a dataset of the module, with its columns.
TDBGrid* gradeAtiv(QWidget* dono, const char* nome, TClientDataSet* d,
    std::initializer_list<std::pair<QLatin1String, QString>> colunas)
{
    auto* g = new TDBGrid(dono);
    g->setObjectName(QLatin1String(nome));
    // The source belongs to the form, which outlives the grid.
    g->SetDataSource(new TDataSource(d, dono->window()));
    for (const auto& [campo, titulo] : colunas)
        g->AddColumn(campo, titulo);
    g->TitleClickOrders = true;
    return g;
}

QLabel* tituloAtiv(QWidget* dono, const QString& texto)
{
    auto* l = new QLabel(texto, dono);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// One side of the first tab: sectors, functions and GHE, risks and exams.
QWidget* ladoAtiv(QWidget* dono, const QString& tituloSetores, TDBGrid* setores, TDBGrid* funcoes, TDBGrid* riscos,
    TDBGrid* exames, QLabel* rotuloFuncoes)
{
    // The grids arrive with the tab sheet as parent; adding them to these layouts moves them under
    // this panel and its inner tabs. The functions label is passed in ready made because the old
    // side colours it as a legend.
    auto* w = new QWidget(dono);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(tituloAtiv(w, tituloSetores));
    l->addWidget(setores, 2);
    l->addWidget(rotuloFuncoes);
    l->addWidget(funcoes, 3);
    auto* pc = new qv::ui::TPageControl(w);
    auto* tsRisco = new qv::ui::TTabSheet(pc, QStringLiteral("Risco"));
    (new QVBoxLayout(tsRisco))->addWidget(riscos);
    auto* tsExames = new qv::ui::TTabSheet(pc, QStringLiteral("Exames"));
    (new QVBoxLayout(tsExames))->addWidget(exames);
    pc->SetActivePageIndex(0);
    l->addWidget(pc, 2);
    return w;
}

} // namespace

TfrmAnaliseRiscoAtivacao::TfrmAnaliseRiscoAtivacao(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmAnaliseRiscoAtivacao"));
    SetCaption(QStringLiteral("Ativação de nova Análise de Risco"));
    resize(1180, 760);

    // The new analysis is the list's current one, fixed for the dialog's life.
    const auto ana = nar::cdsAnaliseRisco(dmArqAnaliseRisco->cdsAnaliseRisco);
    // Copied once, so later moves in the analysis list do not change which analysis is activated.
    if (qv::data::TemLinhas(ana.get())) {
        empresa_ = ana.EMPCODIGO()->AsInteger();
        anaNova_ = ana.ANACODIGO()->AsInteger();
        dataNova_ = ana.ANADATAREALIZACAO()->AsDateTime();
    }
    // Falls back to the current company row when the analysis gave no usable company code, since
    // the list of active analyses and the server calls are both made by company.
    if (empresa_ <= 0 && qv::data::TemLinhas(dmArqAnaliseRisco->cdsEmpresa))
        empresa_ = nar::cdsEmpresa(dmArqAnaliseRisco->cdsEmpresa).EMPCODIGO()->AsInteger();

    // The module owns the mapping dataset, so cdsSincFuncao is valid only while modulo_ lives; the
    // destructor depends on this.
    modulo_ = std::make_unique<TdmAnaliseRiscoAtivacao>();
    cdsSincFuncao = modulo_->DataSet(nsf::cdsSincFuncao::Nome);
    // Creates the mapping empty and in memory. It has to be open before the load button tests
    // IsEmpty or a pair is inserted, and its rows leave the dialog only through XMLDePara.
    cdsSincFuncao->CreateDataSet();
    dsSincFuncao = new TDataSource(cdsSincFuncao, this);

    auto* lay = new QVBoxLayout(this);
    // The old analysis.
    lay->addWidget(tituloAtiv(this, QStringLiteral("Analise Ativa")));
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Selecione a Análise que será desativada"), this));
    comboAnaliseAtiva = new qv::ui::TDBLookupComboBox(this);
    comboAnaliseAtiva->setObjectName(QStringLiteral("comboAnaliseAtiva"));
    comboAnaliseAtiva->SetListSource(new TDataSource(dmArqAnaliseRisco->cdsConsAnaliseAtiva, this));
    // The key is the analysis code, which is what KeyValue returns to the load button.
    comboAnaliseAtiva->SetKeyField(nar::cdsConsAnaliseAtiva::Campo::ANACODIGO);
    comboAnaliseAtiva->SetListField(
        QStringLiteral("ANACODIGO;ANARAZAOSOCIAL;POSNOME;ANADATAREALIZACAO;ANADATAVALIDADE"));
    // The index counts from zero, so 1 picks ANARAZAOSOCIAL out of the listed fields as the one
    // shown for the choice.
    comboAnaliseAtiva->SetListFieldIndex(1);
    comboAnaliseAtiva->setMinimumWidth(420);
    topo->addWidget(comboAnaliseAtiva, 1);
    btnPesqAnalise = Botao(
        this, "btnPesqAnalise", QStringLiteral("Carregar Análise"), 1, &TfrmAnaliseRiscoAtivacao::btnPesqAnaliseClick);
    topo->addWidget(btnPesqAnalise);
    lay->addLayout(topo);

    pcAtivacao = new qv::ui::TPageControl(this);
    pcAtivacao->setObjectName(QStringLiteral("pcAtivacao"));
    tsDadosAnalise = new qv::ui::TTabSheet(pcAtivacao, QStringLiteral("Dados da Análise"));
    tsFuncoesSetores = new qv::ui::TTabSheet(pcAtivacao, QStringLiteral("Funções e Setores"));
    lay->addWidget(pcAtivacao, 1);

    // Tab "Dados da Análise": the old analysis, the three buttons, the new one.
    grdSetorAntigo = gradeAtiv(tsDadosAnalise, "grdSetorAntigo", setoresAntigosAtiv(),
        {{nar::cdsConsSetARAnt::Campo::SETNOME, QStringLiteral("Setor")}});
    grdFuncaoAntiga = gradeAtiv(tsDadosAnalise, "grdFuncaoAntiga", funcoesAntigasAtiv(),
        {{nar::cdsConsFcoARAnt::Campo::GHENOME, QStringLiteral("GHE")},
            {nar::cdsConsFcoARAnt::Campo::FCONOME, QStringLiteral("Função")},
            {nar::cdsConsFcoARAnt::Campo::TOTALFUN, QStringLiteral("Funcionários")}});
    grdRiscoAntigo = gradeAtiv(tsDadosAnalise, "grdRiscoAntigo", dsAtiv("cdsConsFcoRiscoAnt"),
        {{nar::cdsConsFcoRiscoAnt::Campo::RISDESCRICAO, QStringLiteral("Risco")},
            {nar::cdsConsFcoRiscoAnt::Campo::AGTDESCRICAO, QStringLiteral("Agente")}});
    grdExameAntigo = gradeAtiv(tsDadosAnalise, "grdExameAntigo", dsAtiv("cdsConsFcoExaAnt"),
        {{nar::cdsConsFcoExaAnt::Campo::EXANOMECOMERCIAL, QStringLiteral("Exame")},
            {nar::cdsConsFcoExaAnt::Campo::EXAPERIODICIDADE, QStringLiteral("Periodicidade")},
            {nar::cdsConsFcoExaAnt::Campo::EXAMOTIVO, QStringLiteral("Motivo")}});
    grdSetorNovo = gradeAtiv(tsDadosAnalise, "grdSetorNovo", setoresNovosAtiv(),
        {{nar::cdsConsSetARNova::Campo::SETNOME, QStringLiteral("Setor")}});
    grdFuncaoNova = gradeAtiv(tsDadosAnalise, "grdFuncaoNova", funcoesNovasAtiv(),
        {{nar::cdsConsFcoARNova::Campo::GHENOME, QStringLiteral("GHE")},
            {nar::cdsConsFcoARNova::Campo::FCONOME, QStringLiteral("Função")}});
    grdRiscoNovo = gradeAtiv(tsDadosAnalise, "grdRiscoNovo", dsAtiv("cdsConsFcoRiscoNova"),
        {{nar::cdsConsFcoRiscoNova::Campo::RISDESCRICAO, QStringLiteral("Risco")},
            {nar::cdsConsFcoRiscoNova::Campo::AGTDESCRICAO, QStringLiteral("Agente")}});
    grdExameNovo = gradeAtiv(tsDadosAnalise, "grdExameNovo", dsAtiv("cdsConsFcoExaNova"),
        {{nar::cdsConsFcoExaNova::Campo::EXANOMECOMERCIAL, QStringLiteral("Exame")},
            {nar::cdsConsFcoExaNova::Campo::EXAPERIODICIDADE, QStringLiteral("Periodicidade")},
            {nar::cdsConsFcoExaNova::Campo::EXAMOTIVO, QStringLiteral("Motivo")}});

    // Old functions: red without employees, light yellow once mapped.
    grdFuncaoAntiga->OnCustomDrawCell = [this](TDBGrid* g, int row, int, QColor& fundo, QColor& frente) {
        // Values are read by grid row, because painting covers rows other than the current one.
        // The employee count is tested first, so red wins over yellow, and a null count converts
        // to 0 and is painted red too.
        if (g->Valor(row, nar::cdsConsFcoARAnt::Campo::TOTALFUN).toInt() == 0) {
            fundo = corWindowsAtiv(0x4242F4);
            frente = Qt::white;
        } else if (FuncaoMapeada(g->Valor(row, nar::cdsConsFcoARAnt::Campo::SETCODIGO).toInt(),
                       g->Valor(row, nar::cdsConsFcoARAnt::Campo::GHECODIGO).toInt(),
                       g->Valor(row, nar::cdsConsFcoARAnt::Campo::FCOCODIGO).toInt())) {
            fundo = corWindowsAtiv(0x80FFFF);
            frente = Qt::black;
        }
    };
    auto* rotuloAntigas = new QLabel(QStringLiteral("Funções e GHE"), tsDadosAnalise);
    rotuloAntigas->setObjectName(QStringLiteral("lblFuncaoAntiga"));
    // A label does not paint its palette's window colour unless this is set. The colour is the one
    // used for mapped rows, which makes the label their legend.
    rotuloAntigas->setAutoFillBackground(true);
    QPalette p = rotuloAntigas->palette();
    p.setColor(QPalette::Window, corWindowsAtiv(0x80FFFF));
    rotuloAntigas->setPalette(p);
    auto* dados = new QHBoxLayout(tsDadosAnalise);
    dados->addWidget(ladoAtiv(tsDadosAnalise, QStringLiteral("Setores da Análise Antiga"), grdSetorAntigo,
                         grdFuncaoAntiga, grdRiscoAntigo, grdExameAntigo, rotuloAntigas),
        1);
    auto* meio = new QVBoxLayout;
    meio->addStretch(1);
    btnOpeSincroniza = Botao(tsDadosAnalise, "btnOpeSincroniza", QStringLiteral("Sincronizar >>"), kTelaAtivacaoAR,
        &TfrmAnaliseRiscoAtivacao::btnOpeSincronizaClick);
    btnOpeSincroniza->setToolTip(
        QStringLiteral("Faz com que as duas funções selecionadas sincronizem-se na ativação da Nova Análise de Risco"));
    btnPesqSimilar = Botao(tsDadosAnalise, "btnPesqSimilar", QStringLiteral("Semelhantes no Setor"), kTelaAtivacaoAR,
        &TfrmAnaliseRiscoAtivacao::btnPesqSimilarClick);
    btnPesqSimilar->setToolTip(QStringLiteral("Localiza funções semelhantes entre as duas Análise de Risco"));
    btnPesqSimilarTodaempresa
        = Botao(tsDadosAnalise, "btnPesqSimilarTodaempresa", QStringLiteral("Semelhantes na Empresa"), kTelaAtivacaoAR,
            &TfrmAnaliseRiscoAtivacao::btnPesqSimilarTodaempresaClick);
    btnPesqSimilarTodaempresa->setToolTip(
        QStringLiteral("Localiza funções semelhantes entre as duas Análise de Risco de toda a empresa"));
    for (TcxButton* b : {btnOpeSincroniza, btnPesqSimilar, btnPesqSimilarTodaempresa})
        meio->addWidget(b);
    meio->addStretch(1);
    dados->addLayout(meio);
    dados->addWidget(ladoAtiv(tsDadosAnalise, QStringLiteral("Setores da Análise Nova"), grdSetorNovo, grdFuncaoNova,
                         grdRiscoNovo, grdExameNovo, new QLabel(QStringLiteral("Funções e GHE"), tsDadosAnalise)),
        1);

    // Tab "Funções e Setores": the mapping.
    auto* lm = new QVBoxLayout(tsFuncoesSetores);
    btnOpeApagaFuncaoSetor
        = Botao(tsFuncoesSetores, "btnOpeApagaFuncaoSetor", QStringLiteral("Apagar Função e Setor da Sincronização"),
            kTelaAtivacaoAR, &TfrmAnaliseRiscoAtivacao::btnOpeApagaFuncaoSetorClick);
    auto* lb = new QHBoxLayout;
    lb->addWidget(btnOpeApagaFuncaoSetor);
    lb->addStretch(1);
    lm->addLayout(lb);
    grdSincFuncao = new TDBGrid(tsFuncoesSetores);
    grdSincFuncao->setObjectName(QStringLiteral("grdSincFuncao"));
    grdSincFuncao->SetDataSource(dsSincFuncao);
    for (const QLatin1String c : {CSinc::SETNOME, CSinc::GHENOME, CSinc::FCONOME, CSinc::CGONOME, CSinc::SETNOMENOVO,
             CSinc::GHENOMENOVO, CSinc::FCONOMENOVO, CSinc::CGONOMENOVO})
        grdSincFuncao->AddColumn(c);
    lm->addWidget(grdSincFuncao, 1);
    pcAtivacao->SetActivePageIndex(0);

    // Bottom: the activation and its busy indicator.
    auto* rodape = new QHBoxLayout;
    aiAtivacao = new qv::ui::TActivityIndicator(this);
    aiAtivacao->setObjectName(QStringLiteral("aiAtivacao"));
    rodape->addWidget(aiAtivacao);
    rodape->addStretch(1);
    btnOpeAplicaAR = Botao(this, "btnOpeAplicaAR", QStringLiteral("Aplicar Analise de Risco nova na Empresa"),
        kTelaAtivacaoAR, &TfrmAnaliseRiscoAtivacao::btnOpeAplicaARClick, QColor(0x00, 0x80, 0x00));
    rodape->addWidget(btnOpeAplicaAR);
    lay->addLayout(rodape);
}

// Members are destroyed before the QObject base deletes its child widgets. Left to that order, the
// mapping grid would outlive modulo_ and still point at its dataset.
TfrmAnaliseRiscoAtivacao::~TfrmAnaliseRiscoAtivacao()
{
    // The grids let go of the mapping before it goes.
    delete grdSincFuncao;
    grdSincFuncao = nullptr;
}

// Prepares each showing: the list of active analyses is read again for the company and no analysis
// is preselected. The sector datasets are closed here because they belong to the shared module and
// could still hold rows of an earlier use.
void TfrmAnaliseRiscoAtivacao::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    {
        AmpulhetaAtiv ampulheta;
        qv::data::Reabre(
            dmArqAnaliseRisco->cdsConsAnaliseAtiva, {{nar::cdsConsAnaliseAtiva::Param::EMPCODIGO, empresa_}});
        // Nothing is loaded yet: the grids start empty.
        for (TClientDataSet* d : {setoresAntigosAtiv().get(), setoresNovosAtiv().get()})
            d->Close();
    }
    // The selector is refilled after the query is reopened, and only then cleared, so the user has
    // to pick the analysis to replace.
    comboAnaliseAtiva->RefreshList();
    comboAnaliseAtiva->setCurrentIndex(-1);
    pcAtivacao->SetActivePageIndex(0);
}

// Tells whether an old function, identified by sector, GHE and function code together, already has
// a pair. Both the yellow painting and the final check before activation rely on it; a closed or
// empty mapping counts as not mapped.
bool TfrmAnaliseRiscoAtivacao::FuncaoMapeada(int setor, int ghe, int funcao) const
{
    TClientDataSet* m = cdsSincFuncao;
    if (!m || !m->Active() || m->IsEmpty())
        return false;
    // Lookup answers without moving the mapping's current row, which matters because this runs
    // during painting and the delete button acts on that row. The values must follow the order of
    // kChaveAntiga. FCOCODIGO serves as the witness: sincroniza fills it in each pair, so null
    // means that no row matched.
    return !m->Lookup(kChaveAntiga, QVariantList{setor, ghe, funcao}, CSinc::FCOCODIGO).isNull();
}

// Gives the whole mapping as XML for the server call; with no pairs it is the XML of an empty
// dataset.
QString TfrmAnaliseRiscoAtivacao::XMLDePara() const
{
    return cdsSincFuncao->XMLData();
}

void TfrmAnaliseRiscoAtivacao::btnPesqAnaliseClick()
{
    // A null key converts to 0, so no choice and an invalid code both end in the message below.
    const int escolhida = comboAnaliseAtiva->KeyValue().toInt();
    if (comboAnaliseAtiva->KeyValue().isNull() || escolhida <= 0) {
        MsgInformacao(QStringLiteral("Selecione uma Análise para desativar antes de carregar !"));
        comboAnaliseAtiva->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The mapping is of the old analysis loaded: another one starts it anew.
    if (escolhida != anaCarregada_ && !cdsSincFuncao->IsEmpty()) {
        if (!MsgConfirma(QStringLiteral("Ao carregar outra Análise a desativar, as funções já sincronizadas serão "
                                        "apagadas. Confirma?")))
            return;
        // Reached only when the analysis changes and pairs exist. With 10 loaded, choosing 12
        // empties the mapping after confirmation, while choosing 10 again reloads the rows and
        // keeps the pairs. Declining returns before anything is touched.
        cdsSincFuncao->EmptyDataSet();
    }
    {
        AmpulhetaAtiv ampulheta;
        qv::data::Reabre(setoresAntigosAtiv(), {{nar::cdsConsSetARAnt::Param::ANACODIGO, escolhida}});
        qv::data::Reabre(setoresNovosAtiv(), {{nar::cdsConsSetARNova::Param::ANACODIGO, anaNova_}});
    }
    // Set only after both queries have reopened, because this code is what the activation sends as
    // the analysis to replace.
    anaCarregada_ = escolhida;
    // The yellow rows depend on the mapping, which is not this grid's own dataset, so the grid
    // must be told to repaint.
    grdFuncaoAntiga->viewport()->update();
    btnOpeAplicaAR->setFocus(Qt::OtherFocusReason);
}

// Pairs the current old function with the current new one and returns true if a row was added. It
// refuses when either side has no rows, when the old function has no employees, or when it is
// already paired. Only the old key is checked for duplicates, so several old functions may point
// to the same new one.
bool TfrmAnaliseRiscoAtivacao::sincroniza()
{
    const nar::cdsConsFcoARAnt antigas(funcoesAntigasAtiv());
    const nar::cdsConsFcoARNova novas(funcoesNovasAtiv());
    TClientDataSet* m = cdsSincFuncao;
    if (!qv::data::TemLinhas(antigas) || !qv::data::TemLinhas(novas))
        return false;
    m->First();
    if (antigas.TOTALFUN()->AsInteger() == 0) {
        MsgInformacao(QStringLiteral("Função sem Funcionários Ativos!"));
        return false;
    }
    // The key is the old sector, GHE and function, in the order of kChaveAntiga. The same function
    // code under another GHE is a different key and can have its own pair.
    if (m->Locate(kChaveAntiga,
            QVariantList{antigas.SETCODIGO()->Value(), antigas.GHECODIGO()->Value(), antigas.FCOCODIGO()->Value()})) {
        MsgInformacao(QStringLiteral("Essa função já está vinculada a um uma Função Nova!"));
        return false;
    }
    int cargoAntigo = 0, cargoNovo = 0;
    {
        // Both position codes are asked of the server before Insert, so a failing call leaves no
        // half-filled row in the mapping.
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        cargoAntigo = proxy.VerificaCargo(antigas.FCONOME()->AsString(), empresa_);
        cargoNovo = proxy.VerificaCargo(novas.FCONOME()->AsString(), empresa_);
    }
    m->Insert();
    const nsf::cdsSincFuncao sinc(m);
    // The row carries the code of the new analysis; the old one is sent apart, as an argument of
    // the activation.
    sinc.ANACODIGO()->SetValue(anaNova_);
    sinc.EMPCODIGO()->SetValue(empresa_);
    // The sector is taken from the current sector row, while the duplicate check used the function
    // row's own SETCODIGO. The two must agree, or FuncaoMapeada would not find this pair again.
    sinc.SETCODIGO()->SetValue(setoresAntigosAtiv().SETCODIGO()->Value());
    sinc.SETNOME()->SetValue(setoresAntigosAtiv().SETNOME()->Value());
    sinc.FCOCODIGO()->SetValue(antigas.FCOCODIGO()->Value());
    sinc.FCONOME()->SetValue(antigas.FCONOME()->Value());
    sinc.GHECODIGO()->SetValue(antigas.GHECODIGO()->Value());
    sinc.GHENOME()->SetValue(antigas.GHENOME()->Value());
    sinc.CGOCODIGO()->SetValue(cargoAntigo);
    // The position name is the function's own name, the same text VerificaCargo was given to
    // obtain the code.
    sinc.CGONOME()->SetValue(antigas.FCONOME()->Value());
    sinc.SETCODIGONOVO()->SetValue(setoresNovosAtiv().SETCODIGO()->Value());
    sinc.SETNOMENOVO()->SetValue(setoresNovosAtiv().SETNOME()->Value());
    sinc.FCOCODIGONOVO()->SetValue(novas.FCOCODIGO()->Value());
    sinc.FCONOMENOVO()->SetValue(novas.FCONOME()->Value());
    sinc.GHECODIGONOVO()->SetValue(novas.GHECODIGO()->Value());
    sinc.GHENOMENOVO()->SetValue(novas.GHENOME()->Value());
    sinc.CGOCODIGONOVO()->SetValue(cargoNovo);
    sinc.CGONOMENOVO()->SetValue(novas.FCONOME()->Value());
    m->Post();
    grdFuncaoAntiga->viewport()->update();
    return true;
}

void TfrmAnaliseRiscoAtivacao::btnOpeSincronizaClick()
{
    sincroniza();
}

// Finds the first new function whose name begins with the given one, ignoring case, and leaves the
// dataset on it; callers then read or pair that row. The test goes one way: old "Soldador" finds
// "SOLDADOR II", but old "Soldador II" does not find "Soldador". An empty name is refused because
// every name begins with it.
bool TfrmAnaliseRiscoAtivacao::localizaSimilar(const QString& nome)
{
    const nar::cdsConsFcoARNova novas(funcoesNovasAtiv());
    if (!qv::data::TemLinhas(novas) || nome.isEmpty())
        return false;
    for (novas->First(); !novas->Eof(); novas->Next())
        if (novas.FCONOME()->AsString().startsWith(nome, Qt::CaseInsensitive))
            return true;
    return false;
}

// Offers pairs between the functions now loaded on both sides, asking about each match. Only the
// first similar new function is offered; after a refusal the search moves to the next old
// function.
void TfrmAnaliseRiscoAtivacao::btnPesqSimilarClick()
{
    const nar::cdsConsFcoARAnt antigas(funcoesAntigasAtiv());
    if (!qv::data::TemLinhas(antigas)) {
        MsgInformacao(QStringLiteral("Não há dados para sincronizar !"));
        return;
    }
    // The old functions are walked by position: the questions leave them where they were.
    const int total = antigas->RecordCount();
    for (int i = 0; i < total; ++i) {
        // Row i is found again from the top in each pass: for i = 2 that is First and two Next.
        // Over 4 rows this costs 0+1+2+3 = 6 steps.
        antigas->First();
        for (int k = 0; k < i; ++k)
            antigas->Next();
        // Functions without employees are skipped here so that sincroniza does not stop the search
        // with its own message for each of them.
        if (antigas.TOTALFUN()->AsInteger() <= 0)
            continue;
        const QString nome = antigas.FCONOME()->AsString();
        if (!localizaSimilar(nome))
            continue;
        // The new name shown is that of the row where localizaSimilar stopped, and sincroniza
        // pairs the same row, so nothing may move the new functions in between.
        if (MsgConfirma(QStringLiteral("A função ") + nome + QStringLiteral(" da análise antiga é a mesma que ")
                    + funcoesNovasAtiv().FCONOME()->AsString() + QStringLiteral(" da análise nova ?"),
                QStringLiteral("Atenção")))
            sincroniza();
    }
}

// Freezes or frees the screen updates of both sector datasets, the new one as well as the old.
// Each call with true needs a matching call with false, or the grids stay frozen.
void TfrmAnaliseRiscoAtivacao::congelaAntigos(bool congela)
{
    for (TClientDataSet* d : {setoresAntigosAtiv().get(), setoresNovosAtiv().get()}) {
        if (congela)
            d->DisableControls();
        else
            d->EnableControls();
    }
}

// Pairs functions across all sectors without asking: for each old sector it looks for a new one of
// the same name, then pairs their functions by localizaSimilar.
void TfrmAnaliseRiscoAtivacao::btnPesqSimilarTodaempresaClick()
{
    const nar::cdsConsSetARAnt setAnt(setoresAntigosAtiv());
    const nar::cdsConsSetARNova setNov(setoresNovosAtiv());
    {
        congelaAntigos(true);
        // The guard also covers the early return below, so the grids are released and the closing
        // message appears even when there was nothing to compare.
        const auto fim = qScopeGuard([this] {
            congelaAntigos(false);
            MsgInformacao(QStringLiteral("Processo finalizado!"));
        });
        if (!qv::data::TemLinhas(setAnt) || !qv::data::TemLinhas(setNov))
            return;
        for (setAnt->First(); !setAnt->Eof(); setAnt->Next()) {
            const QString setor = setAnt.SETNOME()->AsString();
            bool achou = false;
            for (setNov->First(); !setNov->Eof(); setNov->Next()) {
                // Sector names must be equal apart from case, unlike function names, where a
                // common beginning is enough: "Pintura" meets "PINTURA" but not "Pintura 2".
                if (setNov.SETNOME()->AsString().compare(setor, Qt::CaseInsensitive) == 0) {
                    achou = true;
                    // Stopping here keeps the new dataset on the matching sector. The functions
                    // searched next and the sector written by sincroniza both come from that
                    // position.
                    break;
                }
            }
            if (!achou)
                continue;
            const nar::cdsConsFcoARAnt antigas(funcoesAntigasAtiv());
            for (antigas->First(); !antigas->Eof(); antigas->Next()) {
                // The employee count is tested first, which saves the search and avoids the
                // message of sincroniza. Neither call moves the old functions, so the loop can go
                // on from the same row.
                if (antigas.TOTALFUN()->AsInteger() > 0 && localizaSimilar(antigas.FCONOME()->AsString()))
                    sincroniza();
            }
        }
    }
    grdFuncaoAntiga->viewport()->update();
}

void TfrmAnaliseRiscoAtivacao::btnOpeApagaFuncaoSetorClick()
{
    if (cdsSincFuncao->IsEmpty())
        return;
    if (!MsgConfirma(
            QStringLiteral("Confirma a exclusão do Setor/Função da sincronização?"), QStringLiteral("Atenção")))
        return;
    // Removes the pair selected in the mapping grid. Its old function loses the yellow colour and,
    // if it has employees, blocks the activation until it is paired again.
    cdsSincFuncao->Delete();
    grdFuncaoAntiga->viewport()->update();
}

// Applies the new analysis: warning, confirmation, check of the pairs, then the server call. Every
// refusal happens before that call, so up to there nothing has been sent.
void TfrmAnaliseRiscoAtivacao::btnOpeAplicaARClick()
{
    MsgInformacao(QStringLiteral("Ao aplicar a Análise de Risco, mudará todo o histórico mudará o histórico e funções "
                                 "de todos os funcionários da empresa"));
    if (!MsgConfirma(QStringLiteral("Confirma a aplicação na análise de risco na empresa?")))
        return;
    // With active analyses in the company, the one being replaced must be loaded.
    if (anaCarregada_ <= 0 && qv::data::TemLinhas(dmArqAnaliseRisco->cdsConsAnaliseAtiva)) {
        MsgInformacao(QStringLiteral("Selecione uma Análise para desativar antes de carregar !"));
        comboAnaliseAtiva->setFocus(Qt::OtherFocusReason);
        return;
    }
    bool ok = false;
    QString retorno;
    {
        aiAtivacao->SetActive(true);
        // The old datasets are frozen because the check below walks through them row by row and
        // the grids would otherwise follow each step.
        TClientDataSet* congelados[]
            = {setoresAntigosAtiv(), funcoesAntigasAtiv(), dsAtiv("cdsConsFcoExaAnt"), dsAtiv("cdsConsFcoRiscoAnt")};
        for (TClientDataSet* d : congelados)
            d->DisableControls();
        // Runs on the error return, on an exception and on the normal way out, so the grids are
        // released and the indicator stops in each case.
        const auto fim = qScopeGuard([&] {
            for (TClientDataSet* d : congelados)
                d->EnableControls();
            aiAtivacao->SetActive(false);
        });
        const nar::cdsConsSetARAnt setAnt(setoresAntigosAtiv());
        // Without an old analysis loaded there is nothing to compare, and the activation goes on
        // with whatever the mapping holds.
        if (anaCarregada_ > 0 && setAnt->Active()) {
            for (setAnt->First(); !setAnt->Eof(); setAnt->Next()) {
                const nar::cdsConsFcoARAnt antigas(funcoesAntigasAtiv());
                for (antigas->First(); !antigas->Eof(); antigas->Next()) {
                    // Uses the same limit as the pairing: sincroniza refuses functions without
                    // employees, so requiring a pair for them would block the activation. With
                    // counts of 5, 0 and 2, only the first and third need one.
                    if (antigas.TOTALFUN()->AsInteger() <= 0)
                        continue;
                    if (!FuncaoMapeada(antigas.SETCODIGO()->AsInteger(), antigas.GHECODIGO()->AsInteger(),
                            antigas.FCOCODIGO()->AsInteger())) {
                        // The first function without a pair ends the attempt. The datasets stay on
                        // it, so once released the grids show the sector and function to be
                        // paired.
                        MensagemErro(QStringLiteral("A Função ") + antigas.FCONOME()->AsString()
                                + QStringLiteral(" do ") + antigas.GHENOME()->AsString() + QStringLiteral(" do Setor ")
                                + setAnt.SETNOME()->AsString()
                                + QStringLiteral(" não foi pode ser importada para a Análise de Risco, por favor "
                                                 "selecione a função nova correspondente!"),
                            QStringLiteral("Atenção"));
                        return;
                    }
                }
            }
        }
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        ok = proxy.AtivarAnaliseRisco(empresa_, anaCarregada_, anaNova_, XMLDePara(), GeraAssinatura(QString()),
            qv::data::DateTimeToDouble(dataNova_), retorno);
    }
    // Tested after the block has closed, so the grids are free and the indicator is off before a
    // message appears. Success closes the dialog with mrOk; failure shows the returned text and
    // leaves the dialog open with its pairs for another attempt.
    if (ok) {
        MsgInformacao(QStringLiteral("Ativação da Análise realizada com sucesso!"));
        SetModalResult(qv::ui::mrOk);
        return;
    }
    MensagemErro(QStringLiteral("Problemas na Ativação da Análise de Risco\r\n") + retorno, QStringLiteral("Atenção"));
}

#include "moc_analiseriscoativacao.cpp"
