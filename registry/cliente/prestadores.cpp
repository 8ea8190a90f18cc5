/*
 * Fills four tabs of the client registry with grids and buttons, and runs the dialogs that link
 * providers, exam prices and attendance posts to the current company. Tabs, handlers and dialogs
 * pass almost nothing to one another: they share the current row of client datasets held by two
 * data modules. A typical handler checks the company, opens the dataset if needed, puts a row into
 * insert or edit state, fills in the company code, and then shows a dialog bound to that same row.
 * Pick lists leave the choice as the current row of their own dataset, and the caller reads it
 * after the dialog closes. Attendance posts skip the edit dialog and are applied at once, while
 * external attendances are handed to another subsystem through a contract call.
 */
#include "registry/cliente/prestadores.h"
#include "platform/sys/clock.h"

#include "core/catalog/ArqConsulta.h"
#include "core/contratos/medicina.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/modulodados.h"
#include "core/forms/painelcampos.h"
#include "core/registro/telas.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/lightbox.h"
#include "platform/ui/pagecontrol.h"
#include "registry/catalog/ArqAdmCadEmpresa.h"
#include "registry/cliente/abaslista.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"
#include "registry/profissional/pesquisas.h"

#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

using qv::data::TClientDataSet;
using qv::data::TDataSource;
using qv::ui::mrCancel;
using qv::ui::mrOk;
using namespace qv::registry::cliente;
namespace nomesEmpresa = catalogo::ArqAdmCadEmpresa;
namespace nomesConsulta = catalogo::ArqConsulta;

namespace {

// Typed view over the module's one professional list. A new wrapper is built per call, but they
// share the same dataset, so its cursor and edit state are common to the tab and the dialog.
nomesEmpresa::cdsProfissional profissionais()
{
    return nomesEmpresa::cdsProfissional(dmArqAdmCadEmpresa->cdsProfissional);
}

nomesEmpresa::cdsEmpProExame proExames()
{
    return nomesEmpresa::cdsEmpProExame(dmArqAdmCadEmpresa->cdsEmpProExame);
}

nomesEmpresa::cdsEmpPAtendimento pAtendimentos()
{
    return nomesEmpresa::cdsEmpPAtendimento(dmArqAdmCadEmpresa->cdsEmpPAtendimento);
}

// Trims the text, so a name made of spaces counts as empty in the checks of the exam dialog.
QString textoPrestador(const qv::data::TField* campo)
{
    return campo->AsString().trimmed();
}

// The provider search; on OK with a provider chosen, its code and name go into
// the row of `ds`. True when one was chosen.
bool escolhePrestador(TClientDataSet* ds)
{
    TfrmPrestadorPesquisa frm;
    const int r = frm.ShowModal();
    // The search leaves its result in the query module, so the chosen provider is read from the
    // current row there and not from the dialog object.
    const auto p = nomesConsulta::cdsProfissional::De(dmArqConsulta);
    // OK alone is not enough: the search can be confirmed with an empty list, and there would then
    // be no row to copy from.
    if (r != mrOk || !TemLinhas(p))
        return false;
    // A row just started by Insert or Append is already in an editable state and must stay a new
    // one. Edit is called just for a row that is still being browsed.
    if (!Editando(ds))
        ds->Edit();
    // The provider list and the provider-exam list name the provider alike.
    ds->FieldByName(nomesEmpresa::cdsProfissional::Campo::PROCODIGO)->SetValue(p.PROCODIGO()->Value());
    ds->FieldByName(nomesEmpresa::cdsProfissional::Campo::PRONOME)->SetValue(p.PRONOME()->Value());
    return true;
}

// Creates a bound edit and places it in the grid at linha and coluna, spanning ocupa columns. The
// widget belongs to dono, so the caller keeps the returned pointer without deleting it.
qv::ui::TDBEdit* editPrestador(QWidget* dono, QGridLayout* g, const char* nome, TDataSource* fonte, QLatin1String campo,
    int linha, int coluna, int ocupa = 1)
{
    auto* e = new qv::ui::TDBEdit(dono);
    e->setObjectName(QLatin1String(nome));
    e->SetDataSource(fonte);
    e->SetDataField(campo);
    g->addWidget(e, linha, coluna, 1, ocupa);
    return e;
}

// A search button with an icon and no caption. The width limits keep it narrow beside the field it
// serves.
qv::ui::TcxButton* botaoPesquisa(QWidget* dono, const char* nome)
{
    auto* b = TfrmPadrao::BotaoPadrao(dono, nome, QString(), 1);
    b->setIcon(TfrmPadrao::imgPadrao16(1));
    b->setMinimumWidth(32);
    b->setMaximumWidth(36);
    return b;
}

} // namespace

