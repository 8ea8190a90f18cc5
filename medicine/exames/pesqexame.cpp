/*
 * Searches exams and returns the chosen ones: the current row or, in multi-select mode, every
 * ticked exam. A tick in SELECIONADO lasts only as long as one result list, so each change is
 * copied at once to dicExame and ordem, which outlast the searches; the next search writes the
 * remembered ticks back into its rows. The dataset belongs to dmArqConsulta and is shared, so the
 * destructor takes back the handler and the read-only marks set by the constructor.
 * RegistraPesquisaExame offers the same search through the PesquisarExame contract.
 */
#include "medicine/exames/pesqexame.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/session/sessao.h"
#include "core/util/texto.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/lightbox.h"
#include "platform/ui/vcl.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace consulta = catalogo::ArqConsulta;
using qv::data::TClientDataSet;

namespace {
const QString kSelecione = QStringLiteral("Selecione os exames para adicioná-los a lista.");
const QString kCodigo = QStringLiteral("Código");
} // namespace

TfrmPesqExame::TfrmPesqExame(QWidget* parent, bool pSelecionarVarios)
    : TfrmPadraoPesquisa(parent), FSelecionarVarios(pSelecionarVarios)
{
    setObjectName(QStringLiteral("frmPesqExame"));
    SetCaption(QStringLiteral("Pesquisa  de Exames"));
    resize(640, 460);
    const auto ds = consulta::cdsExame::De(dmArqConsulta);
    dsDados->SetDataSet(ds);
    cbxPesquisa->SetItems({kCodigo, QStringLiteral("Exame")});
    cbxPesquisa->SetItemIndex(1);
    grdDados->AddCheckColumn(consulta::cdsExame::Campo::SELECIONADO, QString());
    grdDados->AddColumn(consulta::cdsExame::Campo::EXANOMECOMERCIAL, QStringLiteral("Exame"));
    grdDados->Column(0).Caption = QStringLiteral(" ");
    grdDados->Column(0).Width = 30;
    // The tick column is built in both modes and merely hidden for a single choice, so the name
    // column keeps index 1.
    grdDados->Column(0).Visible = FSelecionarVarios;
    grdDados->UpdateColumns();
    // Ticks left by an earlier use of the list vanish; the list starts empty.
    ds->Close();
    // The tick is the only thing edited here.
    for (int i = 0; i < ds->FieldCount(); ++i) {
        qv::data::TField* f = ds->Field(i);
        if (f->FieldName().compare(consulta::cdsExame::Campo::SELECIONADO, Qt::CaseInsensitive) != 0
            && !f->ReadOnly()) {
            f->SetReadOnly(true);
            // Only fields changed here are noted; one that was read-only before must stay so after
            // the destructor has run.
            somenteLeitura << i;
        }
    }
    lblSelecionados = new QLabel(kSelecione, this);
    lblSelecionados->setObjectName(QStringLiteral("lblSelecionados"));
    lblSelecionados->setWordWrap(true);
    lblSelecionados->setVisible(FSelecionarVarios);
    if (auto* lay = qobject_cast<QVBoxLayout*>(layout()))
        lay->insertWidget(lay->indexOf(pnlBottom), lblSelecionados);
    LigaBotao(btnPesquisar, this, &TfrmPesqExame::btnPesquisarClick);
    ds.SELECIONADO()->OnChange = [this](qv::data::TField*) { SelecionadoAlterado(); };
}

TfrmPesqExame::~TfrmPesqExame()
{
    TClientDataSet* ds = dsDados->DataSet();
    // The handler captures this form while the field lives on in the shared dataset, so a later
    // change would call into a destroyed object if it stayed.
    if (qv::data::TField* f = ds->FindField(consulta::cdsExame::Campo::SELECIONADO))
        f->OnChange = nullptr;
    for (int i : std::as_const(somenteLeitura))
        ds->Field(i)->SetReadOnly(false);
}

void TfrmPesqExame::FormShow(QObject* sender)
{
    TfrmPadraoPesquisa::FormShow(sender);
    edtPesquisa->setFocus(Qt::OtherFocusReason);
}

