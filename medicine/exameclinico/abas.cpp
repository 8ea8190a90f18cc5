/*
 * Builds the seven pages of the clinical exam form and keeps their widgets in step with the
 * current exam row. Each page class receives the shared form context, a tab and its layout,
 * creates controls bound to dsExaClinico, and is parented to the form's owner. Typed values go to
 * the dataset through the bound controls, while the shortcut ticks and balance test handlers write
 * fields directly through Exame(), and the widgets then follow the data source. Nothing is posted
 * here: the last page hands the viewing and finishing of the exam to the form context. Pages with
 * work to do on entry or exit register it with AoMostrar and AoDeixar.
 */
#include "medicine/exameclinico/abas.h"

#include "core/forms/padrao.h"
#include "core/forms/padraocadastro.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/exameclinico/contexto.h"
#include "medicine/exameclinico/controles.h"
#include "medicine/exameclinico/exameclinico.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/lightbox.h"
#include "platform/ui/pagecontrol.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <initializer_list>

using namespace qv::ui;
using namespace qv::medicine::ficha;
using qv::data::DataSetState;
using qv::data::TDataSource;
using qv::data::TField;
namespace nc = catalogo::ArqClinico;
using E = nc::cdsExaClinico::Campo;

namespace {

// Line separator of the phrases the pages write into the conduct and anamnesis texts. The code
// that removes a phrase searches for it with this same character, so changing it would leave
// phrases already stored impossible to find.
const QString kCR = QStringLiteral("\r");
// Also serves as the state of the blinking: tmrAlarmeTimer compares the panel's colour with it for
// exact equality to choose the next one.
const QColor kVermelhoAlarme(255, 91, 91);

// A standard button of a page whose click runs `handler` of the page.
template <class T, class H>
TcxButton* botao(QWidget* pai, const char* nome, const QString& texto, T* dono, H T::*handler, const QColor& cor = {})
{
    TcxButton* b = TfrmPadrao::BotaoPadrao(pai, nome, texto, 1, cor);
    // The handler is a member function of the page, so the page (dono) has to be the object that
    // declares it, not the parent widget.
    TfrmPadrao::LigaBotao(TfrmPadrao::ComoBotao(b), dono, handler);
    return b;
}

// A check box bound to no field: its tick is not stored in the exam and only triggers the handler
// connected to it. The conduct boxes of page 5 are made with it too.
TCheckBox* marcaNada(QWidget* pai, const char* nome, const QString& texto)
{
    auto* c = new TCheckBox(texto, pai);
    c->setObjectName(QLatin1String(nome));
    return c;
}

// "Nada digno de Nota" of a section: its answers "Não" and its details cleared.
void nadaConsta(std::initializer_list<QLatin1String> zeros, std::initializer_list<QLatin1String> vazios)
{
    // Edita comes before the first write because the loops change the fields of the current row
    // directly. The row stays unposted, so cancelling the edit still undoes everything the tick
    // did.
    Edita(Exame());
    for (QLatin1String z : zeros)
        Exame()->FieldByName(z)->SetAsInteger(0);
    // Details become null rather than an empty text, the same state that answering "Não" by hand
    // leaves through simNao.
    for (QLatin1String v : vazios)
        Exame()->FieldByName(v)->Clear();
}

// A yes/no question with a detail: "Sim" enables the detail and puts the
// cursor in it, "Não" clears and disables it; a row read again only enables
// or disables it.
void simNao(QObject* dono, TDBRadioGroup* rg, QWidget* detalhe, QLatin1String campoDetalhe)
{
    // Runs on the user's answer. Any value other than "1", an unanswered group included, takes the
    // path that clears the detail, so only an explicit "Sim" keeps it.
    QObject::connect(rg, &TRadioGroup::OnClick, dono, [rg, detalhe, campoDetalhe] {
        TfrmPadrao::Protegido([&] {
            if (rg->Value() == QLatin1String("1")) {
                // Enabling has to come before setFocus, since Qt does not give the focus to a
                // disabled widget.
                detalhe->setEnabled(true);
                detalhe->setFocus();
                return;
            }
            Edita(Exame());
            Exame()->FieldByName(campoDetalhe)->Clear();
            detalhe->setEnabled(false);
        });
    });
    // A null field means the row as a whole changed, and only then is the detail's state
    // recalculated; changes of single fields are ignored here. Nothing is written, so merely
    // moving to or rereading an exam never alters it. With dono as context, Qt drops the
    // connection when the page goes, which matters because the data source belongs to the data
    // module and not to the page.
    QObject::connect(dmArqClinico->dsExaClinico, &TDataSource::dataChanged, dono, [rg, detalhe](TField* f) {
        if (!f)
            detalhe->setEnabled(rg->Value() == QLatin1String("1"));
    });
}

// The physical exam's fields with their proposed phrase; the "Nada Constatado"
// text of each (empty: left as it is).
struct CampoFisico {
    // Names the bound field and, prefixed with "cbx", the object name of its list.
    QLatin1String campo;
    const char* rotulo;
    // Offered as the single entry of the field's list; nothing writes it until the user picks it.
    const char* proposta;
    // Written by the "Nada Constatado" tick. It is kept apart from the proposal because the two
    // may differ: FEAACUIDADEVISUAL has a proposal but an empty text here, so the tick leaves the
    // acuity already in the exam alone.
    const char* nada;
};
// One table drives both the rows of the physical exam, in this order, and the fields the tick
// fills, so a line added here appears in both. The texts are decoded with fromUtf8 and must stay
// UTF-8 in the source.
const CampoFisico kFisico[] = {
    {E::FEAESTADOGERAL, "Estado Geral", "PACIENTE EM BOM ESTADO GERAL, SEM ALTERAÇÕES SIGNIFICATIVAS; ",
        "PACIENTE EM BOM ESTADO GERAL, SEM ALTERAÇÕES SIGNIFICATIVAS;"},
    {E::FEACABECA, "Cabeça", "FORMA NORMAL E SEM ALTERAÇÕES;", "FORMA NORMAL E SEM ALTERAÇÕES;"},
    {E::FEATRONCO, "Tronco", "NADA CONSTA;", "NADA CONSTA;"},
    {E::FEAMEMBROINFERIOR, "Membros Inferiores", "AUSÊNCIA DE VASOS, VARIZES E/OU OUTRAS ALTERAÇÕES SIGNIFICATIVAS;",
        "AUSÊNCIA DE VASOS, VARIZES E/OU OUTRAS ALTERAÇÕES SIGNIFICATIVAS;"},
    {E::FEAMEMBROSUPERIOR, "Membros Superiores", "AUSÊNCIA DE ALTERAÇÕES E/OU TENDINITE;",
        "AUSÊNCIA DE ALTERAÇÕES E/OU TENDINITE;"},
    {E::FEAACUIDADEVISUAL, "Acuidade Visual", "NADA  DIGNO DE NOTA", ""},
    {E::FEACORACAO, "Coração", "RITMO CARDÍACO REGULAR, DOIS TEMPOS, BULHOS NORMOFONÉTICAS;",
        "RITMO CARDÍACO REGULAR, DOIS TEMPOS, BULHOS NORMOFONÉTICAS;"},
    {E::FEAPULMAO, "Pulmões", "MURMÚRIO VESICULAR BILATERAL, AUSÊNCIA DE RONCOS E SIBILO;",
        "MURMÚRIO VESICULAR BILATERAL, AUSÊNCIA DE RONCOS E SIBILO;"},
    {E::FEACICCIRUGICA, "Cicatrizes Cirúrgicas", "NADA  DIGNO DE NOTA", "NADA DIGNO DE NOTA"},
};

// Builds the balance test's phrase for the anamnesis: a result of 1 gives "\rTESTE DE EQUILÍBRIO
// COM ALTERAÇÕES;", and everything else, null included, gives "SEM ALTERAÇÕES".
// chkTesteEquilibrioClick rebuilds the phrase from the stored result in order to remove it, so a
// change of wording here would leave phrases in earlier exams unmatched.
QString textoEquilibrio(const QVariant& resultado)
{
    return kCR + QStringLiteral("TESTE DE EQUILÍBRIO ")
        + (resultado.toInt() == 1 ? QStringLiteral("COM ALTERAÇÕES") : QStringLiteral("SEM ALTERAÇÕES"))
        + QStringLiteral(";");
}

} // namespace

