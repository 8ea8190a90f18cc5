/*
 * Keeps the links between a customer's companies and the providers that may work on their data:
 * one screen filters and lists the rows, one dialog creates or edits them. Both work on the same
 * cdsIntegraCliente, and its state tells the dialog what to do: Edit changes the current row, any
 * other state creates rows. The companies for new rows travel as marks in cdsEmpresa, read once to
 * fill the dialog's box and again on saving. The caller must therefore bring cdsIntegraCliente
 * into the right state before showing the dialog, and reruns the query after an OK.
 */
#include "registry/prestador/integracao.h"
#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"

#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/registro/telas.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/lightbox.h"
#include "registry/profissional/comum.h"
#include "registry/profissional/pesquisas.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace qv::ui;
using qv::data::TClientDataSet;
using namespace qv::registry;
namespace consultaIntegracao = catalogo::ArqConsulta;
namespace cadastroIntegracao = catalogo::ArqCadastroGeral;

namespace {

// The set shared by the list and the dialog, looked up in the data module on each call. An edit
// begun by the list is seen by the dialog, which is how the dialog learns whether it edits or
// creates.
TClientDataSet* integracoes()
{
    return dmArqCadastroGeral->DataSet(QStringLiteral("cdsIntegraCliente"));
}

TClientDataSet* empresas()
{
    return dmArqConsulta->DataSet(QStringLiteral("cdsEmpresa"));
}

const QString kMarcadas = QStringLiteral("SELECIONA = 'S'");

// The integrated provider picked into the destination filter; false when none was.
bool escolheDestinoIntegracao(TFiltroCodigo* destino)
{
    QString nome;
    int codigo = 0;
    if (!qv::registry::PesquisaDestinoIntegracao(nome, codigo))
        return false;
    destino->Define(nome, codigo);
    return true;
}

} // namespace

namespace qv::registry {

bool PesquisaDestinoIntegracao(QString& nome, int& cliCodigo)
{
    TfrmProfPesquisa frm;
    frm.tpBusca = 1;
    const consultaIntegracao::cdsProfissionalPesq ds(frm.dsDados->DataSet());
    // An OK on a closed or empty list counts as no choice. The output arguments are written below
    // this test, so they keep the caller's values on false.
    if (frm.ShowModal() != mrOk || !ds->Active() || ds->IsEmpty())
        return false;
    nome = ds.PRONOME()->AsString();
    cliCodigo = ds.CLICODIGOINTEGRA()->AsInteger();
    return true;
}

bool PesquisaEmpresaIntegracao(bool multipla)
{
    // The screen is created by its class name, so no header of it is needed here. The choice is
    // not returned: the caller reads it from cdsEmpresa once this gives true.
    const QString classe = QStringLiteral("TfrmEmpresaPesquisa");
    if (!qv::core::TelaRegistrada(classe)) {
        MsgInformacao(QStringLiteral("A pesquisa de empresas ainda não está disponível nesta versão."));
        return false;
    }
    std::unique_ptr<QDialog> dlg = qv::core::CriaTela(classe);
    dlg->setProperty("pMultiSelect", multipla);
    auto* form = qobject_cast<TForm*>(dlg.get());
    // A TForm gives its own modal result; for a plain dialog Accepted becomes mrOk and any other
    // outcome mrCancel, so that one comparison serves both.
    const int mr = form ? form->ShowModal() : (dlg->exec() == QDialog::Accepted ? mrOk : mrCancel);
    return mr == mrOk;
}

} // namespace qv::registry

// --- TFiltroCodigo -----------------------------------------------------------------------