void TfrmPesqExame::btnPesquisarClick()
{
    const consulta::cdsExame ds(dsDados->DataSet());
    qv::ui::TBusyCursor espera;
    // A tick being typed when the search runs is kept in the map already.
    if (ds->Active())
        ds->Cancel();
    ds->Close();
    ds.Params().CLICODIGO().SetValue(Sessao.CliCodigo);
    ds.Params().NUCCODIGO().SetValue(Sessao.NucCodigo);
    if (cbxPesquisa->Text() == kCodigo) {
        ds.Params().TIPOPARAMETRO().SetValue(1);
        ds.Params().EXACODIGO().SetValue(TextoComoCodigo(edtPesquisa->Text()));
    } else {
        ds.Params().TIPOPARAMETRO().SetValue(2);
        ds.Params().EXANOMECOMERCIAL().SetValue(edtPesquisa->Text());
    }
    ds->Open();
    // Exams ticked in an earlier search show their tick again.
    if (!FSelecionarVarios || dicExame.isEmpty())
        return;
    const consulta::cdsExame e(ds);
    // Putting old ticks back must not count as ticking: with the handler on, every restored row
    // would run SelecionadoAlterado and rebuild the label.
    e.SELECIONADO()->OnChange = nullptr;
    ds->DisableControls();
    // The loop moves the cursor, so the current row is remembered and set again before the
    // controls are switched back on.
    const int atual = ds->RecNo();
    for (ds->First(); !ds->Eof(); ds->Next())
        if (dicExame.contains(e.EXACODIGO()->AsInteger())) {
            ds->Edit();
            e.SELECIONADO()->SetAsString(QStringLiteral("S"));
            ds->Post();
        }
    ds->SetRecNo(atual);
    ds->EnableControls();
    e.SELECIONADO()->OnChange = [this](qv::data::TField*) { SelecionadoAlterado(); };
}

// Keeps dicExame and ordem in step: a code is in both or in neither. An "S" for a code already
// held adds nothing, so no exam is listed twice.
void TfrmPesqExame::SelecionadoAlterado()
{
    if (!FSelecionarVarios)
        return;
    TClientDataSet* ds = dsDados->DataSet();
    const consulta::cdsExame e(ds);
    const int codigo = e.EXACODIGO()->AsInteger();
    if (e.SELECIONADO()->AsString() == QLatin1String("S")) {
        if (!dicExame.contains(codigo)) {
            dicExame.insert(codigo, TExame(codigo, e.EXANOMECOMERCIAL()->AsString(), e.EXAATETIPO()->AsInteger()));
            ordem.append(codigo);
        }
    } else {
        dicExame.remove(codigo);
        ordem.removeAll(codigo);
    }
    mostraSelecionados();
}

void TfrmPesqExame::mostraSelecionados()
{
    QStringList nomes;
    // Walking ordem gives the names as they were ticked; the map would sort them by exam code.
    for (int c : std::as_const(ordem))
        nomes << dicExame.value(c).ExaNomeComercial;
    lblSelecionados->setText(nomes.isEmpty() ? kSelecione : nomes.join(QStringLiteral(", ")));
}

// Appends to objExame and keeps what it already holds. OK counts as a choice only when there is
// something to return: at least one tick in multi-select mode, whatever row is current, or an open
// list with rows in single mode.
bool TfrmPesqExame::PesquisarExame(QList<TExame>& objExame, bool pSelecionarVarios)
{
    TfrmPesqExame frm(nullptr, pSelecionarVarios);
    if (frm.ShowModal() != qv::ui::mrOk)
        return false;
    if (pSelecionarVarios) {
        for (int c : std::as_const(frm.ordem))
            objExame.append(frm.dicExame.value(c));
        return !frm.ordem.isEmpty();
    }
    const consulta::cdsExame e(frm.dsDados->DataSet());
    if (!e->Active() || e->IsEmpty())
        return false;
    objExame.append(TExame(e.EXACODIGO()->AsInteger(), e.EXANOMECOMERCIAL()->AsString(), e.EXAATETIPO()->AsInteger()));
    return true;
}

namespace qv::medicine {

void RegistraPesquisaExame()
{
    using qv::contratos::medicina::PesquisarExame;
    qv::contratos::Registra<PesquisarExame>([](PesquisarExame& p) {
        QList<TfrmPesqExame::TExame> lista;
        if (!TfrmPesqExame::PesquisarExame(lista, p.SELECAOMULTIPLA))
            return false;
        // Reached only after a choice, so a cancelled search leaves the caller's list as it came.
        p.EXAMES.clear();
        for (const auto& e : std::as_const(lista))
            p.EXAMES << e.ParaMapa();
        return true;
    });
}

} // namespace qv::medicine
