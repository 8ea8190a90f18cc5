/*
 * Runs the dialogs of an employee's clinical exam: its administrative data, the tabbed exam form,
 * the anamnesis, the history of earlier exams and the triage. The dialogs share the datasets of
 * dmArqClinico, and their bound controls write straight into the current records, so the employee
 * and the exam must be open and positioned before the exam dialogs are shown. The administrative
 * dialog checks the exam and either saves it itself or opens the exam form, whose Finaliza saves,
 * links the recovered exams, reloads and prints. These saves go through aplicaFuncionario, which
 * sends the employee with his nested records in one apply. The triage stands apart and sends its
 * own dataset.
 */
#include "medicine/exameclinico/exameclinico.h"

#include "core/admin/usuariomaster.h"
#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/contratos/medicina.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/acesso.h"
#include "core/forms/padraocadastro.h"
#include "core/registro/telas.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/report/relatorio.h"
#include "core/session/sessao.h"
#include "core/util/datas.h"
#include "core/util/excecao.h"
#include "core/util/mensagens.h"
#include "medicine/comum/movimentacao.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/exameclinico/abas.h"
#include "medicine/exameclinico/controles.h"
#include "medicine/recuperar/ExameRecuperar.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/lightbox.h"
#include "platform/ui/pagecontrol.h"
#include "registry/profissional/pesquisas.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

using qv::data::DataSetState;
using qv::data::Reabre;
using qv::data::TClientDataSet;
using qv::data::TDataSource;
using namespace qv::ui;
using namespace qv::medicine::ficha;
namespace nc = catalogo::ArqClinico;
namespace nq = catalogo::ArqConsulta;
using E = nc::cdsExaClinico::Campo;
namespace medicina = qv::contratos::medicina;

namespace {

// Posts the exam, the anamnesis and the employee and sends the employee with
// his nested records; false when the server refused (the module showed why).
bool aplicaFuncionario()
{
    // The nested records are posted before the employee, so that his pending changes already hold
    // them when they are sent. Either dataset may be closed and is then skipped; the employee's is
    // not tested and must be open.
    for (TClientDataSet* ds : {dmArqClinico->cdsExaClinico, dmArqClinico->cdsFunAnamnese})
        if (ds->Active())
            ds->CheckBrowseMode();
    Funcionario()->CheckBrowseMode();
    // Zero errors are tolerated and the result is the number of records refused, so anything but 0
    // means the save did not go through and callers must stop there.
    return Funcionario()->ApplyUpdates(0) == 0;
}

// The earlier exams recovered for the ASO `aso` linked to it (the employee's)
// and the list emptied.
void ligaRecuperadosAoAso(int aso, int funcionario)
{
    const nc::cdsRecExameComplementar rec(dmArqClinico->cdsRecExameComplementar);
    // The list is opened only when earlier exams are recovered; closed means there is nothing to
    // link.
    if (!rec->Active())
        return;
    for (rec->First(); !rec->Eof(); rec->Next())
        dmArqClinico->GerarFunAso(aso, rec.FEACODIGO()->AsInteger(), funcionario);
    // Emptied once linked, so that a second save of the same exam finds no rows here and does not
    // link them again.
    rec->EmptyDataSet();
}

// The clinical record previewed ("V") through the printing routine, with the
// marks and the preparation or without them.
void mostraFichaClinica(bool marcas)
{
    // The printing routine is reached through a contract that may not be available in the running
    // program; the user is then told which routine is lacking and nothing is called.
    if (!qv::contratos::Disponivel<medicina::ImprimirASO>()) {
        MsgInformacao(qv::core::RecursoIndisponivel(medicina::ImprimirASO::Rotina()));
        return;
    }
    medicina::ImprimirASO ficha;
    ficha.ASO = false;
    ficha.FICHA = true;
    ficha.MARCAS = marcas;
    // Marks and preparation go together: the exam form asks for both through VisualizaFicha, the
    // history list for neither.
    ficha.PREPARA = marcas;
    ficha.DATASEXAMES = true;
    ficha.MODO = QStringLiteral("V");
    qv::contratos::Chama(ficha);
}

// The position in this list is the month less one: cbxMes shows index 0 for January, and index + 1
// is what goes into FUNTFMES. The order must stay that of the calendar.
const QStringList kMeses
    = {QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março"), QStringLiteral("Abril"),
        QStringLiteral("Maio"), QStringLiteral("Junho"), QStringLiteral("Julho"), QStringLiteral("Agosto"),
        QStringLiteral("Setembro"), QStringLiteral("Outubro"), QStringLiteral("Novembro"), QStringLiteral("Dezembro")};

} // namespace

namespace qv::medicine {

// Adds the caption on a line of its own, once: a text that already contains it comes back
// unchanged. A blank text becomes the caption alone; otherwise the text is trimmed first, so "A"
// and "B" give "A\r\nB" with no blank line between them.
QString AdicionaRecomendacao(const QString& texto, const QString& caption)
{
    if (texto.contains(caption))
        return texto;
    if (texto.trimmed().isEmpty())
        return caption;
    return texto.trimmed() + QStringLiteral("\r\n") + caption;
}

// Takes out each occurrence of the caption, matching case, and leaves the line breaks around it.
// From "A\r\nB", removing "B" leaves "A\r\n", whose ending AdicionaRecomendacao trims when it next
// adds a line. The copy is needed because QString::remove changes the string it is called on.
QString RemoveRecomendacao(const QString& texto, const QString& caption)
{
    QString t = texto;
    return t.remove(caption);
}

} // namespace qv::medicine

// ============================================================ administrative data

