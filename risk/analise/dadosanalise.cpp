/*
 * Builds the editor's list tabs and carries out their new, edit, delete and reorder actions on the
 * client datasets of one shared datamodule. A constructor makes the controls and ties them to
 * handlers; a handler checks its preconditions, puts the dataset in insert or edit state and opens
 * a form, which is handed no row and so depends on the dataset's current one. Deletions ask first,
 * change the dataset and then call Aplica. Cursors and filters are shared state, so the right
 * record must be current before it is changed, and views fed from another dataset are read again
 * afterwards.
 */
#include "risk/analise/dadosanalise.h"
#include "risk/catalog/ArqAnaliseRisco.h"

#include "core/forms/abalista.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "risk/analise/anaprofissional.h"
#include "risk/analise/listas.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "risk/detalhes/ghe.h"
#include "risk/detalhes/setor.h"
#include "risk/estrutura/analiseriscosetor.h"
#include "risk/programas/anacronograma.h"

#include <QHBoxLayout>
#include <QImage>
#include <QListWidget>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace narqana = catalogo::ArqAnaliseRisco;

using qv::data::TClientDataSet;
using qv::ui::TcxButton;
using qv::ui::TTabSheet;
using namespace qv::risk::analise;

namespace {

TdmArqAnaliseRisco* dmDados()
{
    return dmArqAnaliseRisco;
}

// Reads the code from the analysis's row at the moment of the call. The insert handlers call it
// only after Gravado has returned true, because a new analysis is saved there first.
QVariant codigoAnalise(TContextoAnalise* form)
{
    return narqana::cdsAnaliseRisco(form->Analise()).ANACODIGO()->Value();
}

// The programme filters of the schedule and the professionals.
const char* const kCronogramaSeguranca = "CROPPRA = 1";
const char* const kCronogramaMedicina = "CROPCMSO = 1";
// Either flag is enough: a professional with APRLAUDO 1 and APRPPRA 0 is listed, one with only
// APRPCMSO 1 is not.
const char* const kProfissionalSeguranca = "APRLAUDO = 1 OR APRPPRA = 1";
const char* const kProfissionalMedicina = "APRPCMSO = 1";

} // namespace

namespace qv::risk::analise {

// The filter is off while its text changes and goes on again only for a non-empty text, so an
// empty one shows all rows.
void Filtra(TClientDataSet* ds, const QString& filtro)
{
    ds->SetFiltered(false);
    ds->SetFilter(filtro);
    ds->SetFiltered(!filtro.isEmpty());
}

// The radio buttons start with "Segurança" checked but do not filter at that point, so this call
// is what makes the rows agree with them when the tabs are first shown.
void FiltraSeguranca()
{
    Filtra(dmDados()->cdsAnaCronograma, QLatin1String(kCronogramaSeguranca));
    Filtra(dmDados()->cdsAnaProfInf, QLatin1String(kProfissionalSeguranca));
}

// The buttons share the parent `dono`, which makes them exclusive by Qt's default: choosing one
// unchecks the other.
void FiltroPrograma(QWidget* dono, QBoxLayout* linha, TClientDataSet* ds, const char* prefixo, const QString& seguranca,
    const QString& medicina)
{
    const struct {
        const char* sufixo;
        const char* texto;
        QString filtro;
    } opcoes[]
        = {{"Todos", "Todos", QString()}, {"Seguranca", "Segurança", seguranca}, {"Medicina", "Medicina", medicina}};
    for (const auto& o : opcoes) {
        auto* r = new QRadioButton(QString::fromUtf8(o.texto), dono);
        r->setObjectName(QStringLiteral("rb") + QLatin1String(prefixo) + QLatin1String(o.sufixo));
        // Checked before the connection below exists, so building the row does not filter the
        // dataset.
        if (QLatin1String(o.sufixo) == QLatin1String("Seguranca"))
            r->setChecked(true);
        // Copied out of the local array because the lambda outlives this function. With `dono` as
        // context, the connection ends when that widget is destroyed.
        const QString filtro = o.filtro;
        // One choice emits toggled twice, from the button losing the check and from the one
        // gaining it; only the latter filters.
        QObject::connect(r, &QRadioButton::toggled, dono, [ds, filtro](bool marcado) {
            if (marcado)
                TfrmPadrao::Protegido([&] { Filtra(ds, filtro); });
        });
        linha->addWidget(r);
    }
    linha->addStretch(1);
}

} // namespace qv::risk::analise

