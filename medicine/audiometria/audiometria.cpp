/*
 * Shows, edits, grades, saves and previews an employee's tonal audiometry. The controls are bound
 * to the current row of cdsExaAudiometrico, and that row, rather than the widgets, is what
 * drawing, grading and printing read; a control must therefore be written to it first. Ear, route
 * and frequency are spelled into the field names, which CamposLimiar builds for the whole window.
 * Leaving a threshold box or clicking a mark updates the row, regrades both ears and redraws one
 * into imagemOD or imagemOE. Printing redraws both, hands them over as blobs and sends the
 * findings as report variables. Saving goes through the employee's dataset.
 */
#include "medicine/audiometria/audiometria.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/forms/padrao.h"
#include "core/forms/padraocadastro.h"
#include "core/registro/telas.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/report/relatorio.h"
#include "core/report/vinculos.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "medicine/audiograma/audiograma.h"
#include "medicine/catalog/ArqClinico.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/exameclinico/controles.h"
#include "medicine/exames/consultas.h"
#include "medicine/impressao/ImpressaoASO.h"
#include "medicine/impressao/trabalho.h"
#include "platform/chart/grafico.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/data/formatting.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/lightbox.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/vcl.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

using qv::data::DataSetState;
using qv::data::TClientDataSet;
using qv::data::TField;
using qv::ui::TDBCheckBox;
using qv::ui::TDBEdit;
using qv::ui::TDBRadioGroup;
namespace audClinico = catalogo::ArqClinico;
using CExaAud = audClinico::cdsExaAudiometrico::Campo;