TfrmFunExaClinicoSelMedico::TfrmFunExaClinicoSelMedico(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmFunExaClinicoSelMedico"));
    SetCaption(QStringLiteral("Dados Administrativo do Exame Clínico"));
    resize(620, 360);
    TDataSource* fonte = dmArqClinico->dsExaClinico;
    auto* g = new QGridLayout;
    g->addWidget(Rotulo(this, QStringLiteral("Médico")), 0, 0);
    edtProCodigo = Edit(this, fonte, "edtProCodigo", E::PROCODIGO, 90);
    btnPesqMedico = BotaoPadrao(this, "btnPesqMedico", QStringLiteral("..."), 1, {}, false);
    LigaBotao(ComoBotao(btnPesqMedico), this, &TfrmFunExaClinicoSelMedico::btnPesqMedicoClick);
    btnPesqMedico->setMaximumWidth(32);
    edtProNome = Edit(this, fonte, "edtProNome", E::PRONOME);
    // Shown but not typed: the name follows the code and is filled by edtProCodigoKeyPress and
    // btnPesqMedicoClick.
    edtProNome->setReadOnly(true);
    auto* linhaMedico = new QHBoxLayout;
    linhaMedico->addWidget(edtProCodigo);
    linhaMedico->addWidget(btnPesqMedico);
    linhaMedico->addWidget(edtProNome, 1);
    g->addLayout(linhaMedico, 0, 1, 1, 3);
    lblDataCadastro = Rotulo(this, QStringLiteral("Data de Cadastro"), "lblDataCadastro");
    lblDataExame = Rotulo(this, QStringLiteral("Data do Exame"), "lblDataExame");
    // The exam has two dates, registration (FEADATA) and realization (FEADATAREALIZADO). The
    // billing check uses the first; leaving this field also fills the second while that one is
    // still empty.
    deDataCadastro = new TDBDateEdit(this);
    deDataCadastro->setObjectName(QStringLiteral("deDataCadastro"));
    deDataCadastro->SetDataSource(fonte);
    deDataCadastro->SetDataField(E::FEADATA);
    deDataExame = new TDBDateEdit(this);
    deDataExame->setObjectName(QStringLiteral("deDataExame"));
    deDataExame->SetDataSource(fonte);
    deDataExame->SetDataField(E::FEADATAREALIZADO);
    g->addWidget(lblDataCadastro, 1, 0);
    g->addWidget(deDataCadastro, 1, 1);
    g->addWidget(lblDataExame, 1, 2);
    g->addWidget(deDataExame, 1, 3);
    g->addWidget(Rotulo(this, QStringLiteral("Médico Coordenador")), 2, 0);
    edtMedicoCoordenador = Edit(this, fonte, "edtMedicoCoordenador", E::FEAMEDICOCOORDENADOR);
    edtMedicoCoordenador->setReadOnly(true);
    g->addWidget(edtMedicoCoordenador, 2, 1, 1, 3);
    // Captions and values are paired by position, so both lists must keep the same order and
    // length. The codes 1 to 5 stored here are the ones CaptionConduta and
    // ReabreExamesComplementares choose by.
    rgTipoExame = Radios(this, fonte, "rgTipoExame", QStringLiteral("Tipo de Exame"), E::FEATIPOEXAME,
        {QStringLiteral("Admissional"), QStringLiteral("Periódico"), QStringLiteral("Demissional"),
            QStringLiteral("Mudança de Função"), QStringLiteral("Retorno ao Trabalho")},
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
    rgTipoExame->SetColumns(3);
    g->addWidget(rgTipoExame, 3, 0, 1, 4);
    chkExameAnterior = Marca(this, fonte, "chkExameAnterior",
        QStringLiteral("Recuperar datas de exames complementares anterior"), E::FEAEXAMEANTERIOR);
    g->addWidget(chkExameAnterior, 4, 0, 1, 4);

    btnRelacionarExames = Botao(this, "btnRelacionarExames", QStringLiteral("Relacionar Exames Complementares"), 1,
        &TfrmFunExaClinicoSelMedico::btnRelacionarExamesClick);
    btnAnamnese
        = Botao(this, "btnAnamnese", QStringLiteral("Anamnese"), 1, &TfrmFunExaClinicoSelMedico::btnAnamneseClick);
    btnAnamnese->hide();
    btnContinuar = Botao(this, "btnContinuar", QStringLiteral("Continuar Cadastro"), 1,
        &TfrmFunExaClinicoSelMedico::btnContinuarClick, CorBotaoNovo());
    btnGravar = Botao(
        this, "btnGravar", QStringLiteral("Gravar"), 1, &TfrmFunExaClinicoSelMedico::btnGravarClick, CorBotaoGravar());
    btnCancelar
        = Botao(this, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmFunExaClinicoSelMedico::btnCancelarClick);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnRelacionarExames);
    botoes->addWidget(btnAnamnese);
    botoes->addStretch(1);
    botoes->addWidget(btnContinuar);
    botoes->addWidget(btnGravar);
    botoes->addWidget(btnCancelar);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(12, 10, 12, 10);
    l->addLayout(g);
    l->addStretch(1);
    l->addLayout(botoes);

    // The handler runs inside Protegido because an exception must not escape into Qt's event
    // delivery.
    connect(deDataCadastro, &TDBDateEdit::OnExit, this, [this] { Protegido([this] { deDataCadastroExit(); }); });
    // The date captions are the way to unlock the two dates with the master password when FormShow
    // has left them disabled.
    AoDuploClique(lblDataCadastro, [this] { lblDataDblClick(); });
    AoDuploClique(lblDataExame, [this] { lblDataDblClick(); });
}

void TfrmFunExaClinicoSelMedico::FormKeyPress(QObject* sender, QChar& key)
{
    // Enter in the code field looks the professional up while that field still has the focus,
    // before the base form gets the key.
    if (key == QLatin1Char('\r') && edtProCodigo->hasFocus())
        Protegido([this] { edtProCodigoKeyPress(); });
    TfrmPadrao::FormKeyPress(sender, key);
}

QVariant TfrmFunExaClinicoSelMedico::profissionalLogado()
{
    namespace ng = catalogo::ArqCadastroGeral;
    // Reopens the shared cdsUsuario for the logged user in the session's NucCodigo, so whatever
    // row it held before is lost. The parameters have to be set between Close and Open to count
    // for this query. The result is invalid when no row comes back and may be null when the user
    // has no professional, so callers test both.
    const ng::cdsUsuario u(dmArqCadastroGeral->cdsUsuario);
    u->Close();
    u.Params().TIPOPARAMETRO().SetValue(ng::dspUsuario::TIPOPARAMETRO::USUCODIGO);
    u.Params().NUCCODIGO().SetValue(Sessao.NucCodigo);
    u.Params().TIPOPARAMETRO2().SetValue(ng::dspUsuario::TIPOPARAMETRO2::NUCCODIGO);
    u.Params().USUCODIGO().SetValue(Sessao.UsuCodigo);
    u->Open();
    if (!qv::data::TemLinhas(u))
        return {};
    return u.PROCODIGO()->Value();
}

bool TfrmFunExaClinicoSelMedico::PermissaoEdicao()
{
    // Decides in two steps. An access level to the exam editing screen is enough when its NIVOPERA
    // is 1, or when the exam has no FEAANAMNESE text yet. Failing that, only the exam's own
    // professional may edit: with PROCODIGO 12, a user whose professional code is 12 passes and
    // one with 15 does not.
    const auto nivel = NivelAcesso(QLatin1String(kTelaEdicaoExameClinico));
    if (nivel && (nivel->NIVOPERA == 1 || Exame().FEAANAMNESE()->AsString().isEmpty()))
        return true;
    const QVariant pro = profissionalLogado();
    // The validity tests come first because toInt() of an invalid or null value is 0, which would
    // count as a real code in the comparison.
    return pro.isValid() && !pro.isNull() && pro.toInt() == Exame().PROCODIGO()->AsInteger();
}

bool TfrmFunExaClinicoSelMedico::FaturamentoLiberado()
{
    // With no registration date there is nothing to compare with the billing, so the exam passes
    // and validaBasico is left to ask for the date.
    qv::data::TField* data = Exame().FEADATA();
    if (data->IsNull())
        return true;
    TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    // The server is asked about the employee's company on that date, and only the reply "N"
    // blocks; any other reply counts as released.
    return proxy.Faturamento(Funcionario().EMPCODIGO()->AsInteger(), data->AsDateTime()) != QLatin1String("N");
}

void TfrmFunExaClinicoSelMedico::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    // Relating exams is offered only when ExamesDisponiveis reports some for this exam's code and
    // realization date; this button does not depend on the editing permission below.
    btnRelacionarExames->setEnabled(
        dmArqClinico->ExamesDisponiveis(1, Exame().FEACODIGO()->AsInteger(), Exame().FEADATAREALIZADO()->AsDateTime()));
    const bool p = PermissaoEdicao();
    // The dates need both the permission and an open billing period. The permission is tested
    // first, so the server is not asked for a user who could not change them anyway.
    const bool b = p && FaturamentoLiberado();
    for (QWidget* w : std::initializer_list<QWidget*>{
             edtProCodigo, btnPesqMedico, btnAnamnese, btnContinuar, rgTipoExame, chkExameAnterior})
        w->setEnabled(p);
    deDataCadastro->setEnabled(b);
    deDataExame->setEnabled(b);
}

