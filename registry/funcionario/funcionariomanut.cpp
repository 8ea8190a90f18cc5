/*
 * Runs the dialogs that enter and change an employee and the rows of the job history, editing the
 * current row of shared client datasets rather than copies. A new employee starts with an RG
 * prompt whose search decides whether the insert goes on or gives way to a record already
 * registered. Codes typed by hand are looked up when the field is left, and a code that is not
 * found has its name blanked, which later makes Valida refuse the row. An insert must be started
 * on the employee dataset before its dialog is built, because the constructor reads the state to
 * choose its path.
 */
#include "registry/funcionario/funcionariomanut.h"
#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "medicine/catalog/ArqClinico.h"
#include "platform/sys/clock.h"

#include "core/admin/usuariomaster.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/painelcampos.h"
#include "core/registro/telas.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/datas.h"
#include "core/util/documentos.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/pagecontrol.h"
#include "registry/funcionario/clinico.h"
#include "registry/pesquisas/empresapesquisa.h"
#include "registry/pesquisas/funcionarioconsulta.h"
#include "registry/profissional/comum.h"

#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

using qv::data::DataSetState;
using qv::data::TClientDataSet;
using qv::registry::Clinico;
using qv::registry::CopiaCampos;
using qv::registry::DescartaAlteracoes;
using qv::registry::EmEdicao;
using qv::registry::FonteClinico;
using qv::registry::MostraTela;
using qv::registry::Reabre;
using qv::registry::TemLinha;
using qv::registry::ValorCampo;
using qv::ui::mrCancel;
using qv::ui::mrOk;
namespace consultaManut = catalogo::ArqConsulta;
namespace cadastroManut = catalogo::ArqCadastroGeral;
namespace clinicoManut = catalogo::ArqClinico;

// Non-owning pointers to the dialog last built of each class, null when there is none. The
// constructors set them; the code that destroys a dialog clears its pointer only if it still
// refers to that same dialog.
TfrmFuncionarioManut* frmFuncionarioManut = nullptr;
TfrmFuncionarioInputRG* frmFuncionarioInputRG = nullptr;
TfrmManutProfissiografia* frmManutProfissiografia = nullptr;

