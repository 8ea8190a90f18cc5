/*
 * Builds the list tabs that hang under the current GHE and runs their buttons. A tab gets its grid
 * from Lista and its three buttons from Botoes, and its handlers work on a client data set of the
 * shared module dmArqAnaliseRisco. New rows are keyed to the GHE that cdsGHE stands on, given
 * their defaults and then opened in a dialog; deletes ask first, remove the row locally and send
 * it with Aplica. Risks go another way: a dialog or a server call takes the row's keys, and the
 * list is read again afterwards. The photo tab also shares a static hook with the data module.
 */
#include "risk/analise/ghe.h"

#include "core/datamodules/ArqMain.h"
#include "core/forms/abalista.h"
#include "core/remote/proxies.h"
#include "core/util/assinatura.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "risk/analise/listas.h"
#include "risk/catalog/ArqAnaliseRisco.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "risk/detalhes/ghe.h"
#include "risk/estrutura/analiseriscocadrisco.h"
#include "risk/estrutura/analiseriscofuncao.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

using qv::data::TClientDataSet;
using qv::ui::TTabSheet;
using namespace qv::risk::analise;

namespace nar = catalogo::ArqAnaliseRisco;

namespace {

TdmArqAnaliseRisco* dmGHE()
{
    return dmArqAnaliseRisco;
}

// The code of the row cdsGHE stands on at the moment of the call. New child rows take their owner
// from it, so cdsGHE must not move between the ValidaGHE check and this read.
QVariant codigoGHE()
{
    return nar::cdsGHE(dmGHE()->cdsGHE).GHECODIGO()->Value();
}

} // namespace

// --- functions -------------------------------------------------------------------------

TGHEFuncoes::TGHEFuncoes(TContextoAnalise* form, TTabSheet* tsFuncao) : QObject(form->Dono()), form_(form)
{
    using C = nar::cdsGHEFuncao::Campo;
    TdmArqAnaliseRisco* m = dmGHE();
    TAbaLista l = Lista(this, tsFuncao, "grdFuncao", m->cdsGHEFuncao,
        {{C::FCONOME, QStringLiteral("Função")}, {C::FCOQTDHOMEM, QStringLiteral("Qtd. Homem")},
            {C::FCOQTDMULHER, QStringLiteral("Qtd. Mulher")}},
        {QStringLiteral("FCODESCRICAO|Descrição da Função")});
    grdFuncao = l.grade;
    Botoes(l, form, "Funcao", 4001007, this, &TGHEFuncoes::btnIncFuncaoClick, &TGHEFuncoes::btnAltFuncaoClick,
        &TGHEFuncoes::btnExcFuncaoClick);
    // Lista put the grid on a data source of its own; here it moves to the module's dsGHEFuncao.
    // The description box was bound to the earlier source, so it has to be moved as well or it
    // would stay on the other one. Its name is "mmo" plus the field given to Lista above.
    grdFuncao->SetDataSource(m->dsGHEFuncao);
    if (auto* memo = tsFuncao->findChild<qv::ui::TDBMemo*>(QStringLiteral("mmoFCODESCRICAO")))
        memo->SetDataSource(m->dsGHEFuncao);
    // Made with the free Botao, which does not place the button or note it in BotoesListas, so it
    // is added to the row's layout here.
    l.botoes->addWidget(Botao(l.pnlBotoes, "btnVisAssinaFuncao", QStringLiteral("Assinatura"), 5001004, this,
        &TGHEFuncoes::btnVisAssinaFuncaoClick));
}