void TfrmFunExaClinicoSelMedico::edtProCodigoKeyPress()
{
    // The typed code is still only in the control when Enter is pressed; this sends it to
    // PROCODIGO before the lookup.
    edtProCodigo->DataLink().UpdateRecord();
    const QString codigo = edtProCodigo->text().trimmed();
    if (codigo.isEmpty())
        return;
    const auto pro = nq::cdsEmpProfissional::De(dmArqConsulta);
    // The list is reopened for the employee's company, so a code is accepted here only when it
    // belongs to one of that company's professionals.
    Reabre(pro, {{nq::cdsEmpProfissional::Param::EMPCODIGO, Funcionario().EMPCODIGO()->AsInteger()}});
    if (pro->Locate(nq::cdsEmpProfissional::Campo::PROCODIGO, codigo.toInt())) {
        // A field can be written only while its record is being edited, and the exam may still be
        // in browse mode at this point.
        Edita(Exame());
        Exame().PRONOME()->SetValue(pro.PRONOME()->Value());
    }
}

void TfrmFunExaClinicoSelMedico::btnPesqMedicoClick()
{
    const auto pro = nq::cdsEmpProfissional::De(dmArqConsulta);
    // Opened before the search dialog is shown, as the choice is read back from this same shared
    // dataset after the dialog closes.
    Reabre(pro, {{nq::cdsEmpProfissional::Param::EMPCODIGO, Funcionario().EMPCODIGO()->AsInteger()}});
    TfrmPesqEmpMedico pesquisa(nullptr);
    pesquisa.EmpCodigo = Funcionario().EMPCODIGO()->AsInteger();
    if (pesquisa.ShowModal() != mrOk || !qv::data::TemLinhas(pro))
        return;
    // Code and name are copied out before the next search runs, so they do not depend on where it
    // leaves the dataset.
    const int codigo = pro.PROCODIGO()->AsInteger();
    const QVariant nome = pro.PRONOME()->Value();
    Edita(Exame());
    Exame().PROCODIGO()->SetAsInteger(codigo);
    if (PesquisaPostoAtendimentoProfissional(codigo) == mrOk)
        Exame().PRONOME()->SetValue(nome);
    edtProCodigo->setFocus();
    SelectNext();
}

void TfrmFunExaClinicoSelMedico::deDataCadastroExit()
{
    // Proposes the registration date as the exam's date only while the latter is empty.
    // Registration on 10 May with no exam date gives 10 May for both; an exam date of 8 May
    // already entered is kept.
    if (Exame().FEADATAREALIZADO()->IsNull() && !Exame().FEADATA()->IsNull()) {
        Edita(Exame());
        Exame().FEADATAREALIZADO()->SetValue(Exame().FEADATA()->Value());
    }
}

void TfrmFunExaClinicoSelMedico::btnRelacionarExamesClick()
{
    qv::medicine::RecuperarExamesRetroativos();
}

void TfrmFunExaClinicoSelMedico::btnAnamneseClick()
{
    const nc::cdsFunAnamnese an(dmArqClinico->cdsFunAnamnese);
    // The anamnesis of this exam is found by the day of its FEADATA, with the time of day ignored.
    const QDate data = Exame().FEADATA()->AsDateTime().date();
    bool achou = false;
    for (an->First(); !an->Eof(); an->Next())
        if (an.FEADATA()->AsDateTime().date() == data) {
            achou = true;
            break;
        }
    // A record found for that day is edited. Otherwise a new one is appended with the exam's
    // FEADATA, which is what lets the next search find it instead of appending another.
    if (achou) {
        an->Edit();
    } else {
        an->Append();
        an.FEACODIGO()->SetAsInteger(0);
        an.FEADATA()->SetValue(Exame().FEADATA()->Value());
    }
    TfrmFunAnamnese(nullptr).ShowModal();
}

bool TfrmFunExaClinicoSelMedico::validaBasico(bool erro)
{
    // A control that still has the focus may hold text not yet sent to its field. It is sent
    // first, so that the checks below, which read the fields, judge what is on the screen.
    for (QWidget* w : std::initializer_list<QWidget*>{edtProCodigo, deDataCadastro, deDataExame})
        if (auto* link = DataLinkOf(w))
            link->UpdateRecord();
    // Shows the message as an error or as plain information, puts the focus on the control at
    // fault and returns false, so each check can end with its result. A disabled control cannot
    // take the focus and is passed over.
    auto falha = [erro](const QString& texto, QWidget* foco) {
        if (erro)
            MensagemErro(texto, QStringLiteral("Atenção"));
        else
            MsgInformacao(texto);
        if (foco->isEnabled())
            foco->setFocus();
        return false;
    };
    // The type codes start at 1, so an empty type and a 0 are both refused.
    if (Exame().FEATIPOEXAME()->IsNull() || Exame().FEATIPOEXAME()->AsInteger() < 1)
        return falha(QStringLiteral("Tipo de Exame inválido!"), rgTipoExame);
    if (Exame().PROCODIGO()->IsNull())
        return falha(QStringLiteral("Profissional inválido!"), edtProCodigo);
    if (Exame().FEADATA()->IsNull())
        return falha(QStringLiteral("Data Inválida!"), deDataCadastro);
    return true;
}

void TfrmFunExaClinicoSelMedico::btnContinuarClick()
{
    if (!validaBasico(true))
        return;
    // The billing is checked only when the date could have been changed. A date locked since
    // FormShow passes without asking the server; one unlocked by the master password is checked
    // again.
    if (deDataCadastro->isEnabled() && !FaturamentoLiberado()) {
        MensagemErro(
            QStringLiteral("Data do Exame Clínico incompativel com o último faturamento!"), QStringLiteral("Atenção"));
        deDataCadastro->setFocus();
        return;
    }
    const QVariant pro = profissionalLogado();
    Edita(Exame());
    // Stores 1 when the logged user is the exam's own professional and 0 otherwise, so the flag is
    // worked out afresh each time the registration is continued.
    Exame().FEAREVISADO()->SetAsInteger(
        pro.isValid() && !pro.isNull() && pro.toInt() == Exame().PROCODIGO()->AsInteger());
    {
        // The exam form works on the same shared datasets, so nothing is handed over or back. Its
        // result is not read: this dialog closes whether the form was finished or left. The block
        // destroys the form before that.
        TfrmFunExaClinico form(nullptr);
        form.ShowModal();
    }
    Close();
}