TFiltroCodigo::TFiltroCodigo(QWidget* parent, bool limpar) : QWidget(parent)
{
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    edtTexto = new TEdit(this);
    edtTexto->setObjectName(QStringLiteral("edtTexto"));
    edtTexto->setReadOnly(true);
    l->addWidget(edtTexto, 1);
    btnPesquisa = new TcxButton(this);
    btnPesquisa->setObjectName(QStringLiteral("btnPesquisa"));
    btnPesquisa->setText(QStringLiteral("..."));
    btnPesquisa->setFixedWidth(32); // a pick button, not a command
    qv::ui::SetTag(btnPesquisa, 1);
    l->addWidget(btnPesquisa);
    // Without the clear button btnLimpar stays null, so code that uses it must know how the box
    // was built. The maintenance dialog builds its boxes this way, as both values are required
    // there.
    if (limpar) {
        btnLimpar = new TcxButton(this);
        btnLimpar->setObjectName(QStringLiteral("btnLimpar"));
        btnLimpar->setText(QStringLiteral("x"));
        btnLimpar->setFixedWidth(32);
        btnLimpar->setToolTip(QStringLiteral("Limpar"));
        qv::ui::SetTag(btnLimpar, 1);
        l->addWidget(btnLimpar);
        connect(btnLimpar, &QPushButton::clicked, this, [this] { Limpa(); });
    }
}

// Text and code must be set as a pair: the filters send Codigo, while the dialog's validation
// looks at the text. Limpa passes an empty text and 0.
void TFiltroCodigo::Define(const QString& texto, int codigo)
{
    edtTexto->SetText(texto);
    Codigo = codigo;
}

QString TFiltroCodigo::Texto() const
{
    return edtTexto->Text();
}

// --- TfrmIntegracaoGerenciar ----------------------------------------------------------------

TfrmIntegracaoGerenciar::TfrmIntegracaoGerenciar(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmIntegracaoGerenciar"));
    setWindowTitle(QStringLiteral("Gerenciamento de Integrações"));
    resize(900, 520);
    dsIntegraCliente = new qv::data::TDataSource(this);
    dsIntegraCliente->SetDataSet(integracoes());
    auto* lay = new QVBoxLayout(this);
    auto* filtros = new QHBoxLayout;
    edtEmpresa = new TFiltroCodigo(this, true);
    edtEmpresa->setObjectName(QStringLiteral("edtEmpresa"));
    edtDestino = new TFiltroCodigo(this, true);
    edtDestino->setObjectName(QStringLiteral("edtDestino"));
    auto rotulado = [this](const QString& rotulo, QWidget* w) {
        auto* box = new QWidget(this);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(new QLabel(rotulo, box));
        v->addWidget(w);
        return box;
    };
    filtros->addWidget(rotulado(QStringLiteral("Empresa"), edtEmpresa), 1);
    filtros->addWidget(rotulado(QStringLiteral("Prestador - Destino da Integração"), edtDestino), 1);
    btnPesquisar = Botao(
        this, "btnPesquisar", QStringLiteral("Pesquisar"), 1, &TfrmIntegracaoGerenciar::btnPesquisarClick, {}, false);
    btnPesquisar->setIcon(imgPadrao16(1));
    filtros->addWidget(btnPesquisar, 0, Qt::AlignBottom);
    lay->addLayout(filtros);
    grdIntegracoes = new TDBGrid(this);
    grdIntegracoes->setObjectName(QStringLiteral("grdIntegracoes"));
    grdIntegracoes->SetDataSource(dsIntegraCliente);
    grdIntegracoes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    using C = cadastroIntegracao::cdsIntegraCliente::Campo;
    grdIntegracoes->AddColumn(C::EMPCNPJ, QStringLiteral("Empresa - Cnpj"), 130);
    grdIntegracoes->AddColumn(C::EMPRAZAOSOCIAL, QStringLiteral("Empresa - Razão Social"));
    grdIntegracoes->AddColumn(C::DESTCNPJ, QStringLiteral("Destino - Cnpj"), 130);
    grdIntegracoes->AddColumn(C::DESTRAZAOSOCIAL, QStringLiteral("Destino - Razão Social"));
    TGridColumn status;
    status.FieldName = C::INTSTATUS;
    status.Caption = QStringLiteral("Status");
    status.CheckBox = true;
    status.ValueChecked = QStringLiteral("1");
    status.ValueUnchecked = QStringLiteral("0");
    status.Width = 60;
    grdIntegracoes->AddColumn(status);
    lay->addWidget(grdIntegracoes, 1);
    lblAviso
        = new QLabel(QStringLiteral("ATENÇÃO!  As integrações ATIVAS permitem ao PRESTADOR (Visualizar e Editar) às "
                                    "Análises de Riscos da EMPRESA"),
            this);
    lblAviso->setObjectName(QStringLiteral("lblAviso"));
    lblAviso->setStyleSheet(QStringLiteral("color: #C62828; font-weight: bold;"));
    lblAviso->setWordWrap(true);
    lay->addWidget(lblAviso);
    auto* botoes = new QHBoxLayout;
    btnNovo = Botao(this, "btnNovo", QStringLiteral("Novo"), 1, &TfrmIntegracaoGerenciar::btnNovoClick);
    btnEditar = Botao(this, "btnEditar", QStringLiteral("Editar"), 1, &TfrmIntegracaoGerenciar::btnEditarClick);
    btnSair = BotaoPadrao(this, "btnSair", QStringLiteral("Sair"), 1);
    botoes->addWidget(btnNovo);
    botoes->addWidget(btnEditar);
    botoes->addStretch(1);
    botoes->addWidget(btnSair);
    lay->addLayout(botoes);
    TfrmPadrao::LigaBotao(edtEmpresa->btnPesquisa, this, &TfrmIntegracaoGerenciar::btnPesqEmpresaClick);
    TfrmPadrao::LigaBotao(edtDestino->btnPesquisa, this, &TfrmIntegracaoGerenciar::btnPesqDestinoClick);
    connect(btnSair, &QPushButton::clicked, this, [this] { Close(); });

    // The set is reopened with the parameters it holds.
    const cadastroIntegracao::cdsIntegraCliente ds(integracoes());
    // A set left open by an earlier visit would keep its old rows, so it is closed first.
    // DefineDestino runs no query of its own: a preset provider takes effect with the next
    // btnPesquisarClick.
    ds->Close();
    ds->Open();
}