namespace {

// The typed view of the employee row being edited. It is fetched again at each use, so the dialog
// keeps no copy of the row that could go stale when the dataset is reopened.
clinicoManut::cdsFuncionario funcionario()
{
    return Clinico<clinicoManut::cdsFuncionario>();
}

// Text made of spaces counts as empty, but a zero does not: "  " trims to nothing and gives true,
// while the number 0 becomes "0" and gives false. Codes that must be above zero therefore need a
// test of their own, as Valida of the job history does for FUNCODIGO.
bool vazio(const QVariant& v)
{
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

// The day comes from the application's Clock rather than from QDate, with the time at midnight, so
// dates stored or sent as parameters carry no hour.
QDateTime hoje()
{
    return QDateTime(qv::sys::Clock::today(), QTime(0, 0));
}

// The content of a tab of the edit dialog: a panel at the top of the tab.
QWidget* paginaFuncionarioManut(qv::ui::TTabSheet* aba)
{
    auto* pagina = new QWidget(aba);
    auto* l = new QVBoxLayout(aba);
    l->addWidget(pagina);
    l->addStretch(1);
    return pagina;
}

// A button made a narrow search button with the magnifier icon, beside a code.
qv::ui::TcxButton* comoPesquisaFuncionarioManut(qv::ui::TcxButton* b)
{
    b->setIcon(TfrmPadrao::imgPadrao16(1));
    b->setFixedWidth(34);
    return b;
}

// The sectors of the job-history row's company, read again.
TClientDataSet* setoresProfissiografia(TClientDataSet* historico)
{
    using P = consultaManut::cdsSetor::Param;
    // This is the shared dataset of dmArqConsulta, and reading it again gives up the row it stood
    // on, so a caller has to locate its sector afterwards. The history row must already carry
    // EMPCODIGO, which is the filter.
    const auto setores = consultaManut::cdsSetor::De(dmArqConsulta);
    Reabre(setores, {{P::EMPCODIGO, clinicoManut::cdsFunProfissiografia(historico).EMPCODIGO()->AsInteger()}});
    return setores;
}

// The code typed into a field of the job-history row; invalid when the row is
// not being edited or the field is empty.
QVariant codigoDigitadoProfissiografia(TClientDataSet* historico, QLatin1String campo)
{
    if (!EmEdicao(historico))
        return {};
    const QVariant codigo = ValorCampo(historico, campo);
    return vazio(codigo) ? QVariant() : codigo;
}

} // namespace

// ---------------------------------------------------------------- the RG prompt

TfrmFuncionarioInputRG::TfrmFuncionarioInputRG(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmFuncionarioInputRG"));
    frmFuncionarioInputRG = this;
    SetCaption(QStringLiteral("Consulta - Funcionário"));
    auto* lay = new QVBoxLayout(this);
    lblRG = new QLabel(QStringLiteral("Informe o RG:"), this);
    lblRG->setObjectName(QStringLiteral("lblRG"));
    edtRG = new qv::ui::TEdit(this);
    edtRG->setObjectName(QStringLiteral("edtRG"));
    edtRG->setToolTip(QStringLiteral("Informe o RG do Funcionário"));
    edtRG->setMaxLength(12);
    btnOK = Botao(this, "btnOK", QStringLiteral("OK"), 1, &TfrmFuncionarioInputRG::btnOKClick);
    btnOK->setIcon(imgPadrao16(7));
    btnCancelar = Botao(this, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmFuncionarioInputRG::btnCancelarClick);
    btnCancelar->setIcon(imgPadrao16(5));
    lay->addWidget(lblRG);
    lay->addWidget(edtRG);
    auto* lb = new QHBoxLayout;
    lb->addStretch(1);
    lb->addWidget(btnOK);
    lb->addWidget(btnCancelar);
    lay->addLayout(lb);
    resize(340, 130);
}

// Enter inside the RG field acts as the OK button. The key is blanked and the base handler
// skipped, so the same keystroke is not handled a second time as ordinary form navigation.
void TfrmFuncionarioInputRG::FormKeyPress(QObject* sender, QChar& key)
{
    if (key == QChar(13) && edtRG->hasFocus()) {
        key = QChar();
        btnOKClick(sender);
        return;
    }
    TfrmPadrao::FormKeyPress(sender, key);
}

// The search runs before the modal result is set, because InformarRGFuncionario looks at the
// result rows as soon as ShowModal returns. A blank RG, spaces included, keeps the prompt open and
// searches nothing.
void TfrmFuncionarioInputRG::btnOKClick(QObject*)
{
    if (edtRG->text().trimmed().isEmpty()) {
        MsgInformacao(QStringLiteral("Informe um RG válido para realizar a busca!"));
        edtRG->setFocus();
        return;
    }
    PesquisarRG(edtRG->text());
    SetModalResult(mrOk);
}

void TfrmFuncionarioInputRG::btnCancelarClick(QObject*)
{
    SetModalResult(mrCancel);
    Close();
}

// Leaves its answer in the shared cdsConsFuncionario instead of returning it.
// InformarRGFuncionario tests that dataset for rows, and criacao takes the chosen employee from
// it.
void PesquisarRG(const QString& rg)
{
    using P = consultaManut::cdsConsFuncionario::Param;
    const auto achados = consultaManut::cdsConsFuncionario::De(dmArqConsulta);
    Reabre(achados,
        {{P::CLICODIGO, Sessao.CliCodigo}, {P::USUCODIGO, Sessao.UsuCodigo}, {P::NUCCODIGO, Sessao.NucCodigo},
            {P::DEMITIDO, 3}, {P::TIPOPARAMETRO, 4}, {P::FUNRG, rg}});
}

// Returns the modal result, with the typed RG and whether the search found anyone. After a cancel
// no search has run, so encontrado may reflect rows of an earlier one; the caller has to test the
// result for mrOk before using it.
int InformarRGFuncionario(QString& rg, bool& encontrado)
{
    auto prompt = std::make_unique<TfrmFuncionarioInputRG>(nullptr);
    const int mr = prompt->ShowModal();
    rg = prompt->edtRG->text();
    encontrado = TemLinha(dmArqConsulta->DataSet(QStringLiteral("cdsConsFuncionario")));
    // The prompt is destroyed when this function ends, so the global pointer is cleared here while
    // the address is still valid to compare.
    if (frmFuncionarioInputRG == prompt.get())
        frmFuncionarioInputRG = nullptr;
    return mr;
}

// ---------------------------------------------------------------- the edit dialog

TfrmFuncionarioManut::TfrmFuncionarioManut(QWidget* parent) : TfrmPadraoFilho(parent, FonteClinico("dsFuncionario"))
{
    using C = clinicoManut::cdsFuncionario::Campo;
    using L = consultaManut::cdsEstadoCivil::Campo;
    setObjectName(QStringLiteral("frmFuncionarioManut"));
    frmFuncionarioManut = this;
    SetCaption(QStringLiteral("Manutenção - Cadastro de Funcionários"));
    resize(820, 520);
    // Goes together with the end of Valida: when the server refuses the row, it returns to edit
    // state so the user can correct it in the dialog still open.
    ReeditaNaRecusa(true);
    SemNormalizar();
    qv::data::TDataSource* fonte = dsLinha;
    // The layout already on Panel2 is reused when there is one. The cast is not checked at run
    // time, so that layout has to be a QBoxLayout.
    auto* lay = Panel2->layout() ? static_cast<QBoxLayout*>(Panel2->layout()) : new QVBoxLayout(Panel2);
    pcDados = new qv::ui::TPageControl(Panel2);
    pcDados->setObjectName(QStringLiteral("pcDados"));
    lay->addWidget(pcDados);
    tsDadosGerais = new qv::ui::TTabSheet(pcDados, QStringLiteral("&Dados Gerais"));
    tsDadosGerais->setObjectName(QStringLiteral("tsDadosGerais"));
    tsContato = new qv::ui::TTabSheet(pcDados, QStringLiteral("&Contato"));
    tsContato->setObjectName(QStringLiteral("tsContato"));
    tsProfissiografia = new qv::ui::TTabSheet(pcDados, QStringLiteral("&Profissiografia"));
    tsProfissiografia->setObjectName(QStringLiteral("tsProfissiografia"));

    // General data.
    QWidget* pg = paginaFuncionarioManut(tsDadosGerais);
    btnPesqEmpresa = comoPesquisaFuncionarioManut(BotaoPadrao(pg, "btnPesqEmpresa", QString(), 1, {}, false));
    btnPesqEmpresa->setToolTip(QStringLiteral("Pesquisar Empresa (F2)"));
    chkAfastado = new qv::ui::TDBCheckBox(QStringLiteral("Afastado"), pg);
    chkAfastado->setObjectName(QStringLiteral("chkAfastado"));
    chkAfastado->SetDataSource(fonte);
    chkAfastado->SetDataField(C::FUNSTATUS);
    // The pair is the reverse of the one given to chkFuncaoAtiva in the job history: here "0"
    // comes first and "1" second. Exchanging them would invert the meaning of the FUNSTATUS values
    // already stored.
    chkAfastado->SetValues(QStringLiteral("0"), QStringLiteral("1"));
    rgSexo = new qv::ui::TDBRadioGroup(QStringLiteral(" Sexo "), pg);
    rgSexo->setObjectName(QStringLiteral("rgSexo"));
    rgSexo->SetItems({QStringLiteral("Masculino"), QStringLiteral("Feminino")});
    rgSexo->SetValues({QStringLiteral("1"), QStringLiteral("2")});
    rgSexo->SetColumns(2);
    rgSexo->SetDataSource(fonte);
    rgSexo->SetDataField(C::FUNSEXO);
    cbxEstadoCivil = new qv::ui::TDBLookupComboBox(pg);
    cbxEstadoCivil->setObjectName(QStringLiteral("cbxEstadoCivil"));
    {
        // The marital status list has a data source of its own, separate from the one of the
        // employee row: the list supplies code and description, while the chosen code goes to
        // ESTCODIGO of the employee.
        auto* s = new qv::data::TDataSource(this);
        s->SetDataSet(dmArqConsulta->DataSet(QStringLiteral("cdsEstadoCivil")));
        cbxEstadoCivil->SetListSource(s);
    }
    cbxEstadoCivil->SetKeyField(L::ESTCODIGO);
    cbxEstadoCivil->SetListField(L::ESTDESCRICAO);
    cbxEstadoCivil->SetDataSource(fonte);
    cbxEstadoCivil->SetDataField(C::ESTCODIGO);
    // The search button, check box, radio group and combo are created before this panel because
    // the chain below places them among the generated fields. The 4 is the number of columns, and
    // the last argument of some entries is how many of them they span.
    auto* p = new TPainelCampos(pg, fonte, 4);
    p->Campo({C::EMPCODIGO, QStringLiteral("Código de Empresa"), 9})
        .Widget(QString(), btnPesqEmpresa)
        .Campo({C::EMPRAZAOSOCIAL, QStringLiteral("Empresa"), 60}, 2)
        .Quebra()
        .Campo({C::FUNCODIGO, QStringLiteral("Código"), 9})
        .Campo({C::FUNNOME, QStringLiteral("Nome"), 60}, 2)
        .Widget(QString(), chkAfastado)
        .Campo({C::FUNNASCIMENTO, QStringLiteral("Nascimento"), 10, QStringLiteral("!99/99/9999;1; "), TipoCampo::Data})
        .Campo({C::FUNDTINICIAL, QStringLiteral("Inicio"), 10, QStringLiteral("!99/99/9999;1; "), TipoCampo::Data})
        .Campo({C::FUNADMISSAO, QStringLiteral("Admissão"), 10, QStringLiteral("!99/99/9999;1; "), TipoCampo::Data})
        .Campo({C::FUNDEMISSAO, QStringLiteral("Demissão"), 10, QStringLiteral("!99/99/9999;1; "), TipoCampo::Data})
        .Widget(QString(), rgSexo, 2)
        .Widget(QStringLiteral("Estado Civil"), cbxEstadoCivil, 2)
        .Campo({C::FUNRG, QStringLiteral("RG"), 12})
        .Campo({C::FUNCPF, QStringLiteral("CPF"), 14, QStringLiteral("999.999.999-99;0; ")})
        .Campo({C::FUNMATRICULA, QStringLiteral("Matricula"), 15})
        .Campo({C::FUNCTPS, QStringLiteral("CTPS"), 15})
        .Campo({C::FUNNIT, QStringLiteral("NIT"), 15});
    p->Monta();
    // The controls exist once Monta has run, so the pointers are collected after it. Event wiring,
    // Valida and the date unlocking all work through these pointers.
    edtEmpCodigo = p->Controle<qv::ui::TDBEdit>(C::EMPCODIGO);
    edtEmpRazaoSocial = p->Controle<qv::ui::TDBEdit>(C::EMPRAZAOSOCIAL);
    // The company name is never typed: it is written by the company search or by the exit handler
    // of the code, which keeps name and code in step.
    edtEmpRazaoSocial->setReadOnly(true);
    edtFunCodigo = p->Controle<qv::ui::TDBEdit>(C::FUNCODIGO);
    edtFunCodigo->setReadOnly(true);
    edtFunNome = p->Controle<qv::ui::TDBEdit>(C::FUNNOME);
    edtRG = p->Controle<qv::ui::TDBEdit>(C::FUNRG);
    edtCPF = p->Controle<qv::ui::TDBEdit>(C::FUNCPF);
    deNascimento = p->Controle<qv::ui::TDBDateEdit>(C::FUNNASCIMENTO);
    deInicio = p->Controle<qv::ui::TDBDateEdit>(C::FUNDTINICIAL);
    deAdmissao = p->Controle<qv::ui::TDBDateEdit>(C::FUNADMISSAO);
    deDemissao = p->Controle<qv::ui::TDBDateEdit>(C::FUNDEMISSAO);
    lblInicio = p->Rotulo(C::FUNDTINICIAL);
    lblDemissao = p->Rotulo(C::FUNDEMISSAO);
    edtEmpCodigo->installEventFilter(this);
    // Leaving the company code triggers the lookup, so a code typed by hand passes the same
    // service check as one picked in the search.
    connect(
        edtEmpCodigo, &qv::ui::TEdit::OnExit, this, [this] { Protegido([this] { edtEmpCodigoExit(edtEmpCodigo); }); });
    // The labels answer the double click because a disabled date edit receives no mouse events of
    // its own. This is how a locked start or dismissal date is reopened with the master password.
    AoDuploClique(lblInicio, [this] { lblInicioDblClick(lblInicio); });
    AoDuploClique(lblDemissao, [this] { lblDemissaoDblClick(lblDemissao); });

    // Contact.
    QWidget* pc = paginaFuncionarioManut(tsContato);
    // Reads one description column of a lookup dataset into a string list, opening the dataset
    // when needed. The list is a snapshot taken while the dialog is built, and the loop leaves the
    // shared dataset at its end.
    auto listaDe = [](const char* ds, QLatin1String campo) {
        QStringList itens;
        TClientDataSet* d = dmArqConsulta->DataSet(QLatin1String(ds));
        if (!d->Active())
            d->Open();
        for (d->First(); !d->Eof(); d->Next())
            itens << d->FieldByName(campo)->AsString();
        return itens;
    };
    // Read once and given to both phone type fields, which saves a second pass over the dataset.
    const QStringList telefones = listaDe("cdsTipoTelefone", consultaManut::cdsTipoTelefone::Campo::TELDESCRICAO);
    auto* c = new TPainelCampos(pc, fonte, 4);
    c->Campo({C::FUNTIPOEND, QStringLiteral("Tipo Endereço"), 15, {}, TipoCampo::Lista,
                 listaDe("cdsTipoEndereco", consultaManut::cdsTipoEndereco::Campo::ENDDESCRICAO)})
        .Campo({C::FUNENDERECO, QStringLiteral("Endereço"), 60}, 2)
        .Campo({C::FUNENDERECONUM, QStringLiteral("Número"), 10})
        .Campo({C::FUNENDERECOCOMPLEMENTO, QStringLiteral("Complemento"), 25})
        .Campo({C::FUNBAIRRO, QStringLiteral("Bairro"), 25})
        .Campo({C::FUNCIDADE, QStringLiteral("Cidade"), 30})
        .Campo({C::FUNESTADO, QStringLiteral("Estado"), 2, {}, TipoCampo::Lista, qv::registry::UnidadesFederacao()})
        .Campo({C::FUNCEP, QStringLiteral("CEP"), 9, QStringLiteral("99999-999;0; ")})
        .Quebra()
        .Campo({C::FUNTIPOTEL1, QStringLiteral("Tipo Telefone"), 15, {}, TipoCampo::Lista, telefones})
        .Campo({C::FUNDDD1, QStringLiteral("DDD"), 2})
        .Campo({C::FUNFONE1, QStringLiteral("Telefone"), 9})
        .Quebra()
        .Campo({C::FUNTIPOTEL2, QStringLiteral("Tipo Telefone"), 15, {}, TipoCampo::Lista, telefones})
        .Campo({C::FUNDDD2, QStringLiteral("DDD"), 2})
        .Campo({C::FUNFONE2, QStringLiteral("Telefone"), 9});
    c->Monta();

    // Disability.
    QWidget* pp = paginaFuncionarioManut(tsProfissiografia);
    rgDeficiencia = new qv::ui::TDBRadioGroup(QStringLiteral(" Deficiência "), pp);
    rgDeficiencia->setObjectName(QStringLiteral("rgDeficiencia"));
    rgDeficiencia->SetItems(
        {QStringLiteral("N/A"), QStringLiteral("Beneficiário Reabilitado"), QStringLiteral("Portador de Deficiência")});
    rgDeficiencia->SetValues({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    rgDeficiencia->SetColumns(3);
    rgDeficiencia->SetDataSource(fonte);
    rgDeficiencia->SetDataField(C::FUNTPDEF);
    btnDeficiencia = comoPesquisaFuncionarioManut(BotaoPadrao(pp, "btnDeficiencia", QString(), 1, {}, false));
    auto* d = new TPainelCampos(pp, fonte, 4);
    d->Widget(QString(), rgDeficiencia, 4)
        .Campo({C::FUNDEFGRAU, QStringLiteral("Grau de Deficiência"), 5})
        .Campo({C::DEFCODIGO, QStringLiteral("Deficiência"), 9})
        .Widget(QString(), btnDeficiencia)
        .Campo({C::DEFDESCRICAO, QStringLiteral("Nome Deficiência"), 60}, 4);
    d->Monta();
    // The disability code is filled by btnDeficienciaClick, which copies code and description
    // together; typing a code alone would leave the two in disagreement.
    d->Controle<qv::ui::TDBEdit>(C::DEFCODIGO)->setReadOnly(true);
    if (auto* w = d->Controle(C::DEFDESCRICAO))
        w->setEnabled(false);

    TfrmPadrao::LigaBotao(btnPesqEmpresa, this, &TfrmFuncionarioManut::btnPesqEmpresaClick);
    TfrmPadrao::LigaBotao(btnDeficiencia, this, &TfrmFuncionarioManut::btnDeficienciaClick);

    // Runs last because it opens modal windows from inside the constructor and writes to the row
    // the controls are bound to. The caller learns the outcome from resultadoCriacao_ and
    // bRecuperaCadastro, and has to look at them before showing the dialog.
    if (funcionario()->State() == DataSetState::Insert)
        criacao();
}

// The comparison matters when a second dialog was built before this one was destroyed: the global
// then points to the newer one and must keep doing so.
TfrmFuncionarioManut::~TfrmFuncionarioManut()
{
    if (frmFuncionarioManut == this)
        frmFuncionarioManut = nullptr;
}

// F2 in the company code opens the company search. The key is consumed even when the button is
// disabled, so a locked search stays locked from the keyboard too and F2 goes no further.
bool TfrmFuncionarioManut::eventFilter(QObject* o, QEvent* e)
{
    if (o == edtEmpCodigo && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F2) {
        if (btnPesqEmpresa->isEnabled())
            Protegido([this] { btnPesqEmpresaClick(edtEmpCodigo); });
        return true;
    }
    return TfrmPadraoFilho::eventFilter(o, e);
}

// Decides how a new registration begins. A cancelled prompt drops the insert; an RG nobody has is
// written into the new row; an RG already found leads to the list of matches, where the user says
// whether one of them is the person meant. On yes the insert gives way to the existing record, on
// no it goes on with the typed RG.
void TfrmFuncionarioManut::criacao()
{
    QString rg;
    bool encontrado = false;
    if (InformarRGFuncionario(rg, encontrado) != mrOk) {
        // Undoes the insert the caller had started, so that no half-made row stays pending in the
        // shared dataset.
        funcionario()->Cancel();
        resultadoCriacao_ = mrCancel;
        return;
    }
    if (!encontrado) {
        funcionario().FUNRG()->SetAsString(rg);
        resultadoCriacao_ = mrOk;
        return;
    }
    const auto achados = consultaManut::cdsConsFuncionario::De(dmArqConsulta);
    {
        // The inner block destroys the list window before the question below is asked. The choice
        // survives it, being the current row of the shared search dataset.
        auto consulta = std::make_unique<TfrmFuncionarioConsulta>(nullptr);
        consulta->ShowModal();
    }
    if (!TemLinha(achados))
        return; // nothing chosen: the dialog is not shown
    if (MsgConfirma(QStringLiteral("O Funcionário selecionado é o que seria cadastrado?"))) {
        // The code is taken into a local variable first, then the empty insert is dropped and the
        // same dataset is reopened on the employee found.
        const int codigo = achados.FUNCODIGO()->AsInteger();
        funcionario()->Cancel();
        using P = clinicoManut::cdsFuncionario::Param;
        Reabre(funcionario(), {{P::FUNCODIGO, codigo}, {P::FEADATA, hoje()}});
        // Tells the caller that the cancel result set next is not a plain give-up: the dataset now
        // holds an existing employee.
        bRecuperaCadastro = true;
        resultadoCriacao_ = mrCancel;
        return;
    }
    funcionario().FUNRG()->SetAsString(rg);
    resultadoCriacao_ = mrOk;
}

void TfrmFuncionarioManut::FormShow(QObject* sender)
{
    // The register may have locked the company search before showing; the
    // access rule of the show step does not reopen it.
    const bool pesquisa = btnPesqEmpresa->isEnabled();
    TfrmPadraoFilho::FormShow(sender);
    if (!pesquisa)
        btnPesqEmpresa->setEnabled(false);
    // The constructor has already opened the two lists it copies from; cdsEstadoCivil is opened
    // here, since its combo reads the dataset directly instead of a copied list.
    for (const char* ds : {"cdsTipoTelefone", "cdsTipoEndereco", "cdsEstadoCivil"}) {
        TClientDataSet* d = dmArqConsulta->DataSet(QLatin1String(ds));
        if (!d->Active())
            d->Open();
    }
    pcDados->SetActivePage(tsDadosGerais);
    // An employee registered by another núcleo may be edited but not moved to another company
    // through the search. A row being inserted is not subject to this.
    if (funcionario()->State() == DataSetState::Edit && funcionario().NUCCODIGO()->Value().toInt() != Sessao.NucCodigo)
        btnPesqEmpresa->setEnabled(false);
}

// Shows the message, brings the general tab forward if asked and focuses the control when it is
// enabled. The result is always false, so that a check can report and fail in one expression.
bool TfrmFuncionarioManut::falha(const QString& texto, QWidget* foco, bool dadosGerais, bool comoErro)
{
    if (comoErro)
        MensagemErro(texto, QStringLiteral("Atenção"));
    else
        MsgInformacao(texto);
    if (dadosGerais)
        pcDados->SetActivePage(tsDadosGerais);
    if (foco && foco->isEnabled())
        foco->setFocus();
    return false;
}

// Checks the row before it is posted and stops at the first failure, so the user sees one message
// at a time. Required fields, CPF and age are settled locally before the server is asked about
// billing and duplicates, which spares remote calls for a row that would be refused anyway.
bool TfrmFuncionarioManut::Valida()
{
    pcDados->SetActivePage(tsDadosGerais);
    // Moving the focus makes the field being typed in lose it. If that was the company code, its
    // exit handler runs now and the checks below see the company already resolved.
    edtFunCodigo->setFocus();
    const auto f = funcionario();
    const bool novo = f->State() == DataSetState::Insert;
    // A row merely being browsed is put into edit, so the dialog can go on to post it. novo was
    // taken before this, and still tells an insert from a change.
    if (f->State() != DataSetState::Insert && f->State() != DataSetState::Edit)
        f->Edit();
    const int empresa = f.EMPCODIGO()->Value().toInt();
    // A required field left empty: its message, and the focus on its control.
    using C = clinicoManut::cdsFuncionario::Campo;
    // Yields true when the field is missing: falha returns false and the negation turns it around.
    // With an empty FUNNOME, vazio gives true, the message appears, !false is true, and the chain
    // of || stops there and makes Valida return false.
    auto falta = [&](QLatin1String campo, const QString& texto, QWidget* foco) {
        return vazio(ValorCampo(f, campo)) && !falha(texto, foco);
    };
    // The company is tested by its name, not its code. An unknown code typed by hand stays in the
    // row, but edtEmpCodigoExit has blanked the name, and this test is what catches it.
    if (falta(C::EMPRAZAOSOCIAL, QStringLiteral("Selecione a Empresa!"), edtEmpCodigo)
        || falta(C::FUNNOME, QStringLiteral("Nome de Funcionario inválido!"), edtFunNome)
        || falta(C::FUNSEXO, QStringLiteral("Selecione o Sexo!!"), rgSexo)
        || falta(C::FUNRG, QStringLiteral("Rg do funcionário Inválido!"), edtRG))
        return false;
    const QString cpf = f.FUNCPF()->Value().toString().trimmed();
    // The CPF is compulsory for a new employee. An older record without one may still be changed:
    // an empty CPF passes there, while a filled one must be valid in both cases.
    if ((novo || !cpf.isEmpty()) && !ValidaCPF(cpf)) {
        falha(QStringLiteral("CPF inválido!"), edtCPF, false, true);
        return false;
    }
    if (falta(C::FUNADMISSAO, QStringLiteral("Data de Admissão inválida!"), nullptr)
        || falta(C::FUNDTINICIAL, QStringLiteral("Data de Admissão inválida!"), deInicio)
        || falta(C::FUNNASCIMENTO, QStringLiteral("Data de Nascimento inválida!"), deNascimento))
        return false;
    TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    if (novo) {
        const int idade = CalculaIdade(f.FUNNASCIMENTO()->Value().toDate(), qv::sys::Clock::today()).toInt();
        // Ages 14 and 100 are accepted, 13 and 101 refused. Existing employees are not tested, so
        // an old record outside the range can still be corrected.
        if (idade < 14 || idade > 100) {
            falha(QStringLiteral("Data de nascimento Inválida!"), deNascimento);
            return false;
        }
    }
    // For an existing employee the start date is compared with the billing only when its field is
    // enabled, that is, when it could have been changed here. Unlocking the date in reabreData
    // therefore brings this check back as well. Only the answer "N" refuses.
    if ((novo || deInicio->isEnabled())
        && proxy.Faturamento(empresa, f.FUNDTINICIAL()->Value().toDateTime()) == QLatin1String("N")) {
        falha(QStringLiteral("Data de Admissão incompatível com a data último faturamento!"), deInicio);
        return false;
    }
    // The dismissal date follows the same rule but is optional: left empty, it is not sent to the
    // server.
    if (deDemissao->isEnabled() && !vazio(f.FUNDEMISSAO()->Value())
        && proxy.Faturamento(empresa, f.FUNDEMISSAO()->Value().toDateTime()) == QLatin1String("N")) {
        falha(QStringLiteral("Data de Demissão incompatível com a data último faturamento!"), deDemissao);
        return false;
    }
    // The same CPF is refused within this company only. An existing record with no CPF skips the
    // question, since there is nothing to compare.
    if (!cpf.isEmpty() && proxy.ExisteFuncionario(empresa, f.FUNCODIGO()->Value().toInt(), cpf)) {
        falha(QStringLiteral("CPF do funcionário já cadastrado nessa empresa."), edtCPF, true, true);
        return false;
    }
    // Then posted and applied: a refusal of the server was shown by the module's
    // reconcile handler; the change stays pending, the row goes back to edit and
    // the dialog stays open.
    return true;
}

// Takes the code from the current row of the company dataset when there is one, and otherwise the
// code returned by the search. Code and name are written only after the service check, so a
// refused company never reaches the row.
void TfrmFuncionarioManut::btnPesqEmpresaClick(QObject*)
{
    int codigo = 0;
    QString razao;
    if (!PesquisaEmpresa(codigo, razao))
        return;
    const auto empresas = consultaManut::cdsEmpresa::De(dmArqConsulta);
    if (TemLinha(empresas))
        codigo = empresas.EMPCODIGO()->AsInteger();
    if (codigo <= 0)
        return;
    if (!atendeEmpresa(codigo)) {
        MsgInformacao(QStringLiteral("Empresa sem acesso a esse tipo de serviço!"));
        // Refusing a company picked in the search goes on to the dialog's cancel handler. The same
        // refusal for a typed code, in edtEmpCodigoExit, just blanks the name and lets the user
        // type another.
        btnCancelarClick(btnCancelar);
        return;
    }
    funcionario().EMPCODIGO()->SetAsInteger(codigo);
    funcionario().EMPRAZAOSOCIAL()->SetAsString(razao);
}

// One module is enough. The loop stops at the first answer other than "N": with "N" for M and "S"
// for S the result is true and A is not asked, while three times "N" gives false.
bool TfrmFuncionarioManut::atendeEmpresa(int empresa)
{
    TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    for (const char* m : {"M", "S", "A"})
        if (proxy.ValidaModulo(Sessao.NucCodigo, empresa, QLatin1String(m)) != QLatin1String("N"))
            return true;
    return false;
}

// Resolves a typed company code into its name. A known company with access has code and name
// written together; in the other cases the name is cleared, and Valida then refuses the row until
// a good code is given. An emptied field clears the name without a message.
void TfrmFuncionarioManut::edtEmpCodigoExit(QObject*)
{
    const auto f = funcionario();
    if (!EmEdicao(f) || edtEmpCodigo->isReadOnly())
        return;
    const QString texto = edtEmpCodigo->text().trimmed();
    bool numero = false;
    // Text that is not a whole number, such as "12x", leaves numero false and codigo 0. The flag
    // is tested before the code is used, so the 0 is never looked up as a company.
    const int codigo = texto.toInt(&numero);
    qv::data::TField* razao = f.EMPRAZAOSOCIAL();
    // The name shown is always the company of the code shown.
    if (numero && codigo == f.EMPCODIGO()->Value().toInt() && !razao->AsString().trimmed().isEmpty())
        return;
    QString nome;
    const bool achou = numero && ProcuraEmpresaPorCodigo(codigo, nome);
    if (achou && atendeEmpresa(codigo)) {
        f.EMPCODIGO()->SetAsInteger(codigo);
        razao->SetAsString(nome);
        return;
    }
    if (!razao->IsNull())
        razao->Clear();
    if (texto.isEmpty())
        return;
    MsgInformacao(achou ? QStringLiteral("Empresa sem acesso a esse tipo de serviço!")
                        : QStringLiteral("Empresa não encontrada!"));
}

void TfrmFuncionarioManut::btnDeficienciaClick(QObject*)
{
    using C = clinicoManut::cdsFuncionario::Campo;
    const QString tela = QStringLiteral("TfrmDeficienciaCadastro");
    // The registration screen is reached by its name and may not be available in this program; the
    // button then does nothing.
    if (!qv::registry::TelaDisponivel(tela))
        return;
    MostraTela(tela);
    // The choice is the row on which the disability dataset stands once the screen has closed.
    // Code and description are copied together, and with no row the employee keeps the previous
    // values.
    const auto def = cadastroManut::cdsDeficiencia::De(dmArqCadastroGeral);
    if (TemLinha(def))
        CopiaCampos(funcionario(), def, {C::DEFCODIGO, C::DEFDESCRICAO});
}

void TfrmFuncionarioManut::lblInicioDblClick(QObject*)
{
    if (!deInicio->isEnabled())
        reabreData(false);
}

void TfrmFuncionarioManut::lblDemissaoDblClick(QObject*)
{
    if (!deDemissao->isEnabled())
        reabreData(true);
}

// Unlocks the start or dismissal date for a user who knows the master password, recording a
// movement of the company that says who did it. The date stays locked if the authentication fails
// or no reason is given.
void TfrmFuncionarioManut::reabreData(bool demissao)
{
    if (!AutenticaUsuarioMaster())
        return;
    const auto f = funcionario();
    const int empresa = f.EMPCODIGO()->Value().toInt();
    // Read after the authentication, because the movement is credited to the master user who
    // authorised it and not to the user of the session. The name in the description comes from the
    // same place.
    const int mestre = Sessao.MestreCodigo.toInt();
    using P = cadastroManut::cdsMovimentacao::Param;
    const auto mov = cadastroManut::cdsMovimentacao::De(dmArqCadastroGeral);
    Reabre(mov, {{P::EMPCODIGO, empresa}, {P::USUCODIGO, Sessao.UsuCodigo}});
    TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    const QString descricao = (demissao ? QStringLiteral("Alterada a data de Demissão do Funcionário, ")
                                        : QStringLiteral("Alterada a data de Admissão do Funcionário, "))
        + f.FUNNOME()->Value().toString() + QStringLiteral(", através da Senha Master pelo usuário ")
        + Sessao.MestreNome;
    // The reason window works on this appended row, so the row has to be filled before the window
    // opens.
    mov->Append();
    mov.MOVCODIGO()->SetAsInteger(0);
    mov.EMPCODIGO()->SetAsInteger(empresa);
    mov.EMPRAZAOSOCIAL()->SetValue(f.EMPRAZAOSOCIAL()->Value());
    mov.USUCODIGO()->SetAsInteger(mestre);
    mov.MOVDATE()->SetValue(proxy.AcertaDataHora());
    mov.MOVDESCRICAO()->SetAsString(descricao);
    mov.MOVTITULO()->SetAsString(
        demissao ? QStringLiteral("Alteração na Data de Demissão") : QStringLiteral("Alteração na Data de Admissão"));
    proxy.Movimentacao(empresa, mestre, descricao, mov.MOVMOTIVO()->AsString(), mov.ASSINA()->AsString());
    auto motivo = std::make_unique<TfrmEmpMovMotivo>(nullptr);
    motivo->ShowModal();
    // Without a confirmed reason the movement row still in edit is dropped and the method ends
    // before the date is enabled.
    if (!motivo->bMotivo) {
        if (EmEdicao(mov))
            mov->Cancel();
        return;
    }
    qv::ui::TDateEdit* data = demissao ? static_cast<qv::ui::TDateEdit*>(deDemissao) : deInicio;
    // Enabling the field does more than let the user type: Valida reads isEnabled to decide
    // whether the date has to be compared with the billing.
    data->setEnabled(true);
    data->setFocus();
}

// ---------------------------------------------------------------- the job history

TfrmManutProfissiografia::TfrmManutProfissiografia(QWidget* parent)
    : TfrmPadraoFilho(parent, FonteClinico("dsFunProfissiografia"), nullptr, Aviso::Informacao)
{
    using C = clinicoManut::cdsFunProfissiografia::Campo;
    setObjectName(QStringLiteral("frmManutProfissiografia"));
    frmManutProfissiografia = this;
    SetCaption(QStringLiteral("Mantenção - Profissiografia"));
    resize(640, 300);
    ReeditaNaRecusa(true);
    SemNormalizar();
    qv::data::TDataSource* fonte = dsLinha;
    auto* lay = Panel2->layout() ? static_cast<QBoxLayout*>(Panel2->layout()) : new QVBoxLayout(Panel2);
    pnlFuncao = new QWidget(Panel2);
    pnlFuncao->setObjectName(QStringLiteral("pnlFuncao"));
    lay->addWidget(pnlFuncao);
    btnPesqSetor = comoPesquisaFuncionarioManut(BotaoPadrao(pnlFuncao, "btnPesqSetor", QString(), 1, {}, false));
    btnPesqFuncao = comoPesquisaFuncionarioManut(BotaoPadrao(pnlFuncao, "btnPesqFuncao", QString(), 1, {}, false));
    btnPesqCargo = comoPesquisaFuncionarioManut(BotaoPadrao(pnlFuncao, "btnPesqCargo", QString(), 1, {}, false));
    auto* p = new TPainelCampos(pnlFuncao, fonte, 3);
    p->Campo({C::SETCODIGO, QStringLiteral("Setor"), 9})
        .Widget(QString(), btnPesqSetor)
        .Campo({C::SETNOME, QStringLiteral("Nome do Setor"), 50})
        .Campo({C::FCOCODIGO, QStringLiteral("Função"), 9})
        .Widget(QString(), btnPesqFuncao)
        .Campo({C::FCONOME, QStringLiteral("Nome da Função"), 50})
        .Campo({C::CGOCODIGO, QStringLiteral("Cargo"), 9})
        .Widget(QString(), btnPesqCargo)
        .Campo({C::CGONOME, QStringLiteral("Nome do Cargo"), 50});
    p->Monta();
    edtSetCodigo = p->Controle<qv::ui::TDBEdit>(C::SETCODIGO);
    edtSetNome = p->Controle<qv::ui::TDBEdit>(C::SETNOME);
    edtFcoCodigo = p->Controle<qv::ui::TDBEdit>(C::FCOCODIGO);
    edtFcoNome = p->Controle<qv::ui::TDBEdit>(C::FCONOME);
    edtCgoCodigo = p->Controle<qv::ui::TDBEdit>(C::CGOCODIGO);
    edtCgoNome = p->Controle<qv::ui::TDBEdit>(C::CGONOME);
    // Names are filled from the lookups only. Valida relies on this, since a blank name is its
    // sign that a code was not found.
    for (auto* e : {edtSetNome, edtFcoNome, edtCgoNome})
        e->setReadOnly(true);
    for (auto* e : {edtSetCodigo, edtFcoCodigo, edtCgoCodigo}) {
        // Nine digits always fit a 32-bit integer: 999999999 is below 2147483647, so the toInt
        // calls of the lookups cannot overflow.
        e->setMaxLength(9);
        // The filter watches the loss of focus on the three codes, which starts the lookup of
        // whatever was typed.
        e->installEventFilter(this);
    }
    auto* datas = new QWidget(Panel2);
    lay->addWidget(datas);
    chkFuncaoAtiva = new qv::ui::TDBCheckBox(QStringLiteral("Função Ativa"), datas);
    chkFuncaoAtiva->setObjectName(QStringLiteral("chkFuncaoAtiva"));
    chkFuncaoAtiva->SetDataSource(fonte);
    chkFuncaoAtiva->SetDataField(C::FUNATIVO);
    chkFuncaoAtiva->SetValues(QStringLiteral("1"), QStringLiteral("0"));
    auto* d = new TPainelCampos(datas, fonte, 3);
    d->Campo({C::FUNDTINICIO, QStringLiteral("Data Inicio"), 10, QStringLiteral("!99/99/9999;1; "), TipoCampo::Data})
        .Campo({C::FUNDTFIM, QStringLiteral("Data Fim"), 10, QStringLiteral("!99/99/9999;1; "), TipoCampo::Data})
        .Widget(QString(), chkFuncaoAtiva);
    d->Monta();
    deDataInicio = d->Controle<qv::ui::TDBDateEdit>(C::FUNDTINICIO);
    deDataFim = d->Controle<qv::ui::TDBDateEdit>(C::FUNDTFIM);
    lay->addStretch(1);
    TfrmPadrao::LigaBotao(btnPesqSetor, this, &TfrmManutProfissiografia::btnPesqSetorClick);
    // The function button shares the handler of the sector button on purpose: a function is chosen
    // inside a sector, and the handler copies both from the same selection.
    TfrmPadrao::LigaBotao(btnPesqFuncao, this, &TfrmManutProfissiografia::btnPesqSetorClick);
    TfrmPadrao::LigaBotao(btnPesqCargo, this, &TfrmManutProfissiografia::btnPesqCargoClick);
}

TfrmManutProfissiografia::~TfrmManutProfissiografia()
{
    if (frmManutProfissiografia == this)
        frmManutProfissiografia = nullptr;
}

// Sends the field being left to its own lookup. The event is not consumed: it continues to the
// base filter, so the normal loss of focus still takes place.
bool TfrmManutProfissiografia::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusOut) {
        if (o == edtSetCodigo)
            Protegido([this] { SetorDigitado(); });
        else if (o == edtFcoCodigo)
            Protegido([this] { FuncaoDigitada(); });
        else if (o == edtCgoCodigo)
            Protegido([this] { CargoDigitado(); });
    }
    return TfrmPadraoFilho::eventFilter(o, e);
}

// A new row starts today with all fields open. For an existing row bHabilitaTotal decides: when
// false, sector, function, job title and the active mark are locked and the two dates stay
// editable. The flag has to be set before the dialog is shown, as it is read here.
void TfrmManutProfissiografia::FormShow(QObject* sender)
{
    TfrmPadraoFilho::FormShow(sender);
    const auto h = Clinico<clinicoManut::cdsFunProfissiografia>();
    if (h->State() == DataSetState::Insert) {
        h.FUNDTINICIO()->SetValue(hoje());
        return;
    }
    if (!bHabilitaTotal)
        MsgInformacao(QStringLiteral(
            "Essa função não faz parte da Análise de Risco Ativa. Permitido apenas alteração de datas!"));
    pnlFuncao->setEnabled(bHabilitaTotal);
    chkFuncaoAtiva->setEnabled(bHabilitaTotal);
}

// Copies the function, its GHE and its job title from the current row of the given dataset into
// the history row. It serves both the sector selection and a function code typed by hand, so the
// two ways leave the same fields filled.
void TfrmManutProfissiografia::copiaFuncao(TClientDataSet* cdsGheFuncao)
{
    using H = clinicoManut::cdsFunProfissiografia::Campo;
    const consultaManut::cdsGheFuncao funcoes(cdsGheFuncao);
    const auto h = Clinico<clinicoManut::cdsFunProfissiografia>();
    const int empresa = h.EMPCODIGO()->AsInteger();
    CopiaCampos(h, funcoes, {H::FCOCODIGO, H::FCONOME, H::GHECODIGO, H::GHENOME});
    if (!vazio(funcoes.CGOCODIGO()->Value())) {
        CopiaCampos(h, funcoes, {H::CGOCODIGO, H::CGONOME});
    } else {
        // The job title named after the function (the server creates it when missing).
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        // For a function "Soldador" without a job title, CGONOME becomes "Soldador" and CGOCODIGO
        // the code the server returns for that name in this company. The company was read from the
        // history row beforehand.
        h.CGOCODIGO()->SetAsInteger(proxy.VerificaCargo(funcoes.FCONOME()->Value().toString(), empresa));
        h.CGONOME()->SetValue(funcoes.FCONOME()->Value());
    }
}

void TfrmManutProfissiografia::btnPesqSetorClick(QObject*)
{
    // The sectors are read again before the window opens, so that the dataset holds those of the
    // row's company. The selection comes back as the current row of this same dataset.
    TClientDataSet* setores = setoresProfissiografia(Clinico<clinicoManut::cdsFunProfissiografia>());
    const int mr = MostraTela(QStringLiteral("TfrmSetorPesquisa"));
    // Screens opened by name may report success as mrOk or as Qt's own Accepted, so both are taken
    // as a choice.
    if ((mr != mrOk && mr != QDialog::Accepted) || !TemLinha(setores))
        return;
    SetorDigitadoDe(setores);
}

// Writes the current sector of the given dataset into the history row, followed by a function of
// that sector when there is one. Despite the name it serves the search window as well as the typed
// code.
void TfrmManutProfissiografia::SetorDigitadoDe(TClientDataSet* cdsSetor)
{
    using H = clinicoManut::cdsFunProfissiografia::Campo;
    const consultaManut::cdsSetor setores(cdsSetor);
    const auto h = Clinico<clinicoManut::cdsFunProfissiografia>();
    CopiaCampos(h, setores, {H::EMPCODIGO, H::SETCODIGO});
    // Set by hand because the field has different names on the two sides, SETOR in the query and
    // SETNOME in the history, while CopiaCampos uses one name for both.
    h.SETNOME()->SetValue(setores.SETOR()->Value());
    CopiaCampos(h, setores, {H::ANACODIGO});
    // The functions come nested in the sector row, so cdsGheFuncao lists those of the sector the
    // dataset stands on. Without a function row, the function and job title of the history are
    // left untouched.
    if (auto* nested = setores->FindField(consultaManut::cdsSetor::Campo::sdsGheFuncao); nested) {
        TClientDataSet* funcoes = dmArqConsulta->AchaDataSet(QStringLiteral("cdsGheFuncao"));
        if (TemLinha(funcoes))
            copiaFuncao(funcoes);
    }
}

// Looks the typed sector up among those of the row's company. When it is found, the row is filled
// as if it had been picked in the search. When it is not, the code remains but its name is
// cleared: code 57 with no such sector ends in "Setor inválido" when Valida runs.
void TfrmManutProfissiografia::SetorDigitado()
{
    using H = clinicoManut::cdsFunProfissiografia::Campo;
    using S = consultaManut::cdsSetor::Campo;
    const auto h = Clinico<clinicoManut::cdsFunProfissiografia>();
    const QVariant codigo = codigoDigitadoProfissiografia(h, H::SETCODIGO);
    if (!codigo.isValid())
        return;
    TClientDataSet* setores = setoresProfissiografia(h);
    if (setores->Locate(S::SETCODIGO, codigo.toInt()))
        SetorDigitadoDe(setores);
    else
        h.SETNOME()->Clear();
}

// A function is valid only within a sector, so nothing happens while the sector code is empty. The
// sector is located first, since that brings its nested functions into cdsGheFuncao; the typed
// code is then searched there, and a miss clears the function name.
void TfrmManutProfissiografia::FuncaoDigitada()
{
    using H = clinicoManut::cdsFunProfissiografia::Campo;
    using S = consultaManut::cdsSetor::Campo;
    using G = consultaManut::cdsGheFuncao::Campo;
    const auto h = Clinico<clinicoManut::cdsFunProfissiografia>();
    const QVariant codigo = codigoDigitadoProfissiografia(h, H::FCOCODIGO);
    if (!codigo.isValid() || vazio(h.SETCODIGO()->Value()))
        return;
    const int setor = h.SETCODIGO()->Value().toInt();
    const auto setores = consultaManut::cdsSetor::De(dmArqConsulta);
    // The sectors already in memory are used when they contain the wanted one. They are read again
    // only when the dataset is closed or the sector is absent, for instance because it was last
    // loaded for another company.
    if (!setores->Active() || !setores->Locate(S::SETCODIGO, setor)) {
        if (!setoresProfissiografia(h)->Locate(S::SETCODIGO, setor))
            return;
    }
    TClientDataSet* funcoes = dmArqConsulta->AchaDataSet(QStringLiteral("cdsGheFuncao"));
    if (funcoes && TemLinha(funcoes) && funcoes->Locate(G::FCOCODIGO, codigo.toInt()))
        copiaFuncao(funcoes);
    else
        h.FCONOME()->Clear();
}

// Unlike sector and function, the job title is fetched from the server by its code alone,
// independent of the sector chosen. An unknown code keeps its number and loses its name, which
// Valida then reports.
void TfrmManutProfissiografia::CargoDigitado()
{
    using H = clinicoManut::cdsFunProfissiografia::Campo;
    using P = consultaManut::cdsCargo::Param;
    const auto h = Clinico<clinicoManut::cdsFunProfissiografia>();
    const QVariant codigo = codigoDigitadoProfissiografia(h, H::CGOCODIGO);
    if (!codigo.isValid())
        return;
    const auto cargos = consultaManut::cdsCargo::De(dmArqConsulta);
    Reabre(cargos, {{P::TIPOPARAMETRO, 1}, {P::CGOCODIGO, codigo.toInt()}});
    if (TemLinha(cargos))
        CopiaCampos(h, cargos, {H::CGONOME});
    else
        h.CGONOME()->Clear();
}

// Copies code and name together from the row chosen in the job title window. This may replace the
// title that copiaFuncao suggested along with the function.
void TfrmManutProfissiografia::btnPesqCargoClick(QObject*)
{
    using H = clinicoManut::cdsFunProfissiografia::Campo;
    const int mr = MostraTela(QStringLiteral("TfrmCargoPesquisa"));
    const auto cargos = consultaManut::cdsCargo::De(dmArqConsulta);
    if ((mr != mrOk && mr != QDialog::Accepted) || !TemLinha(cargos))
        return;
    CopiaCampos(Clinico<clinicoManut::cdsFunProfissiografia>(), cargos, {H::CGOCODIGO, H::CGONOME});
}

// Checks the row before it is posted, in the order in which the user fills it. The screen is
// driven by a table, so a further required field needs a new entry there and no new code.
bool TfrmManutProfissiografia::Valida()
{
    using H = clinicoManut::cdsFunProfissiografia::Campo;
    const auto h = Clinico<clinicoManut::cdsFunProfissiografia>();
    // The checks in order: the first field left empty is reported and takes the focus.
    struct Exigido {
        // codigo is the field that must be filled; nome is the description found for it, left null
        // when the field has none, as with the start date.
        QLatin1String codigo, nome;
        const char* texto;
        QWidget* foco;
    };
    const Exigido exigidos[] = {
        {H::SETCODIGO, H::SETNOME, "Setor inválido", edtSetCodigo},
        {H::FCOCODIGO, H::FCONOME, "Função inválida", edtFcoCodigo},
        {H::CGOCODIGO, H::CGONOME, "Cargo inválido", edtCgoCodigo},
        {H::FUNDTINICIO, QLatin1String(), "Data Inicial inválida!", deDataInicio},
    };
    for (const Exigido& e : exigidos) {
        // Both halves have to be present. Code 57 with an empty name fails like an empty code,
        // since the lookup did not recognise it. The null test on nome keeps the start date from
        // being asked for a description.
        if (vazio(ValorCampo(h, e.codigo)) || (!e.nome.isNull() && vazio(ValorCampo(h, e.nome)))) {
            // The texts are plain char pointers holding accented letters, so they are converted
            // explicitly from UTF-8 for the message.
            MsgInformacao(QString::fromUtf8(e.texto));
            e.foco->setFocus();
            return false;
        }
    }
    // A row of no employee is never sent.
    if (h.FUNCODIGO()->AsInteger() <= 0) {
        MsgInformacao(QStringLiteral("Selecione um funcionário"));
        return false;
    }
    // Then posted and applied: refused by the server, shown by the reconcile
    // handler, the row stays pending and the dialog open.
    return true;
}

// Reads the history again after the changes were applied, whatever the flag says, so that the grid
// shows the rows as the server now has them.
void TfrmManutProfissiografia::DepoisDeAplicar(bool)
{
    Clinico<clinicoManut::cdsFunProfissiografia>()->Refresh();
}

#include "moc_funcionariomanut.cpp"