void TfrmFunExaClinicoSelMedico::btnGravarClick()
{
    // Read before the save, because posting ends the edit state that tells an existing exam from a
    // new one. The -1 stands for "not known yet" and is replaced after the apply.
    int codigo = Exame()->State() == DataSetState::Edit ? Exame().FEACODIGO()->AsInteger() : -1;
    if (!validaBasico(false))
        return;
    if (deDataCadastro->isEnabled() && !FaturamentoLiberado()) {
        MensagemErro(
            QStringLiteral("Data do Exame Clínico incompatível com o último faturamento!"), QStringLiteral("Atenção"));
        deDataCadastro->setFocus();
        return;
    }
    // A refused save keeps the dialog open with the data in place, so that the user can correct it
    // and try again.
    if (!aplicaFuncionario())
        return;
    // A new exam has its code only after the apply, so it is read again from the current record;
    // the recovered exams cannot be linked without it.
    if (codigo <= 0)
        codigo = Exame().FEACODIGO()->AsInteger();
    ligaRecuperadosAoAso(codigo, Funcionario().FUNCODIGO()->AsInteger());
    SetModalResult(mrOk);
    Close();
}

void TfrmFunExaClinicoSelMedico::btnCancelarClick()
{
    // The edits in progress are dropped from the nested records up to the employee. Closed
    // datasets and those merely being browsed are left alone.
    for (TClientDataSet* ds : {Exame().get(), dmArqClinico->cdsFunAnamnese, Funcionario().get()})
        if (ds->Active() && qv::data::Editando(ds))
            ds->Cancel();
    // Cancel undoes only the edit in progress. Changes already posted, for instance by a save the
    // server refused, are still waiting to be sent and are thrown away here.
    if (Funcionario()->ChangeCount() > 0)
        Funcionario()->CancelUpdates();
    SetModalResult(mrCancel);
    Close();
}

void TfrmFunExaClinicoSelMedico::lblDataDblClick()
{
    // When the dates are already open for editing there is nothing to unlock, and the password is
    // not asked.
    if (deDataCadastro->isEnabled())
        return;
    if (!AutenticaUsuarioMaster())
        return;
    TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    // The movement, with its reason and the master user's name, is recorded before the dates are
    // unlocked. When it is not saved the method returns, so no date is opened without a record of
    // who did it.
    const bool salvo = RegistraMovimentacaoComMotivo({Funcionario().EMPCODIGO()->AsInteger(),
        Funcionario().EMPRAZAOSOCIAL()->Value(), Sessao.MestreCodigo.toInt(), proxy.AcertaDataHora(),
        QStringLiteral("Alteração na Data de Realização do Exame Clínico do Funcionário ")
            + Funcionario().FUNNOME()->AsString() + QStringLiteral(", através da Senha Master pelo usuário ")
            + Sessao.MestreNome,
        QStringLiteral("Alteração na Data de Realização do Exame Complementar")});
    if (!salvo)
        return;
    // Just the two dates are opened; the other controls stay as FormShow set them.
    deDataCadastro->setEnabled(true);
    deDataExame->setEnabled(true);
    deDataCadastro->setFocus();
}

// ============================================================ the exam form

// ============================================================ the exam form

TfrmFunExaClinico::TfrmFunExaClinico(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmFunExaClinico"));
    SetCaption(QStringLiteral("Exames Clínico"));
    resize(980, 700);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(10, 8, 10, 8);

    // Header.
    auto* titulo = Rotulo(this, QStringLiteral("FICHA CLÍNICA"), "lblFichaClinica");
    QFont ft = titulo->font();
    ft.setBold(true);
    ft.setPointSize(ft.pointSize() + 4);
    titulo->setFont(ft);
    titulo->setAlignment(Qt::AlignCenter);
    l->addWidget(titulo);
    auto* cab = new QGridLayout;
    // The header's values are bold labels created empty; FormShow and mostraTempoFuncao fill them.
    auto valor = [this](const char* nome) { return Rotulo(this, QString(), nome, true); };
    lblNome = valor("lblNome");
    lblEmpresa = valor("lblEmpresa");
    lblFuncao = valor("lblFuncao");
    lblTipoExame = valor("lblTipoExame");
    lblIdade = valor("lblIdade");
    lblTempoEmpresa = valor("lblTempoEmpresa");
    lblTempoFuncao = valor("lblTempoFuncao");
    cab->addWidget(Rotulo(this, QStringLiteral("Nome:")), 0, 0);
    cab->addWidget(lblNome, 0, 1);
    cab->addWidget(Rotulo(this, QStringLiteral("Empresa:")), 0, 2);
    cab->addWidget(lblEmpresa, 0, 3, 1, 3);
    cab->addWidget(Rotulo(this, QStringLiteral("Função:")), 1, 0);
    cab->addWidget(lblFuncao, 1, 1);
    cab->addWidget(Rotulo(this, QStringLiteral("Tipo de Exame:")), 1, 2);
    cab->addWidget(lblTipoExame, 1, 3);
    cab->addWidget(Rotulo(this, QStringLiteral("Idade:")), 1, 4);
    cab->addWidget(lblIdade, 1, 5);
    cab->addWidget(Rotulo(this, QStringLiteral("Tempo de Empresa:")), 2, 0);
    cab->addWidget(lblTempoEmpresa, 2, 1);
    cab->addWidget(Rotulo(this, QStringLiteral("Tempo na Função:")), 2, 2);
    cbxMes = new TComboBox(this);
    cbxMes->setObjectName(QStringLiteral("cbxMes"));
    cbxMes->SetItems(kMeses);
    // The month is chosen from the list and never typed, so that its index can be turned into a
    // month number.
    cbxMes->SetStyleList(true);
    speAno = new TSpinEdit(this);
    speAno->setObjectName(QStringLiteral("speAno"));
    speAno->setRange(1900, 2999);
    auto* tf = new QHBoxLayout;
    tf->addWidget(cbxMes);
    tf->addWidget(speAno);
    tf->addWidget(lblTempoFuncao, 1);
    cab->addLayout(tf, 2, 3, 1, 2);
    chkReferencia = Marca(this, dmArqClinico->dsExaClinico, "chkReferencia",
        QStringLiteral("Atendimento de Referência"), E::FEAEXAREFERENCIA);
    cab->addWidget(chkReferencia, 2, 5);
    cab->setColumnStretch(1, 1);
    cab->setColumnStretch(3, 1);
    l->addLayout(cab);
    // QComboBox::activated comes only from the user's choice, while QSpinBox::valueChanged also
    // comes from setValue. That is why the year alone needs the carregando_ guard while FormShow
    // fills the controls.
    connect(cbxMes, &QComboBox::activated, this, [this] { Protegido([this] { cbxMesAnoChange(); }); });
    connect(speAno, &QSpinBox::valueChanged, this, [this] {
        if (!carregando_)
            Protegido([this] { cbxMesAnoChange(); });
    });
    LigaBotao(chkReferencia, this, &TfrmFunExaClinico::chkReferenciaClick);

    // The seven titles are together wider than the window: they stand whole in
    // two rows of buttons over the pages, not in one tab bar scrolled by arrows.
    auto* abas = new QWidget(this);
    abas->setObjectName(QStringLiteral("pnlAbasExame"));
    auto* la = new QGridLayout(abas);
    la->setContentsMargins(0, 0, 0, 0);
    la->setSpacing(2);
    auto* grupoAbas = new QButtonGroup(abas);
    grupoAbas->setExclusive(true);
    l->addWidget(abas);
    pcExame = new TPageControl(this);
    pcExame->setObjectName(QStringLiteral("pcExame"));
    l->addWidget(pcExame, 1);
    // The order of the titles is that of the pages: index 0 to 6 here is the index in paginas, in
    // corpos and in the button group. A page added or moved must change in all of them and in the
    // loop's limit.
    const char* titulos[] = {"Dados Gerais, Triagem e Exame Físico", "Antecedentes e Hábitos",
        "Antecedentes Familiares e Exames Complementares", "Histórico Ocupacional e Para Mulheres",
        "Anamnese e Conduta", "Encaminhamento e Receituário", "Finalização ASO"};
    // The layouts the page contents go into, one a page, each above that page's own navigation
    // row.
    QList<QVBoxLayout*> corpos;
    for (int i = 0; i < 7; ++i) {
        auto* p = new TTabSheet(pcExame, QString::fromUtf8(titulos[i]));
        p->setObjectName(QStringLiteral("tsPagina%1").arg(i + 1));
        // The control's own tab is hidden; the buttons created below take its place.
        p->SetTabVisible(false);
        paginas << p;
        auto* aba = new QToolButton(abas);
        aba->setObjectName(QStringLiteral("btnAba%1").arg(i + 1));
        aba->setText(QString::fromUtf8(titulos[i]));
        aba->setCheckable(true);
        aba->setChecked(i == 0);
        aba->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        grupoAbas->addButton(aba, i);
        // Four buttons to a row: index 3 falls in row 0, column 3, and index 5 in row 1, column 1.
        la->addWidget(aba, i / 4, i % 4);
        // The page's index travels with the button, and btnAbaClick, shared by the seven of them,
        // reads it back from the sender.
        aba->setProperty("qvPagina", i);
        LigaBotao(aba, this, &TfrmFunExaClinico::btnAbaClick);
        auto* pl = new QVBoxLayout(p);
        auto* corpo = new QVBoxLayout;
        pl->addLayout(corpo, 1);
        corpos << corpo;
        auto* nav = new QHBoxLayout;
        nav->addStretch(1);
        auto* ant
            = BotaoPadrao(p, qPrintable(QStringLiteral("btnAnterior%1").arg(i + 1)), QStringLiteral("Anterior"), 1);
        auto* prox
            = BotaoPadrao(p, qPrintable(QStringLiteral("btnProximo%1").arg(i + 1)), QStringLiteral("Próximo"), 1);
        // The ends are closed here, so the page changes connected below never ask for index -1 or
        // 7.
        ant->setEnabled(i > 0);
        prox->setEnabled(i < 6);
        connect(ant, &QPushButton::clicked, this, [this, i] { pcExame->SetActivePageIndex(i - 1); });
        connect(prox, &QPushButton::clicked, this, [this, i] { pcExame->SetActivePageIndex(i + 1); });
        btnsAnterior << ant;
        btnsProximo << prox;
        nav->addWidget(ant);
        nav->addWidget(prox);
        pl->addLayout(nav);
    }

    // The page the form opens on is built with it, and so is the second, whose
    // questions give the window its height (it does not grow for a page built
    // later); each other page the first time it comes to the front.
    abaTriagem = new TExameTriagem(this, paginas[0], corpos[0]);
    abaAntecedentes = new TExameAntecedentes(this, paginas[1], corpos[1]);
    // The lambda runs after this constructor has returned, so it takes its own copy of corpos, a
    // local list. abaFamiliares is set only when it runs, and the same holds for the pages below:
    // their pointers must not be used before their page has been shown.
    montaPagina(2, [=, this] { abaFamiliares = new TExameFamiliares(this, paginas[2], corpos[2]); });
    montaPagina(3, [=, this] { abaOcupacional = new TExameOcupacional(this, paginas[3], corpos[3]); });
    montaPagina(4, [=, this] { abaConduta = new TExameConduta(this, paginas[4], corpos[4]); });
    montaPagina(5, [=, this] { abaEncaminhamento = new TExameEncaminhamento(this, paginas[5], corpos[5]); });
    montaPagina(6, [=, this] { abaFinalizacao = new TExameFinalizacao(this, paginas[6], corpos[6]); });

    // "Anterior" and "Próximo" change the page without touching the title buttons, so the button
    // of the new page is pressed here. Pages count from 0 and the names from 1: page 2 belongs to
    // btnAba3.
    connect(pcExame, &TPageControl::OnChange, this, [this] {
        if (auto* b = findChild<QToolButton*>(QStringLiteral("btnAba%1").arg(pcExame->ActivePageIndex() + 1)))
            b->setChecked(true);
    });
}