void TfrmIntegracaoGerenciar::DefineDestino(const QString& nome, int cliCodigo)
{
    edtDestino->Define(nome, cliCodigo);
}

// Queries again with both filters; a cleared box takes part with code 0. It is also called with a
// null sender after the dialog's OK, so the argument must not be dereferenced.
void TfrmIntegracaoGerenciar::btnPesquisarClick(QObject*)
{
    TBusyCursor cursor;
    using P = cadastroIntegracao::cdsIntegraCliente::Param;
    Reabre(integracoes(),
        {{P::CLICODIGO, Sessao.CliCodigo}, {P::EMPCODIGO, edtEmpresa->Codigo}, {P::DESTCLICODIGO, edtDestino->Codigo}});
}

void TfrmIntegracaoGerenciar::btnPesqEmpresaClick()
{
    if (!PesquisaEmpresaIntegracao(false))
        return;
    const consultaIntegracao::cdsEmpresa e(empresas());
    if (!e->Active() || e->IsEmpty())
        return;
    const int codigo = e.EMPCODIGO()->AsInteger();
    edtEmpresa->Define(QString::number(codigo) + QStringLiteral(" - ") + e.EMPRAZAOSOCIAL()->AsString(), codigo);
    focusNextChild();
}

void TfrmIntegracaoGerenciar::btnPesqDestinoClick()
{
    if (escolheDestinoIntegracao(edtDestino))
        focusNextChild();
}

void TfrmIntegracaoGerenciar::btnNovoClick()
{
    TfrmIntegracaoManut dlg(this);
    const cadastroIntegracao::cdsIntegraCliente ds(integracoes());
    if (edtDestino->Codigo > 0)
        dlg.edtDestino->Define(edtDestino->Texto(), edtDestino->Codigo);
    dlg.chkAtivo->setChecked(true);
    // The dialog takes the Edit state as an order to change the current row, so an edit left open
    // has to be cancelled before it is shown; otherwise the new integration would overwrite that
    // row.
    if (EmEdicao(ds))
        ds->Cancel();
    if (dlg.ShowModal() == mrOk)
        btnPesquisarClick(nullptr);
}