// ValidaGHE comes before the insert, so a refusal leaves no new row in the set.
void TGHEFuncoes::btnIncFuncaoClick()
{
    if (!form_->ValidaGHE())
        return;
    const nar::cdsGHEFuncao f(dmGHE()->cdsGHEFuncao);
    f->Insert();
    // The head counts start at 0 instead of null, and the row is tied to the current GHE before
    // the dialog opens on it.
    Poe({{f.FCOCODIGO(), 0}, {f.FCOQTDHOMEMM18(), 0}, {f.FCOQTDHOMEM18A45(), 0}, {f.FCOQTDHOMEMM45(), 0},
        {f.FCOQTDMULHERM18(), 0}, {f.FCOQTDMULHER18A45(), 0}, {f.FCOQTDMULHERM45(), 0}, {f.GHECODIGO(), codigoGHE()}});
    TfrmAnaliseRiscoFuncao(form_->Dono()).Executa();
}

void TGHEFuncoes::btnAltFuncaoClick()
{
    TClientDataSet* f = dmGHE()->cdsGHEFuncao;
    if (!Existe(f, QStringLiteral("Não existe Registro para Editar!")))
        return;
    f->Edit();
    TfrmAnaliseRiscoFuncao(form_->Dono()).Executa();
}

// The server is asked before the user, so nobody confirms a delete that would then be refused. The
// function's code goes in the first place of PermiteExcluir, with 0 for the GHE and the sector.
void TGHEFuncoes::btnExcFuncaoClick()
{
    const nar::cdsGHEFuncao f(dmGHE()->cdsGHEFuncao);
    if (!qv::data::TemLinhas(f))
        return;
    if (!PermiteExcluir(f.FCOCODIGO()->Value().toInt(), 0, 0, QStringLiteral("Não e possível excluir a função")))
        return;
    if (!Confirma(QStringLiteral("Confima a Exclusão da Função?")))
        return;
    f->Delete();
    // The function set is both the row's set and the one applied; the EPI, schedule,
    // characteristic and photo rows of the GHE are sent through cdsGHE instead.
    Aplica(f, f);
}

void TGHEFuncoes::btnVisAssinaFuncaoClick()
{
    if (qv::data::TemLinhas(dmGHE()->cdsGHEFuncao))
        MostraAssinatura(nar::cdsGHEFuncao(dmGHE()->cdsGHEFuncao).ASSINA()->AsString());
}

// --- EPI -------------------------------------------------------------------------------

TGHEEPI::TGHEEPI(TContextoAnalise* form, TTabSheet* tsEPI) : QObject(form->Dono()), form_(form)
{
    TAbaLista l = Lista(this, tsEPI, "grdEPI", dmGHE()->cdsGHEEPI,
        {{nar::cdsGHEEPI::Campo::EPIDESC, QStringLiteral("EPI")},
            {nar::cdsGHEEPI::Campo::ENCNOMECOMERCIAL, QStringLiteral("Nome Comercial")},
            {nar::cdsGHEEPI::Campo::RISDESCRICAO, QStringLiteral("Risco")},
            {nar::cdsGHEEPI::Campo::AGTDESCRICAO, QStringLiteral("Agente")},
            {nar::cdsGHEEPI::Campo::EPICODIGO, QStringLiteral("Código")},
            {QStringLiteral("EPICA"), QStringLiteral("CA")}});
    grdEPI = l.grade;
    Botoes(l, form, "EPI", 4001008, this, &TGHEEPI::btnIncEPIClick, &TGHEEPI::btnAltEPIClick, &TGHEEPI::btnExcEPIClick);
}

// Appends a row for the current GHE with its yes/no answers preset, then opens the EPI dialog on
// it.
void TGHEEPI::btnIncEPIClick()
{
    if (!form_->ValidaGHE())
        return;
    const nar::cdsGHEEPI e(dmGHE()->cdsGHEEPI);
    e->Append();
    Poe({{e.EPINUMERO(), 0}, {e.GHECODIGO(), codigoGHE()}});
    using C = nar::cdsGHEEPI::Campo;
    // Nine answers start as the text "0", so none of them is null when the dialog opens on the new
    // row.
    for (const QLatin1String c :
        {C::EPIEXISTENTE, C::EPIRECOMENDADO, C::EPIEFICAZ, C::EPIMEDPROTECAO, C::EPICONDFUNCIONAMENTO,
            C::EPIPRAZOVALIDADE, C::EPIPERIODICTROCA, C::EPIHIGIENIZACAO, C::EPIUSOININTERRUPTO})
        e->FieldByName(c)->SetAsString(QStringLiteral("0"));
    TfrmAnaliseRiscoEPI dialogo(form_->Dono());
    // The radio group works by position: the codes come in the fixed order Físico, Químico,
    // Biológico, Ergonômico, Acidente, and must be set before the dialog is shown.
    dialogo.rgRisco->SetValues(CodigosTiposRisco());
    dialogo.ShowModal();
}