void TfrmFunExaClinico::montaPagina(int indice, std::function<void()> monta)
{
    // Hands the building of the page over to its first showing. The page itself must already be in
    // paginas, since its pointer is what the lambda keeps.
    TTabSheet* pagina = paginas[indice];
    MontaNaPrimeiraVez({pagina}, [pagina, monta] {
        monta();
        // Filled while out of view: the layouts above it learn its size.
        for (QWidget* w = pagina; w && !w->isWindow(); w = w->parentWidget()) {
            // A layout keeps its computed size until it is invalidated. The walk goes from the
            // page up to, but not including, the window, so that no level in between goes on using
            // the size of the empty page.
            if (w->layout())
                w->layout()->invalidate();
            w->updateGeometry();
        }
    });
}

int TfrmFunExaClinico::Codigo() const
{
    return Exame().FEACODIGO()->AsInteger();
}

bool TfrmFunExaClinico::Gravado()
{
    // An exam has a positive code once it has been saved; before that it is not above zero.
    return Codigo() > 0;
}

bool TfrmFunExaClinico::Ativo(bool)
{
    // The argument is ignored: in this form the answer is yes whatever is asked.
    return true;
}

void TfrmFunExaClinico::Edita()
{
    // Fully qualified because this method has the same name and would hide the free function.
    qv::medicine::ficha::Edita(Exame());
}

QWidget* TfrmFunExaClinico::Dono()
{
    return this;
}

QString TfrmFunExaClinico::CaptionConduta(int tipoExame)
{
    // The codes are those of rgTipoExame. Type 2 (periodic) has no case of its own and shares the
    // general wording with an unknown or missing type.
    switch (tipoExame) {
    case 1:
        return QStringLiteral("Apto para Admissão no Trabalho");
    case 3:
        return QStringLiteral("Apto para Demissão do Trabalho");
    case 4:
        return QStringLiteral("Apto para Mudança de Função");
    case 5:
        return QStringLiteral("Apto para o Retorno ao Trabalho");
    default:
        return QStringLiteral("Apto para o Trabalho");
    }
}

void TfrmFunExaClinico::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    const auto f = Funcionario();
    const auto e = Exame();
    lblNome->setText(f.FUNNOME()->AsString());
    lblEmpresa->setText(f.EMPRAZAOSOCIAL()->AsString());
    lblFuncao->setText(f.FCONOME()->AsString());
    lblTipoExame->setText(e.FEATPEXDESC()->AsString());
    lblIdade->setText(f.FUNIDADE()->AsString());
    lblTempoEmpresa->setText(f.FUNTEMPOEMPRESA()->AsString());
    // When either the month or the year is missing, both are taken from the admission date, or
    // from today when there is none. An admission on 15 March 2020 stores 3 and 2020. Only in this
    // case does opening the form put the employee into edit mode.
    if (f.FUNTFMES()->IsNull() || f.FUNTFANO()->IsNull()) {
        const QDate base = f.FUNADMISSAO()->IsNull() ? qv::sys::Clock::today() : f.FUNADMISSAO()->AsDateTime().date();
        qv::medicine::ficha::Edita(f);
        f.FUNTFMES()->SetAsInteger(base.month());
        f.FUNTFANO()->SetAsInteger(base.year());
    }
    // Setting the year would otherwise raise valueChanged and write back to the employee, with
    // nothing changed by the user.
    carregando_ = true;
    // Keeps a month outside 1 to 12 within the list: a stored 0 shows January (index 0) and a 13
    // shows December (index 11).
    cbxMes->SetItemIndex(qBound(1, f.FUNTFMES()->AsInteger(), 12) - 1);
    speAno->setValue(f.FUNTFANO()->AsInteger());
    carregando_ = false;
    // The guard kept the change handler from running, so the elapsed time is worked out here.
    mostraTempoFuncao();
    pcExame->SetActivePageIndex(0);
    abaTriagem->Mostra();
}