// --- sectors ---------------------------------------------------------------------------

TAnaliseSetores::TAnaliseSetores(TContextoAnalise* form, TTabSheet* tsDadosSetEmpresa)
    : QObject(form->Dono()), form_(form)
{
    TAbaLista l = Lista(this, tsDadosSetEmpresa, "grdSetor", dmDados()->cdsSetor,
        {{narqana::cdsSetor::Campo::SETNOME, QStringLiteral("Setor")}});
    grdSetor = l.grade;
    const BotoesLista b = Botoes(l, form, "Setor", 4001002, this, &TAnaliseSetores::btnIncSetorClick,
        &TAnaliseSetores::btnAltSetorClick, &TAnaliseSetores::btnExcSetorClick);
    btnIncSetor = b.inc;
    btnAltSetor = b.alt;
    btnExcSetor = b.exc;
}

// Gravado comes before the insert, so the new row takes the code of an analysis already stored.
// Nothing here tests how the form was left, so the selector's sectors are read again after a
// cancel as well.
void TAnaliseSetores::btnIncSetorClick()
{
    if (!form_->Gravado())
        return;
    const narqana::cdsSetor s(dmDados()->cdsSetor);
    s->Insert();
    Poe({{s.SETCODIGO(), 0}, {s.ANACODIGO(), codigoAnalise(form_)}});
    TfrmAnaliseRiscoSetor(form_->Dono()).Executa();
    form_->CarregaSetores();
}

void TAnaliseSetores::btnAltSetorClick()
{
    TClientDataSet* s = dmDados()->cdsSetor;
    if (!Existe(s, QStringLiteral("Não existe nenhum Setor para Editar")))
        return;
    s->Edit();
    TfrmAnaliseRiscoSetor(form_->Dono()).Executa();
    form_->CarregaSetores();
}

void TAnaliseSetores::btnExcSetorClick()
{
    const narqana::cdsSetor s(dmDados()->cdsSetor);
    if (!qv::data::TemLinhas(s))
        return;
    // Asked before the confirmation, so the user does not confirm a deletion that is then refused.
    // The sector's code goes in the third argument, with zero in the first two.
    if (!PermiteExcluir(0, 0, s.SETCODIGO()->Value().toInt(), QStringLiteral("Não e possível excluir o Setor")))
        return;
    if (!Confirma(QStringLiteral("Confirma a Exclusão do Setor?")))
        return;
    // The row is removed and applied before the selector is read again; in the other order the
    // deleted sector could still be offered there.
    s->Delete();
    Aplica(s, s);
    form_->CarregaSetores();
}

// --- equipment -------------------------------------------------------------------------

TAnaliseEquipamentos::TAnaliseEquipamentos(TContextoAnalise* form, TTabSheet* tsAnaEquipamento)
    : QObject(form->Dono()), form_(form)
{
    TAbaLista l = Lista(this, tsAnaEquipamento, "grdAnaEquipamento", dmDados()->cdsAnaEquipamento,
        {{narqana::cdsAnaEquipamento::Campo::EQUNOME, QStringLiteral("Equipamento")}});
    grdAnaEquipamento = l.grade;
    const BotoesLista b = Botoes(l, form, "Equipamento", 4001011, this, &TAnaliseEquipamentos::btnIncEquipamentoClick,
        &TAnaliseEquipamentos::btnAltEquipamentoClick, &TAnaliseEquipamentos::btnExcEquipamentoClick);
    btnIncEquipamento = b.inc;
    btnAltEquipamento = b.alt;
    btnExcEquipamento = b.exc;
}

// Same order as for a new sector, but only the analysis's code is preset and no other tab has to
// be read again.
void TAnaliseEquipamentos::btnIncEquipamentoClick()
{
    if (!form_->Gravado())
        return;
    const narqana::cdsAnaEquipamento e(dmDados()->cdsAnaEquipamento);
    e->Append();
    Poe({{e.ANACODIGO(), codigoAnalise(form_)}});
    TfrmAnaliseRiscoEquipamento(form_->Dono()).ShowModal();
}

void TAnaliseEquipamentos::btnAltEquipamentoClick()
{
    TClientDataSet* e = dmDados()->cdsAnaEquipamento;
    if (!Existe(e, QStringLiteral("Não existe Registro para Editar")))
        return;
    e->Edit();
    TfrmAnaliseRiscoEquipamento(form_->Dono()).ShowModal();
}