void TfrmIntegracaoGerenciar::btnEditarClick()
{
    const cadastroIntegracao::cdsIntegraCliente ds(integracoes());
    if (!ds->Active() || ds->IsEmpty()) {
        MsgInformacao(QStringLiteral("Selecione um registra para Editar."));
        return;
    }
    // Puts the row in Edit before the dialog is shown: this state locks the company pick and sends
    // the save down the single-row path.
    ds->Edit();
    TfrmIntegracaoManut dlg(this);
    dlg.edtEmpresa->Define(ds.EMPRAZAOSOCIAL()->AsString(), ds.EMPCODIGO()->AsInteger());
    dlg.edtDestino->Define(ds.DESTRAZAOSOCIAL()->AsString(), ds.INTCLICODIGO()->AsInteger());
    dlg.chkAtivo->setChecked(ds.INTSTATUS()->AsInteger() == 1);
    if (dlg.ShowModal() == mrOk) {
        btnPesquisarClick(nullptr);
    } else {
        // Cancel drops the edit not yet posted; CancelUpdates then drops what was posted but not
        // accepted, so the list does not go on showing a change that was never stored.
        if (EmEdicao(ds))
            ds->Cancel();
        ds->CancelUpdates();
    }
}

// --- TfrmIntegracaoManut --------------------------------------------------------------------

TfrmIntegracaoManut::TfrmIntegracaoManut(QWidget* parent)
    : TfrmPadraoFilho(parent, integracoes(), nullptr, Aviso::Informacao)
{
    setObjectName(QStringLiteral("frmIntegracaoManut"));
    setWindowTitle(QStringLiteral("Manutenção de Integrações"));
    resize(560, 220);
    qv::ui::SetTag(btnGravar, 1);
    qv::ui::SetTag(btnCancelar, 1);
    auto* lay = new QFormLayout(Panel2);
    edtEmpresa = new TFiltroCodigo(Panel2, false);
    edtEmpresa->setObjectName(QStringLiteral("edtEmpresa"));
    edtDestino = new TFiltroCodigo(Panel2, false);
    edtDestino->setObjectName(QStringLiteral("edtDestino"));
    chkAtivo = new TCheckBox(QStringLiteral("Ativo"), Panel2);
    chkAtivo->setObjectName(QStringLiteral("chkAtivo"));
    lay->addRow(QStringLiteral("Empresa"), edtEmpresa);
    lay->addRow(QStringLiteral("Destino da Integração"), edtDestino);
    lay->addRow(QString(), chkAtivo);
    TfrmPadrao::LigaBotao(edtEmpresa->btnPesquisa, this, &TfrmIntegracaoManut::btnPesqEmpresaClick);
    TfrmPadrao::LigaBotao(edtDestino->btnPesquisa, this, &TfrmIntegracaoManut::btnPesqDestinoClick);
    // The rows are sent one by one in AntesDeAplicar: a refused one stays
    // pending for the next send and the dialog closes; its caller drops what
    // a cancelled edit left.
    SemAplicar();
}

// The state is read on showing, not in the constructor: btnNovoClick cancels a leftover edit after
// building the dialog, and a test made earlier would still see it.
void TfrmIntegracaoManut::FormShow(QObject* sender)
{
    TfrmPadraoFilho::FormShow(sender);
    // A stored integration keeps its company.
    edtEmpresa->btnPesquisa->setEnabled(integracoes()->State() != qv::data::DataSetState::Edit);
}