void TfrmFunExaClinico::mostraTempoFuncao()
{
    // Only month and year are known, so the time counts from the first day of the month. With no
    // month chosen the index is -1, the month becomes 0, the date is invalid and the label is left
    // empty.
    const QDate inicio(speAno->value(), cbxMes->ItemIndex() + 1, 1);
    lblTempoFuncao->setText(inicio.isValid() ? TempoDecorrido(inicio, qv::sys::Clock::today()) : QString());
}

void TfrmFunExaClinico::cbxMesAnoChange()
{
    // The month and year controls are not bound to the dataset, so each change is written by hand.
    // Both values are stored together, since either may have changed.
    const auto f = Funcionario();
    qv::medicine::ficha::Edita(f);
    f.FUNTFMES()->SetAsInteger(cbxMes->ItemIndex() + 1);
    f.FUNTFANO()->SetAsInteger(speAno->value());
    mostraTempoFuncao();
}

void TfrmFunExaClinico::btnAbaClick(QObject* sender)
{
    const int i = sender ? sender->property("qvPagina").toInt() : -1;
    // Without a sender the index is -1 and no page is asked for; the line below still sets the
    // pressed button right.
    if (i >= 0 && i < paginas.size())
        pcExame->SelectPageByUser(paginas[i]);
    // A change refused leaves the page's own button pressed.
    if (auto* b = findChild<QToolButton*>(QStringLiteral("btnAba%1").arg(pcExame->ActivePageIndex() + 1)))
        b->setChecked(true);
}

void TfrmFunExaClinico::ReabreExamesComplementares()
{
    const int tipo = Exame().FEATIPOEXAME()->AsInteger();
    using P = nc::cdsExaCompAso::Param;
    // The type sent is always one of 1 to 5: 1, 3, 4 and 5 go as they are, and anything else, a
    // missing type included, goes as 2. The reference flag is read from the field, so a change of
    // the tick must be in FEAEXAREFERENCIA before this runs.
    Reabre(dmArqClinico->cdsExaCompAso,
        {{P::FEACODIGOCLINICO, -1}, {P::TIPOEXAME, (tipo == 1 || tipo == 3 || tipo == 4 || tipo == 5) ? tipo : 2},
            {P::FUNCODIGO, Funcionario().FUNCODIGO()->AsInteger()},
            {P::REFERENCIA, Exame().FEAEXAREFERENCIA()->AsInteger()}});
}

void TfrmFunExaClinico::chkReferenciaClick()
{
    ReabreExamesComplementares();
}

void TfrmFunExaClinico::VisualizaFicha()
{
    // Saved first, so that the preview shows what is on the screen; when the save is refused there
    // is no preview.
    if (!aplicaFuncionario())
        return;
    mostraFichaClinica(true);
}

void TfrmFunExaClinico::Finaliza()
{
    // The connection is checked before anything is changed or posted.
    VerificaConexao();
    const auto f = Funcionario();
    qv::medicine::ficha::Edita(f);
    // Both values are taken from the controls once more, so what is saved is the month and year
    // shown when the exam is finished.
    f.FUNTFMES()->SetAsInteger(cbxMes->ItemIndex() + 1);
    f.FUNTFANO()->SetAsInteger(speAno->value());
    // The saved exam is found again by its code (a new one's comes back with
    // the apply); its two dates may differ, so neither date identifies it.
    Exame()->CheckBrowseMode();
    // The keys and dates needed after the save are copied now, because the reload below replaces
    // the records they come from.
    const int funCodigo = f.FUNCODIGO()->AsInteger();
    const QDateTime realizado = Exame().FEADATAREALIZADO()->AsDateTime();
    const QDate cadastro = Exame().FEADATA()->AsDateTime().date();
    int codigo = Exame().FEACODIGO()->AsInteger();
    if (!aplicaFuncionario())
        return;
    // Read from the record current after the apply, before the reload moves the dataset.
    if (codigo <= 0)
        codigo = Exame().FEACODIGO()->AsInteger();
    // The earlier exams recovered for this ASO are linked to it, as the
    // administrative dialog's "Gravar" does.
    if (codigo > 0)
        ligaRecuperadosAoAso(codigo, funCodigo);
    // Reloads the employee and his exams, so that what is printed comes from the server's copy.
    // The reload loses the position, which is why the exam is searched for again.
    Reabre(f, {{nc::cdsFuncionario::Param::FUNCODIGO, funCodigo}, {nc::cdsFuncionario::Param::FEADATA, realizado}});
    bool achou = codigo > 0 && Exame()->Locate(E::FEACODIGO, codigo);
    if (!achou) // a new exam whose code did not come back: its registration date
        for (Exame()->First(); !Exame()->Eof(); Exame()->Next())
            if (Exame().FEADATA()->AsDateTime().date() == cadastro) {
                achou = true;
                break;
            }
    // Not finding the exam skips the printing and its question but not the end of the attendance,
    // since the exam is already saved.
    if (achou && MsgConfirma(QStringLiteral("Imprimir o Exame Clínico?"))) {
        auto indisponivel = [](const QString& rotina) { MsgInformacao(qv::core::RecursoIndisponivel(rotina)); };
        // A result of 4 leaves out the ASO alone; the referral and the prescription below are
        // still considered.
        if (Exame().FEARESULTADO()->AsInteger() != 4) {
            if (!qv::contratos::Disponivel<medicina::ImprimirASO>()) {
                indisponivel(medicina::ImprimirASO::Rotina());
            } else {
                TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
                const QString paginas = proxy.GetParametro(Sessao.NucCodigo, QStringLiteral("ASO_PAG_IMP"));
                const QString ficha = proxy.GetParametro(Sessao.NucCodigo, QStringLiteral("ASO_IMP_FICHA"));
                medicina::ImprimirASO aso;
                aso.ASO = true;
                aso.FICHA = ficha.trimmed() == QLatin1String("1");
                aso.MARCAS = true;
                aso.TEMPOEMPRESA = false;
                aso.PREPARA = true;
                aso.DATASEXAMES = true;
                aso.MODO = QStringLiteral("D");
                // Without a setting pages 1 and 2 are printed; otherwise the setting is used with
                // the blanks around it removed, so " 1 " gives "1".
                aso.PAGINAS = paginas.trimmed().isEmpty() ? QStringLiteral("1,2") : paginas.trimmed();
                // The exam is saved: a print that fails (no printer) is told
                // and the attendance goes on.
                qv::core::Protegido([&aso] { qv::contratos::Chama(aso); });
            }
        }
        // Each flag of the exam is paired with the report it asks for, and a report is printed
        // only when its flag is 1. The two are independent: one that is unavailable or fails does
        // not stop the other.
        for (const auto& [flag, relatorio] : {std::pair{Exame().FEAENCESPECIALISTA(), "Encaminhamento.fr3"},
                 std::pair{Exame().FEARECEITAMED(), "Receituario.fr3"}}) {
            if (flag->AsInteger() != 1)
                continue;
            if (!qv::contratos::Disponivel<medicina::PrepararImpressaoClinico>()) {
                indisponivel(medicina::PrepararImpressaoClinico::Rotina());
                continue;
            }
            medicina::PrepararImpressaoClinico impressao;
            impressao.HOJE = false;
            impressao.RELATORIO = QLatin1String(relatorio);
            impressao.MODO = QStringLiteral("D");
            impressao.COPIAS = 2;
            qv::core::Protegido([&impressao] { qv::contratos::Chama(impressao); });
        }
    }
    // Reached once the save has gone through, whether or not anything was printed; a refused save
    // has already returned above and left the form open.
    SetModalResult(mrOk);
    Close();
}