void TAnaliseEquipamentos::btnExcEquipamentoClick()
{
    TClientDataSet* e = dmDados()->cdsAnaEquipamento;
    if (!qv::data::TemLinhas(e) || !Confirma(QStringLiteral("Confirma a Exclusão do Equipamento?")))
        return;
    e->Delete();
    Aplica(e, e);
}

// --- the analysis's schedule -----------------------------------------------------------

TAnaliseCronograma::TAnaliseCronograma(TContextoAnalise* form, TTabSheet* tsAnaCronograma)
    : QObject(form->Dono()), form_(form)
{
    TClientDataSet* c = dmDados()->cdsAnaCronograma;
    auto* filtroCro = new QWidget(tsAnaCronograma);
    auto* lf = new QHBoxLayout(filtroCro);
    lf->setContentsMargins(0, 0, 0, 0);
    TAbaLista l = Lista(this, tsAnaCronograma, "grdAnaCronograma", c,
        {{narqana::cdsAnaCronograma::Campo::CROPRIORIDADE, QStringLiteral("Prioridade")}},
        {QStringLiteral("CRORECOMENDACAO|Medidas Propostas"),
            QStringLiteral("CROESTRATEGIA|Estratégia e Metodologia")});
    grdAnaCronograma = l.grade;
    const BotoesLista b = Botoes(l, form, "AnaCronograma", 4001009, this, &TAnaliseCronograma::btnIncAnaCronogramaClick,
        &TAnaliseCronograma::btnAltAnaCronogramaClick, &TAnaliseCronograma::btnExcAnaCronogramaClick);
    btnIncAnaCronograma = b.inc;
    btnAltAnaCronograma = b.alt;
    btnExcAnaCronograma = b.exc;
    // Lista has to run before this: the cast relies on the tab already having a vertical layout.
    // Index 0 puts the filter row above the grid.
    static_cast<QVBoxLayout*>(tsAnaCronograma->layout())->insertWidget(0, filtroCro);
    FiltroPrograma(
        filtroCro, lf, c, "Cronograma", QLatin1String(kCronogramaSeguranca), QLatin1String(kCronogramaMedicina));
    // Showing the schedule applies its "Segurança" filter again.
    auto* seguranca = filtroCro->findChild<QRadioButton*>(QStringLiteral("rbCronogramaSeguranca"));
    // setChecked emits toggled only when the state changes. Coming back after "Medicina" was
    // chosen therefore filters again, while with "Segurança" still checked the filter in force is
    // kept.
    form->AoMostrar(tsAnaCronograma, [seguranca] { seguranca->setChecked(true); });
}

void TAnaliseCronograma::btnIncAnaCronogramaClick()
{
    if (!form_->Gravado())
        return;
    const narqana::cdsAnaCronograma c(dmDados()->cdsAnaCronograma);
    c->Append();
    // The row starts in the PPRA and out of the PCMSO, so with these values "Segurança" shows it
    // and "Medicina" does not.
    Poe({{c.CROCODIGO(), 0}, {c.CROPPRA(), 1}, {c.CROPCMSO(), 0}, {c.ANACODIGO(), codigoAnalise(form_)}});
    TfrmAnaliseRiscoAnaCronograma(form_->Dono()).ShowModal();
}

void TAnaliseCronograma::btnAltAnaCronogramaClick()
{
    const narqana::cdsAnaCronograma c(dmDados()->cdsAnaCronograma);
    if (!Existe(c, QStringLiteral("Não existe Registro para Editar")))
        return;
    c->Edit();
    // Editing from this tab puts the row in the PPRA: one found under "Medicina" with CROPPRA 0
    // goes to 1, and its CROPCMSO is not touched here.
    Poe({{c.CROPPRA(), 1}});
    TfrmAnaliseRiscoAnaCronograma(form_->Dono()).ShowModal();
}

void TAnaliseCronograma::btnExcAnaCronogramaClick()
{
    const narqana::cdsAnaCronograma c(dmDados()->cdsAnaCronograma);
    if (!qv::data::TemLinhas(c) || !Confirma(QStringLiteral("Confirma a Exclusão do Cronograma?")))
        return;
    // A row the PCMSO also uses stays for it, out of the PPRA only.
    if (c.CROPCMSO()->AsInteger() != 0) {
        // Example: CROPPRA 1 and CROPCMSO 1 become 0 and 1, so the row no longer meets the
        // "Segurança" filter but still meets "Medicina".
        c->Edit();
        Poe({{c.CROPPRA(), 0}});
        c->Post();
    } else {
        c->Delete();
    }
    Aplica(c, c);
}