// ============================================================ page 1

TExameTriagem::TExameTriagem(TContextoExameClinico* form, TTabSheet* aba, QVBoxLayout* corpo) : QObject(form->Dono())
{
    TDataSource* fe = dmArqClinico->dsExaClinico;
    pnlTriagem = Grupo(aba, QStringLiteral("1 - Triagem"), "pnlTriagem");
    // A plain child widget does not paint its own background, so without this the palette colour
    // set below, and later the alarm's red, might not show.
    pnlTriagem->setAutoFillBackground(true);
    QPalette pal = pnlTriagem->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pnlTriagem->setPalette(pal);
    auto* g = new QGridLayout(pnlTriagem);
    edtPA1 = Edit(pnlTriagem, fe, "edtPA1", E::FEAPA1, 60);
    edtPA2 = Edit(pnlTriagem, fe, "edtPA2", E::FEAPA2, 60);
    g->addWidget(Rotulo(pnlTriagem, QStringLiteral("Pressão Arterial")), 0, 0);
    auto* pa = new QHBoxLayout;
    pa->addWidget(edtPA1);
    pa->addWidget(Rotulo(pnlTriagem, QStringLiteral("X")));
    pa->addWidget(edtPA2);
    pa->addStretch(1);
    g->addLayout(pa, 0, 1);
    const struct {
        const char* r;
        const char* nome;
        QLatin1String c;
        const char* u;
    } tri[] = {{"Pulso", "edtPulso", E::FEAPULSO, "bpm"}, {"Altura", "edtAltura", E::FEAALTURA, "m"},
        {"Peso", "edtPeso", E::FEAPESO, "KG"}, {"Temperatura", "edtTemperatura", E::FEATEMPERATURA, "º C"}};
    // Columns 0 and 1 hold the blood pressure. Each measure then takes two, one for the label and
    // one for the field with its unit: pulse in 2 and 3, height in 4 and 5, weight in 6 and 7,
    // temperature in 8 and 9.
    int col = 2;
    for (const auto& t : tri) {
        g->addWidget(Rotulo(pnlTriagem, QString::fromUtf8(t.r)), 0, col++);
        auto* h = new QHBoxLayout;
        h->addWidget(Edit(pnlTriagem, fe, t.nome, t.c, 70));
        h->addWidget(Rotulo(pnlTriagem, QString::fromUtf8(t.u)));
        g->addLayout(h, 0, col++);
    }
    corpo->addWidget(pnlTriagem);
    auto* fis = Grupo(aba, QStringLiteral("2 - Exame Físico"));
    auto* gf = new QGridLayout(fis);
    int r = 0;
    for (const auto& c : kFisico) {
        gf->addWidget(Rotulo(fis, QString::fromUtf8(c.rotulo)), r, 0);
        // The object name is a temporary that lives until the end of this statement, so Lista may
        // use the pointer during the call but must not keep it.
        gf->addWidget(
            Lista(fis, fe, qPrintable(QStringLiteral("cbx") + c.campo), c.campo, {QString::fromUtf8(c.proposta)}), r,
            1);
        ++r;
    }
    chkNadaConstatado = marcaNada(fis, "chkNadaConstatado", QStringLiteral("Nada Constatado"));
    btnHistorico = botao(fis, "btnHistorico", QStringLiteral("Histórico"), this, &TExameTriagem::btnHistoricoClick);
    auto* h = new QHBoxLayout;
    h->addWidget(chkNadaConstatado);
    h->addStretch(1);
    h->addWidget(btnHistorico);
    // After the nine fields, in rows 0 to 8, r is 9: the tick and the history button share the row
    // below them and span both columns.
    gf->addLayout(h, r, 0, 1, 2);
    gf->setColumnStretch(1, 1);
    corpo->addWidget(fis, 1);
    TfrmPadrao::LigaBotao(chkNadaConstatado, this, &TExameTriagem::chkNadaConstatadoClick);

    // Created stopped. It runs only while the page is showing: Mostra starts it and the AoDeixar
    // callback below stops it, so the other pages do not pay for the check.
    tmrAlarme = new QTimer(this);
    tmrAlarme->setObjectName(QStringLiteral("tmrAlarme"));
    tmrAlarme->setInterval(1000);
    connect(tmrAlarme, &QTimer::timeout, this, [this] { tmrAlarmeTimer(); });
    form->AoMostrar(aba, [this] { Mostra(); });
    form->AoDeixar(aba, [this] { tmrAlarme->stop(); });
}