// ============================================================ anamnesis

namespace {
using A = nc::cdsFunAnamnese::Campo;
// One question of the questionnaire: its text, in UTF-8, and the field that holds the answer.
struct Pergunta {
    const char* texto;
    QLatin1String campo;
};
// The constructor makes one tick box for each entry, in this order, so a new question needs only a
// new line here with its field in cdsFunAnamnese.
const Pergunta kPerguntas[] = {{"Já sofreu algum acidente de trabalho?", A::FEAACIDENTE},
    {"Doenças do coração, infarto,  pressão alta?", A::FEACORINPA}, {"Bronquite, asma, rinite?", A::FEABAR},
    {"Resfriados frequentes, sinusite?", A::FEARESF}, {"Dores de cabeça frequentemente?", A::FEADORCABECA},
    {"Doença do estomago(úlcera, gastrite)?", A::FEAESTOMAGO}, {"Doença do fígado(hepatite, cirrose)?", A::FEAFIGADO},
    {"Hemorróidas?", A::FEAHEMORROIDAS}, {"Hérnias?", A::FEAHERNIAS},
    {"Doenças renais(nefrite, infecção urinária, cálculo)?", A::FEARENAIS}, {"Diabetes?", A::FEADIABETES},
    {"Dificuldade para enxergar?", A::FEAVISAO}, {"Dificuldade para ouvir?", A::FEAAUDICAO},
    {"Infecção/ inflamação ou zumbido no ouvido?", A::FEAINFOUVIDO},
    {"Desmaios, tonturas ou convulsões?", A::FEACONVULSAO}, {"Doenças psiquiátricas?", A::FEAPSQUIATRICA},
    {"Considera-se nervoso, estressado?", A::FEASTRESS}, {"Insônia?", A::FEAINSONIA},
    {"Doenças de Pele(urticárias, ezemas)?", A::FEAPELE}, {"Dores nas costas?", A::FEADORCOLUNA},
    {"Reumatismo, dor nas juntas?", A::FEAREUMATISMO}, {"Varizes, inchaço nas pernas?", A::FEAVARIZES},
    {"Sofreu alguma fratura óssea?", A::FEAFRATURA}, {"É portador de alguma deficiência física?", A::FEADEFICIENCIA},
    {"Já trabalhou em lugares com muito barulho?", A::FEARUIDOS}, {"Usou protetores de ouvido?", A::FEAAURICULAR},
    {"Já teve internado alguma vez?", A::FEAINTERNACAO},
    {"Esteve afastado por mais de 15 dias por motivo de doença?", A::FEAAFASTAMENTO},
    {"Já foi submetido à cirurgia?", A::FEACIRURGIA}, {"Tabagismo(fuma)?", A::FEATABAGISMO},
    {"Faz uso de bebidas alcoólicas?", A::FEAALCOOLISMO}, {"Considera-se acima do peso?", A::FEAACIMAPESO},
    {"Faz uso regular de medicamentos?", A::FEAMEDICAMENTOS}, {"Pode executar tarefas pesadas?", A::FEATAREFASPESADAS},
    {"Sofreu alguma doença não mencionada?", A::FEAOUTRASDOENCAS}};
} // namespace

TfrmFunAnamnese::TfrmFunAnamnese(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmFunAnamnese"));
    SetCaption(QStringLiteral("Anamnese / Questionário"));
    resize(900, 620);
    TDataSource* fonte = dmArqClinico->dsFunAnamnese;
    auto* l = new QVBoxLayout(this);
    auto* titulo = Rotulo(this, QStringLiteral("ANAMNESE / QUESTIONÁRIO"));
    QFont ft = titulo->font();
    ft.setBold(true);
    ft.setPointSize(ft.pointSize() + 3);
    titulo->setFont(ft);
    titulo->setAlignment(Qt::AlignCenter);
    l->addWidget(titulo);
    auto* fl = new QHBoxLayout;
    fl->addWidget(Rotulo(this, QStringLiteral("Funcionário:")));
    lblFuncionario = Rotulo(this, QString(), "lblFuncionario");
    fl->addWidget(lblFuncionario, 1);
    l->addLayout(fl);
    auto* g = new QGridLayout;
    int i = 0;
    // Half the questions, rounded up, so that an odd one goes to the first column: 35 questions
    // give 18 a column, the second holding 17.
    const int porColuna = (int(std::size(kPerguntas)) + 1) / 2;
    for (const auto& p : kPerguntas) {
        // The control is named after its field. The buffer behind qPrintable lasts only until the
        // end of this statement, so the pointer must not be kept.
        auto* c = Marca(this, fonte, qPrintable(QStringLiteral("chk") + p.campo), QString::fromUtf8(p.texto), p.campo);
        chkPerguntas << c;
        // Fills downwards, then across: with 18 a column, question 17 stands in row 17 of the
        // first column and question 18 in row 0 of the second.
        g->addWidget(c, i % porColuna, i / porColuna);
        ++i;
    }
    l->addLayout(g, 1);
    auto* dum = new QHBoxLayout;
    dum->addWidget(Rotulo(this, QStringLiteral("Data da última mestruação:")));
    edtDUM = Edit(this, fonte, "edtDUM", A::FEADUM, 140);
    dum->addWidget(edtDUM);
    dum->addStretch(1);
    l->addLayout(dum);
    btnGravar
        = Botao(this, "btnGravar", QStringLiteral("Gravar"), 1, &TfrmFunAnamnese::btnGravarClick, CorBotaoGravar());
    btnImprimir = Botao(this, "btnImprimir", QStringLiteral("Imprimir"), 1, &TfrmFunAnamnese::btnGravarClick);
    btnCancelar = Botao(this, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmFunAnamnese::btnCancelarClick);
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    b->addWidget(btnGravar);
    b->addWidget(btnImprimir);
    b->addWidget(btnCancelar);
    l->addLayout(b);
}

void TfrmFunAnamnese::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    lblFuncionario->setText(Funcionario().FUNNOME()->AsString());
}

void TfrmFunAnamnese::btnGravarClick()
{
    // Saves more than the answers: pending edits of the exam and of the employee are posted and
    // sent in the same apply. A refusal keeps the questionnaire open.
    if (!aplicaFuncionario())
        return;
    SetModalResult(mrOk);
    Close();
}