// --- professionals ---------------------------------------------------------------------

TAnaliseProfissionais::TAnaliseProfissionais(TContextoAnalise* form, TTabSheet* tsProfissional)
    : QObject(form->Dono()), form_(form)
{
    TClientDataSet* inf = dmDados()->cdsAnaProfInf;
    auto* filtroPro = new QWidget(tsProfissional);
    auto* lpf = new QHBoxLayout(filtroPro);
    lpf->setContentsMargins(0, 0, 0, 0);
    TAbaLista l = Lista(this, tsProfissional, "grdProfissional", inf,
        {{narqana::cdsAnaProfInf::Campo::PRONOME, QStringLiteral("Profissional")},
            {narqana::cdsAnaProfInf::Campo::TPPDESCRICAO, QStringLiteral("Descrição")}});
    grdProfissional = l.grade;
    const BotoesLista b
        = Botoes(l, form, "Profissional", 4001014, this, &TAnaliseProfissionais::btnIncProfissionalClick,
            &TAnaliseProfissionais::btnAltProfissionalClick, &TAnaliseProfissionais::btnExcProfissionalClick);
    btnIncProfissional = b.inc;
    btnAltProfissional = b.alt;
    btnExcProfissional = b.exc;
    static_cast<QVBoxLayout*>(tsProfissional->layout())->insertWidget(0, filtroPro);
    FiltroPrograma(filtroPro, lpf, inf, "Profissional", QLatin1String(kProfissionalSeguranca),
        QLatin1String(kProfissionalMedicina));
    btnSobeProfissional = Botao(tsProfissional, "btnSobeProfissional", QStringLiteral("▲"), 1, this,
        &TAnaliseProfissionais::btnSobeProfissionalClick);
    btnDesceProfissional = Botao(tsProfissional, "btnDesceProfissional", QStringLiteral("▼"), 1, this,
        &TAnaliseProfissionais::btnDesceProfissionalClick);
    // Added after the stretch that ends the filter row, so the arrows sit at its right edge.
    for (TcxButton* bt : {btnSobeProfissional, btnDesceProfissional}) {
        bt->setMinimumWidth(40);
        MarcaEscreve(bt);
        lpf->addWidget(bt);
    }
    // Showing the professionals applies their "Segurança" filter again.
    auto* seguranca = filtroPro->findChild<QRadioButton*>(QStringLiteral("rbProfissionalSeguranca"));
    form->AoMostrar(tsProfissional, [seguranca] { seguranca->setChecked(true); });
}

// Bridges two datasets: the grid's cursor is in cdsAnaProfInf, while changes go to
// cdsAnaProfissional. On true the second stands on the same professional and role, which the
// callers rely on before Edit or Delete. On false a message was shown only for origin "A"; an
// empty list, a closed dataset or a failed Locate is silent.
bool TAnaliseProfissionais::localizaProfissional(const QString& recusa)
{
    const narqana::cdsAnaProfInf inf(dmDados()->cdsAnaProfInf);
    TClientDataSet* p = dmDados()->cdsAnaProfissional;
    if (!qv::data::TemLinhas(inf) || !p->Active())
        return false;
    if (inf.ORIGEM()->AsString().trimmed() == QLatin1String("A")) {
        Atencao(recusa);
        return false;
    }
    // The code alone would not tell apart two rows of one professional in different roles.
    return p->Locate(
        QStringLiteral("PROCODIGO;TPPCODIGO"), QVariantList{inf.PROCODIGO()->Value(), inf.TPPCODIGO()->Value()});
}

void TAnaliseProfissionais::btnIncProfissionalClick()
{
    if (!form_->Gravado())
        return;
    const narqana::cdsAnaProfissional p(dmDados()->cdsAnaProfissional);
    p->Insert();
    // With all three flags at 0 the row would meet neither programme filter until one of them is
    // set.
    Poe({{p.ANACODIGO(), codigoAnalise(form_)}, {p.APRPPRA(), 0}, {p.APRLAUDO(), 0}, {p.APRPCMSO(), 0}});
    TfrmAnaProfissional(form_->Dono()).ShowModal();
    // The grid shows cdsAnaProfInf, not the dataset just changed, so it has to be refreshed for
    // the change to appear.
    Refresca(dmDados()->cdsAnaProfInf);
}