// Starts the pressure check when the page is shown. If the timer is already running it returns,
// because an extra call to tmrAlarmeTimer would flip the colour out of rhythm.
void TExameTriagem::Mostra()
{
    if (tmrAlarme->isActive())
        return;
    tmrAlarme->start();
    // Checks at once, so an exam with high pressure turns red on entry instead of one interval
    // later.
    tmrAlarmeTimer();
}

// Runs every second while the page is showing, and once from Mostra. While the pressure is high,
// each call swaps the panel between red and white, so a full blink takes two seconds.
void TExameTriagem::tmrAlarmeTimer()
{
    // A value still being typed is only in the edit, not in the field. Pushing the focused edit's
    // text to the field lets the alarm react without waiting for the user to leave it.
    for (TDBEdit* e : {edtPA1, edtPA2})
        if (e->hasFocus())
            e->DataLink().UpdateRecord();
    const auto exame = Exame();
    // Either limit is enough and both are inclusive: 150 by 80 and 120 by 100 raise the alarm, 149
    // by 99 does not.
    const bool alarme = exame.FEAPA1()->AsFloat() >= 150 || exame.FEAPA2()->AsFloat() >= 100;
    if (!alarme)
        return;
    QPalette pal = pnlTriagem->palette();
    // The next colour depends on the current one: red goes to white, and anything else goes to
    // red. The first call on the white panel therefore shows red.
    pal.setColor(QPalette::Window, CorTriagem() == kVermelhoAlarme ? QColor(Qt::white) : kVermelhoAlarme);
    pnlTriagem->setPalette(pal);
}

// Reads the colour back from the palette, which is the only place where the blinking keeps its
// state; there is no separate flag to hold in step.
QColor TExameTriagem::CorTriagem() const
{
    return pnlTriagem->palette().color(QPalette::Window);
}

// Ticking fills the physical exam with the standard normal findings. Unticking does nothing, so
// the phrases stay until they are edited by hand.
void TExameTriagem::chkNadaConstatadoClick()
{
    if (!chkNadaConstatado->isChecked())
        return;
    Edita(Exame());
    // The phrase replaces whatever the field holds, including a finding already typed; only
    // entries with an empty text are passed over.
    for (const auto& c : kFisico)
        if (*c.nada)
            Exame()->FieldByName(c.campo)->SetAsString(QString::fromUtf8(c.nada));
}

void TExameTriagem::btnHistoricoClick()
{
    // The dialog lives on the stack and is destroyed when this handler returns, so
    // MostraComLightBox has to be finished with it by then.
    TfrmHistoricoClinico historico(nullptr);
    MostraComLightBox(&historico);
}

// ============================================================ page 2