// Existe is tested first, so an empty list gets its own message and ValidaGHE is not called. The
// set enters edit state only after both tests pass.
void TGHEEPI::btnAltEPIClick()
{
    TClientDataSet* e = dmGHE()->cdsGHEEPI;
    if (!Existe(e, QStringLiteral("Não existe Registro para Editar!")) || !form_->ValidaGHE())
        return;
    e->Edit();
    TfrmAnaliseRiscoEPI dialogo(form_->Dono());
    dialogo.rgRisco->SetValues(CodigosTiposRisco());
    dialogo.ShowModal();
}

void TGHEEPI::btnExcEPIClick()
{
    TClientDataSet* e = dmGHE()->cdsGHEEPI;
    if (!qv::data::TemLinhas(e) || !Confirma(QStringLiteral("Confirma a Exclusão do EPI?")))
        return;
    e->Delete();
    // The deleted row is sent through its master: Aplica posts the row's masters and applies
    // cdsGHE, not the EPI set.
    Aplica(e, dmGHE()->cdsGHE);
}

// --- schedule --------------------------------------------------------------------------

TGHECronograma::TGHECronograma(TContextoAnalise* form, TTabSheet* tsCronograma) : QObject(form->Dono()), form_(form)
{
    // The two long texts are not grid columns; Lista shows them in read-only boxes under the grid
    // that follow the current row.
    TAbaLista l = Lista(this, tsCronograma, "grdGHECronograma", dmGHE()->cdsGHECronograma,
        {{nar::cdsGHECronograma::Campo::CROPRIORIDADE, QStringLiteral("Prioridade")}},
        {QStringLiteral("CRORECOMENDACAO|Medidas Propostas"),
            QStringLiteral("CROESTRATEGIA|Estratégia e Metodologia")});
    grdGHECronograma = l.grade;
    Botoes(l, form, "GHECronograma", 4001009, this, &TGHECronograma::btnIncGHECronogramaClick,
        &TGHECronograma::btnAltGHECronogramaClick, &TGHECronograma::btnExcGHECronogramaClick);
}

void TGHECronograma::btnIncGHECronogramaClick()
{
    if (!form_->ValidaGHE())
        return;
    const nar::cdsGHECronograma c(dmGHE()->cdsGHECronograma);
    c->Append();
    // CROPPRA and CROPCMSO start at 1, so a new event has both marks set unless they are changed
    // later.
    Poe({{c.CROCODIGO(), 0}, {c.GHECODIGO(), codigoGHE()}, {c.CROPPRA(), 1}, {c.CROPCMSO(), 1}});
    TfrmAnaliseRiscoCronograma(form_->Dono()).ShowModal();
}

void TGHECronograma::btnAltGHECronogramaClick()
{
    TClientDataSet* c = dmGHE()->cdsGHECronograma;
    if (!Existe(c, QStringLiteral("Não existe Registro para Editar")))
        return;
    c->Edit();
    TfrmAnaliseRiscoCronograma(form_->Dono()).ShowModal();
}