void TAnaliseProfissionais::btnAltProfissionalClick()
{
    if (!qv::data::TemLinhas(dmDados()->cdsAnaProfInf))
        return Atencao(QStringLiteral("Não é possível editar o Profissional"));
    if (!localizaProfissional(
            QStringLiteral("Não é possível editar o Profissional. Necessário editar pela tela do PCMSO"))) {
        // Origin "A" was already explained inside localizaProfissional; this test keeps a second
        // message from following the first.
        if (narqana::cdsAnaProfInf(dmDados()->cdsAnaProfInf).ORIGEM()->AsString().trimmed() != QLatin1String("A"))
            Atencao(QStringLiteral("Não é possível editar o Profissional"));
        return;
    }
    dmDados()->cdsAnaProfissional->Edit();
    TfrmAnaProfissional(form_->Dono()).ShowModal();
    Refresca(dmDados()->cdsAnaProfInf);
}

void TAnaliseProfissionais::btnExcProfissionalClick()
{
    const narqana::cdsAnaProfissional p(dmDados()->cdsAnaProfissional);
    if (!qv::data::TemLinhas(p) || !qv::data::TemLinhas(dmDados()->cdsAnaProfInf))
        return;
    if (!localizaProfissional(
            QStringLiteral("Não é possível excluir o Profissional. Necessário excluir pela tela do PCMSO")))
        return;
    if (!Confirma(QStringLiteral("Confirma a Exclusão do Profissional?")))
        return;
    // One who signs the PCMSO stays for it, out of the PPRA and the Laudo.
    if (p.APRPCMSO()->AsInteger() != 0) {
        // Both flags have to be cleared, as either one alone would keep the row under the
        // "Segurança" filter.
        p->Edit();
        Poe({{p.APRPPRA(), 0}, {p.APRLAUDO(), 0}});
        p->Post();
    } else {
        p->Delete();
    }
    Aplica(p, p);
    Refresca(dmDados()->cdsAnaProfInf);
}

void TAnaliseProfissionais::btnSobeProfissionalClick()
{
    MoveProfissional(-1);
}

void TAnaliseProfissionais::btnDesceProfissionalClick()
{
    MoveProfissional(1);
}

// Swaps APRORDEM with the neighbour in three posts. Example: moving up from order 3 gives antiga 3
// and alvo 2; the row is parked at 100, the row holding 2 takes 3, and the moved row then takes 2.
void TAnaliseProfissionais::MoveProfissional(int passo)
{
    const narqana::cdsAnaProfissional p(dmDados()->cdsAnaProfissional);
    TClientDataSet* inf = dmDados()->cdsAnaProfInf;
    if (!qv::data::TemLinhas(p) || !qv::data::TemLinhas(inf)) {
        MsgInformacao(QStringLiteral("Sem profissionais para ordenação. Verifique!"));
        return;
    }
    if (!localizaProfissional(
            QStringLiteral("Não é possível ordenar o Profissional. Necessário ordenar pela tela do PCMSO")))
        return;
    // Kept because the loop below moves the cursor off this row. The pair finds it again twice: to
    // give it its final order and to select it in the refreshed list.
    const QVariant codigo = p.PROCODIGO()->Value();
    const QVariant papel = p.TPPCODIGO()->Value();
    const int antiga = p.APRORDEM()->AsInteger();
    const int alvo = antiga + passo;
    // A temporary order, so that the two rows do not hold the same one between the posts.
    constexpr int kEstacionado = 100;
    p->Edit();
    Poe({{p.APRORDEM(), kEstacionado}});
    p->Post();
    {
        // The list's display frozen while the orders swap.
        p->DisableControls();
        // The guard enables the controls again when the block is left, by an exception too, and
        // before Aplica and the refresh run.
        const auto solta = qScopeGuard([p] { p->EnableControls(); });
        // The row holding the target order takes the moved row's old one.
        for (p->First(); !p->Eof(); p->Next()) {
            if (p.APRORDEM()->AsInteger() == alvo) {
                p->Edit();
                Poe({{p.APRORDEM(), antiga}});
                p->Post();
                break;
            }
        }
        if (p->Locate(QStringLiteral("PROCODIGO;TPPCODIGO"), QVariantList{codigo, papel})) {
            p->Edit();
            Poe({{p.APRORDEM(), alvo}});
            p->Post();
        }
    }
    Aplica(p, p);
    Refresca(inf);
    // Selects the moved professional again after the refresh, so that repeated clicks on an arrow
    // go on moving the same one.
    inf->Locate(QStringLiteral("PROCODIGO;TPPCODIGO"), QVariantList{codigo, papel});
}