TExameAntecedentes::TExameAntecedentes(TContextoExameClinico* form, TTabSheet* aba, QVBoxLayout* corpo)
    : QObject(form->Dono())
{
    TDataSource* fe = dmArqClinico->dsExaClinico;
    auto* ant = Grupo(aba, QStringLiteral("3 - Antecedentes Pessoais"));
    auto* g = new QGridLayout(ant);
    rgDIP = RadioSimNao(ant, fe, "rgDIP", QStringLiteral("DIP"), E::FEADIP);
    edtDIPDesc = Edit(ant, fe, "edtDIPDesc", E::FEADIPDESC);
    rgDST = RadioSimNao(ant, fe, "rgDST", QStringLiteral("DST"), E::FEADST);
    edtDSTDesc = Edit(ant, fe, "edtDSTDesc", E::FEADSTDESC);
    rgConvulsao = RadioSimNao(ant, fe, "rgConvulsao", QStringLiteral("Desmaios e / ou Convulsões"), E::FEACONVULSAO);
    edtConvulsaoDesc = Edit(ant, fe, "edtConvulsaoDesc", E::FEACONVULSAODESC);
    g->addWidget(rgDIP, 0, 0);
    g->addWidget(Rotulo(ant, QStringLiteral("Qual")), 0, 1);
    g->addWidget(edtDIPDesc, 0, 2);
    g->addWidget(rgDST, 1, 0);
    g->addWidget(Rotulo(ant, QStringLiteral("Qual")), 1, 1);
    g->addWidget(edtDSTDesc, 1, 2);
    // Dispnéia, back pain and gastralgia have no detail field, so their groups are neither kept as
    // members nor wired with simNao. The tick below still resets them, by field name.
    g->addWidget(RadioSimNao(ant, fe, "rgDispneia", QStringLiteral("Dispnéia"), E::FEADISPNEIA), 2, 0);
    g->addWidget(
        RadioSimNao(ant, fe, "rgDorColuna", QStringLiteral("Dor na Coluna Vertebral"), E::FEADORCOLUNAVERT), 2, 2);
    g->addWidget(RadioSimNao(ant, fe, "rgGastralgia", QStringLiteral("Gastralgia"), E::FEAGASTRALGIA), 3, 0);
    g->addWidget(rgConvulsao, 4, 0);
    g->addWidget(Rotulo(ant, QStringLiteral("Relato")), 4, 1);
    g->addWidget(edtConvulsaoDesc, 4, 2);
    chkNadaAntecedentes = marcaNada(ant, "chkNadaAntecedentes", QStringLiteral("Nada digno de Nota"));
    g->addWidget(chkNadaAntecedentes, 5, 0);
    g->setColumnStretch(2, 1);
    corpo->addWidget(ant);
    auto* hab = Grupo(aba, QStringLiteral("4 -Hábitos"));
    auto* gh = new QGridLayout(hab);
    rgEtilista = RadioSimNao(hab, fe, "rgEtilista", QStringLiteral("Etilista"), E::FEAETILISTA);
    cbxEtilistaDesc = Lista(hab, fe, "cbxEtilistaDesc", E::FEAETILISTADESC,
        {QStringLiteral("Social"), QStringLiteral("Frequente"), QStringLiteral("Inveterado")}, true);
    rgTabagismo = RadioSimNao(hab, fe, "rgTabagismo", QStringLiteral("Tabagismo"), E::FEATABAGISMO);
    cbxTabagismoDesc = Lista(hab, fe, "cbxTabagismoDesc", E::FEATABAGISMODESC,
        {QStringLiteral("Até 20 Cigarros"), QStringLiteral("+ de 20 Cigarros")}, true);
    rgEsporte = RadioSimNao(hab, fe, "rgEsporte", QStringLiteral("Pratica Esporte / Hobby"), E::FEAPRATESPORTE);
    edtEsporteDesc = Edit(hab, fe, "edtEsporteDesc", E::FEAPRATESPORTEDESC);
    gh->addWidget(rgEtilista, 0, 0);
    gh->addWidget(cbxEtilistaDesc, 0, 2);
    gh->addWidget(rgTabagismo, 1, 0);
    gh->addWidget(cbxTabagismoDesc, 1, 2);
    gh->addWidget(rgEsporte, 2, 0);
    gh->addWidget(Rotulo(hab, QStringLiteral("Qual: ")), 2, 1);
    gh->addWidget(edtEsporteDesc, 2, 2);
    gh->addWidget(Rotulo(hab, QStringLiteral("Medicamentos")), 3, 0);
    // A free text with no yes/no question in front of it, so no answer clears it; only the "Nada
    // Relatado" tick does.
    gh->addWidget(Edit(hab, fe, "edtMedicamento", E::FEAMEDICAMENTO), 3, 1, 1, 2);
    chkNadaHabitos = marcaNada(hab, "chkNadaHabitos", QStringLiteral("Nada Relatado"));
    gh->addWidget(chkNadaHabitos, 4, 0);
    gh->setColumnStretch(2, 1);
    corpo->addWidget(hab);
    corpo->addStretch(1);

    // Each call joins a question, its detail widget and the field that widget edits. The last two
    // must match, because "Não" clears the field by name while disabling the widget: a wrong pair
    // would erase another answer's detail.
    simNao(this, rgDIP, edtDIPDesc, E::FEADIPDESC);
    simNao(this, rgDST, edtDSTDesc, E::FEADSTDESC);
    simNao(this, rgConvulsao, edtConvulsaoDesc, E::FEACONVULSAODESC);
    simNao(this, rgEtilista, cbxEtilistaDesc, E::FEAETILISTADESC);
    simNao(this, rgTabagismo, cbxTabagismoDesc, E::FEATABAGISMODESC);
    simNao(this, rgEsporte, edtEsporteDesc, E::FEAPRATESPORTEDESC);
    TfrmPadrao::LigaBotao(chkNadaAntecedentes, this, &TExameAntecedentes::chkNadaAntecedentesClick);
    TfrmPadrao::LigaBotao(chkNadaHabitos, this, &TExameAntecedentes::chkNadaHabitosClick);
}

// Only the tick acts, setting the six answers of the section to "Não" and clearing the three
// details; the previous answers are not remembered for an untick.
void TExameAntecedentes::chkNadaAntecedentesClick()
{
    if (chkNadaAntecedentes->isChecked())
        nadaConsta({E::FEADIP, E::FEADST, E::FEACONVULSAO, E::FEADISPNEIA, E::FEADORCOLUNAVERT, E::FEAGASTRALGIA},
            {E::FEADIPDESC, E::FEADSTDESC, E::FEACONVULSAODESC});
}