namespace {

// The frequencies of each route as the field names end.
const QStringList kFreqAereaAudiometria{QStringLiteral("250H"), QStringLiteral("500H"), QStringLiteral("1K"),
    QStringLiteral("2K"), QStringLiteral("3K"), QStringLiteral("4K"), QStringLiteral("6K"), QStringLiteral("8K")};
// Bone starts one frequency later than air, so entry i here matches entry i + 1 of the air list
// and of the labels. montaAudiometria relies on that offset.
const QStringList kFreqOsseaAudiometria{
    QStringLiteral("500H"), QStringLiteral("1K"), QStringLiteral("2K"), QStringLiteral("3K"), QStringLiteral("4K")};
// Their labels on the screen and in the findings of the printed sheet.
const QStringList kRotulosFreqAudiometria{QStringLiteral("250Hz"), QStringLiteral("500Hz"), QStringLiteral("1KHz"),
    QStringLiteral("2KHz"), QStringLiteral("3KHz"), QStringLiteral("4KHz"), QStringLiteral("6KHz"),
    QStringLiteral("8KHz")};

// The position is the stored grade, 0 to 5, as GrauLloydKaplan returns it. Reordering the list
// would relabel the exams already recorded.
const QStringList kGrausAudiometria{QStringLiteral("Normal"), QStringLiteral("Leve"), QStringLiteral("Moderada"),
    QStringLiteral("Moderadamente severo"), QStringLiteral("Severo"), QStringLiteral("Profundo")};
// The position is the stored code; on the printed sheet code 0 comes out as a blank rather than as
// "Nenhum".
const QStringList kTiposPerdaAudiometria{
    QStringLiteral("Nenhum"), QStringLiteral("Condutiva"), QStringLiteral("Neurossensorial"), QStringLiteral("Mista")};
// In the order shown on the screen, which is not the order of the stored codes: the list below
// pairs them by position.
const QStringList kConfiguracoesAudiometria{QStringLiteral("Horizontal"), QStringLiteral("Ascendente"),
    QStringLiteral("Descendente leve"), QStringLiteral("Descendente acentuada"), QStringLiteral("Descendente em Rampa"),
    QStringLiteral("Em \"U\""), QStringLiteral("Em \"U\" invertido"), QStringLiteral("Em entalhe")};
// The stored code of each configuration above, position by position: "Horizontal" stands first but
// is stored as 4, and "Ascendente" as 0. The two lists have to be changed together, and
// variaveisRelatorio searches this one to get from code to text.
const QStringList kValoresConfiguracaoAudiometria{QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("1"),
    QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")};

// The flags a new audiometry starts with at 0.
const QLatin1String kFlagsAnamneseAudiometria[] = {CExaAud::AUDSAUHIPERTENSAO, CExaAud::AUDSAUDIABETE,
    CExaAud::AUDANTFAMPROBAUD, CExaAud::AUDANTFAMDIABETE, CExaAud::AUDANTFAMHIPER, CExaAud::AUDRUIDOOCUP,
    CExaAud::AUDRUIDONOCUMP3, CExaAud::AUDRUIDONOCUMOTO, CExaAud::AUDRUIDONOCUOUTRO, CExaAud::AUDEXPPROQUIMICO,
    CExaAud::AUDVAODHOOD, CExaAud::AUDVOODHOOD, CExaAud::AUDVAOEHOOD, CExaAud::AUDVOOEHOOD};

// Null when the clinical data module does not exist. The callers test for it, so the window can be
// built without data behind it.
TClientDataSet* audiometriaRow()
{
    return dmArqClinico ? dmArqClinico->cdsExaAudiometrico : nullptr;
}

// Null both for a missing dataset and for an unknown field, so names put together at run time can
// be looked up without checking them first.
TField* campoAudiometria(const QString& nome)
{
    TClientDataSet* ds = audiometriaRow();
    return ds ? ds->FindField(nome) : nullptr;
}

// A flag of the row: its value, or `vazio` when it has none.
int flagAudiometria(const QString& nome, int vazio)
{
    // The caller picks a `vazio` outside the real values, such as -1, when it has to tell "not
    // answered" from a recorded 0.
    TField* f = campoAudiometria(nome);
    return (!f || f->IsNull()) ? vazio : f->AsInteger();
}

void textoAudiometria(qv::report::Report* r, const QString& nome, const QString& valor)
{
    r->setVariable(nome, qv::report::Report::quoted(valor));
}

QString marcaAudiometria(bool on)
{
    // A mark that is off is a blank, not an empty string, so the variable still holds a character.
    return on ? QStringLiteral("X") : QStringLiteral(" ");
}

QString dataAudiometria(TField* f)
{
    // A missing date prints as nothing instead of being formatted from an empty value.
    if (!f || f->IsNull())
        return QString();
    return qv::data::FormatDateTime(QStringLiteral("dd/mm/yyyy"), f->AsDateTime());
}

// itens and valores run in parallel: choosing button i stores valores[i] in the field, so the
// order on the screen is free of the codes stored.
TDBRadioGroup* grupoAudiometria(const QString& titulo, const QStringList& itens, const QStringList& valores,
    qv::data::TDataSource* fonte, const QString& campo, int colunas = 1)
{
    auto* g = new TDBRadioGroup(titulo);
    g->setObjectName(QStringLiteral("rg") + campo);
    g->SetItems(itens);
    g->SetValues(valores);
    g->SetColumns(colunas);
    g->SetDataSource(fonte);
    g->SetDataField(campo);
    return g;
}

TDBCheckBox* marcaBox(const QString& texto, qv::data::TDataSource* fonte, const QString& campo)
{
    auto* c = new TDBCheckBox(texto);
    c->setObjectName(QStringLiteral("chk") + campo);
    // Ticked stores 1 and unticked 0, the same values that DoShow presets and flagAudiometria's
    // callers compare with.
    c->SetValues(QStringLiteral("1"), QStringLiteral("0"));
    c->SetDataSource(fonte);
    c->SetDataField(campo);
    return c;
}

// A width of 0 leaves the box to stretch with its layout.
TDBEdit* caixaAudiometria(qv::data::TDataSource* fonte, const QString& campo, int largura = 0)
{
    auto* e = new TDBEdit;
    e->setObjectName(QStringLiteral("edt") + campo);
    e->SetDataSource(fonte);
    e->SetDataField(campo);
    if (largura > 0)
        e->setFixedWidth(largura);
    return e;
}

QLabel* rotuloAudiometria(const QString& texto)
{
    return new QLabel(texto);
}

// A tab whose boxes scroll when the window is short: the widget to lay them on.
QWidget* paginaRolavelAudiometria(QWidget* aba, const char* nome)
{
    // This becomes the tab's own layout. montaAnamnese fetches it again through layout() to put a
    // button under the scroll area, so it has to stay a QVBoxLayout.
    auto* externo = new QVBoxLayout(aba);
    externo->setContentsMargins(0, 0, 0, 0);
    auto* rolagem = new QScrollArea(aba);
    rolagem->setObjectName(QLatin1String(nome));
    // Lets the page follow the width and height of the tab; scrolling starts once the page's
    // minimum size no longer fits.
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    externo->addWidget(rolagem);
    auto* pagina = new QWidget;
    rolagem->setWidget(pagina);
    return pagina;
}

} // namespace

// Puts together the threshold fields of one ear and route, from the lowest frequency up. The ear's
// leading O is part of the pattern, so "OD" and "A" give AUDVAOD250H, AUDVAOD500H and so on. The
// order matters: the drawing code takes the values by position. A field's marks have the same name
// with A (no response) or M (masking) added.
QStringList TfrmFunExaAudiometria::CamposLimiar(const QString& ouvido, const QString& via)
{
    QStringList out;
    for (const QString& f : via == QLatin1String("A") ? kFreqAereaAudiometria : kFreqOsseaAudiometria)
        out << QStringLiteral("AUDV%1O%2%3").arg(via, ouvido.mid(1), f);
    return out;
}

TfrmFunExaAudiometria::TfrmFunExaAudiometria(QWidget* parent) : qv::ui::TForm(parent)
{
    setObjectName(QStringLiteral("frmFunExaAudiometria"));
    SetCaption(QStringLiteral("Exame - Audiometria Tonal"));
    resize(980, 625);
    // The dataset may be null here; the bound controls then simply have no row to show.
    dsAudiometria = new qv::data::TDataSource(audiometriaRow(), this);
    dsAudiometria->setObjectName(QStringLiteral("dsAudiometria"));
    dsComplementar = new qv::data::TDataSource(dmArqClinico ? dmArqClinico->cdsExaComplementar : nullptr, this);
    dsComplementar->setObjectName(QStringLiteral("dsComplementar"));

    // The pictures of the printed sheet: never sent anywhere.
    cdsAudGrafigo = new TClientDataSet(this);
    cdsAudGrafigo->setObjectName(QStringLiteral("cdsAudGrafigo"));
    cdsAudGrafigo->FieldDefs().Add(
        qv::data::fieldDef(audClinico::cdsAudGrafico::Campo::AUDCODIGO, qv::data::FieldType::Integer));
    cdsAudGrafigo->FieldDefs().Add(
        qv::data::fieldDef(audClinico::cdsAudGrafico::Campo::GRAFOD, qv::data::FieldType::Blob));
    cdsAudGrafigo->FieldDefs().Add(
        qv::data::fieldDef(audClinico::cdsAudGrafico::Campo::GRAFOE, qv::data::FieldType::Blob));
    cdsAudGrafigo->CreateDataSet();
    // The report finds this window's datasets under the name registered, so the object name has to
    // be set before this, and the destructor has to take the registration back.
    RegistraModuloRelatorio(objectName(), this);

    auto* raiz = new QVBoxLayout(this);
    // The window keeps the height it is given; the tabs' boxes share what there is.
    raiz->setSizeConstraint(QLayout::SetNoConstraint);
    // The employee.
    auto* cab = new QGroupBox;
    cab->setObjectName(QStringLiteral("pnlFuncionario"));
    auto* gc = new QGridLayout(cab);
    auto valor = [](const char* nome) { return qv::medicine::ficha::Rotulo(nullptr, QString(), nome, true); };
    lblNome = valor("lblNome");
    lblEmpresa = valor("lblEmpresa");
    lblFuncao = valor("lblFuncao");
    lblTempoEmpresa = valor("lblTempoEmpresa");
    lblIdade = valor("lblIdade");
    gc->addWidget(rotuloAudiometria(QStringLiteral("Nome:")), 0, 0);
    gc->addWidget(lblNome, 0, 1);
    gc->addWidget(rotuloAudiometria(QStringLiteral("Idade:")), 0, 2);
    gc->addWidget(lblIdade, 0, 3);
    gc->addWidget(rotuloAudiometria(QStringLiteral("Empresa:")), 1, 0);
    gc->addWidget(lblEmpresa, 1, 1);
    gc->addWidget(rotuloAudiometria(QStringLiteral("Tempo de Empresa:")), 1, 2);
    gc->addWidget(lblTempoEmpresa, 1, 3);
    gc->addWidget(rotuloAudiometria(QStringLiteral("Função:")), 2, 0);
    gc->addWidget(lblFuncao, 2, 1);
    gc->setColumnStretch(1, 1);
    raiz->addWidget(cab);

    pcDados = new qv::ui::TPageControl(this);
    pcDados->setObjectName(QStringLiteral("pcDados"));
    tsAnamneseOcupacional = new qv::ui::TTabSheet(pcDados, QStringLiteral("Anamnese Ocupacional"));
    tsAnamneseOcupacional->setObjectName(QStringLiteral("tsAnamneseOcupacional"));
    tsAudiometria = new qv::ui::TTabSheet(pcDados, QStringLiteral("Audiometria"));
    tsAudiometria->setObjectName(QStringLiteral("tsAudiometria"));
    tsLaudo = new qv::ui::TTabSheet(pcDados, QStringLiteral("Laudo"));
    tsLaudo->setObjectName(QStringLiteral("tsLaudo"));
    tsEncaminhamento = new qv::ui::TTabSheet(pcDados, QStringLiteral("Encaminhamento"));
    tsEncaminhamento->setObjectName(QStringLiteral("tsEncaminhamento"));
    tsResultadosFinal = new qv::ui::TTabSheet(pcDados, QStringLiteral("Resultados Finais"));
    tsResultadosFinal->setObjectName(QStringLiteral("tsResultadosFinal"));
    raiz->addWidget(pcDados, 1);
    // These need the data sources and the tabs created above, since each one binds its controls to
    // the former and lays them out on the latter.
    montaAnamnese();
    montaAudiometria();
    montaLaudo();
    montaEncaminhamento();
    montaResultados();

    auto* barra = new QHBoxLayout;
    btnImprimir = TfrmPadrao::BotaoPadrao(this, "btnImprimir", QStringLiteral("Pré-Visualizar"), 1);
    btnGravar = TfrmPadrao::BotaoPadrao(this, "btnGravar", QStringLiteral("Gravar"), 1, CorBotaoGravar());
    btnCancelar = TfrmPadrao::BotaoPadrao(this, "btnCancelar", QStringLiteral("Cancelar"), 1);
    barra->addWidget(btnImprimir);
    barra->addStretch(1);
    barra->addWidget(btnGravar);
    barra->addWidget(btnCancelar);
    raiz->addLayout(barra);
    TfrmPadrao::LigaBotao(TfrmPadrao::ComoBotao(btnImprimir), this, &TfrmFunExaAudiometria::btnImprimirClick);
    TfrmPadrao::LigaBotao(TfrmPadrao::ComoBotao(btnGravar), this, &TfrmFunExaAudiometria::btnGravarClick);
    TfrmPadrao::LigaBotao(TfrmPadrao::ComoBotao(btnCancelar), this, &TfrmFunExaAudiometria::btnCancelarClick);

    connect(
        pcDados, &qv::ui::TPageControl::OnChange, this, [this] { TfrmPadrao::Protegido([this] { pcDadosChange(); }); });
    // Connected last on purpose: aplicaHabilitacao uses controls from the first and the fourth tab
    // without testing them, so a change signalled before they exist would dereference unset
    // pointers.
    connect(dsAudiometria, &qv::data::TDataSource::dataChanged, this, [this](TField*) { aplicaHabilitacao(); });
}

TfrmFunExaAudiometria::~TfrmFunExaAudiometria()
{
    // Without this the reports would keep a pointer to a window that is gone.
    RemoveModuloRelatorio(this);
}

// --- layout ------------------------------------------------------------------------

void TfrmFunExaAudiometria::montaAnamnese()
{
    QWidget* pagina = paginaRolavelAudiometria(tsAnamneseOcupacional, "sbAnamnese");
    auto* lay = new QVBoxLayout(pagina);
    auto* aud = new QGroupBox(QStringLiteral(" Audiômetro "));
    auto* la = new QHBoxLayout(aud);
    edtAudCodigo = caixaAudiometria(dsAudiometria, CExaAud::AUDCODIGO, 60);
    edtAudNome = caixaAudiometria(dsAudiometria, CExaAud::AUDNOME);
    edtAudAfericao = caixaAudiometria(dsAudiometria, CExaAud::AUDAFERICAO, 100);
    // The audiometer is not typed in: it comes from the lookup or, in a new exam, from
    // pcDadosChange, which fill code, name and calibration date together.
    for (TDBEdit* e : {edtAudCodigo, edtAudNome, edtAudAfericao})
        e->setReadOnly(true);
    btnPesqAudiometro = TfrmPadrao::BotaoPadrao(aud, "btnPesqAudiometro", QStringLiteral("..."), 1, {}, false);
    btnPesqAudiometro->setFixedWidth(32);
    btnPesqAudiometro->setToolTip(QStringLiteral("Audiômetro - Consulta"));
    la->addWidget(edtAudCodigo);
    la->addWidget(edtAudNome, 1);
    la->addWidget(btnPesqAudiometro);
    la->addWidget(rotuloAudiometria(QStringLiteral("Aferição:")));
    la->addWidget(edtAudAfericao);
    lay->addWidget(aud);
    TfrmPadrao::LigaBotao(
        TfrmPadrao::ComoBotao(btnPesqAudiometro), this, &TfrmFunExaAudiometria::btnPesqAudiometroClick);

    auto* linha1 = new QHBoxLayout;
    // The codes 1, 2 and 3 are the ones variaveisRelatorio turns into the marks UsoEPIS, UsoEPIN
    // and UsoEPIA.
    rgUsoEPI = grupoAudiometria(QStringLiteral(" Usa Protetor Auricular "),
        {QStringLiteral("Sim"), QStringLiteral("Não"), QStringLiteral("Ás Vezes")},
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, dsAudiometria, CExaAud::AUDUSUEPI, 3);
    linha1->addWidget(rgUsoEPI);
    auto* oto = new QWidget;
    auto* lo = new QHBoxLayout(oto);
    lo->setContentsMargins(0, 0, 0, 0);
    rgAntOtologico
        = grupoAudiometria(QStringLiteral(" Antecedente Otológico "), {QStringLiteral("Sim"), QStringLiteral("Não")},
            {QStringLiteral("1"), QStringLiteral("0")}, dsAudiometria, CExaAud::AUDANTECOTOLOGICO, 2);
    // Open for typing when the answer beside it is "Sim"; aplicaHabilitacao sees to that.
    edtAntOtologicoDesc = caixaAudiometria(dsAudiometria, CExaAud::AUDANTECOTOLOGICODESC);
    lo->addWidget(rgAntOtologico);
    lo->addWidget(rotuloAudiometria(QStringLiteral("Qual?")));
    lo->addWidget(edtAntOtologicoDesc, 1);
    linha1->addWidget(oto, 1);
    lay->addLayout(linha1);

    auto* linha2 = new QHBoxLayout;
    auto* saude = new QGroupBox(QStringLiteral(" Saúde "));
    auto* ls = new QVBoxLayout(saude);
    ls->addWidget(marcaBox(QStringLiteral("Hipertensão"), dsAudiometria, CExaAud::AUDSAUHIPERTENSAO));
    ls->addWidget(marcaBox(QStringLiteral("Diabetes"), dsAudiometria, CExaAud::AUDSAUDIABETE));
    linha2->addWidget(saude);
    auto* fam = new QGroupBox(QStringLiteral(" Antecedentes Familiares "));
    auto* lf = new QGridLayout(fam);
    lf->addWidget(marcaBox(QStringLiteral("Problemas Auditivos"), dsAudiometria, CExaAud::AUDANTFAMPROBAUD), 0, 0);
    lf->addWidget(marcaBox(QStringLiteral("Diabetes"), dsAudiometria, CExaAud::AUDANTFAMDIABETE), 0, 1);
    lf->addWidget(marcaBox(QStringLiteral("Hipertensão"), dsAudiometria, CExaAud::AUDANTFAMHIPER), 0, 2);
    edtFamDesc = caixaAudiometria(dsAudiometria, CExaAud::AUDANTFAMDESC);
    lf->addWidget(rotuloAudiometria(QStringLiteral("Observações:")), 1, 0);
    lf->addWidget(edtFamDesc, 1, 1, 1, 2);
    linha2->addWidget(fam, 1);
    lay->addLayout(linha2);

    auto* ruido = new QGroupBox(QStringLiteral(" Ruído Ocupacional "));
    auto* lr = new QHBoxLayout(ruido);
    chkRuidoOcup = marcaBox(QStringLiteral("Anterior"), dsAudiometria, CExaAud::AUDRUIDOOCUP);
    edtRuidoOcupTempo = caixaAudiometria(dsAudiometria, CExaAud::AUDRUIDOOCUPTEMP, 120);
    edtRuidoOcupDesc = caixaAudiometria(dsAudiometria, CExaAud::AUDRUIDOOCUPDESC);
    lr->addWidget(chkRuidoOcup);
    lr->addWidget(rotuloAudiometria(QStringLiteral("Tempo:")));
    lr->addWidget(edtRuidoOcupTempo);
    lr->addWidget(rotuloAudiometria(QStringLiteral("Observações:")));
    lr->addWidget(edtRuidoOcupDesc, 1);
    lay->addWidget(ruido);

    auto* nocup = new QGroupBox(QStringLiteral(" Ruído Não Ocupacional "));
    auto* ln = new QHBoxLayout(nocup);
    chkRuidoOutro = marcaBox(QStringLiteral("Outros"), dsAudiometria, CExaAud::AUDRUIDONOCUOUTRO);
    edtRuidoOutroDesc = caixaAudiometria(dsAudiometria, CExaAud::AUDRUIDONOCUOUTRODESC);
    ln->addWidget(marcaBox(QStringLiteral("MP3"), dsAudiometria, CExaAud::AUDRUIDONOCUMP3));
    ln->addWidget(marcaBox(QStringLiteral("Moto"), dsAudiometria, CExaAud::AUDRUIDONOCUMOTO));
    ln->addWidget(chkRuidoOutro);
    ln->addWidget(edtRuidoOutroDesc, 1);
    lay->addWidget(nocup);

    auto* quim = new QGroupBox(QStringLiteral(" Produtos Químicos "));
    auto* lq = new QHBoxLayout(quim);
    chkQuimico = marcaBox(QStringLiteral("Exposto"), dsAudiometria, CExaAud::AUDEXPPROQUIMICO);
    edtQuimicoTempo = caixaAudiometria(dsAudiometria, CExaAud::AUDEXPPROQUIMICOTEMP, 90);
    edtQuimicoDesc = caixaAudiometria(dsAudiometria, CExaAud::AUDEXPPROQUIMICODESC);
    lq->addWidget(chkQuimico);
    lq->addWidget(rotuloAudiometria(QStringLiteral("Tempo:")));
    lq->addWidget(edtQuimicoTempo);
    lq->addWidget(rotuloAudiometria(QStringLiteral("Quais:")));
    lq->addWidget(edtQuimicoDesc, 1);
    lay->addWidget(quim);
    lay->addStretch(1);

    // "Próximo" stays at the foot of the tab, under the scrolled questions, never
    // cut by the scroll area's lower edge.
    auto* lp = new QHBoxLayout;
    lp->setContentsMargins(6, 4, 6, 6);
    btnProximo = TfrmPadrao::BotaoPadrao(tsAnamneseOcupacional, "btnProximo", QStringLiteral("Próximo"), 1);
    lp->addStretch(1);
    lp->addWidget(btnProximo);
    // paginaRolavelAudiometria gave the tab this layout. Should it ever be of another kind, the
    // button goes at the end of the scrolled page instead of being lost.
    if (auto* externo = qobject_cast<QVBoxLayout*>(tsAnamneseOcupacional->layout()))
        externo->addLayout(lp);
    else
        lay->addLayout(lp);
    connect(btnProximo, &QAbstractButton::clicked, this, [this] { pcDados->SetActivePage(tsAudiometria); });
}

void TfrmFunExaAudiometria::montaAudiometria()
{
    auto* lay = new QVBoxLayout(tsAudiometria);
    lay->setContentsMargins(0, 0, 0, 0);
    sbAudiometria = new QScrollArea(tsAudiometria);
    sbAudiometria->setObjectName(QStringLiteral("sbAudiometria"));
    sbAudiometria->setWidgetResizable(true);
    lay->addWidget(sbAudiometria);
    auto* corpo = new QWidget;
    sbAudiometria->setWidget(corpo);
    auto* lc = new QGridLayout(corpo);

    int coluna = 0;
    for (const QString& ouvido : {QStringLiteral("OD"), QStringLiteral("OE")}) {
        auto* img = new QLabel;
        img->setObjectName(QStringLiteral("img") + ouvido);
        // The label has the height of the report's picture and shows its image from the top left,
        // so a taller one would lose its lower rows here, not its scale.
        img->setFixedSize(qv::medicine::kLarguraAudiograma, qv::medicine::kAlturaAudiogramaRelatorio);
        img->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        (ouvido == QLatin1String("OD") ? imgOD : imgOE) = img;
        auto* col = new QVBoxLayout;
        col->addWidget(img, 0, Qt::AlignHCenter);
        for (const QString& via : {QStringLiteral("A"), QStringLiteral("O")}) {
            auto* g = new QGroupBox(
                QStringLiteral(" %1 - Via %2")
                    .arg(ouvido, via == QLatin1String("A") ? QStringLiteral("Aérea") : QStringLiteral("Óssea")));
            g->setObjectName(QStringLiteral("gb%1%2").arg(ouvido, via));
            auto* gl = new QGridLayout(g);
            gl->setHorizontalSpacing(4);
            gl->setVerticalSpacing(1);
            const QStringList campos = CamposLimiar(ouvido, via);
            // Bone fields start at 500 Hz, which is entry 1 of the labels: without the shift the
            // first bone box would be headed 250Hz.
            const int deslocamento = via == QLatin1String("A") ? 0 : 1;
            for (int i = 0; i < campos.size(); ++i) {
                const QString& c = campos[i];
                gl->addWidget(rotuloAudiometria(kRotulosFreqAudiometria[i + deslocamento]), 0, i, Qt::AlignHCenter);
                TDBEdit* e = caixaAudiometria(dsAudiometria, c, 38);
                e->setAlignment(Qt::AlignRight);
                // Keyed by field name. limiarEm uses the map to tell a threshold box from the
                // other edits, and Enter uses it to find the next box.
                limiares.insert(c, e);
                gl->addWidget(e, 1, i, Qt::AlignHCenter);
                // The marks one above the other, so that a route fits under its audiogram.
                int linhaMarca = 2;
                for (const QString& s : {QStringLiteral("A"), QStringLiteral("M")}) {
                    // The mark's field is the threshold's name plus the letter on its caption:
                    // AUDVAOD1K has AUDVAOD1KA and AUDVAOD1KM.
                    TDBCheckBox* k = marcaBox(s, dsAudiometria, c + s);
                    k->setToolTip(s == QLatin1String("A") ? QStringLiteral("Ausência de resposta")
                                                          : QStringLiteral("Mascaramento"));
                    // DoShow goes through these keys to set the marks of a new exam to 0.
                    marcas.insert(c + s, k);
                    gl->addWidget(k, linhaMarca++, i, Qt::AlignLeft);
                    TfrmPadrao::LigaBotao(k, this, [this, ouvido, k] {
                        // The drawing reads the row, not the check box, so the click has to reach
                        // the row first or the picture would lag one click behind.
                        k->DataLink().UpdateRecord();
                        desenhaOuvido(ouvido, true);
                    });
                }
                // Redrawn when the box is left, not at each keystroke, since a half-typed number
                // would be graded as a threshold.
                connect(e, &qv::ui::TEdit::OnExit, this,
                    [this, e] { TfrmPadrao::Protegido([this, e] { limiarSaiu(e); }); });
            }
            col->addWidget(g);
        }
        auto* hood = new QGroupBox(QStringLiteral(" HOOD "));
        auto* lh = new QHBoxLayout(hood);
        // With the ear filled in, this gives AUDVAODHOOD or AUDVAOEHOOD, the fields that the
        // report's HOOD marks read.
        lh->addWidget(marcaBox(QStringLiteral("Via Aérea"), dsAudiometria, QStringLiteral("AUDVA%1HOOD").arg(ouvido)));
        lh->addWidget(marcaBox(QStringLiteral("Via Ossea"), dsAudiometria, QStringLiteral("AUDVO%1HOOD").arg(ouvido)));
        lh->addStretch(1);
        auto* btn
            = TfrmPadrao::BotaoPadrao(hood, ouvido == QLatin1String("OD") ? "btnGeraGraficoOD" : "btnGeraGraficoOE",
                QStringLiteral("Gerar Gráfico"), 1);
        lh->addWidget(btn);
        if (ouvido == QLatin1String("OD")) {
            btnGeraGraficoOD = btn;
            TfrmPadrao::LigaBotao(TfrmPadrao::ComoBotao(btn), this, &TfrmFunExaAudiometria::btnGeraGraficoODClick);
        } else {
            btnGeraGraficoOE = btn;
            TfrmPadrao::LigaBotao(TfrmPadrao::ComoBotao(btn), this, &TfrmFunExaAudiometria::btnGeraGraficoOEClick);
        }
        col->addWidget(hood);
        col->addStretch(1);
        lc->addLayout(col, 0, coluna++);
    }
}

void TfrmFunExaAudiometria::montaLaudo()
{
    auto* lay = new QGridLayout(tsLaudo);
    int coluna = 0;
    for (const QString& ouvido : {QStringLiteral("OD"), QStringLiteral("OE")}) {
        auto* g = new QGroupBox(ouvido == QLatin1String("OD") ? QStringLiteral(" Orelha Direita (OD) ")
                                                              : QStringLiteral(" Orelha Esquerda (OE) "));
        auto* lg = new QVBoxLayout(g);
        // Result and grade are overwritten by CalcularResultado each time it runs with complete
        // air thresholds, so a choice made here by hand lasts until the next threshold, mark or
        // chart button is used.
        auto* res = grupoAudiometria(QStringLiteral("Resultado"),
            {QStringLiteral("Limiares Auditivos Normais"), QStringLiteral("Limiares Auditivos com Alteração")},
            {QStringLiteral("0"), QStringLiteral("1")}, dsAudiometria, QStringLiteral("AUD%1RESULTADO").arg(ouvido));
        auto* grau = grupoAudiometria(QStringLiteral("Grau(Lioyd e Kaplan, 1978)"), kGrausAudiometria,
            {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                QStringLiteral("5")},
            dsAudiometria, QStringLiteral("AUD%1LIOYDKAPLAN").arg(ouvido), 2);
        // The type of loss and the configuration below are not touched by CalcularResultado; they
        // hold what the examiner picks.
        auto* tipo = grupoAudiometria(QStringLiteral("Tipo(Silman e Silverman)"), kTiposPerdaAudiometria,
            {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, dsAudiometria,
            QStringLiteral("AUD%1TIPOSILMAN_SILVERMAN").arg(ouvido), 2);
        // The codes are passed in their own order because they do not follow the positions of the
        // captions.
        auto* conf = grupoAudiometria(QStringLiteral("Configuração(Carhart, 1936)"), kConfiguracoesAudiometria,
            kValoresConfiguracaoAudiometria, dsAudiometria, QStringLiteral("AUD%1CARHART").arg(ouvido), 2);
        for (QWidget* w : {static_cast<QWidget*>(res), static_cast<QWidget*>(grau), static_cast<QWidget*>(tipo),
                 static_cast<QWidget*>(conf)})
            lg->addWidget(w);
        lg->addStretch(1);
        if (ouvido == QLatin1String("OD")) {
            rgResultadoOD = res;
            rgGrauOD = grau;
            rgTipoOD = tipo;
            rgConfiguracaoOD = conf;
        } else {
            rgResultadoOE = res;
            rgGrauOE = grau;
            rgTipoOE = tipo;
            rgConfiguracaoOE = conf;
        }
        lay->addWidget(g, 0, coluna++);
    }
}

void TfrmFunExaAudiometria::montaEncaminhamento()
{
    auto* lay = new QVBoxLayout(tsEncaminhamento);
    chkEncEspecialista
        = marcaBox(QStringLiteral("Encaminhar ao Especialista"), dsAudiometria, CExaAud::FEAENCESPECIALISTA);
    lay->addWidget(chkEncEspecialista);
    lay->addWidget(rotuloAudiometria(QStringLiteral("Especialista:")));
    edtEspecialista = caixaAudiometria(dsAudiometria, CExaAud::FEAESPECIALISTA);
    lay->addWidget(edtEspecialista);
    lay->addWidget(rotuloAudiometria(QStringLiteral("Hipótese Diagnóstica:")));
    mmHipoteseDiagnostica = new qv::ui::TDBMemo;
    mmHipoteseDiagnostica->setObjectName(QStringLiteral("mmHipoteseDiagnostica"));
    mmHipoteseDiagnostica->SetDataSource(dsAudiometria);
    mmHipoteseDiagnostica->SetDataField(QStringLiteral("FEAHD"));
    mmHipoteseDiagnostica->SetCharCase(qv::ui::TEditCharCase::ecUpperCase);
    lay->addWidget(mmHipoteseDiagnostica, 1);
    // Closed until aplicaHabilitacao finds the referral box ticked.
    edtEspecialista->setEnabled(false);
    mmHipoteseDiagnostica->setEnabled(false);
}

void TfrmFunExaAudiometria::montaResultados()
{
    auto* lay = new QGridLayout(paginaRolavelAudiometria(tsResultadosFinal, "sbResultados"));
    const QStringList meato{QStringLiteral("Normal (em condições de realizar os exames)"),
        QStringLiteral("Obstrução por Cerúmen"), QStringLiteral("Alteração em Membrana Timpânica")};
    // Shared by the meatoscopy and the monitoring groups. For the former the report tests exactly
    // these codes, 1 to 3.
    const QStringList umDoisTres{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    auto* gm = new QGroupBox(QStringLiteral(" Meatoscopia "));
    auto* lm = new QGridLayout(gm);
    rgMeatoscopiaOD
        = grupoAudiometria(QStringLiteral("OD"), meato, umDoisTres, dsAudiometria, CExaAud::AUDMEATOSCOPIAOD);
    rgMeatoscopiaOE
        = grupoAudiometria(QStringLiteral("OE"), meato, umDoisTres, dsAudiometria, CExaAud::AUDMEATOSCOPIAOE);
    lm->addWidget(rgMeatoscopiaOD, 0, 0);
    lm->addWidget(rgMeatoscopiaOE, 0, 1);
    lm->addWidget(rotuloAudiometria(QStringLiteral("Observações:")), 1, 0);
    lm->addWidget(caixaAudiometria(dsAudiometria, CExaAud::AUDMEATOSCOPIAOBS), 2, 0, 1, 2);
    lay->addWidget(gm, 0, 0, 1, 2);

    auto* gf = new QGroupBox(QStringLiteral(" Logoaudiometria "));
    auto* lf = new QGridLayout(gf);
    const QStringList rotulos{
        QStringLiteral("IRF (dB)"), QStringLiteral("MONO"), QStringLiteral("DISS"), QStringLiteral("SRT")};
    for (int i = 0; i < rotulos.size(); ++i)
        lf->addWidget(rotuloAudiometria(rotulos[i]), 0, i + 1, Qt::AlignHCenter);
    int linha = 1;
    for (const QString& ouvido : {QStringLiteral("OD"), QStringLiteral("OE")}) {
        lf->addWidget(rotuloAudiometria(ouvido), linha, 0);
        int c = 1;
        // In the order of the headings above. Each suffix follows "AUD" and the ear, so the first
        // box of the right ear is AUDODIRFDB.
        for (const char* s : {"IRFDB", "IRFMONO", "IRFDISS", "IFSRT"})
            lf->addWidget(caixaAudiometria(dsAudiometria, QStringLiteral("AUD%1").arg(ouvido) + QLatin1String(s), 60),
                linha, c++, Qt::AlignHCenter);
        ++linha;
    }
    lay->addWidget(gf, 1, 0);

    auto* gs = new QWidget;
    auto* ls = new QVBoxLayout(gs);
    ls->setContentsMargins(0, 0, 0, 0);
    ls->addWidget(rotuloAudiometria(QStringLiteral("Exame Audiométrico sugestivo de:")));
    ls->addWidget(caixaAudiometria(dsAudiometria, CExaAud::AUDGRAUOBS));
    // This answer belongs to the complementary exam, another dataset than the rest of the tab,
    // which is why btnGravarClick posts both.
    rgExameAlterado = grupoAudiometria(QStringLiteral("Exame complementar Alterado?"),
        {QStringLiteral("Sim"), QStringLiteral("Não")}, {QStringLiteral("1"), QStringLiteral("0")}, dsComplementar,
        audClinico::cdsExaComplementar::Campo::FEARESULTADO, 2);
    // Replaces the name grupoAudiometria made from the field.
    rgExameAlterado->setObjectName(QStringLiteral("rgExameAlterado"));
    ls->addWidget(rgExameAlterado);
    lay->addWidget(gs, 1, 1);

    rgMonitoramento = grupoAudiometria(QStringLiteral("Monitoramento"),
        {QStringLiteral("Manteve"), QStringLiteral("Desencadeou"), QStringLiteral("Agravou")}, umDoisTres,
        dsAudiometria, CExaAud::AUDMONITORAMENTO, 3);
    // "Não aplica" is shown last but stored as 0, the same value btnImprimirClick puts in when the
    // question was left open.
    rgTipo = grupoAudiometria(QStringLiteral("Tipo"),
        {QStringLiteral("Sugestivo de Painpse"), QStringLiteral("Não Sugestivo de Painpse"),
            QStringLiteral("Não aplica")},
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("0")}, dsAudiometria, CExaAud::AUDTIPO, 3);
    lay->addWidget(rgMonitoramento, 2, 0);
    lay->addWidget(rgTipo, 2, 1);

    auto* gcd = new QWidget;
    auto* lcd = new QGridLayout(gcd);
    lcd->setContentsMargins(0, 0, 0, 0);
    lcd->addWidget(rotuloAudiometria(QStringLiteral("Conduta:")), 0, 0);
    btnPesqConduta = TfrmPadrao::BotaoPadrao(gcd, "btnPesqConduta", QStringLiteral("..."), 1, {}, false);
    btnPesqConduta->setFixedWidth(32);
    btnPesqConduta->setToolTip(QStringLiteral("Pesquisa - Conduta"));
    lcd->addWidget(btnPesqConduta, 0, 1, Qt::AlignLeft);
    mmConduta = new qv::ui::TDBMemo;
    mmConduta->setObjectName(QStringLiteral("mmConduta"));
    mmConduta->SetDataSource(dsAudiometria);
    mmConduta->SetDataField(CExaAud::CDODESCRICAO);
    // Filled by the lookup, which stores code and description together; typing here would part the
    // two.
    mmConduta->setReadOnly(true);
    mmConduta->setMaximumHeight(70);
    lcd->addWidget(mmConduta, 1, 0, 1, 3);
    lcd->setColumnStretch(2, 1);
    lay->addWidget(gcd, 3, 0, 1, 2);
    lay->setRowStretch(4, 1);
    TfrmPadrao::LigaBotao(TfrmPadrao::ComoBotao(btnPesqConduta), this, &TfrmFunExaAudiometria::btnPesqCondutaClick);
}

// --- show and tabs -------------------------------------------------------------------

void TfrmFunExaAudiometria::DoShow()
{
    // Goes back to the design height each time the window is shown and keeps the width.
    resize(width(), 625);
    TClientDataSet* aud = audiometriaRow();
    if (dmArqClinico) {
        const audClinico::cdsFuncionario f(dmArqClinico->cdsFuncionario);
        if (qv::data::TemLinhas(f.get())) {
            // Plain copies taken when the window opens; they do not follow later changes of the
            // employee's row.
            lblNome->setText(f.FUNNOME()->AsString());
            lblEmpresa->setText(f.EMPRAZAOSOCIAL()->AsString());
            lblFuncao->setText(f.FCONOME()->AsString());
            lblTempoEmpresa->setText(f.FUNTEMPOEMPRESA()->AsString());
            lblIdade->setText(f.FUNIDADE()->AsString());
        }
    }
    // Only a new exam is preset. A recorded one keeps its nulls, which mean that the question was
    // not answered.
    if (aud && aud->State() == DataSetState::Insert) {
        for (QLatin1String c : kFlagsAnamneseAudiometria)
            if (TField* f = aud->FindField(QLatin1String(c)))
                f->SetAsInteger(0);
        // Two marks for each of the 13 thresholds of an ear, 52 in all. They need a real 0:
        // ImpMedicao passes a null absence flag on as -1, not as "there was a response", and a
        // curve is drawn between entries flagged 0.
        for (auto it = marcas.cbegin(); it != marcas.cend(); ++it)
            if (TField* f = aud->FindField(it.key()))
                f->SetAsInteger(0);
        const audClinico::cdsExaComplementar comp(dsComplementar->DataSet());
        if (qv::data::TemLinhas(comp)) {
            // The field below can be set only while the row is in edit or insert state, so a row
            // at rest is opened first.
            if (!qv::data::Editando(comp))
                comp->Edit();
            if (TField* r = comp->FindField(audClinico::cdsExaComplementar::Campo::FEARESULTADO); r && r->IsNull())
                r->SetAsInteger(0);
        }
    }
    // When the first tab is already the active one, no page change can be counted on to run the
    // handler, so it is called directly; it is what gives a new exam its audiometer.
    if (pcDados->ActivePage() == tsAnamneseOcupacional)
        pcDadosChange();
    else
        pcDados->SetActivePage(tsAnamneseOcupacional);
    // The boxes have to match the row from the start, even when no field has changed since the
    // window was built.
    aplicaHabilitacao();
    // The recorded thresholds, drawn (the findings are worked out when a box changes).
    desenhaOuvido(QStringLiteral("OD"), false);
    // Drawn without grading, so that merely opening a recorded exam neither puts its row into edit
    // nor replaces the findings stored in it.
    desenhaOuvido(QStringLiteral("OE"), false);
}

void TfrmFunExaAudiometria::pcDadosChange()
{
    const audClinico::cdsExaAudiometrico aud(audiometriaRow());
    if (pcDados->ActivePage() == tsAnamneseOcupacional && aud && aud->State() == DataSetState::Insert) {
        // A new exam takes the núcleo's first audiometer.
        const auto audiometros = catalogo::ArqConsulta::cdsAudiometro::De(dmArqConsulta);
        // The dataset may still be open for another núcleo; closing it first makes Open run with
        // the parameter set here.
        audiometros->Close();
        audiometros.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
        audiometros->Open();
        // With no audiometer registered the fields stay empty, and btnGravarClick then refuses the
        // exam until one is chosen.
        if (!audiometros->IsEmpty()) {
            audiometros->First();
            aud.AUDCODIGO()->SetValue(audiometros.AUDCODIGO()->Value());
            aud.AUDNOME()->SetValue(audiometros.AUDNOME()->Value());
            aud.AUDAFERICAO()->SetValue(audiometros.AUDAFERICAO()->Value());
        }
    } else if (pcDados->ActivePage() == tsAudiometria) {
        // Brings the charts at the top of the page back into view, wherever the tab was left
        // scrolled.
        sbAudiometria->verticalScrollBar()->setValue(0);
    }
}

void TfrmFunExaAudiometria::aplicaHabilitacao()
{
    // Runs at each dataChanged of the audiometry and once from DoShow. An unanswered question
    // reads as -1 and leaves the box closed, just as "Não" does.
    edtAntOtologicoDesc->setEnabled(flagAudiometria(CExaAud::AUDANTECOTOLOGICO, -1) == 1);
    edtRuidoOcupTempo->setEnabled(chkRuidoOcup->isChecked());
    edtRuidoOutroDesc->setEnabled(chkRuidoOutro->isChecked());
    edtQuimicoTempo->setEnabled(chkQuimico->isChecked());
    edtQuimicoDesc->setEnabled(chkQuimico->isChecked());
    edtEspecialista->setEnabled(chkEncEspecialista->isChecked());
    mmHipoteseDiagnostica->setEnabled(chkEncEspecialista->isChecked());
}

// --- thresholds and audiograms ---------------------------------------------------

TDBEdit* TfrmFunExaAudiometria::limiarEm(QWidget* w) const
{
    // Climbs from the focused widget to the window, as the focus may be on a child of the box. An
    // edit that is not in `limiares` does not count, and null goes in and out as null.
    for (; w && w != this; w = w->parentWidget())
        if (auto* e = qobject_cast<TDBEdit*>(w); e && limiares.contains(e->DataField()))
            return e;
    return nullptr;
}

void TfrmFunExaAudiometria::FormKeyPressPreview(QWidget* focused, QChar& key)
{
    // Keys typed anywhere but in a threshold box are left as they are.
    TDBEdit* box = limiarEm(focused);
    if (!box)
        return;
    if (key == QChar(13)) {
        // A box of blanks is no threshold.
        if (!box->text().isEmpty() && box->text().trimmed().isEmpty())
            box->clear();
        // key is passed by reference; clearing it, as in the VCL, marks the keystroke as used so
        // that it is not handled again.
        key = QChar(0);
        // Enter goes down the list of thresholds as they are read off the
        // audiometer, ear by ear and route by route; the marks of a box are
        // reached by Tab. After the last threshold, the next control.
        QStringList ordem;
        // The list has 26 fields: 8 by air and 5 by bone for the right ear, then the same for the
        // left. From AUDVAOD8K, entry 7, Enter goes to AUDVOOD500H, entry 8.
        for (const QString& ouvido : {QStringLiteral("OD"), QStringLiteral("OE")})
            for (const QString& via : {QStringLiteral("A"), QStringLiteral("O")})
                ordem += CamposLimiar(ouvido, via);
        const qsizetype i = ordem.indexOf(box->DataField());
        // Null after the last threshold, or for a field not in the list; the branch below then
        // moves on in the normal tab order.
        TDBEdit* proxima = i >= 0 && i + 1 < ordem.size() ? limiares.value(ordem[i + 1]) : nullptr;
        if (proxima && proxima->isEnabled()) {
            sbAudiometria->ensureWidgetVisible(proxima);
            // Leaving the old box raises its OnExit, so limiarSaiu stores the value and redraws.
            // Selecting the text afterwards lets the next number replace the old one.
            proxima->setFocus(Qt::TabFocusReason);
            proxima->selectAll();
        } else {
            SelectNext();
        }
    } else if (key == QChar(27)) {
        // Escape in a threshold box cancels the whole window, not just what was typed in the box.
        key = QChar(0);
        btnCancelarClick();
    }
}

void TfrmFunExaAudiometria::limiarSaiu(TDBEdit* box)
{
    // Must come before the drawing, which reads the threshold back from the row.
    box->DataLink().UpdateRecord();
    const QString campo = box->DataField();
    // The ear sits at positions 5 and 6 of the field name: AUDVAOD250H gives "OD". It depends on
    // the pattern in CamposLimiar.
    desenhaOuvido(campo.mid(5, 2) == QLatin1String("OD") ? QStringLiteral("OD") : QStringLiteral("OE"), true);
}

void TfrmFunExaAudiometria::GeraGrafico(QImage& imagem, const QString& titulo)
{
    qv::medicine::GeraGrafico(imagem, titulo);
}

void TfrmFunExaAudiometria::ImpMedicao(QImage& imagem, const QString& ouvido, const QString& via)
{
    // Grades first, so the stored findings match the thresholds being drawn. This can put the row
    // into edit.
    CalcularResultado();
    QVector<int> valores, ausentes, mascaras;
    for (const QString& c : CamposLimiar(ouvido, via)) {
        // Three lists with one entry per frequency, in step with each other. A missing threshold
        // becomes kLimiarVazio, since 0 is a valid level; a missing absence flag becomes -1, apart
        // from both answers; missing masking counts as none.
        valores << flagAudiometria(c, qv::medicine::kLimiarVazio);
        ausentes << flagAudiometria(c + QLatin1Char('A'), -1);
        mascaras << flagAudiometria(c + QLatin1Char('M'), 0);
    }
    qv::medicine::ImpMedicao(imagem, valores, ausentes, mascaras, ouvido, via);
}

// Rebuilds an ear's picture from the row: grid first, then air, then bone. `calcula` decides
// whether the findings are worked out again as well; DoShow passes false to leave a recorded exam
// untouched, the others pass true.
void TfrmFunExaAudiometria::desenhaOuvido(const QString& ouvido, bool calcula)
{
    const bool od = ouvido == QLatin1String("OD");
    QImage& img = od ? imagemOD : imagemOE;
    // Starts from a clean grid; drawing over the previous picture would leave the old symbols
    // beside the new ones.
    GeraGrafico(img, ouvido);
    for (const QString& via : {QStringLiteral("A"), QStringLiteral("O")}) {
        // ImpMedicao grades on each call, so both routes do it; the second pass reads the same row
        // and comes to the same result.
        if (calcula) {
            ImpMedicao(img, ouvido, via);
            continue;
        }
        // The same lists as in ImpMedicao, without its grading. A change to how missing values are
        // read has to be made in both places.
        QVector<int> valores, ausentes, mascaras;
        for (const QString& c : CamposLimiar(ouvido, via)) {
            valores << flagAudiometria(c, qv::medicine::kLimiarVazio);
            ausentes << flagAudiometria(c + QLatin1Char('A'), -1);
            mascaras << flagAudiometria(c + QLatin1Char('M'), 0);
        }
        qv::medicine::ImpMedicao(img, valores, ausentes, mascaras, ouvido, via);
    }
    (od ? imgOD : imgOE)->setPixmap(QPixmap::fromImage(img));
}

void TfrmFunExaAudiometria::btnGeraGraficoODClick()
{
    // Does what leaving a box does, on demand: regrades the exam and redraws the right ear.
    desenhaOuvido(QStringLiteral("OD"), true);
}

void TfrmFunExaAudiometria::btnGeraGraficoOEClick()
{
    desenhaOuvido(QStringLiteral("OE"), true);
}

// Turns a mean in dB into the grade's position in kGrausAudiometria. The upper limits belong to
// the lower grade: a mean of 40 is grade 1, 41 is grade 2.
int TfrmFunExaAudiometria::GrauLloydKaplan(double media)
{
    // Halves go to the even integer (the default rounding mode).
    const double r = std::nearbyint(media);
    // Rounding comes before the comparison, so 25.4 becomes 25 and is grade 0, while 25.5 goes to
    // the even 26 and is grade 1. At the next limit 40.5 goes down to 40 and stays grade 1.
    if (r <= 25)
        return 0;
    if (r <= 40)
        return 1;
    if (r <= 55)
        return 2;
    if (r <= 70)
        return 3;
    if (r <= 90)
        return 4;
    return 5;
}

void TfrmFunExaAudiometria::CalcularResultado()
{
    const audClinico::cdsExaAudiometrico aud(audiometriaRow());
    // No stored row and none being typed: there is nothing to grade.
    if (!qv::data::TemLinhas(aud) && !qv::data::Editando(aud))
        return;
    // Every air threshold must be there; 0 dB is a measured threshold.
    for (const QString& ouvido : {QStringLiteral("OD"), QStringLiteral("OE")})
        for (const QString& c : CamposLimiar(ouvido, QStringLiteral("A")))
            if (TField* f = aud->FindField(c); !f || f->IsNull())
                return;
    // Reached once the thresholds are complete, so an unfinished exam is not put into edit by a
    // redraw and keeps the findings it had.
    if (!qv::data::Editando(aud))
        aud->Edit();
    // Both ears are graded whichever one is being drawn.
    for (const QString& ouvido : {QStringLiteral("OD"), QStringLiteral("OE")}) {
        const QStringList ar = CamposLimiar(ouvido, QStringLiteral("A"));
        double soma = 0;
        int conta = 0;
        // Frequencies marked as without response are left out of the sum and of the count. With 30
        // and 40 dB and no response at 2 kHz, the mean is 70 / 2 = 35, grade 1.
        for (const QString& c : {ar[1], ar[2], ar[3]}) // 500 Hz, 1 kHz, 2 kHz
            if (flagAudiometria(c + QLatin1Char('A'), -1) != 1) {
                soma += aud->FieldByName(c)->AsInteger();
                ++conta;
            }
        // No response at all three frequencies means there is no mean to take; the ear gets the
        // highest grade, and the division by zero is avoided.
        const int grau = conta == 0 ? 5 : GrauLloydKaplan(soma / conta);
        const bool direito = ouvido == QLatin1String("OD");
        (direito ? aud.AUDODLIOYDKAPLAN() : aud.AUDOELIOYDKAPLAN())->SetAsInteger(grau);
        // Looks at all eight air frequencies, not just the three of the mean. An ear at 10 dB with
        // 50 dB at 4 kHz has grade 0 and is still marked as altered.
        bool alterado = false;
        for (const QString& c : ar)
            alterado = alterado || aud->FieldByName(c)->AsInteger() > 25;
        (direito ? aud.AUDODRESULTADO() : aud.AUDOERESULTADO())->SetAsInteger(alterado ? 1 : 0);
    }
}

// --- lookups ----------------------------------------------------------------------

void TfrmFunExaAudiometria::btnPesqAudiometroClick()
{
    TfrmAudiometroConsulta frm(this);
    if (frm.ShowModal() != qv::ui::mrOk)
        return;
    // The lookup window leaves its choice as the current row of this shared dataset, and it is
    // read from there.
    const auto a = catalogo::ArqConsulta::cdsAudiometro::De(dmArqConsulta);
    const audClinico::cdsExaAudiometrico aud(audiometriaRow());
    if (!qv::data::TemLinhas(a.get()) || !aud)
        return;
    // Put into edit only once there is something to copy, so a cancelled or empty lookup leaves
    // the exam as it was.
    if (!qv::data::Editando(aud))
        aud->Edit();
    // The name and calibration date are copied along with the code, so the exam keeps them as they
    // were on the day.
    aud.AUDCODIGO()->SetValue(a.AUDCODIGO()->Value());
    aud.AUDNOME()->SetValue(a.AUDNOME()->Value());
    aud.AUDAFERICAO()->SetValue(a.AUDAFERICAO()->Value());
}

void TfrmFunExaAudiometria::btnPesqCondutaClick()
{
    TfrmCondutaPesquisa frm(this);
    if (frm.ShowModal() != qv::ui::mrOk)
        return;
    // As with the audiometer, the choice is the current row of the lookup's dataset.
    const auto c = catalogo::ArqConsulta::cdsConduta::De(dmArqConsulta);
    const audClinico::cdsExaAudiometrico aud(audiometriaRow());
    if (!qv::data::TemLinhas(c.get()) || !aud)
        return;
    if (!qv::data::Editando(aud))
        aud->Edit();
    aud.CDOCODIGO()->SetValue(c.CDOCODIGO()->Value());
    // mmConduta shows this copied text, so it must be stored together with the code.
    aud.CDODESCRICAO()->SetValue(c.CDODESCRICAO()->Value());
}

// --- save --------------------------------------------------------------------------

void TfrmFunExaAudiometria::btnGravarClick()
{
    const audClinico::cdsExaAudiometrico aud(audiometriaRow());
    if (!aud)
        return;
    // Writes what is still only in the boxes to the row, for instance the one being typed in when
    // the button was pressed. It has to come before the checks, which read the row.
    for (TDBEdit* e : findChildren<TDBEdit*>())
        e->DataLink().UpdateRecord();
    // Code 0 counts as no audiometer, and a code without a name is refused too.
    if (TField* f = aud->FindField(CExaAud::AUDCODIGO), *n = aud->FindField(CExaAud::AUDNOME);
        !f || f->IsNull() || f->AsInteger() == 0 || !n || n->AsString().isEmpty()) {
        MensagemErro(QStringLiteral("Audiometro inválido!"), QStringLiteral("Atenção"));
        edtAudCodigo->setFocus(Qt::OtherFocusReason);
        return;
    }
    qv::ui::TBusyCursor espera;
    // Posts the rows still in edit. The audiometry and the complementary exam come before the
    // employee, whose dataset sends them below; a row left in edit would not be among its pending
    // changes.
    for (TClientDataSet* ds : {aud.get(), dsComplementar->DataSet()})
        if (ds && ds->Active())
            ds->CheckBrowseMode();
    TClientDataSet* fun = dmArqClinico->cdsFuncionario;
    fun->CheckBrowseMode();
    // A refusal was shown by the clinical module; the window stays open.
    if (fun->ApplyUpdates(0) != 0)
        return;
    aud->Last();
    // The question is asked only when the exam was opened with the attendance window on the
    // screen, and after the data has been stored.
    if (qv::medicine::TelaAberta(QStringLiteral("TfrmAtendimentoFuncionario"))
        && MsgConfirma(QStringLiteral("Imprimir a Audiometria Tonal?"), QStringLiteral("Confirmação")))
        btnImprimirClick();
    SetModalResult(qv::ui::mrOk);
}

void TfrmFunExaAudiometria::btnCancelarClick()
{
    // What was already written to the row is not undone here; the caller learns from mrCancel that
    // it should not be kept.
    SetModalResult(qv::ui::mrCancel);
    Close();
}

// --- printing ----------------------------------------------------------------------

namespace {

// The bands of the findings built from the air thresholds, per ear.
struct FaixaAudiometria {
    // Goes into the findings as it stands, so it carries its own colon and space.
    const char* titulo;
    // Both limits belong to the band, in dB.
    int de, ate;
};
// The upper limit of 1 << 20 leaves the last band open at the top. variaveisRelatorio holds the
// number of bands, 5 here and 4 for the left ear, as constants that have to follow these tables.
const FaixaAudiometria kFaixasODAudiometria[] = {{"Leve: ", 26, 40}, {"Moderado: ", 45, 55},
    {"Moderadadamente severa: ", 60, 70}, {"Severo: ", 75, 90}, {"Profundo: ", 95, 1 << 20}};
// One band fewer than the right ear: 65 dB is listed under "Moderado: " here and under the third
// band there.
const FaixaAudiometria kFaixasOEAudiometria[]
    = {{"Leve: ", 26, 40}, {"Moderado: ", 45, 70}, {"Severo: ", 75, 90}, {"Profundo: ", 95, 1 << 20}};

// The preview of the job's report. The report reads the audiometry from its
// first row and comes back to the row it stood on, which a row being typed has
// not got yet: the row is posted first (it stays pending with the employee)
// and taken back into edit afterwards.
void saidaAudiometria(TClientDataSet* aud)
{
    // Remembered before posting, because afterwards the state no longer tells whether the user was
    // typing.
    const bool editando = qv::data::Editando(aud);
    if (editando)
        aud->Post();
    try {
        dmArqRelatorioFast->ExecutaRelatorio(QStringLiteral("V"));
    } catch (...) {
        // The row goes back into edit when the preview fails as well, so the user can go on
        // typing. The state is tested first because the report may have closed the dataset or
        // changed its state.
        if (editando && aud->Active() && aud->State() == DataSetState::Browse)
            aud->Edit();
        throw;
    }
    if (editando && aud->Active() && aud->State() == DataSetState::Browse)
        aud->Edit();
}

} // namespace

void TfrmFunExaAudiometria::btnImprimirClick()
{
    TClientDataSet* aud = audiometriaRow();
    if (!aud || (!qv::data::TemLinhas(aud) && !qv::data::Editando(aud)))
        return;
    // The report reads the row, so text still in a box has to be stored before anything is
    // printed.
    for (TDBEdit* e : findChildren<TDBEdit*>())
        e->DataLink().UpdateRecord();
    // The referral is a sheet of its own, previewed before the audiometry; declining it does not
    // stop the rest.
    if (flagAudiometria(CExaAud::FEAENCESPECIALISTA, 0) == 1
        && MsgConfirma(QStringLiteral("Deseja imprimir o encaminhamento?")))
        imprimeEncaminhamento();
    // Only a row being edited is completed. One merely being viewed prints with its nulls rather
    // than being changed by the preview.
    if (qv::data::Editando(aud)) {
        for (QLatin1String c : {CExaAud::AUDMONITORAMENTO, CExaAud::AUDTIPO})
            if (TField* f = aud->FindField(c); f && f->IsNull())
                f->SetAsInteger(0);
    }
    // Takes the focus away from the box being typed in, so that its exit handling is over before
    // the pictures are made.
    if (pcDados->isEnabled())
        pcDados->setFocus(Qt::OtherFocusReason);

    qv::medicine::TrabalhoRelatorio job;
    // Without the layout there is nothing to fill in, and neither the row nor the pictures have
    // been touched yet by this job.
    if (!job.Carrega(QStringLiteral("AudioGraf.fr3")))
        return;
    qv::report::Report* r = job.Relatorio();
    textoAudiometria(r, QStringLiteral("Usuario"), Sessao.UsuNome);
    // Redrawn with grading, so pictures and findings on the sheet agree with the row as it is now.
    // The grading may put the row into edit, which saidaAudiometria deals with because it looks at
    // the state afterwards.
    desenhaOuvido(QStringLiteral("OE"), true);
    desenhaOuvido(QStringLiteral("OD"), true);
    // One row per sheet: the pictures of an earlier preview go first.
    cdsAudGrafigo->EmptyDataSet();
    cdsAudGrafigo->Append();
    const audClinico::cdsAudGrafico grafico(cdsAudGrafigo);
    // A constant will do, as the table never holds more than this row.
    grafico.AUDCODIGO()->SetAsInteger(1);
    grafico.GRAFOD()->SetValue(qv::chart::Png(imagemOD));
    grafico.GRAFOE()->SetValue(qv::chart::Png(imagemOE));
    cdsAudGrafigo->Post();
    // The variables must be set before the preview runs, and after the redraw above, whose grading
    // they print.
    variaveisRelatorio();
    saidaAudiometria(aud);
}

void TfrmFunExaAudiometria::imprimeEncaminhamento()
{
    qv::medicine::TrabalhoRelatorio job;
    PrepararImpressaoClinico(false);
    if (!job.Carrega(QStringLiteral("EncaminhamentoAudiometria.fr3")))
        return;
    qv::report::Report* r = job.Relatorio();
    textoAudiometria(r, QStringLiteral("Usuario"), Sessao.UsuNome);
    // The row is known to exist: btnImprimirClick, which calls this, has checked it.
    saidaAudiometria(audiometriaRow());
}

void TfrmFunExaAudiometria::variaveisRelatorio()
{
    // Fills the report held by the data module, so the job must have loaded its layout beforehand.
    qv::report::Report* r = dmArqRelatorioFast->frxReport;
    textoAudiometria(r, QStringLiteral("FeaData"), dataAudiometria(campoAudiometria(CExaAud::FEADATA)));
    const struct {
        const char* variavel;
        QLatin1String campo;
    } hood[] = {{"HOODODVA", CExaAud::AUDVAODHOOD}, {"HOODODVO", CExaAud::AUDVOODHOOD},
        {"HOODOEVA", CExaAud::AUDVAOEHOOD}, {"HOODOEVO", CExaAud::AUDVOOEHOOD}};
    for (const auto& h : hood)
        textoAudiometria(r, QLatin1String(h.variavel), marcaAudiometria(flagAudiometria(h.campo, -1) == 1));
    for (const QString& ouvido : {QStringLiteral("OD"), QStringLiteral("OE")}) {
        const int m = flagAudiometria(QStringLiteral("AUDMEATOSCOPIA") + ouvido, -1);
        // An unanswered meatoscopy sets none of the three variables, and they stay as the layout
        // has them. Otherwise exactly one of the three gets an X.
        if (m >= 1 && m <= 3) {
            textoAudiometria(r, QStringLiteral("Meat%1Normal").arg(ouvido), marcaAudiometria(m == 1));
            textoAudiometria(r, QStringLiteral("Meat%1Obstrucao").arg(ouvido), marcaAudiometria(m == 2));
            textoAudiometria(r, QStringLiteral("Meat%1Alteracao").arg(ouvido), marcaAudiometria(m == 3));
        }
    }

    // The findings of each ear: the report tab's when both results are known,
    // else built from the air thresholds.
    const bool conhecidos
        = flagAudiometria(CExaAud::AUDODRESULTADO, -1) >= 0 && flagAudiometria(CExaAud::AUDOERESULTADO, -1) >= 0;
    // `conhecidos` asks for the results of both ears, so when one is missing both ears are
    // described from their thresholds and the two columns are made in the same way.
    for (const QString& ouvido : {QStringLiteral("OD"), QStringLiteral("OE")}) {
        bool alterado = false;
        QString grau;
        if (conhecidos) {
            alterado = flagAudiometria(QStringLiteral("AUD%1RESULTADO").arg(ouvido), 0) != 0;
            const int g = flagAudiometria(QStringLiteral("AUD%1LIOYDKAPLAN").arg(ouvido), -1);
            // value() gives an empty text for -1, so an ear with a result but no grade prints
            // none.
            grau = kGrausAudiometria.value(g);
            const int tipo = flagAudiometria(QStringLiteral("AUD%1TIPOSILMAN_SILVERMAN").arg(ouvido), -1);
            textoAudiometria(r, QStringLiteral("Tipo") + ouvido,
                tipo < 1 ? QStringLiteral(" ") : kTiposPerdaAudiometria.value(tipo, QStringLiteral(" ")));
            const int conf = flagAudiometria(QStringLiteral("AUD%1CARHART").arg(ouvido), -1);
            // Goes from the stored code back to its position in the list: 4 gives 0, "Horizontal".
            // A missing or unknown code gives -1 and prints a blank.
            const int i
                = conf < 0 ? -1 : static_cast<int>(kValoresConfiguracaoAudiometria.indexOf(QString::number(conf)));
            textoAudiometria(
                r, QStringLiteral("Configuracao") + ouvido, i < 0 ? QStringLiteral(" ") : kConfiguracoesAudiometria[i]);
        } else {
            // One list of frequency labels per band, so the text can be grouped by severity
            // although the thresholds are read by frequency.
            QVector<QStringList> listas;
            const bool od = ouvido == QLatin1String("OD");
            const FaixaAudiometria* faixas = od ? kFaixasODAudiometria : kFaixasOEAudiometria;
            // The lengths of the two band tables; the loops below rely on them not to run past the
            // end.
            const int nFaixas = od ? 5 : 4;
            listas.resize(nFaixas);
            const QStringList ar = CamposLimiar(ouvido, QStringLiteral("A"));
            for (int k = 0; k < ar.size(); ++k) {
                TField* f = campoAudiometria(ar[k]);
                // A threshold not measured is left out instead of being taken as 0 dB.
                if (!f || f->IsNull())
                    continue;
                const int v = f->AsInteger();
                // The bands do not overlap, so a frequency is listed once at most, and a single
                // entry is enough to mark the ear as altered.
                for (int b = 0; b < nFaixas; ++b)
                    if (v >= faixas[b].de && v <= faixas[b].ate) {
                        listas[b] << kRotulosFreqAudiometria[k];
                        alterado = true;
                    }
            }
            for (int b = 0; b < nFaixas; ++b) {
                if (listas[b].isEmpty())
                    continue;
                // With 30 dB at 500 Hz, 35 at 1 kHz and 50 at 4 kHz in the right ear, this builds
                // "Leve: 500Hz, 1KHz, Moderado: 4KHz, ".
                grau += QLatin1String(faixas[b].titulo);
                for (const QString& n : std::as_const(listas[b]))
                    grau += n + QStringLiteral(", ");
            }
            // Drops the last comma and space; an ear with no findings has an empty text, which
            // chop leaves empty.
            grau.chop(2);
        }
        textoAudiometria(r, QStringLiteral("Sug%1Perda").arg(ouvido), marcaAudiometria(alterado));
        textoAudiometria(r, QStringLiteral("Sug%1Normal").arg(ouvido), marcaAudiometria(!alterado));
        textoAudiometria(r, QStringLiteral("Aud%1Grau").arg(ouvido), grau);
    }

    // Unanswered reads as -1 and matches none of the codes, so the three marks come out blank.
    const int epi = flagAudiometria(CExaAud::AUDUSUEPI, -1);
    textoAudiometria(r, QStringLiteral("UsoEPIS"), marcaAudiometria(epi == 1));
    textoAudiometria(r, QStringLiteral("UsoEPIN"), marcaAudiometria(epi == 2));
    textoAudiometria(r, QStringLiteral("UsoEPIA"), marcaAudiometria(epi == 3));
    const int oto = flagAudiometria(CExaAud::AUDANTECOTOLOGICO, -1);
    // A question without an answer sets neither variable, so it is not printed as a "no".
    if (oto == 1 || oto == 0) {
        textoAudiometria(r, QStringLiteral("AntOtoS"), marcaAudiometria(oto == 1));
        textoAudiometria(r, QStringLiteral("AntOtoN"), marcaAudiometria(oto == 0));
    }
    const struct {
        const char* variavel;
        QLatin1String campo;
    } simNao[] = {{"SauHipertensao", CExaAud::AUDSAUHIPERTENSAO}, {"SauDiabetes", CExaAud::AUDSAUDIABETE},
        {"FamProbAud", CExaAud::AUDANTFAMPROBAUD}, {"FamDiabetes", CExaAud::AUDANTFAMDIABETE},
        {"FamHiper", CExaAud::AUDANTFAMHIPER}, {"RisOcuAnt", CExaAud::AUDRUIDOOCUP},
        {"RisNOcuMP3", CExaAud::AUDRUIDONOCUMP3}, {"RisNOcuMoto", CExaAud::AUDRUIDONOCUMOTO},
        {"RisNOcuOutro", CExaAud::AUDRUIDONOCUOUTRO}, {"ExpProdQui", CExaAud::AUDEXPPROQUIMICO}};
    // Pairs each report variable with its flag: 1 prints S, 0 prints N, and a null leaves the
    // variable alone. The presets from DoShow make a new exam print N for what was not ticked.
    for (const auto& s : simNao) {
        const int v = flagAudiometria(s.campo, -1);
        if (v == 1 || v == 0)
            textoAudiometria(r, QLatin1String(s.variavel), v == 1 ? QStringLiteral("S") : QStringLiteral("N"));
    }
    TField* nome = campoAudiometria(CExaAud::AUDNOME);
    textoAudiometria(r, QStringLiteral("AudNome"), nome ? nome->AsString() : QString());
    textoAudiometria(r, QStringLiteral("AudAfericao"), dataAudiometria(campoAudiometria(CExaAud::AUDAFERICAO)));
}

namespace qv::medicine {

// Registration is an explicit call and not a side effect of linking, so the program has to make it
// before this window can be opened through the register of screens.
void RegistraAudiometria()
{
    qv::core::RegistraTela<TfrmFunExaAudiometria>();
}

} // namespace qv::medicine