void TfrmIntegracaoManut::btnPesqEmpresaClick()
{
    const bool multipla = integracoes()->State() != qv::data::DataSetState::Edit;
    const bool ok = PesquisaEmpresaIntegracao(multipla);
    const consultaIntegracao::cdsEmpresa e(empresas());
    if (ok && e->Active() && !e->IsEmpty()) {
        e->DisableControls();
        e->SetFilter(kMarcadas);
        e->SetFiltered(true);
        // Starts from what the box shows, so the names found are added to it; with no row marked,
        // text and code stay as they were.
        QString texto = edtEmpresa->Texto();
        int ultimo = edtEmpresa->Codigo;
        // The code kept is that of the last marked company: with 3, 7 and 9 marked in this order
        // the box holds 9. That is enough for new rows, as AntesDeAplicar takes the companies from
        // the marks and not from this code.
        for (e->First(); !e->Eof(); e->Next()) {
            texto += e.EMPRAZAOSOCIAL()->AsString();
            ultimo = e.EMPCODIGO()->AsInteger();
        }
        if (!multipla && ok && !e->IsEmpty())
            ultimo = e.EMPCODIGO()->AsInteger();
        edtEmpresa->Define(texto, ultimo);
        e->EnableControls();
        focusNextChild();
    }
    // The marks stay for "Gravar": the list is left unfiltered with the filter text in place.
    if (e->Active()) {
        e->SetFiltered(false);
        e->SetFilter(kMarcadas);
    }
}

void TfrmIntegracaoManut::btnPesqDestinoClick()
{
    if (escolheDestinoIntegracao(edtDestino))
        focusNextChild();
}

bool TfrmIntegracaoManut::Valida()
{
    // The texts are tested rather than the codes, and blanks alone count as empty. Each entry
    // joins the failing condition to its message and to the button that supplies the value.
    return Confere({{edtEmpresa->Texto().trimmed().isEmpty(),
                        QStringLiteral("Selecione a Empresa que deseja integrar."), edtEmpresa->btnPesquisa},
        {edtDestino->Texto().trimmed().isEmpty(), QStringLiteral("Selecione o Destino da integração."),
            edtDestino->btnPesquisa}});
}

// The result is true on each path: a refused row does not hold the dialog open.
bool TfrmIntegracaoManut::AntesDeAplicar()
{
    const cadastroIntegracao::cdsIntegraCliente ds(integracoes());
    const consultaIntegracao::cdsEmpresa e(empresas());
    const int status = chkAtivo->isChecked() ? 1 : 0;
    // Edit state means one existing row: destination and status are rewritten and the company is
    // left alone. The state has to be tested before Post, which ends the edit.
    if (ds->State() == qv::data::DataSetState::Edit) {
        ds.INTCLICODIGO()->SetAsInteger(edtDestino->Codigo);
        ds.INTSTATUS()->SetAsInteger(status);
        ds->Post();
        ds->ApplyUpdates(0);
    } else if (e->Active()) {
        // With three companies marked this makes three rows and three sends, all with the
        // destination and status shown in the dialog. The filter is switched on again because the
        // search handler left it off.
        e->DisableControls();
        e->SetFilter(kMarcadas);
        e->SetFiltered(true);
        // One row per marked company, each applied at once; a refused row stays
        // pending and goes again with the next apply.
        for (e->First(); !e->Eof(); e->Next()) {
            ds->Append();
            ds.INTCODIGO()->SetAsInteger(-1);
            ds.CLICODIGO()->SetAsInteger(Sessao.CliCodigo);
            ds.EMPCODIGO()->SetAsInteger(e.EMPCODIGO()->AsInteger());
            ds.INTCLICODIGO()->SetAsInteger(edtDestino->Codigo);
            ds.INTSTATUS()->SetAsInteger(status);
            ds->Post();
            ds->ApplyUpdates(0);
        }
    }
    if (e->Active()) {
        e->SetFiltered(false);
        e->SetFilter(kMarcadas);
        e->EnableControls();
        // The company list serves for choosing, so its unsent changes are discarded. The rows made
        // above hold copied values and do not depend on the marks any more.
        e->CancelUpdates();
    }
    return true;
}