void TExameAntecedentes::chkNadaHabitosClick()
{
    // The medicines are cleared along with the three habits and their details, although they have
    // no question of their own.
    if (chkNadaHabitos->isChecked())
        nadaConsta({E::FEAETILISTA, E::FEATABAGISMO, E::FEAPRATESPORTE},
            {E::FEAETILISTADESC, E::FEATABAGISMODESC, E::FEAPRATESPORTEDESC, E::FEAMEDICAMENTO});
}

// ============================================================ page 3

TExameFamiliares::TExameFamiliares(TContextoExameClinico* form, TTabSheet* aba, QVBoxLayout* corpo)
    : QObject(form->Dono())
{
    TDataSource* fe = dmArqClinico->dsExaClinico;
    auto* fam = Grupo(aba, QStringLiteral("5 - Antecedentes Familiares"));
    auto* g = new QGridLayout(fam);
    // The father's and the mother's diseases, a column each.
    const struct {
        // The disease's short name is both the caption and the end of the object names: "DM" gives
        // chkAFPDM for the father and chkAFMDM for the mother.
        const char* doenca;
        QLatin1String pai, mae;
    } doencas[] = {{"DM", E::FEAAFPDM, E::FEAAFMDM}, {"HAS", E::FEAAFPHAS, E::FEAAFMHAS},
        {"AVC", E::FEAAFPAVC, E::FEAAFMAVC}, {"IAM", E::FEAAFPIAM, E::FEAAFMIAM}};
    g->addWidget(Rotulo(fam, QStringLiteral("Pai")), 0, 0);
    g->addWidget(Rotulo(fam, QStringLiteral("Mãe")), 1, 0);
    // Column 0 holds the row labels. The column advances only after the mother's box, so both
    // boxes of a disease stand one above the other: DM in 1, HAS in 2, AVC in 3 and IAM in 4.
    int col = 1;
    for (const auto& d : doencas) {
        const QString nome = QLatin1String(d.doenca);
        g->addWidget(Marca(fam, fe, qPrintable(QStringLiteral("chkAFP") + nome), nome, d.pai), 0, col);
        g->addWidget(Marca(fam, fe, qPrintable(QStringLiteral("chkAFM") + nome), nome, d.mae), 1, col++);
    }
    chkNadaFamiliares = marcaNada(fam, "chkNadaFamiliares", QStringLiteral("Nada Relatado"));
    g->addWidget(chkNadaFamiliares, 2, 0, 1, 3);
    // Column 5 is empty and takes the spare width, which keeps the boxes together on the left.
    g->setColumnStretch(5, 1);
    corpo->addWidget(fam);
    auto* comp = Grupo(aba, QStringLiteral("6 -Avaliação de Exames Complementares"));
    auto* gc = new QVBoxLayout(comp);
    using C = nc::cdsExaCompAso::Campo;
    grdExaCompAso = new TDBGrid(comp);
    grdExaCompAso->setObjectName(QStringLiteral("grdExaCompAso"));
    // The source is looked up by its name as text, so renaming it in the data module would not be
    // caught by the compiler here.
    grdExaCompAso->SetDataSource(dmArqClinico->DataSource(QStringLiteral("dsExaCompAso")));
    grdExaCompAso->AddColumn(C::EXANOMECOMERCIAL, QStringLiteral("Exame"), 360);
    grdExaCompAso->AddColumn(C::FEAPERIODICIDADE, QStringLiteral("Periodicidade"), 110);
    grdExaCompAso->AddColumn(C::FEADTREALIZADO, QStringLiteral("Última Realização"), 140);
    gc->addWidget(grdExaCompAso);
    corpo->addWidget(comp, 1);
    TfrmPadrao::LigaBotao(chkNadaFamiliares, this, &TExameFamiliares::chkNadaFamiliaresClick);
    // Asked for on each showing of the tab and not just once here, so coming back to this page
    // refreshes the exams again.
    form->AoMostrar(aba, [form] { form->ReabreExamesComplementares(); });
}

// All eight answers, four for each parent, go to 0. They have no detail texts, hence the empty
// second list.
void TExameFamiliares::chkNadaFamiliaresClick()
{
    if (chkNadaFamiliares->isChecked())
        nadaConsta({E::FEAAFPDM, E::FEAAFPHAS, E::FEAAFPAVC, E::FEAAFPIAM, E::FEAAFMDM, E::FEAAFMHAS, E::FEAAFMAVC,
                       E::FEAAFMIAM},
            {});
}

// ============================================================ page 4