void TfrmFunAnamnese::btnCancelarClick()
{
    // Drops only the edits in progress on the anamnesis and the employee. The exam is left as it
    // is, and changes already posted stay pending for the dialog that opened this one.
    for (TClientDataSet* ds : {dmArqClinico->cdsFunAnamnese, dmArqClinico->cdsFuncionario})
        if (qv::data::Editando(ds))
            ds->Cancel();
    SetModalResult(mrCancel);
    Close();
}

// ============================================================ history

TfrmHistoricoClinico::TfrmHistoricoClinico(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmHistoricoClinico"));
    SetCaption(QStringLiteral("Exames Clínico - Histórico"));
    resize(640, 380);
    auto* l = new QVBoxLayout(this);
    grdHistorico = new TDBGrid(this);
    grdHistorico->setObjectName(QStringLiteral("grdHistorico"));
    grdHistorico->SetDataSource(dmArqClinico->DataSource(QStringLiteral("dsImpExaClinico")));
    using H = nc::cdsImpExaClinico::Campo;
    grdHistorico->AddColumn(H::FEATPEXDESC, QStringLiteral("Tipo do Exame"), 180);
    grdHistorico->AddColumn(H::FEADATAREALIZADO, QStringLiteral("Realizado em"), 120);
    grdHistorico->AddColumn(H::PRONOME, QStringLiteral("Profissional"), 280);
    l->addWidget(grdHistorico, 1);
    btnFechar = BotaoPadrao(this, "btnFechar", QStringLiteral("Fechar"), 1);
    connect(btnFechar, &QPushButton::clicked, this, [this] { Close(); });
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    b->addWidget(btnFechar);
    l->addLayout(b);
    connect(grdHistorico, &TDBGrid::OnDblClick, this, [this] { Protegido([this] { grdHistoricoDblClick(); }); });
}

void TfrmHistoricoClinico::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    TClientDataSet* imp = dmArqClinico->cdsImpFuncionario;
    using P = nc::cdsImpFuncionario::Param;
    // Loads the employee into the separate cdsImp datasets, so that browsing the history does not
    // move the exam being edited.
    Reabre(imp,
        {{P::FUNCODIGO, Funcionario().FUNCODIGO()->AsInteger()},
            {P::FEADATA, QDateTime(qv::sys::Clock::today(), QTime(0, 0))}});
    TClientDataSet* exames = dmArqClinico->cdsImpExaClinico;
    // Leaves the exam now open out of its own history: with code 57 the filter reads "FEACODIGO <>
    // 57".
    exames->SetFilter(QStringLiteral("FEACODIGO <> ") + QString::number(Exame().FEACODIGO()->AsInteger()));
    exames->SetFiltered(true);
}

void TfrmHistoricoClinico::FormClose(QObject* sender)
{
    TClientDataSet* exames = dmArqClinico->cdsImpExaClinico;
    // The dataset is shared and outlives this dialog; a filter left on would go on hiding that
    // exam from whoever uses it next.
    exames->SetFiltered(false);
    exames->SetFilter(QString());
    TfrmPadrao::FormClose(sender);
}

void TfrmHistoricoClinico::grdHistoricoDblClick()
{
    // A double click on an empty grid has no exam to preview.
    if (!qv::data::TemLinhas(dmArqClinico->cdsImpExaClinico))
        return;
    mostraFichaClinica(false);
}

// ============================================================ triage

TfrmAteTriagem::TfrmAteTriagem(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmAteTriagem"));
    SetCaption(QStringLiteral("Atendimento - Triagem"));
    resize(520, 220);
    TDataSource* fonte = dmArqClinico->DataSource(QStringLiteral("dsTriagem"));
    auto* l = new QVBoxLayout(this);
    auto* fl = new QHBoxLayout;
    fl->addWidget(Rotulo(this, QStringLiteral("Funcionário:")));
    lblFuncionario = Rotulo(this, QString(), "lblFuncionario");
    QFont fb = lblFuncionario->font();
    fb.setBold(true);
    lblFuncionario->setFont(fb);
    fl->addWidget(lblFuncionario, 1);
    l->addLayout(fl);
    auto* g = new QGridLayout;
    g->addWidget(Rotulo(this, QStringLiteral("Pressão Arterial")), 0, 0);
    auto* pa = new QHBoxLayout;
    using T = nc::cdsTriagem::Campo;
    pa->addWidget(Edit(this, fonte, "edtTriPA1", T::TRIPA1, 60));
    pa->addWidget(Rotulo(this, QStringLiteral("X")));
    pa->addWidget(Edit(this, fonte, "edtTriPA2", T::TRIPA2, 60));
    pa->addStretch(1);
    g->addLayout(pa, 0, 1);
    // One row of the form for each entry: label, control name, field and unit. The texts are read
    // as UTF-8, which the "º" of the temperature needs.
    struct {
        const char* r;
        const char* nome;
        QLatin1String c;
        const char* u;
    } campos[] = {{"Altura", "edtTriAltura", T::TRIALTURA, "m"}, {"Pulso", "edtTriPulso", T::TRIPULSO, "bpm"},
        {"Peso", "edtTriPeso", T::TRIPESO, "KG"}, {"Temperatura", "edtTriTemperatura", T::TRITEMPERATURA, "ºC"}};
    // Starts at 1 because row 0 of the grid holds the blood pressure.
    int i = 1;
    for (const auto& c : campos) {
        g->addWidget(Rotulo(this, QString::fromUtf8(c.r)), i, 0);
        auto* h = new QHBoxLayout;
        h->addWidget(Edit(this, fonte, c.nome, c.c, 80));
        h->addWidget(Rotulo(this, QString::fromUtf8(c.u)));
        h->addStretch(1);
        // The row advances only here, after the label has used it, so label and field share a
        // line: height in row 1, temperature in row 4.
        g->addLayout(h, i++, 1);
    }
    l->addLayout(g);
    l->addStretch(1);
    btnConfirmar = Botao(
        this, "btnConfirmar", QStringLiteral("Confirmar"), 1, &TfrmAteTriagem::btnConfirmarClick, CorBotaoGravar());
    btnCancelar = Botao(this, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmAteTriagem::btnCancelarClick);
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    b->addWidget(btnConfirmar);
    b->addWidget(btnCancelar);
    l->addLayout(b);
}

void TfrmAteTriagem::btnConfirmarClick()
{
    TClientDataSet* t = dmArqClinico->cdsTriagem;
    // Ends the edit in progress first, as only posted changes are sent by the apply. The triage
    // does not go through aplicaFuncionario.
    t->CheckBrowseMode();
    // With an error the dialog stays open and the posted values remain pending, so "Confirmar" can
    // be tried again.
    if (t->ApplyUpdates(0) != 0)
        return;
    SetModalResult(mrOk);
    Close();
}

void TfrmAteTriagem::btnCancelarClick()
{
    TClientDataSet* t = dmArqClinico->cdsTriagem;
    // Two steps are needed: the first drops the edit in progress, the second the changes posted
    // but not sent, such as those left by a refused "Confirmar". Without the second they would go
    // out with the next apply.
    if (qv::data::Editando(t))
        t->Cancel();
    if (t->ChangeCount() > 0)
        t->CancelUpdates();
    SetModalResult(mrCancel);
    Close();
}