// --- TfrmEmpProfissionalManut -------------------------------------------------------------

TfrmEmpProfissionalManut::TfrmEmpProfissionalManut(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqAdmCadEmpresa->dsProfissional, nullptr, Aviso::Informacao)
{
    using C = nomesEmpresa::cdsProfissional::Campo;
    setObjectName(QStringLiteral("frmEmpProfissionalManut"));
    SetCaption(QStringLiteral("Manutenção - Profissional de Empresa"));
    resize(520, 170);
    TDataSource* fonte = dsLinha;
    QWidget* campos = Panel2;
    auto* g = new QGridLayout(campos);
    g->setContentsMargins(10, 10, 10, 4);
    g->addWidget(new QLabel(QStringLiteral("Código"), campos), 0, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Profissional"), campos), 0, 2);
    edtProCodigo = editPrestador(campos, g, "edtProCodigo", fonte, C::PROCODIGO, 1, 0);
    edtProCodigo->setMaximumWidth(90);
    btnPesqProfissional = botaoPesquisa(campos, "btnPesqProfissional");
    g->addWidget(btnPesqProfissional, 1, 1);
    edtProNome = editPrestador(campos, g, "edtProNome", fonte, C::PRONOME, 1, 2);
    // The name is filled in by the provider search together with the code, so it is shown here but
    // cannot be typed.
    edtProNome->setReadOnly(true);
    chkExibeSite = new qv::ui::TDBCheckBox(QStringLiteral("Exibir no Portal WEB"), campos);
    chkExibeSite->setObjectName(QStringLiteral("chkExibeSite"));
    chkExibeSite->SetDataSource(fonte);
    chkExibeSite->SetDataField(C::EPSEXIBESITE);
    // Ticked is stored as "1" and unticked as "0". The 0 that btnIncPrestadorClick writes into a
    // new row therefore shows as an unticked box.
    chkExibeSite->SetValues(QStringLiteral("1"), QStringLiteral("0"));
    g->addWidget(chkExibeSite, 2, 0, 1, 3);
    g->setColumnStretch(2, 1);
    g->setRowStretch(3, 1);
    LigaBotao(btnPesqProfissional, this, &TfrmEmpProfissionalManut::btnPesqProfissionalClick);
    // Both requirements point at edtProCodigo, because the name box is read-only and the user
    // could not correct anything there.
    Exige({{C::PROCODIGO, QStringLiteral("Profissional Inválido!"), edtProCodigo},
        {C::PRONOME, QStringLiteral("Profissional Inválido!"), edtProCodigo}});
    // Enter arrives without a key value, so character 13 is made up here to pass the test at the
    // top of edtProCodigoKeyPress.
    AoEnter(edtProCodigo, [this] {
        QChar k(13);
        edtProCodigoKeyPress(edtProCodigo, k);
    });
}

void TfrmEmpProfissionalManut::btnPesqProfissionalClick(QObject*)
{
    // The focus moves on just when a provider was chosen. After a cancelled search the row and the
    // focus stay as they were.
    if (escolhePrestador(profissionais()))
        chkExibeSite->setFocus(Qt::OtherFocusReason);
}

// Enter in the code box offers to save. A yes goes through btnGravarClick, the same handler as the
// save button, so the two ways of saving cannot drift apart.
void TfrmEmpProfissionalManut::edtProCodigoKeyPress(QObject*, QChar& key)
{
    if (key != QChar(13))
        return;
    if (MsgConfirma(QStringLiteral("Deseja gravar os dados?"), QStringLiteral("Atenção")))
        btnGravarClick(btnGravar);
}

// --- TfrmEmpProExameManut -----------------------------------------------------------------

TfrmEmpProExameManut::TfrmEmpProExameManut(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqAdmCadEmpresa->dsEmpProExame, nullptr, Aviso::Informacao)
{
    using C = nomesEmpresa::cdsEmpProExame::Campo;
    setObjectName(QStringLiteral("frmEmpProExameManut"));
    SetCaption(QStringLiteral("Manutenção - Exames do Prestador na Empresa"));
    resize(560, 230);
    TDataSource* fonte = dmArqAdmCadEmpresa->dsEmpProExame;
    auto* g = new QGridLayout(Panel2);
    g->setContentsMargins(10, 10, 10, 4);
    g->addWidget(new QLabel(QStringLiteral("Prestador"), Panel2), 0, 0, 1, 2);
    edtProNome = editPrestador(Panel2, g, "edtProNome", fonte, C::PRONOME, 1, 0);
    // Provider and exam names are disabled and get their values from the two searches, which write
    // the matching codes into the row along with the names. Typing here would separate a name from
    // its code.
    edtProNome->setEnabled(false);
    btnPesqProfissional = botaoPesquisa(Panel2, "btnPesqProfissional");
    g->addWidget(btnPesqProfissional, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Exame"), Panel2), 2, 0, 1, 2);
    edtExaNome = editPrestador(Panel2, g, "edtExaNome", fonte, C::EXANOMECOMERCIAL, 3, 0);
    edtExaNome->setEnabled(false);
    btnPesqExame = botaoPesquisa(Panel2, "btnPesqExame");
    g->addWidget(btnPesqExame, 3, 1);
    auto* valores = new QWidget(Panel2);
    auto* gv = new QGridLayout(valores);
    gv->setContentsMargins(0, 0, 0, 0);
    gv->addWidget(new QLabel(QStringLiteral("Valor"), valores), 0, 0);
    gv->addWidget(new QLabel(QStringLiteral("Valor por funcionário"), valores), 0, 2);
    edtExaValor = editPrestador(valores, gv, "edtExaValor", fonte, C::EXAVALOR, 1, 0);
    chkCoordenador = new qv::ui::TDBCheckBox(QStringLiteral("Coordenador"), valores);
    chkCoordenador->setObjectName(QStringLiteral("chkCoordenador"));
    chkCoordenador->SetDataSource(fonte);
    chkCoordenador->SetDataField(C::EPECOORDENADOR);
    chkCoordenador->SetValues(QStringLiteral("1"), QStringLiteral("0"));
    gv->addWidget(chkCoordenador, 1, 1);
    edtValorFuncionario = editPrestador(valores, gv, "edtValorFuncionario", fonte, C::EPEVALORFUNCOORDENADOR, 1, 2);
    g->addWidget(valores, 4, 0, 1, 2);
    g->setRowStretch(5, 1);
    g->setColumnStretch(0, 1);
    TfrmPadrao::LigaBotao(btnPesqProfissional, this, &TfrmEmpProExameManut::btnPesqProfissionalClick);
    TfrmPadrao::LigaBotao(btnPesqExame, this, &TfrmEmpProExameManut::btnPesqExameClick);
}

// Works on the exam-price row, not on the professional list. escolhePrestador can serve both
// datasets because it finds the fields by name.
void TfrmEmpProExameManut::btnPesqProfissionalClick(QObject*)
{
    if (escolhePrestador(proExames()))
        btnPesqExame->setFocus(Qt::OtherFocusReason);
}

// Picks an exam among those of the provider already in the row. The provider must come first,
// since its code is the filter of the exam query.
void TfrmEmpProExameManut::btnPesqExameClick(QObject*)
{
    const auto ds = proExames();
    if (textoPrestador(ds.PRONOME()).isEmpty()) {
        MsgInformacao(QStringLiteral("Informe um Prestador antes de selecionar o exame"));
        btnPesqProfissional->setFocus(Qt::OtherFocusReason);
        return;
    }
    TfrmProExamePesquisa frm;
    // Must be set before ShowModal: FormShow reads pProCodigo when it opens the query, and the
    // default of 0 would be used otherwise.
    frm.pProCodigo = ds.PROCODIGO()->AsInteger();
    const int r = frm.ShowModal();
    const auto x = nomesConsulta::cdsPesqProExame::De(dmArqConsulta);
    if (r != mrOk || !TemLinhas(x))
        return;
    if (!Editando(ds))
        ds->Edit();
    // The code and both names are copied together so that they describe the same exam. The
    // technical name has no box in this dialog but still has to follow the code.
    ds.EXACODIGO()->SetValue(x.EXACODIGO()->Value());
    ds.EXANOMECOMERCIAL()->SetValue(x.EXANOMECOMERCIAL()->Value());
    ds.EXANOMETECNICO()->SetValue(x.EXANOMETECNICO()->Value());
    edtExaValor->setFocus(Qt::OtherFocusReason);
}

// Checks the row rather than the boxes, and pairs each failure with the control that can cure it:
// the search buttons for the disabled names, the edit for the price. Only a null price is refused,
// so an exam with the value 0 passes.
bool TfrmEmpProExameManut::Valida()
{
    const auto ds = proExames();
    return Confere({
        {textoPrestador(ds.PRONOME()).isEmpty(), QStringLiteral("Informe um Prestador"), btnPesqProfissional},
        {textoPrestador(ds.EXANOMECOMERCIAL()).isEmpty(), QStringLiteral("Informe um Exame"), btnPesqExame},
        {ds.EXAVALOR()->IsNull(), QStringLiteral("Informe um valor para o Exame"), edtExaValor},
    });
}

// --- the pick lists --------------------------------------------------------------------------

TfrmProExamePesquisa::TfrmProExamePesquisa(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    using C = nomesConsulta::cdsPesqProExame::Campo;
    setObjectName(QStringLiteral("frmProExamePesquisa"));
    SetCaption(QStringLiteral("Pesquisa - Exames do Prestador"));
    pnlTop->hide();
    // Binds the grid to the query module's shared dataset. Opening it waits for FormShow, because
    // the provider is not yet known in the constructor.
    dsDados->SetDataSet(nomesConsulta::cdsPesqProExame::De(dmArqConsulta));
    grdDados->AddColumn(C::EXANOMECOMERCIAL, QStringLiteral("Exame"), 400);
}

void TfrmProExamePesquisa::FormShow(QObject* sender)
{
    // The base class prepares the form first. The query is then closed, given the provider and
    // opened again, so that rows fetched for a previous provider are not shown for this one.
    TfrmPadraoPesquisa::FormShow(sender);
    const nomesConsulta::cdsPesqProExame ds(dsDados->DataSet());
    ds->Close();
    ds.Params().PROCODIGO().SetValue(pProCodigo);
    ds->Open();
    ds->First();
}

TfrmPAtendimentoConsulta::TfrmPAtendimentoConsulta(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    using C = nomesConsulta::cdsPAtendimento::Campo;
    setObjectName(QStringLiteral("frmPAtendimentoConsulta"));
    SetCaption(QStringLiteral("Consulta - Posto de Atendimento"));
    pnlTop->hide();
    // The dialog does not open this dataset itself. incluiPAtendimento sets the parameter and
    // opens it before the dialog is created.
    dsDados->SetDataSet(nomesConsulta::cdsPAtendimento::De(dmArqConsulta));
    grdDados->AddColumn(C::PATNOME, QStringLiteral("Posto de Atendimento"), 400);
}

// --- the tabs -----------------------------------------------------------------------------

TClientePrestadores::TClientePrestadores(TContextoCliente* form, qv::ui::TTabSheet* tsPrestadores,
    qv::ui::TTabSheet* tsPrestadorExame, qv::ui::TTabSheet* tsPAtendimento, qv::ui::TTabSheet* tsAtendExternos)
    : QObject(form->Dono()), form_(form)
{
    using P = nomesEmpresa::cdsProfissional::Campo;
    using X = nomesEmpresa::cdsEmpProExame::Campo;
    using A = nomesEmpresa::cdsEmpPAtendimento::Campo;
    using E = nomesConsulta::cdsAtendimentoExterno::Campo;
    setObjectName(QStringLiteral("abaPrestadores"));
    // Builds a button and adds it at the end of the tab's button row, so the order of the calls is
    // the order on screen. A negative imagem leaves the button without an icon.
    auto botao = [](const TAbaLista& aba, const char* nome, const QString& caption, int tag, int imagem) {
        auto* b = TfrmPadrao::BotaoPadrao(aba.pnlBotoes, nome, caption, tag);
        if (imagem >= 0)
            b->setIcon(TfrmPadrao::imgPadrao16(imagem));
        aba.botoes->addWidget(b);
        return b;
    };
    // Adds the signature button at position 0, ahead of the others whenever it is created. The
    // click handler captures ds by value, because it runs long after this constructor's locals are
    // gone.
    auto assinatura = [](const TAbaLista& aba, const char* nome, auto ds) {
        auto* b = TfrmPadrao::BotaoPadrao(aba.pnlBotoes, nome, QStringLiteral("Assinatura"), 1);
        aba.botoes->insertWidget(0, b);
        // On an empty list there is no row whose signature could be shown, so the click does
        // nothing.
        TfrmPadrao::LigaBotao(b, b, [ds] {
            if (TemLinhas(ds))
                MostraAssinatura(AssinaturaDaLinha(ds));
        });
        return b;
    };

    // "Prestadores"
    TAbaLista p = MontaAbaLista(tsPrestadores, "grdPrestadores", dmArqAdmCadEmpresa->dsProfissional);
    grdPrestadores = p.grade;
    grdPrestadores->AddColumn(P::PROCODIGO, QStringLiteral("Código"), 80);
    grdPrestadores->AddColumn(P::PRONOME, QStringLiteral("Profissional"), 500);
    btnLerAssinaPrestadores = assinatura(p, "btnLerAssinaPrestadores", profissionais());
    btnIncPrestador = botao(p, "btnIncPrestador", QStringLiteral("Novo"), 3001006, 0);
    btnAltPrestador = botao(p, "btnAltPrestador", QStringLiteral("Editar"), 3001006, 2);
    btnExcPrestador = botao(p, "btnExcPrestador", QStringLiteral("Excluir"), 3001006, 3);
    TfrmPadrao::LigaBotao(btnIncPrestador, this, &TClientePrestadores::btnIncPrestadorClick);
    TfrmPadrao::LigaBotao(btnAltPrestador, this, &TClientePrestadores::btnAltPrestadorClick);
    TfrmPadrao::LigaBotao(btnExcPrestador, this, &TClientePrestadores::btnExcPrestadorClick);
    AoMostrar(form, tsPrestadores, &p, [this] { tsPrestadoresShow(); });

    // "Prestador <> Exame"
    TAbaLista x = MontaAbaLista(tsPrestadorExame, "grdExamePrestador", dmArqAdmCadEmpresa->dsEmpProExame);
    grdExamePrestador = x.grade;
    {
        // This column is described through a TGridColumn because it has to be added hidden, which
        // the short form with field, caption and width does not express.
        qv::ui::TGridColumn c;
        c.FieldName = X::PRONOME;
        c.Caption = QStringLiteral("Prestador");
        c.Visible = false;
        grdExamePrestador->AddColumn(c);
    }
    grdExamePrestador->AddColumn(X::EXANOMECOMERCIAL, QStringLiteral("Exame"), 320);
    grdExamePrestador->AddColumn(X::EXAVALOR, QStringLiteral("Valor Cliente"), 120);
    grdExamePrestador->AddColumn(X::VALORTABELA, QStringLiteral("Valor Tabela"), 120);
    const int coordenador = grdExamePrestador->AddCheckColumn(
        X::EPECOORDENADOR, QStringLiteral("Coordenador"), QStringLiteral("1"), QStringLiteral("0"));
    // AddCheckColumn returns the column's index, which is used to set the width afterwards.
    // UpdateColumns follows because the column was changed directly in the grid's list.
    grdExamePrestador->Column(coordenador).Width = 100;
    grdExamePrestador->UpdateColumns();
    grdExamePrestador->AddColumn(X::EPEVALORFUNCOORDENADOR, QStringLiteral("Valor por Funcionário"), 150);
    btnIncProExame = botao(x, "btnIncProExame", QStringLiteral("Novo"), 3001002, 0);
    btnAltProExame = botao(x, "btnAltProExame", QStringLiteral("Editar"), 3001002, 2);
    btnExcProExame = botao(x, "btnExcProExame", QStringLiteral("Excluir"), 3001002, 3);
    TfrmPadrao::LigaBotao(btnIncProExame, this, &TClientePrestadores::btnIncProExameClick);
    TfrmPadrao::LigaBotao(btnAltProExame, this, &TClientePrestadores::btnAltProExameClick);
    TfrmPadrao::LigaBotao(btnExcProExame, this, &TClientePrestadores::btnExcProExameClick);
    AoMostrar(form, tsPrestadorExame, &x, [this] { tsExamePrestadorShow(); });

    // "Posto de Atendimento"
    TAbaLista a = MontaAbaLista(tsPAtendimento, "grdPAtendimento", dmArqAdmCadEmpresa->dsEmpPAtendimento);
    grdPAtendimento = a.grade;
    grdPAtendimento->AddColumn(A::PATCODIGO, QStringLiteral("Código"), 80);
    grdPAtendimento->AddColumn(A::PATNOME, QStringLiteral("Posto"), 400);
    btnLerAssinaPAtendimento = assinatura(a, "btnLerAssinaPAtendimento", pAtendimentos());
    btnIncPAtendimento = botao(a, "btnIncPAtendimento", QStringLiteral("Novo"), 3001012, 0);
    btnExcPAtendimento = botao(a, "btnExcPAtendimento", QStringLiteral("Excluir"), 3001012, 3);
    TfrmPadrao::LigaBotao(btnIncPAtendimento, this, &TClientePrestadores::btnIncPAtendimentoClick);
    TfrmPadrao::LigaBotao(btnExcPAtendimento, this, &TClientePrestadores::btnExcPAtendimentoClick);
    AoMostrar(form, tsPAtendimento, &a, [this] { tsPostoAtendimentoShow(); });

    // "Atendimentos Externos"
    TAbaLista e = MontaAbaLista(
        tsAtendExternos, "grdAtendimentoExterno", dmArqConsulta->DataSource(QStringLiteral("dsAtendimentoExterno")));
    // Unlike the other three tabs, this one lists a dataset of the query module, whose data source
    // is looked up by name.
    grdAtendimentoExterno = e.grade;
    grdAtendimentoExterno->AddColumn(E::EXTDATAREALIZACAO, QStringLiteral("Data de realização"), 160);
    grdAtendimentoExterno->AddColumn(E::EXTDATAVALIDADE, QStringLiteral("Data de validade"), 160);
    grdAtendimentoExterno->AddColumn(E::STATUS, QStringLiteral("Status"), 120);
    // The object names of these three buttons differ from the member names, so code that finds
    // widgets by object name must use the string given here.
    btnNovoAtendimento = botao(e, "btnIncAtendimentoExterno", QStringLiteral("Novo"), 3001002, 0);
    btnEditarAtendimento = botao(e, "btnAltAtendimentoExterno", QStringLiteral("Editar"), 3001002, 2);
    btnExcAtendimento = botao(e, "btnExcAtendimentoExterno", QStringLiteral("Excluir"), 3001002, 3);
    TfrmPadrao::LigaBotao(btnNovoAtendimento, this, &TClientePrestadores::btnNovoAtendimentoClick);
    TfrmPadrao::LigaBotao(btnEditarAtendimento, this, &TClientePrestadores::btnEditarAtendimentoClick);
    TfrmPadrao::LigaBotao(btnExcAtendimento, this, &TClientePrestadores::btnExcAtendimentoClick);
    AoMostrar(form, tsAtendExternos, &e, [this] { tsExternoShow(); });
}

// --- professionals of the company ---------------------------------------------------------

void TClientePrestadores::tsPrestadoresShow()
{
    AbreDaEmpresa(profissionais());
}

void TClientePrestadores::btnIncPrestadorClick(QObject*)
{
    // The conditions are tested from left to right and stop at the first that fails, so the later
    // checks are not run. The company must be saved first because the new row carries its code.
    if (!form_->EmpresaGravada()
        || !form_->ValidaServico({QStringLiteral("M"), QStringLiteral("S"), QStringLiteral("A")})
        || !form_->EmpresaAtiva())
        return;
    const auto ds = profissionais();
    // The list may still be closed if its tab has not loaded it, and a closed dataset cannot take
    // an insert.
    if (!ds->Active())
        AbreDaEmpresa(ds);
    ds->Insert();
    // The key and the default go in before the dialog opens, since the dialog has no box for the
    // company code and just edits the current row.
    ds.EMPCODIGO()->SetAsInteger(CodigoEmpresa());
    ds.EPSEXIBESITE()->SetAsInteger(0);
    TfrmEmpProfissionalManut frm(nullptr);
    frm.LightBox();
}

void TClientePrestadores::btnAltPrestadorClick(QObject*)
{
    if (!form_->EmpresaAtiva())
        return;
    const auto ds = profissionais();
    // An empty list has no link to edit (editing it would start a new one).
    if (!TemLinhas(ds)) {
        MsgInformacao(QStringLiteral("Sem registro para Editar"));
        return;
    }
    ds->Edit();
    TfrmEmpProfissionalManut frm(nullptr);
    frm.LightBox();
}

void TClientePrestadores::btnExcPrestadorClick(QObject*)
{
    if (!form_->EmpresaAtiva(true))
        return;
    const auto ds = profissionais();
    // With an empty list the first test already ends the handler, so no confirmation is asked for
    // a row that does not exist.
    if (!TemLinhas(ds) || !MsgConfirma(QStringLiteral("Confirma a exclusão do profissional?")))
        return;
    TAbaLista::AplicaExclusao(ds);
}

// --- provider exam prices -----------------------------------------------------------------

void TClientePrestadores::tsExamePrestadorShow()
{
    AbreDaEmpresa(proExames());
}

void TClientePrestadores::btnIncProExameClick(QObject*)
{
    if (!form_->EmpresaGravada() || !form_->EmpresaAtiva())
        return;
    const auto ds = proExames();
    if (!ds->Active())
        AbreDaEmpresa(ds);
    ds->Append();
    // Links the new price to the company. Provider, exam and value are left for the dialog, whose
    // Valida asks for them.
    ds.EMPCODIGO()->SetAsInteger(CodigoEmpresa());
    TfrmEmpProExameManut frm(form_->Dono());
    frm.ShowModal();
}

void TClientePrestadores::btnAltProExameClick(QObject*)
{
    if (!form_->EmpresaAtiva())
        return;
    const auto ds = proExames();
    // Without this check Edit would be called with no price row to work on.
    if (!TemLinhas(ds)) {
        MsgInformacao(QStringLiteral("Sem registo para Editar"));
        return;
    }
    ds->Edit();
    TfrmEmpProExameManut frm(form_->Dono());
    frm.ShowModal();
}

void TClientePrestadores::btnExcProExameClick(QObject*)
{
    if (!form_->EmpresaAtiva(true))
        return;
    const auto ds = proExames();
    if (!TemLinhas(ds)) {
        MsgInformacao(QStringLiteral("Sem registro para Excluir"));
        return;
    }
    TAbaLista::AplicaExclusao(ds);
}

// --- attendance posts of the company ---------------------------------------------------------

void TClientePrestadores::tsPostoAtendimentoShow()
{
    AbreDaEmpresa(pAtendimentos());
}

// Builds the text from the kind of error and, on a second line, its message. EReconcileError is
// tested first, so an error matching both kinds gets that name. An EDatabaseError with the message
// "x" gives " Erro do Tipo EDatabaseError", a line break and "x"; a blank message leaves just the
// first line.
QString TClientePrestadores::TextoErro(const std::exception& e)
{
    QString classe = QStringLiteral("Exception");
    if (dynamic_cast<const qv::data::EReconcileError*>(&e))
        classe = QStringLiteral("EReconcileError");
    else if (dynamic_cast<const qv::data::EDatabaseError*>(&e))
        classe = QStringLiteral("EDatabaseError");
    QString texto = QStringLiteral(" Erro do Tipo ") + classe;
    // What went wrong, too: the kind alone tells the user nothing to act on.
    const auto* erro = dynamic_cast<const qv::sys::Error*>(&e);
    // The library's own errors carry their text as a QString. Others offer just the bytes of
    // what(), which are decoded with the local 8-bit encoding.
    const QString mensagem = erro ? erro->message() : QString::fromLocal8Bit(e.what());
    if (!mensagem.trimmed().isEmpty())
        texto += QStringLiteral("\r\n") + mensagem;
    return texto;
}

void TClientePrestadores::btnIncPAtendimentoClick(QObject*)
{
    if (!form_->EmpresaGravada())
        return;
    try {
        incluiPAtendimento();
    } catch (const std::exception& e) {
        // An abort is not a failure to report, so it is passed on to the caller and no message box
        // appears.
        const auto* erro = dynamic_cast<const qv::sys::Error*>(&e);
        if (erro && erro->isAbort())
            throw;
        // The half-made link is dropped before the message is shown, so the list behind the box no
        // longer holds it.
        TAbaLista::Descarta(pAtendimentos());
        MensagemErro(TextoErro(e), QStringLiteral("Atenção"));
    }
}

// Lets the user pick a post, refuses one the company already has, and otherwise inserts and
// applies the link straight away. Exceptions are left to btnIncPAtendimentoClick, which discards
// the row and shows the text.
void TClientePrestadores::incluiPAtendimento()
{
    const auto lista = nomesConsulta::cdsPAtendimento::De(dmArqConsulta);
    // Closing first makes the query run again with the session's NucCodigo, instead of keeping
    // rows from an earlier opening.
    lista->Close();
    lista.Params().NUCCODIGO().SetValue(Sessao.NucCodigo);
    lista->Open();
    int r = mrCancel;
    {
        // The inner block destroys the dialog before the list is examined; r is declared outside
        // it so that the result survives.
        TfrmPAtendimentoConsulta frm(nullptr);
        r = frm.LightBox();
    }
    if (r != mrOk || !TemLinhas(lista))
        return;
    const auto ds = pAtendimentos();
    // The duplicate test below needs the company's list loaded, otherwise an existing link would
    // go unnoticed.
    if (!ds->Active())
        AbreDaEmpresa(ds);
    const QVariant posto = lista.PATCODIGO()->Value();
    bool existe = false;
    // Rows are numbered from 1 and the loop stops at the first match. With posts 4, 7 and 9 and a
    // choice of 7, row 1 leaves existe false, row 2 sets it, and row 3 is not read. An empty list
    // gives no pass at all, so the post is accepted.
    for (int i = 1; i <= ds->RecordCount() && !existe; ++i)
        ds->ReadRow(i, [&] { existe = ds.PATCODIGO()->Value() == posto; });
    if (existe) {
        MsgInformacao(QStringLiteral("Posto de Atendimento já cadastrado na Empresa. Verifique !"));
        return;
    }
    ds->Insert();
    ds.EMPCODIGO()->SetAsInteger(CodigoEmpresa());
    ds.PATCODIGO()->SetValue(lista.PATCODIGO()->Value());
    ds.PATNOME()->SetValue(lista.PATNOME()->Value());
    ds.PATATIVO()->SetValue(lista.PATATIVO()->Value());
    // If the apply does not succeed, the inserted row is discarded, so that the grid does not show
    // a link that was not stored.
    if (!TAbaLista::Aplica(ds))
        TAbaLista::Descarta(ds);
}

void TClientePrestadores::btnExcPAtendimentoClick(QObject*)
{
    const auto ds = pAtendimentos();
    if (!TemLinhas(ds) || !MsgConfirma(QStringLiteral("Deseja Excluir o Posto de Atendimento da Empresa?")))
        return;
    TAbaLista::AplicaExclusao(ds);
}

// --- external attendances -----------------------------------------------------------------

void TClientePrestadores::tsExternoShow()
{
    AbreDaEmpresa(nomesConsulta::cdsAtendimentoExterno::De(dmArqConsulta));
}

namespace {

// The external-attendance dialog of the medicine subsystem, by name: the dates
// it proposes and the company in, the dataset applied by the dialog itself.
void atendimentoExterno(const QDate& realizacao, const QDate& validade, bool edicao)
{
    TClientDataSet* ds = nomesConsulta::cdsAtendimentoExterno::De(dmArqConsulta);
    qv::contratos::medicina::AtendimentoExterno atendimento;
    // The contract object carries the input of the call: company, the two dates, and whether a
    // current row is being edited. The caller decides the dates, so the same function serves a new
    // attendance and an existing one.
    atendimento.EMPCODIGO = CodigoEmpresa();
    atendimento.EXTDATAREALIZACAO = realizacao;
    atendimento.EXTDATAVALIDADE = validade;
    atendimento.EDICAO = edicao;
    qv::contratos::Chama(atendimento);
    // Whatever the dialog left unsaved is not kept.
    if (Editando(ds))
        ds->Cancel();
}

} // namespace

void TClientePrestadores::btnNovoAtendimentoClick(QObject*)
{
    const QDate hoje = qv::sys::Clock::today();
    // Proposes today and 365 days later, which is not always the same calendar day: 10 March 2023
    // gives 9 March 2024, because 29 February lies between. The row is not inserted here, unlike
    // the edit handler, which prepares its row first.
    atendimentoExterno(hoje, hoje.addDays(365), false);
}

void TClientePrestadores::btnEditarAtendimentoClick(QObject*)
{
    const auto ds = nomesConsulta::cdsAtendimentoExterno::De(dmArqConsulta);
    if (!TemLinhas(ds)) {
        MsgInformacao(QStringLiteral("Sem registro para Editar"));
        return;
    }
    // The row enters edit state before the dialog is called. If it is still being edited
    // afterwards, atendimentoExterno cancels it, so closing without saving restores the old
    // values.
    ds->Edit();
    atendimentoExterno(ds.EXTDATAREALIZACAO()->AsDate(), ds.EXTDATAVALIDADE()->AsDate(), true);
}

void TClientePrestadores::btnExcAtendimentoClick(QObject*)
{
    TClientDataSet* ds = nomesConsulta::cdsAtendimentoExterno::De(dmArqConsulta);
    // Nothing to ask about on an empty list.
    if (!TemLinhas(ds)) {
        MsgInformacao(QStringLiteral("Sem registro para Excluir"));
        return;
    }
    if (!MsgConfirma(QStringLiteral("Deseja excluir o atendimento externo?")))
        return;
    // This removes the row from the client dataset alone; the server hears of it when Aplica runs
    // below, which is why a refusal has to be undone.
    ds->Delete();
    // The query module shows no refusal of its own: the server's text is shown
    // here, and the attendance comes back to the list.
    auto anterior = ds->OnReconcileError;
    // A handler already set is respected, and the shared one is put in just when there is none. It
    // has to be in place before Aplica, which is where a refusal would be reported.
    if (!anterior)
        ds->OnReconcileError = &TModuloDados::DataSetReconcileError;
    // Whatever the apply gives, the dataset keeps its own refusal handler and
    // a refused deletion does not stay pending.
    auto fim = qScopeGuard([ds, anterior] {
        // Runs when Aplica returns false and also when it throws. Without it the temporary handler
        // would stay on a dataset that outlives this click.
        ds->OnReconcileError = anterior;
        TAbaLista::Descarta(ds);
    });
    if (TAbaLista::Aplica(ds)) {
        // After a successful apply there is nothing to discard, so the guard is switched off. That
        // also skips its restoring of the handler, which is therefore done by hand on the next
        // line.
        fim.dismiss();
        ds->OnReconcileError = anterior;
    }
}

#include "moc_prestadores.cpp"