TExameOcupacional::TExameOcupacional(TContextoExameClinico* form, TTabSheet* aba, QVBoxLayout* corpo)
    : QObject(form->Dono())
{
    TDataSource* fe = dmArqClinico->dsExaClinico;
    auto* oc = Grupo(aba, QStringLiteral("7 - Histórico Ocupacional"));
    auto* g = new QGridLayout(oc);
    rgSofreuAT = RadioSimNao(oc, fe, "rgSofreuAT", QStringLiteral("Sofreu A.T. "), E::FEASOFREUAT);
    edtSofreuATDesc = Edit(oc, fe, "edtSofreuATDesc", E::FEASOFREUATDESC);
    g->addWidget(rgSofreuAT, 0, 0);
    g->addWidget(Rotulo(oc, QStringLiteral("Qual: ")), 0, 1);
    g->addWidget(edtSofreuATDesc, 0, 2);
    g->addWidget(Rotulo(oc, QStringLiteral("Ultima Atividade Ocupacional")), 1, 0);
    g->addWidget(Edit(oc, fe, "edtUltAtividade", E::FEAULTATVOCUPA), 1, 1, 1, 2);
    g->addWidget(RadioSimNao(oc, fe, "rgAfastouINSS", QStringLiteral("Afastou pelo INSS"), E::FEAAFASTOUINSS), 2, 0);
    chkNadaOcupacional = marcaNada(oc, "chkNadaOcupacional", QStringLiteral("Nada digno de Nota"));
    g->addWidget(chkNadaOcupacional, 3, 0);
    g->setColumnStretch(2, 1);
    corpo->addWidget(oc);
    auto* mu = Grupo(aba, QStringLiteral("8 - Para Mulheres"));
    auto* gm = new QGridLayout(mu);
    gm->addWidget(Rotulo(mu, QStringLiteral("D.Ú.M")), 0, 0);
    gm->addWidget(Edit(mu, fe, "edtDUM", E::FEADUM, 120), 0, 1);
    gm->addWidget(RadioSimNao(mu, fe, "rgGestante", QStringLiteral("Gestante"), E::FEAGESTANTE), 0, 2);
    gm->addWidget(RadioSimNao(mu, fe, "rgCirurgia", QStringLiteral("Cirurgia"), E::FEAMULHERCIRG), 0, 3);
    // The sixteen choices "0" to "15", shared by the five count lists below.
    QStringList zeroA15;
    for (int i = 0; i <= 15; ++i)
        zeroA15 << QString::number(i);
    const struct {
        const char* r;
        const char* nome;
        QLatin1String c;
    } contagens[] = {{"Gravidez", "cbxGravidez", E::FEAMUGRAVIDEZ}, {"Parto", "cbxParto", E::FEAMUPARTO},
        {"Aborto", "cbxAborto", E::FEAMUABORTO}, {"PN", "cbxPN", E::FEAMUPARTON}, {"PC", "cbxPC", E::FEAMUPARTOC}};
    // Labels go in row 1 and lists in row 2; the column advances with the list, after its label,
    // so each pair stays in the same column.
    int col = 0;
    for (const auto& c : contagens) {
        gm->addWidget(Rotulo(mu, QString::fromUtf8(c.r)), 1, col);
        gm->addWidget(Lista(mu, fe, c.nome, c.c, zeroA15, true), 2, col++);
    }
    chkNadaMulher = marcaNada(mu, "chkNadaMulher", QStringLiteral("Nada digno de Nota"));
    gm->addWidget(chkNadaMulher, 3, 0, 1, 2);
    corpo->addWidget(mu);
    corpo->addStretch(1);

    simNao(this, rgSofreuAT, edtSofreuATDesc, E::FEASOFREUATDESC);
    TfrmPadrao::LigaBotao(chkNadaOcupacional, this, &TExameOcupacional::chkNadaOcupacionalClick);
    TfrmPadrao::LigaBotao(chkNadaMulher, this, &TExameOcupacional::chkNadaMulherClick);
}

// Besides the two answers and the accident's detail, the tick clears the last occupational
// activity, a free text that no question controls.
void TExameOcupacional::chkNadaOcupacionalClick()
{
    if (chkNadaOcupacional->isChecked())
        nadaConsta({E::FEASOFREUAT, E::FEAAFASTOUINSS}, {E::FEASOFREUATDESC, E::FEAULTATVOCUPA});
}

void TExameOcupacional::chkNadaMulherClick()
{
    if (chkNadaMulher->isChecked())
        nadaConsta({E::FEAGESTANTE, E::FEAABORTO, E::FEAMULHERCIRG}, {});
}

// ============================================================ page 5

TExameConduta::TExameConduta(TContextoExameClinico* form, TTabSheet* aba, QVBoxLayout* corpo) : QObject(form->Dono())
{
    TDataSource* fe = dmArqClinico->dsExaClinico;
    auto* an = Grupo(aba, QStringLiteral("9 - Anamnese"));
    auto* la = new QVBoxLayout(an);
    mmAnamnese = Memo(an, fe, "mmAnamnese", E::FEAANAMNESE, true);
    la->addWidget(mmAnamnese);
    corpo->addWidget(an, 1);
    auto* co = Grupo(aba, QStringLiteral("10 - Conduta"));
    auto* lc = new QGridLayout(co);
    mmConduta = Memo(co, fe, "mmConduta", E::FEACONDUTA, true);
    // The captions of these three boxes are also the sentences written into the conduct, so
    // changing one changes what is recorded. This first caption is only a starting value, replaced
    // on each showing of the page.
    chkConduta1 = marcaNada(co, "chkConduta1", QStringLiteral("Apto a Admissão no Trabalho"));
    chkConduta2 = marcaNada(co, "chkConduta2", QStringLiteral("Encaminhar ao INSS"));
    chkConduta3 = marcaNada(co, "chkConduta3", QStringLiteral("Aguardando Relatório do Médico Especializado"));
    lc->addWidget(mmConduta, 0, 0, 4, 1);
    lc->addWidget(chkConduta1, 0, 1);
    lc->addWidget(chkConduta2, 1, 1);
    lc->addWidget(chkConduta3, 2, 1);
    chkTesteEquilibrio
        = Marca(co, fe, "chkTesteEquilibrio", QStringLiteral("Teste de Equilíbrio"), E::FEATESTEEQUILIBRIO);
    rgTesteEquilibrio = Radios(co, fe, "rgTesteEquilibrio", QString(), E::FEATESTEEQUILIBRIORES,
        {QStringLiteral("Normal"), QStringLiteral("Alterado")}, {QStringLiteral("0"), QStringLiteral("1")});
    auto* te = new QHBoxLayout;
    te->addWidget(chkTesteEquilibrio);
    te->addWidget(rgTesteEquilibrio);
    lc->addLayout(te, 3, 1);
    lc->setColumnStretch(0, 1);
    corpo->addWidget(co, 1);
    for (TCheckBox* c : {chkConduta1, chkConduta2, chkConduta3})
        TfrmPadrao::LigaBotao(c, this, &TExameConduta::chkCondutaClick);
    // Two connections serve this box. The click handler also edits the exam's texts, while the
    // toggled one further down only enables the radios and so also covers changes made by code, as
    // when a row is read.
    TfrmPadrao::LigaBotao(chkTesteEquilibrio, this, &TExameConduta::chkTesteEquilibrioClick);
    connect(rgTesteEquilibrio, &TRadioGroup::OnClick, this,
        [this] { TfrmPadrao::Protegido([this] { rgTesteEquilibrioClick(); }); });
    connect(chkTesteEquilibrio, &QCheckBox::toggled, this,
        [this] { rgTesteEquilibrio->setEnabled(chkTesteEquilibrio->isChecked()); });
    // No toggled signal reports the state the box already has, so the radios' first state is set
    // by hand.
    rgTesteEquilibrio->setEnabled(chkTesteEquilibrio->isChecked());
    // The first box's wording depends on the type of the exam, which can differ from one exam to
    // the next, so it is worked out when the page is shown.
    form->AoMostrar(
        aba, [this] { chkConduta1->setText(TfrmFunExaClinico::CaptionConduta(Exame().FEATIPOEXAME()->AsInteger())); });
}