// --- sector photos ---------------------------------------------------------------------

TAnaliseFotosSetor::TAnaliseFotosSetor(TContextoAnalise* form, TTabSheet* tsSetFoto)
    : QObject(form->Dono()), form_(form)
{
    auto* lsf = new QVBoxLayout(tsSetFoto);
    lstSetFoto = new QListWidget(tsSetFoto);
    lstSetFoto->setObjectName(QStringLiteral("lstSetFoto"));
    lstSetFoto->setIconSize(QSize(160, 120));
    lstSetFoto->setSelectionMode(QAbstractItemView::SingleSelection);
    lsf->addWidget(lstSetFoto, 1);
    connect(lstSetFoto, &QListWidget::itemDoubleClicked, this, [this] {
        TfrmPadrao::Protegido([this] {
            TClientDataSet* fotos = dmDados()->cdsSetFoto;
            const int linha = lstSetFoto->currentRow();
            // List rows follow the records in order, so row 0 is record 1 and row 4 is record 5.
            // No current row gives -1, and an index beyond the last record is refused.
            if (linha < 0 || !fotos->Active() || linha >= fotos->RecordCount())
                return;
            fotos->SetRecNo(linha + 1);
            MostrarFotoSetor(true);
        });
    });
    auto* bf = new QHBoxLayout;
    bf->addStretch(1);
    btnIncSetFoto
        = Botao(tsSetFoto, "btnIncSetFoto", QStringLiteral("Novo"), 1, this, &TAnaliseFotosSetor::btnIncSetFotoClick);
    btnExcSetFoto = Botao(
        tsSetFoto, "btnExcSetFoto", QStringLiteral("Excluir"), 1, this, &TAnaliseFotosSetor::btnExcSetFotoClick);
    for (TcxButton* b : {btnIncSetFoto, btnExcSetFoto}) {
        MarcaEscreve(b);
        bf->addWidget(b);
    }
    lsf->addLayout(bf);
    form->AoMostrar(tsSetFoto, [this] { MostraFotosSetor(); });
}

// Clears first, so a closed dataset leaves an empty list and not the photos shown before. A record
// gets its item even when its bytes are not a readable image, because the other methods turn a
// list row into a record number.
void TAnaliseFotosSetor::MostraFotosSetor()
{
    lstSetFoto->clear();
    const narqana::cdsSetFoto fotos(dmDados()->cdsSetFoto);
    if (!fotos->Active())
        return;
    for (fotos->First(); !fotos->Eof(); fotos->Next()) {
        // The stored bytes say their own format.
        QImage img = QImage::fromData(fotos.FOTO()->AsBytes());
        auto* item = new QListWidgetItem(fotos.FOTCOMENTARIO()->AsString());
        // Proportions are kept within 160 by 120: an 800x600 picture becomes 160x120 and a 600x800
        // one 90x120. An unreadable image gets no icon, only its comment.
        if (!img.isNull())
            item->setIcon(QIcon(QPixmap::fromImage(img.scaled(160, 120, Qt::KeepAspectRatio))));
        lstSetFoto->addItem(item);
    }
    if (!fotos->IsEmpty())
        fotos->First();
}

void TAnaliseFotosSetor::btnIncSetFotoClick()
{
    if (!form_->ValidaAnaliseRisco())
        return;
    const narqana::cdsSetFoto fotos(dmDados()->cdsSetFoto);
    if (!fotos->Active())
        return;
    fotos->Append();
    Poe({{fotos.FOTCODIGO(), 0}});
    TfrmAnaliseRiscoSetFoto(form_->Dono()).ShowModal();
    MostraFotosSetor();
}

void TAnaliseFotosSetor::btnExcSetFotoClick()
{
    TClientDataSet* fotos = dmDados()->cdsSetFoto;
    if (!qv::data::TemLinhas(fotos))
        return;
    // Selecting a picture moves only the list's row, so the dataset is brought to the matching
    // record before the deletion.
    const int linha = lstSetFoto->currentRow();
    if (linha >= 0 && linha < fotos->RecordCount())
        fotos->SetRecNo(linha + 1);
    if (!Confirma(QStringLiteral("Confirma a exclusão da Foto?")))
        return;
    fotos->Delete();
    // The second argument is cdsSetor, where the other deletions here pass the deleted dataset
    // twice. Rebuilding the list afterwards lines its rows up with the record numbers again.
    Aplica(fotos, dmDados()->cdsSetor);
    MostraFotosSetor();
}