void TGHECronograma::btnExcGHECronogramaClick()
{
    TClientDataSet* c = dmGHE()->cdsGHECronograma;
    if (!qv::data::TemLinhas(c) || !Confirma(QStringLiteral("Deseja Excluir o evento do cronograma?")))
        return;
    c->Delete();
    // Sent through cdsGHE, as with the EPI rows; if the server refuses, Aplica reads the GHE set
    // back and the event is not left pending as deleted.
    Aplica(c, dmGHE()->cdsGHE);
}

// --- characteristics -------------------------------------------------------------------

TGHECaracteristicas::TGHECaracteristicas(TContextoAnalise* form, TTabSheet* tsGHECaracterisca)
    : QObject(form->Dono()), form_(form)
{
    TAbaLista l = Lista(this, tsGHECaracterisca, "grdGHECaracteristica", dmGHE()->cdsGHECaracteristica,
        {{nar::cdsGHECaracteristica::Campo::CARDESCRICAO, QStringLiteral("Descrição")},
            {nar::cdsGHECaracteristica::Campo::CARVALOR, QStringLiteral("Valor")}});
    grdGHECaracteristica = l.grade;
    Botoes(l, form, "GHECaracteristica", 4001004, this, &TGHECaracteristicas::btnIncGHECaracteristicaClick,
        &TGHECaracteristicas::btnAltGHECaracteristicaClick, &TGHECaracteristicas::btnExcGHECaracteristicaClick);
}

// Two tests come before the append: a valid GHE, then its GHECAREXCESSAO mark. A value of 0 is
// refused with a message and no row is created. Editing and deleting do not test the mark, so rows
// entered while it was set can still be changed after it is cleared.
void TGHECaracteristicas::btnIncGHECaracteristicaClick()
{
    if (!form_->ValidaGHE())
        return;
    if (nar::cdsGHE(dmGHE()->cdsGHE).GHECAREXCESSAO()->AsInteger() == 0) {
        Atencao(QStringLiteral("Este GHE não está marcado para ter excessões nas caracteristica!"));
        return;
    }
    const nar::cdsGHECaracteristica c(dmGHE()->cdsGHECaracteristica);
    c->Append();
    // The GHE's code is the one value preset here; unlike the EPI, schedule and photo rows, no
    // code of its own is set to 0.
    Poe({{c.GHECODIGO(), codigoGHE()}});
    TfrmAnaliseRiscoGHECaracteristica(form_->Dono()).ShowModal();
}

void TGHECaracteristicas::btnAltGHECaracteristicaClick()
{
    TClientDataSet* c = dmGHE()->cdsGHECaracteristica;
    if (!Existe(c, QStringLiteral("Não existe Registro para Editar")))
        return;
    c->Edit();
    TfrmAnaliseRiscoGHECaracteristica(form_->Dono()).ShowModal();
}

void TGHECaracteristicas::btnExcGHECaracteristicaClick()
{
    TClientDataSet* c = dmGHE()->cdsGHECaracteristica;
    if (!qv::data::TemLinhas(c) || !Confirma(QStringLiteral("Confirma a Exclusão da Característica?")))
        return;
    c->Delete();
    Aplica(c, dmGHE()->cdsGHE);
}

// --- photos ----------------------------------------------------------------------------