// Adds the clicked box's caption to the conduct or takes it out. Unlike the other handlers it does
// not start an edit: when the exam is not being edited the text stays as it is.
void TExameConduta::chkCondutaClick(QObject* sender)
{
    auto* chk = qobject_cast<QAbstractButton*>(sender);
    if (!chk || !qv::data::Editando(Exame()))
        return;
    TField* conduta = Exame().FEACONDUTA();
    // Words still being typed in the memo are not yet in the field. They are stored before the
    // field is read, otherwise the new text would be built without them and overwrite them.
    if (auto* link = DataLinkOf(mmConduta); link && mmConduta->hasFocus())
        link->UpdateRecord();
    // The caption with its line end is the unit added and removed. Ticking the second and third
    // boxes on an empty conduct gives two lines; unticking the second removes its line with the
    // separator and leaves only the third's.
    const QString item = chk->text() + kCR;
    QString texto = conduta->AsString();
    if (chk->isChecked()) {
        texto += item;
    } else {
        // Only the first occurrence is removed, and only if it is still letter for letter the
        // caption and its line end. A sentence the doctor has reworded is not found, and the
        // conduct stays untouched.
        const int pos = texto.indexOf(item);
        if (pos < 0)
            return;
        texto.remove(pos, item.size());
    }
    conduta->SetAsString(texto);
}

void TExameConduta::rgTesteEquilibrioClick()
{
    Edita(Exame());
    TField* an = Exame().FEAANAMNESE();
    // The phrase goes to the end of the anamnesis, after what is already there. It starts with its
    // own line break, so choosing "Normal" adds a new line reading "TESTE DE EQUILÍBRIO SEM
    // ALTERAÇÕES;".
    an->SetAsString(an->AsString() + textoEquilibrio(rgTesteEquilibrio->Value()));
}

void TExameConduta::chkTesteEquilibrioClick()
{
    rgTesteEquilibrio->setEnabled(chkTesteEquilibrio->isChecked());
    // Ticking only frees the radios; the phrase is written when a result is chosen. The rest
    // undoes that on an untick, and only in an exam being edited.
    if (chkTesteEquilibrio->isChecked() || !qv::data::Editando(Exame()))
        return;
    const auto exame = Exame();
    TField* an = exame.FEAANAMNESE();
    TField* res = exame.FEATESTEEQUILIBRIORES();
    // The result must not be null, since the phrase to remove is rebuilt from it and a null would
    // be read as "SEM ALTERAÇÕES".
    if (an->AsString().contains(QStringLiteral("TESTE DE EQUILÍBRIO")) && !res->IsNull()) {
        QString texto = an->AsString();
        // Every exact occurrence, its leading line break included, becomes one space: "A;\rTESTE
        // DE EQUILÍBRIO SEM ALTERAÇÕES;B" turns into "A; B". The text around it is kept.
        texto.replace(textoEquilibrio(res->Value()), QStringLiteral(" "));
        an->SetAsString(texto);
    }
    // Cleared last, because the removal above still needs the stored result to know which phrase
    // to look for.
    res->Clear();
}

// ============================================================ page 6

