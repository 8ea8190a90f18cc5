/*
 * Sets up four search dialogs on a common base form. Each constructor takes a dataset from a data
 * module and binds it to dsDados, and the three with a search button reopen that dataset with the
 * typed text as parameter. The series dialog has no search of its own: SelecionarSerie loads the
 * rows, shows the form and reads the chosen row. Form and caller work on the same module dataset,
 * so the current row is the result, and reopening the dataset elsewhere replaces what a form
 * shows.
 */
#include "finance/rps/pesquisas.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/session/sessao.h"
#include "finance/comum/cadastros.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"

#include <exception>

namespace nc = catalogo::ArqConsulta;
namespace ng = catalogo::ArqCadastroGeral;

// --- TfrmCidadeISSPesquisa -----------------------------------------------------------

TfrmCidadeISSPesquisa::TfrmCidadeISSPesquisa(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    using C = nc::cdsCidadeISS::Campo;
    // The walk-through tests wait for each dialog by its object name, so a rename here has to be
    // made there too.
    setObjectName(QStringLiteral("frmCidadeISSPesquisa"));
    SetCaption(QStringLiteral("Pesquisa - Cidade ISS"));
    cdsCidadeISS = nc::cdsCidadeISS::De(dmArqConsulta).get();
    dsDados->SetDataSet(cdsCidadeISS);
    // The kinds are offered; the search is by the name either way.
    cbxPesquisa->SetItems({QStringLiteral("Código"), QStringLiteral("Descrição")});
    // Index 1 is "Descrição", the entry that agrees with the name search the button runs.
    cbxPesquisa->SetItemIndex(1);
    grdDados->AddColumns({{C::MUNIBGE, QStringLiteral("IBGE"), 80}, {C::MUNESTADO, QStringLiteral("Estado"), 60},
        {C::MUNMUNICIPIO, QStringLiteral("Cidade"), 330}, {C::ISS, QStringLiteral("ISS %"), 80}});
    LigaBotao(btnPesquisar, this, &TfrmCidadeISSPesquisa::btnPesquisarClick);
}

void TfrmCidadeISSPesquisa::btnPesquisarClick()
{
    using P = nc::cdsCidadeISS::Param;
    // The text goes out as typed; matching part of a name is left to the query. The núcleo comes
    // from the session, so the user cannot pick another one here.
    qv::data::Reabre(cdsCidadeISS, {{P::NUCCODIGO, Sessao.NucCodigo}, {P::MUNMUNICIPIO, edtPesquisa->text()}});
}

// --- TfrmPesqCidadeIBGE --------------------------------------------------------------

TfrmPesqCidadeIBGE::TfrmPesqCidadeIBGE(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    using C = nc::cdsCidadeIBGE::Campo;
    setObjectName(QStringLiteral("frmPesqCidadeIBGE"));
    SetCaption(QStringLiteral("Pesquisa - Cidade IBGE"));
    cdsCidadeIBGE = nc::cdsCidadeIBGE::De(dmArqConsulta).get();
    dsDados->SetDataSet(cdsCidadeIBGE);
    cbxPesquisa->hide();
    grdDados->AddColumns({{C::MUNIBGE, QStringLiteral("Cod. IBGE"), 90},
        {C::MUNMUNICIPIO, QStringLiteral("Municipio"), 380}, {C::MUNESTADO, QStringLiteral("Estado"), 80}});
    LigaBotao(btnPesquisar, this, &TfrmPesqCidadeIBGE::btnPesquisarClick);
}

void TfrmPesqCidadeIBGE::btnPesquisarClick()
{
    // No núcleo is sent, unlike in the ISS city search: the IBGE list is common to all of them.
    qv::data::Reabre(cdsCidadeIBGE, {{nc::cdsCidadeIBGE::Param::MUNMUNICIPIO, edtPesquisa->text()}});
}

// --- TfrmPesqServicoNFSE -------------------------------------------------------------

TfrmPesqServicoNFSE::TfrmPesqServicoNFSE(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    using C = nc::cdsServicoNFSE::Campo;
    setObjectName(QStringLiteral("frmPesqServicoNFSE"));
    SetCaption(QStringLiteral("Pesquisa - Serviço da NFSE"));
    resize(760, 440);
    cdsServicoNFSE = nc::cdsServicoNFSE::De(dmArqConsulta).get();
    dsDados->SetDataSet(cdsServicoNFSE);
    cbxPesquisa->hide();
    grdDados->AddColumns(
        {{C::SERCODIGO, QStringLiteral("Código"), 70}, {C::SERDESCRICAO, QStringLiteral("Descrição"), 620}});
    LigaBotao(btnPesquisar, this, &TfrmPesqServicoNFSE::btnPesquisarClick);
}

void TfrmPesqServicoNFSE::btnPesquisarClick()
{
    using P = nc::cdsServicoNFSE::Param;
    // Must stay a named variable: a bare temporary would be destroyed before the query below runs.
    qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
    // The text is matched against the code and the description alike.
    const QString texto = edtPesquisa->text();
    qv::data::Reabre(
        cdsServicoNFSE, {{P::NUCCODIGO, Sessao.NucCodigo}, {P::SERCODIGO, texto}, {P::SERDESCRICAO, texto}});
}

// --- TfrmPesqSerieRPS ----------------------------------------------------------------

TfrmPesqSerieRPS::TfrmPesqSerieRPS(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    using C = ng::cdsNucRPSSerie::Campo;
    setObjectName(QStringLiteral("frmPesqSerieRPS"));
    SetCaption(QStringLiteral("Serie de RPS"));
    resize(480, 320);
    cdsNucRPSSerie = ng::cdsNucRPSSerie::De(dmArqCadastroGeral).get();
    dsDados->SetDataSet(cdsNucRPSSerie);
    // There is nothing to type, because the rows are loaded before this form is built.
    pnlTop->hide();
    grdDados->AddColumns({{C::SERTIPODOC, QStringLiteral("Tipo"), 140}, {C::RPSNUMERO, QStringLiteral("Número"), 110},
        {C::RPSSERIE, QStringLiteral("Série"), 140}});
}

// On false, pSerie may hold a message or its old value: passed in as "antes", it is still "antes"
// after a cancel. A caller has to compare or clear it beforehand to tell the two apart.
bool TfrmPesqSerieRPS::SelecionarSerie(int pNuCodigo, QString& pSerie)
{
    try {
        const auto series = ng::cdsNucRPSSerie::De(dmArqCadastroGeral);
        // Uses the núcleo given by the caller, not the session's. Reading before the form exists
        // lets an empty list return with a message and no window.
        qv::data::Reabre(series.get(), {{ng::cdsNucRPSSerie::Param::NUCCODIGO, pNuCodigo}});
        if (!qv::data::TemLinhas(series.get())) {
            pSerie = QStringLiteral("Não existe série de RPS configurada. Cadastre pelo menos uma série de RPS no "
                                    "cadastro do núcleo de serviços.");
            return false;
        }
        TfrmPesqSerieRPS tela(nullptr);
        // The rows are checked again after OK, since the field read below needs a current row.
        if (tela.ShowModal() != qv::ui::mrOk || !qv::data::TemLinhas(series.get()))
            return false;
        pSerie = series.RPSSERIE()->AsString();
        return true;
    } catch (const qv::sys::Error& e) {
        // Caught ahead of std::exception so that the error's own message is used.
        pSerie = e.message();
    } catch (const std::exception& e) {
        pSerie = QString::fromUtf8(e.what());
    }
    return false;
}