TGHEFotos::TGHEFotos(TContextoAnalise* form, TTabSheet* tsFotos) : QObject(form->Dono()), form_(form)
{
    TAbaLista l = Lista(this, tsFotos, "grdGHEFoto", dmGHE()->cdsGHEFoto,
        {{nar::cdsGHEFoto::Campo::FOTCOMENTARIO, QStringLiteral("Comentário")}});
    grdGHEFoto = l.grade;
    Botoes(l, form, "GHEFoto", 4001012, this, &TGHEFotos::btnIncGHEFotoClick, &TGHEFotos::btnAltGHEFotoClick,
        &TGHEFotos::btnExcGHEFotoClick);
    imgGHEFoto = new QLabel(tsFotos);
    imgGHEFoto->setObjectName(QStringLiteral("imgGHEFoto"));
    imgGHEFoto->setMinimumSize(240, 160);
    imgGHEFoto->setAlignment(Qt::AlignCenter);
    // Index 1 puts the picture directly after the first item of the tab's layout. The cast is
    // unchecked and relies on that layout being a QVBoxLayout.
    static_cast<QVBoxLayout*>(tsFotos->layout())->insertWidget(1, imgGHEFoto);
    // The picture follows the current photo row while the tab exists.
    TdmArqAnaliseRisco::MostraFotoGHE = [this](const QImage& img) {
        // A null image clears the label. Otherwise the photo is fitted into the label's present
        // size with its proportions kept: at 240 x 160, an 800 x 600 photo is limited by the
        // height and becomes 213 x 160.
        imgGHEFoto->setPixmap(img.isNull()
                ? QPixmap()
                : QPixmap::fromImage(img).scaled(imgGHEFoto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    };
    // The hook was set just now, so the photo row that is already current has to be drawn once by
    // hand.
    MostraFotoGHE();
}

// The hook is static and captures this object. Left set, the next row change in the data module
// would draw on a destroyed tab. As there is a single hook, the design allows one photo tab at a
// time.
TGHEFotos::~TGHEFotos()
{
    TdmArqAnaliseRisco::MostraFotoGHE = {};
}

// Draws through the same hook the data module uses, so both paths scale and clear alike. With no
// rows, an empty field or bytes Qt cannot decode, the image is null and the label is cleared.
void TGHEFotos::MostraFotoGHE()
{
    if (!TdmArqAnaliseRisco::MostraFotoGHE)
        return;
    const nar::cdsGHEFoto fotos(dmGHE()->cdsGHEFoto);
    const QByteArray foto = qv::data::TemLinhas(fotos) ? fotos.FOTO()->AsBytes() : QByteArray();
    TdmArqAnaliseRisco::MostraFotoGHE(foto.isEmpty() ? QImage() : QImage::fromData(foto));
}

void TGHEFotos::btnIncGHEFotoClick()
{
    if (!form_->ValidaGHE())
        return;
    const nar::cdsGHEFoto fotos(dmGHE()->cdsGHEFoto);
    fotos->Append();
    Poe({{fotos.FOTCODIGO(), 0}, {fotos.GHECODIGO(), codigoGHE()}});
    TfrmAnaliseRiscoGHEFoto(form_->Dono()).ShowModal();
    // A photo changed on the same row is not a row change, so the picture is drawn again once the
    // dialog closes.
    MostraFotoGHE();
}

void TGHEFotos::btnAltGHEFotoClick()
{
    TClientDataSet* fotos = dmGHE()->cdsGHEFoto;
    if (!Existe(fotos, QStringLiteral("Não existe Registro para Editar")))
        return;
    fotos->Edit();
    TfrmAnaliseRiscoGHEFoto(form_->Dono()).ShowModal();
    MostraFotoGHE();
}

void TGHEFotos::btnExcGHEFotoClick()
{
    TClientDataSet* fotos = dmGHE()->cdsGHEFoto;
    if (!qv::data::TemLinhas(fotos) || !Confirma(QStringLiteral("Confirma a Exclusão da Foto?")))
        return;
    fotos->Delete();
    Aplica(fotos, dmGHE()->cdsGHE);
    // After the delete another row, or none, is current; drawing again shows its photo or empties
    // the label. It comes after Aplica because a refused delete brings the row back.
    MostraFotoGHE();
}

// --- risks -----------------------------------------------------------------------------

TGHERiscos::TGHERiscos(TContextoAnalise* form, TTabSheet* tsRicos) : QObject(form->Dono()), form_(form)
{
    TAbaLista l = Lista(this, tsRicos, "grdRiscos", dmGHE()->cdsGHERiscos,
        {{nar::cdsGHERiscos::Campo::AGTCODFATRIS, QStringLiteral("Código eSocial")},
            {nar::cdsGHERiscos::Campo::AGTDESCRICAO, QStringLiteral("Agente")},
            {nar::cdsGHERiscos::Campo::RISFONTEGERADORA, QStringLiteral("Fonte Geradora")},
            {nar::cdsGHERiscos::Campo::RISPROPAGACAO, QStringLiteral("Meio de Propagação")},
            {nar::cdsGHERiscos::Campo::CALC_FREQEXP, QStringLiteral("Tempo Exposição")},
            {nar::cdsGHERiscos::Campo::RISVALENCONTRADO, QStringLiteral("Valor Encontrado")},
            {nar::cdsGHERiscos::Campo::UNIDESCRICAO, QStringLiteral("Unidade")},
            {nar::cdsGHERiscos::Campo::RISLIMITETOLERANCIA, QStringLiteral("Limite de Tolerância")}});
    grdRiscos = l.grade;
    Botoes(l, form, "Riscos", 4001010, this, &TGHERiscos::btnIncRiscosClick, &TGHERiscos::btnAltRiscosClick,
        &TGHERiscos::btnExcRiscosClick);
    // The server's order stays.
    grdRiscos->OnTitleClick = [](qv::ui::TDBGrid*, int) {};
}

// Nothing is appended to cdsGHERiscos here. The dialog gets the GHE's code and reports through its
// result and retorno: true reads the list again, false shows retorno under a fixed line.
void TGHERiscos::btnIncRiscosClick()
{
    const nar::cdsGHE g(dmGHE()->cdsGHE);
    if (!qv::data::TemLinhas(g)) {
        Atencao(QStringLiteral("Selecione um GHE para incluir o Risco!"));
        return;
    }
    QString retorno;
    if (TfrmAnaliseRiscoCadRisco::IncluirRisco(g.GHECODIGO()->Value().toInt(), retorno))
        Refresca(dmGHE()->cdsGHERiscos);
    else
        Atencao(QStringLiteral("Problemas para incluir o risco") + QStringLiteral("\r\n") + retorno);
}

void TGHERiscos::btnAltRiscosClick()
{
    const nar::cdsGHERiscos r(dmGHE()->cdsGHERiscos);
    if (!qv::data::TemLinhas(r))
        return;
    QString retorno;
    // A risk is identified by four values together: GHE, risk, agent and the text of the
    // generating source. The text is passed as the row holds it.
    if (TfrmAnaliseRiscoCadRisco::EditarRisco(r.GHECODIGO()->Value().toInt(), r.RISCODIGO()->Value().toInt(),
            r.AGTCODIGO()->Value().toInt(), r.RISFONTEGERADORA()->AsString(), retorno))
        Refresca(r);
    else
        Atencao(QStringLiteral("Problemas para editar o risco") + QStringLiteral("\r\n") + retorno);
}

// Deletes on the server and not in the local set, so there is no pending change to apply or
// cancel. The local row stays until Refresca reads the list again, and a refusal leaves the list
// untouched.
void TGHERiscos::btnExcRiscosClick()
{
    const nar::cdsGHERiscos r(dmGHE()->cdsGHERiscos);
    if (!qv::data::TemLinhas(r)) {
        Atencao(QStringLiteral("Não existe risco para excluir!"));
        return;
    }
    if (!Confirma(QStringLiteral("Deseja excluir o risco?")))
        return;
    QString retorno;
    bool ok = false;
    {
        // The inner block ends the proxy's life before Refresca or the message box runs; ok and
        // retorno are declared outside it so they outlast the call.
        TsmAnaliseRiscoClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        ok = proxy.ExcluirGHERisco(r.GHECODIGO()->Value().toInt(), r.RISCODIGO()->Value().toInt(),
            r.AGTCODIGO()->Value().toInt(), r.RISFONTEGERADORA()->AsString(), retorno);
    }
    if (ok)
        Refresca(r);
    else
        Atencao(QStringLiteral("Problemas para Exlcuir o Risco") + QStringLiteral("\r\n") + retorno);
}