TExameEncaminhamento::TExameEncaminhamento(TContextoExameClinico* form, TTabSheet* aba, QVBoxLayout* corpo)
    : QObject(form->Dono())
{
    TDataSource* fe = dmArqClinico->dsExaClinico;
    auto* en = Grupo(aba, QStringLiteral("11 - Encaminhamento"));
    auto* g = new QGridLayout(en);
    chkEncaminhar = Marca(en, fe, "chkEncaminhar", QStringLiteral("Encaminhar ao Especialista"), E::FEAENCESPECIALISTA);
    edtEspecialista = Edit(en, fe, "edtEspecialista", E::FEAESPECIALISTA);
    mmHipotese = Memo(en, fe, "mmHipotese", E::FEAHD, true);
    g->addWidget(chkEncaminhar, 0, 0, 1, 2);
    g->addWidget(Rotulo(en, QStringLiteral("Especialista:")), 1, 0);
    g->addWidget(edtEspecialista, 1, 1);
    g->addWidget(Rotulo(en, QStringLiteral("Hipótese Diagnóstico:")), 2, 0, Qt::AlignTop);
    g->addWidget(mmHipotese, 2, 1);
    corpo->addWidget(en, 1);
    auto* re = Grupo(aba, QStringLiteral("12 - Receituário"));
    auto* gr = new QVBoxLayout(re);
    chkReceituario = Marca(re, fe, "chkReceituario", QStringLiteral("Receituário"), E::FEARECEITAMED);
    mmReceita = Memo(re, fe, "mmReceita", E::FEARECEITAMEDDESC, true);
    gr->addWidget(chkReceituario);
    gr->addWidget(mmReceita);
    corpo->addWidget(re, 1);
    // Sets all three texts from the two boxes and serves both signals. It only enables or
    // disables: unlike simNao, unticking keeps what was written, so ticking again gives it back
    // for editing.
    auto ativa = [this] {
        edtEspecialista->setEnabled(chkEncaminhar->isChecked());
        mmHipotese->setEnabled(chkEncaminhar->isChecked());
        mmReceita->setEnabled(chkReceituario->isChecked());
    };
    connect(chkEncaminhar, &QCheckBox::toggled, this, ativa);
    connect(chkReceituario, &QCheckBox::toggled, this, ativa);
    // Needed once here, as toggled fires only on a change and the boxes may never change after
    // this point.
    ativa();
}

// ============================================================ page 7

TExameFinalizacao::TExameFinalizacao(TContextoExameClinico* form, TTabSheet* aba, QVBoxLayout* corpo)
    : QObject(form->Dono()), form_(form)
{
    TDataSource* fe = dmArqClinico->dsExaClinico;
    auto* fin = Grupo(aba, QStringLiteral("13 - Finalização do ASO"));
    auto* lf = new QVBoxLayout(fin);
    // Captions and stored values are paired by position, and the values are not consecutive:
    // "Expectante" is stored as 4. Reordering one list without the other would record the wrong
    // result.
    rgResultado = Radios(fin, fe, "rgResultado", QStringLiteral(" Resultado "), E::FEARESULTADO,
        {QStringLiteral("Inapto"), QStringLiteral("Apto"), QStringLiteral("Expectante")},
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")});
    lf->addWidget(rgResultado);
    auto* rec = Grupo(fin, QStringLiteral(" Recomendações "));
    auto* gr = new QGridLayout(rec);
    gr->addWidget(Rotulo(rec, QStringLiteral("Recomendação")), 0, 0);
    mmRecomendacao = Memo(rec, fe, "mmRecomendacao", E::FEARECOMENDACAOASO, true);
    gr->addWidget(mmRecomendacao, 1, 0, 1, 2);
    // The caption is shown beside the box and is also the sentence that chkRecomendacaoClick adds
    // to or removes from the recommendations, so rewording one affects texts already recorded.
    const struct {
        const char* nome;
        const char* caption;
        QLatin1String c;
    } recs[] = {{"chkRecEmpilhadeira", "Apto para Operações com Empilhadeiras", E::FEARECASOEMPILHADEIRA},
        {"chkRecAltura", "Apto para Trabalho em Altura", E::FEARECASOTRABALTURA},
        {"chkRecConfinado", "Apto para Trabalho em Espaço Confinado", E::FEARECASOESPACAOCONFINADO},
        {"chkRecEletricidade", "Apto para Trabalho com Eletricidade", E::FEARECASOELETRICIDADE}};
    int i = 0;
    for (const auto& r : recs) {
        auto* c = Marca(rec, fe, r.nome, QString::fromUtf8(r.caption), r.c);
        chksRecomendacao << c;
        // Two boxes to a row, starting below the label and the memo of rows 0 and 1: i = 0 and 1
        // go to row 2, i = 2 and 3 to row 3.
        gr->addWidget(c, 2 + i / 2, i % 2);
        ++i;
        TfrmPadrao::LigaBotao(c, this, &TExameFinalizacao::chkRecomendacaoClick);
    }
    lf->addWidget(rec, 1);
    btnVisualizarFicha = botao(fin, "btnVisualizarFicha", QStringLiteral("Visualizar Ficha Clínica"), this,
        &TExameFinalizacao::btnVisualizarFichaClick);
    btnFinalizar = botao(fin, "btnFinalizar", QStringLiteral("Finalizar"), this, &TExameFinalizacao::btnFinalizarClick,
        CorBotaoGravar());
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    b->addWidget(btnVisualizarFicha);
    b->addWidget(btnFinalizar);
    lf->addLayout(b);
    corpo->addWidget(fin, 1);
}

// Each box has a field of its own through its binding; this handler additionally keeps the
// recommendation text in line with it, using the caption of whichever box was clicked.
void TExameFinalizacao::chkRecomendacaoClick(QObject* sender)
{
    auto* chk = qobject_cast<QAbstractButton*>(sender);
    if (!chk)
        return;
    Edita(Exame());
    TField* rec = Exame().FEARECOMENDACAOASO();
    // As with the conduct, text still being typed in the memo is stored first, so the helpers
    // below work on it and not on an older copy.
    if (auto* link = DataLinkOf(mmRecomendacao); link && mmRecomendacao->hasFocus())
        link->UpdateRecord();
    rec->SetAsString(chk->isChecked() ? qv::medicine::AdicionaRecomendacao(rec->AsString(), chk->text())
                                      : qv::medicine::RemoveRecomendacao(rec->AsString(), chk->text()));
}

void TExameFinalizacao::btnVisualizarFichaClick()
{
    // The page keeps only the context it was built with and uses it at click time, so the context
    // must outlive the page.
    form_->VisualizaFicha();
}

void TExameFinalizacao::btnFinalizarClick()
{
    form_->Finaliza();
}
