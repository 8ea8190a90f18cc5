/*
 * Two dialogs over the same pair of shared datasets, the employee and the exams nested in it, one
 * adding exam rows and the other editing the current row. In both, FormShow fills the controls,
 * Valida checks them, and AntesDeAplicar copies them into the dataset and relies on the values
 * Valida has accepted. The adding dialog sends its rows itself, one by one, inside AntesDeAplicar,
 * while the editing dialog only posts its row there. Masked dates are read through DataMascara, so
 * a blank and an impossible date both arrive as an invalid QDate. The billing question goes to the
 * server through one helper used by both dialogs.
 */
#include "medicine/complementares/complementares.h"

#include "core/admin/usuariomaster.h"
#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/padraocadastro.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/session/sessao.h"
#include "core/util/datas.h"
#include "core/util/mensagens.h"
#include "medicine/catalog/ArqClinico.h"
#include "medicine/comum/movimentacao.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/recuperar/ExameRecuperar.h"
#include "platform/data/applyguard.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/vcl.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <limits>
#include <memory>

using qv::data::DataSetState;
using qv::data::TClientDataSet;
using qv::data::TDataSource;
using namespace qv::ui;

namespace ncl = catalogo::ArqClinico;
namespace ncs = catalogo::ArqConsulta;

namespace complementares {
namespace {

// The "1" keeps the slashes in the edit's text, so an untouched field reads as blanks and slashes
// rather than as an empty string. DataMascara depends on this when it strips them.
const QString kMascaraData = QStringLiteral("!99/99/9999;1; ");
const QString kFaturado = QStringLiteral("Data do Exames Complementares incompatível com o último faturamento!");
// The order is part of the stored data: a row keeps the position plus one as its type, and the
// text beside it. Inserting or reordering entries would change the meaning of saved numbers.
const QStringList kTiposComplementar = {QStringLiteral("Admissional"), QStringLiteral("Periódico"),
    QStringLiteral("Demissional"), QStringLiteral("Mudança de Função"), QStringLiteral("Retorno ao Trabalho")};

TClientDataSet* funcionarioComp()
{
    return dmArqClinico->cdsFuncionario;
}
TClientDataSet* complementar()
{
    return dmArqClinico->cdsExaComplementar;
}
// Whether the company's billing accepts the date (TsmPrincipal.Faturamento).
bool faturamentoLiberado(const QDate& data)
{
    // Only the exact answer "N" refuses the date; any other answer, an empty one included, lets it
    // through. The company asked about is that of the current employee row.
    TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    return proxy.Faturamento(
               ncl::cdsFuncionario(funcionarioComp()).EMPCODIGO()->AsInteger(), QDateTime(data, QTime(0, 0)))
        != QLatin1String("N");
}
TMaskEdit* dataMascarada(QWidget* pai, const char* nome)
{
    auto* m = new TMaskEdit(pai);
    m->setObjectName(QLatin1String(nome));
    m->SetEditMask(kMascaraData);
    m->setMaximumWidth(110);
    return m;
}
// A null value must give an empty text here, so that a missing date shows as a blank mask.
void mostraData(TMaskEdit* m, const QVariant& v)
{
    m->setText(v.isNull() ? QString() : v.toDate().toString(QStringLiteral("dd/MM/yyyy")));
}

} // namespace
} // namespace complementares

using namespace complementares;

namespace qv::medicine {

// Blank text such as "  /  /    " loses its slashes, trims to nothing and returns a null date.
// "31/02/2026" gets as far as fromString, which rejects it. Callers therefore need only isValid()
// and can't tell the two cases apart.
QDate DataMascara(const QString& texto)
{
    QString digitos = texto;
    digitos.remove(QLatin1Char('/'));
    if (DataVazia(texto) || digitos.trimmed().isEmpty())
        return {};
    return QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

} // namespace qv::medicine

using qv::medicine::DataMascara;

// ============================================================ referral

TfrmFunExaComplementarManut::TfrmFunExaComplementarManut(QWidget* parent)
    : TfrmPadraoFilho(parent, complementar(), funcionarioComp(), Aviso::Informacao)
{
    setObjectName(QStringLiteral("frmFunExaComplementarManut"));
    SetCaption(QStringLiteral("Manutenção - Exames Complementares"));
    resize(720, 560);
    SemNormalizar();
    // The dataset belongs to dmArqConsulta and is not a copy, so any filter or index set on it
    // here is seen by its other users until it is reset.
    dsProfExame = new TDataSource(dmArqConsulta->DataSet(catalogo::ArqConsulta::cdsProfExame::Nome), this);
    dsProfExame->setObjectName(QStringLiteral("dsProfExame"));
    grdProfExame = new TDBGrid(this);
    grdProfExame->setObjectName(QStringLiteral("grdProfExame"));
    grdProfExame->SetDataSource(dsProfExame);
    grdProfExame->AddColumn(catalogo::ArqConsulta::cdsProfExame::Campo::PRONOME, QStringLiteral("Profissional"), 280);
    grdProfExame->AddColumn(catalogo::ArqConsulta::cdsProfExame::Campo::EXANOMECOMERCIAL, QStringLiteral("Exame"), 300);
    // An empty tick shows unticked.
    TGridColumn marca;
    // The ticked value is "S" in this field; Valida looks for it in the grid and AntesDeAplicar
    // filters on it.
    marca.FieldName = catalogo::ArqConsulta::cdsProfExame::Campo::SELECIONADO;
    marca.Caption = QStringLiteral(" ");
    marca.Width = 30;
    marca.CheckBox = true;
    grdProfExame->AddColumn(marca);

    rgTipoExame = new TRadioGroup(QStringLiteral(" Tipo de Exame "), this);
    rgTipoExame->setObjectName(QStringLiteral("rgTipoExame"));
    rgTipoExame->SetItems(kTiposComplementar);
    rgTipoExame->SetColumns(3);

    auto* g = new QGridLayout;
    edtPeriodicidade = new TEdit(this);
    edtPeriodicidade->setObjectName(QStringLiteral("edtPeriodicidade"));
    // Nine digits give at most 999999999, which fits an int, so the later toInt() can't overflow.
    // The tighter limit of the stored column is left to Valida.
    edtPeriodicidade->setMaxLength(9);
    edtPeriodicidade->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), edtPeriodicidade));
    edtPeriodicidade->setMaximumWidth(90);
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(edtPeriodicidade);
    periodo->addWidget(new QLabel(QStringLiteral("meses"), this));
    periodo->addStretch(1);
    g->addWidget(new QLabel(QStringLiteral("Periodicidade"), this), 0, 0);
    g->addLayout(periodo, 0, 1);
    meDataCadastro = dataMascarada(this, "meDataCadastro");
    g->addWidget(new QLabel(QStringLiteral("Data de Cadastro"), this), 0, 2);
    g->addWidget(meDataCadastro, 0, 3);
    chkRealizados = new TCheckBox(QStringLiteral("Exames Realizados"), this);
    chkRealizados->setObjectName(QStringLiteral("chkRealizados"));
    meDataRealizacao = dataMascarada(this, "meDataRealizacao");
    // Set by hand because the box starts unticked, and toggled fires only on a change.
    meDataRealizacao->setEnabled(false);
    g->addWidget(chkRealizados, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Data Realização"), this), 1, 2);
    g->addWidget(meDataRealizacao, 1, 3);
    chkAlterados = new TCheckBox(QStringLiteral("Exames Alterados?"), this);
    chkAlterados->setObjectName(QStringLiteral("chkAlterados"));
    g->addWidget(chkAlterados, 2, 0);
    edtObservacao = new TEdit(this);
    edtObservacao->setObjectName(QStringLiteral("edtObservacao"));
    edtObservacao->setMaxLength(255);
    g->addWidget(new QLabel(QStringLiteral("Observação"), this), 3, 0);
    g->addWidget(edtObservacao, 3, 1, 1, 3);
    g->setColumnStretch(1, 1);
    connect(chkRealizados, &QCheckBox::toggled, this, [this] { Protegido([this] { chkRealizadosClick(); }); });
    chkRealizados->installEventFilter(this);

    btnRelacionarExame = Botao(this, "btnRelacionarExame", QStringLiteral("Relacionar Exame Clínico"), 1,
        &TfrmFunExaComplementarManut::btnRelacionarExameClick);
    BotaoRodape(btnRelacionarExame);
    auto* l = new QVBoxLayout(Panel2);
    l->setContentsMargins(10, 8, 10, 0);
    l->addWidget(grdProfExame, 1);
    l->addWidget(rgTipoExame);
    l->addLayout(g);
}

// The filter runs before the box handles the key itself, so on a space release chkRealizadosClick
// still reads the old state. The toggled signal that follows sets the final one. The event is
// passed on to the base, since swallowing it would stop the space bar from ticking the box.
bool TfrmFunExaComplementarManut::eventFilter(QObject* o, QEvent* e)
{
    // The date follows the box on key release too (the space bar).
    if (o == chkRealizados && e->type() == QEvent::KeyRelease)
        chkRealizadosClick();
    return TfrmPadraoFilho::eventFilter(o, e);
}

void TfrmFunExaComplementarManut::FormShow(QObject* sender)
{
    TfrmPadraoFilho::FormShow(sender);
    // A valid date already in the field is kept; only a blank or impossible one is replaced by
    // today.
    if (!DataMascara(meDataCadastro->text()).isValid())
        meDataCadastro->setText(qv::sys::Clock::today().toString(QStringLiteral("dd/MM/yyyy")));
    // The reference day for the exams on offer is the realisation date when the box is ticked and
    // that date is valid, otherwise today. It is worked out on showing only, so later edits to the
    // date don't change the button.
    QDate base = qv::sys::Clock::today();
    if (chkRealizados->isChecked() && DataMascara(meDataRealizacao->text()).isValid())
        base = DataMascara(meDataRealizacao->text());
    btnRelacionarExame->setEnabled(dmArqClinico->ExamesDisponiveis(2, -1, QDateTime(base, QTime(0, 0))));
}

// Unticking only disables the date and leaves its text. That is harmless to the saved row, because
// AntesDeAplicar writes the date only while the box is ticked.
void TfrmFunExaComplementarManut::chkRealizadosClick()
{
    meDataRealizacao->setEnabled(chkRealizados->isChecked());
}

void TfrmFunExaComplementarManut::btnRelacionarExameClick()
{
    qv::medicine::RecuperarExamesRetroativos();
}

// The first failing check ends the method, so the user sees one message at a time. The billing
// check is a server call and stands last, after the referral date it sends is known to be valid.
bool TfrmFunExaComplementarManut::Valida()
{
    auto falha = [this](const QString& texto, QWidget* foco) { return Falha(texto, foco); };
    TClientDataSet* prof = dsProfExame->DataSet();
    bool algum = false;
    // Stops at the first tick. A closed dataset skips the loop and so ends in the same message as
    // a list with nothing ticked.
    for (int i = 0; prof->Active() && i < grdProfExame->GridModel()->rowCount() && !algum; ++i)
        algum = grdProfExame->Valor(i, catalogo::ArqConsulta::cdsProfExame::Campo::SELECIONADO).toString()
            == QLatin1String("S");
    if (!algum)
        return falha(QStringLiteral("Selecione pelo menos um exame"), grdProfExame);
    // With nothing chosen the index is -1, which would otherwise be saved as type 0 with an empty
    // description.
    if (rgTipoExame->ItemIndex() < 0)
        return falha(QStringLiteral("Tipo de exame inválido!"), rgTipoExame);
    // The periodicity is kept in a small integer.
    bool numero = false;
    // An empty field fails the conversion and is refused, while 0 is accepted. The upper bound is
    // inclusive: 32767 passes and 32768 does not.
    const qlonglong meses = edtPeriodicidade->text().trimmed().toLongLong(&numero);
    if (!numero || meses > std::numeric_limits<qint16>::max())
        return falha(QStringLiteral("Periodicidade inválida!"), edtPeriodicidade);
    if (!DataMascara(meDataCadastro->text()).isValid())
        return falha(QStringLiteral("Data de encaminhamento inválida!"), meDataCadastro);
    if (chkRealizados->isChecked() && !DataMascara(meDataRealizacao->text()).isValid())
        return falha(QStringLiteral("Informe a Data de Realização"), meDataRealizacao);
    if (!faturamentoLiberado(DataMascara(meDataCadastro->text())))
        return falha(kFaturado, meDataRealizacao);
    return true;
}

// Adds and sends one row per ticked choice, then links each saved row to the chosen clinical
// exams. The result is true even when some rows were refused, since a refusal is handled inside
// the loop.
bool TfrmFunExaComplementarManut::AntesDeAplicar()
{
    const ncs::cdsProfExame prof(dsProfExame->DataSet());
    const ncl::cdsExaComplementar comp(complementar());
    const ncl::cdsFuncionario fun(funcionarioComp());
    const ncl::cdsRecExameComplementar rec(dmArqClinico->cdsRecExameComplementar);
    const int tipo = rgTipoExame->ItemIndex();
    const QDate encaminhado = DataMascara(meDataCadastro->text());
    const bool realizados = chkRealizados->isChecked();
    const QDate realizacao = DataMascara(meDataRealizacao->text());
    const int funcionario = fun.FUNCODIGO()->AsInteger();
    // Runs on every way out, exceptions included. Without it the shared list would stay filtered
    // to the ticked rows and sorted by this method's index.
    const auto restaura = qScopeGuard([prof] {
        prof->SetFiltered(false);
        prof->SetFilter(QString());
        prof->SetIndexFieldNames(QString());
    });
    // The sort puts one professional's exams next to each other, which the access code logic needs
    // because it compares only with the previous row. Choices 4/501, 2/504 and 4/509 become 2/504,
    // 4/501, 4/509 and take two codes; unsorted, professional 4 would get two different ones.
    prof->SetIndexFieldNames(QStringLiteral("PROCODIGO;EXACODIGO"));
    prof->SetFilter(QStringLiteral("SELECIONADO = 'S'"));
    prof->SetFiltered(true);
    QVariant profissionalAnterior;
    QString senha;
    for (prof->First(); !prof->Eof(); prof->Next()) {
        const QVariant profissional = prof.PROCODIGO()->Value();
        // The empty test covers the first row, when there is no previous professional to compare
        // with.
        if (senha.isEmpty() || profissional.toLongLong() != profissionalAnterior.toLongLong())
            senha = GerarSenhaCodigo(QStringLiteral("ADMFUNEXAMECOMPLEMENTAR"));
        profissionalAnterior = profissional;
        // A new guard for each pass, made before the append, keeps each row's sending separate
        // from the others.
        qv::data::ApplyGuard gravacao(fun);
        comp->Append();
        // A new row goes with key 0: the server gives it its own.
        comp.FEACODIGO()->SetAsInteger(0);
        comp.PROCODIGO()->SetValue(profissional);
        comp.PRONOME()->SetValue(prof.PRONOME()->Value());
        comp.EXACODIGO()->SetValue(prof.EXACODIGO()->Value());
        comp.EXANOMECOMERCIAL()->SetValue(prof.EXANOMECOMERCIAL()->Value());
        // The radio index counts from 0 and the stored type from 1: "Periódico" is index 1 and is
        // saved as 2.
        comp.FEATIPOEXAME()->SetAsInteger(tipo + 1);
        comp.FEATPEXDESC()->SetAsString(kTiposComplementar.value(tipo));
        comp.FEAPERIODICIDADE()->SetAsInteger(edtPeriodicidade->text().trimmed().toInt());
        comp.FEADTENCAMINHADO()->SetAsDateTime(QDateTime(encaminhado, QTime(0, 0)));
        comp.FEAOBSERVACAO()->SetAsString(edtObservacao->text());
        comp.FEARESULTADO()->SetAsInteger(chkAlterados->isChecked() ? 1 : 0);
        comp.FEAREALIZADO()->SetAsInteger(realizados ? 1 : 0);
        // Valida requires this date only when the box is ticked, so it is written only then;
        // otherwise the field stays as Append left it.
        if (realizados)
            comp.FEADTREALIZADO()->SetAsDateTime(QDateTime(realizacao, QTime(0, 0)));
        comp.ATESENHACODIGO()->SetAsString(senha);
        // The module showed a refusal; the row goes and the next one is tried.
        if (!gravacao.apply(comp))
            continue;
        // The saved row by its access code and exam (one professional's exams
        // share the code), with the key the server gave it.
        int codigo = 0;
        const QVariant exame = prof.EXACODIGO()->Value();
        // The row was sent with key 0, so its real key has to be looked up after the apply. The
        // code alone would not do: 4/501 and 4/509 share one, and the exam number tells them
        // apart. The scan ends at the first positive key, and 0 afterwards means not found.
        for (comp->First(); !comp->Eof() && codigo <= 0; comp->Next())
            if (comp.ATESENHACODIGO()->AsString() == senha
                && comp.EXACODIGO()->Value().toLongLong() == exame.toLongLong())
                codigo = comp.FEACODIGO()->AsInteger();
        // Links are made for each pair of new row and chosen clinical exam: three new rows and one
        // clinical exam give three links. A row whose key wasn't found gets none, as there is
        // nothing to link to.
        if (rec->Active() && codigo > 0)
            for (rec->First(); !rec->Eof(); rec->Next())
                dmArqClinico->GerarFunAso(rec.FEACODIGO()->AsInteger(), codigo, funcionario);
    }
    // Emptied once the loop is over, not inside it, because each new row needs the full selection.
    // Left filled, the selection would also be linked to the next referral.
    if (rec->Active())
        rec->EmptyDataSet();
    return true;
}

// ============================================================ confirmation

TfrmConfirmaExameComplementar::TfrmConfirmaExameComplementar(QWidget* parent)
    : TfrmPadraoFilho(parent, complementar(), funcionarioComp(), Aviso::Informacao)
{
    setObjectName(QStringLiteral("frmConfirmaExameComplementar"));
    SetCaption(QStringLiteral("Confirmação de Exame Complementar"));
    resize(520, 330);
    auto* g = new QGridLayout;
    lblDataCadastro = new QLabel(QStringLiteral("Data de Cadastro"), this);
    lblDataCadastro->setObjectName(QStringLiteral("lblDataCadastro"));
    meDataEncaminhado = dataMascarada(this, "meDataEncaminhado");
    g->addWidget(lblDataCadastro, 0, 0);
    g->addWidget(meDataEncaminhado, 0, 1);
    chkRealizado = new TCheckBox(QStringLiteral("Exame Realizado"), this);
    chkRealizado->setObjectName(QStringLiteral("chkRealizado"));
    lblRealizacao = new QLabel(QStringLiteral("Realização"), this);
    lblRealizacao->setObjectName(QStringLiteral("lblRealizacao"));
    meDataRealizacao = dataMascarada(this, "meDataRealizacao");
    g->addWidget(chkRealizado, 1, 0);
    g->addWidget(lblRealizacao, 1, 2);
    g->addWidget(meDataRealizacao, 1, 3);
    chkAlterado = new TCheckBox(QStringLiteral("Exame Alterado?"), this);
    chkAlterado->setObjectName(QStringLiteral("chkAlterado"));
    lblInterpretacao = new QLabel(QStringLiteral("Interpretação"), this);
    lblInterpretacao->setObjectName(QStringLiteral("lblInterpretacao"));
    cbInterpretacao = new TComboBox(this);
    cbInterpretacao->setObjectName(QStringLiteral("cbInterpretacao"));
    // The order matters: the stored interpretation is the position plus one, the same number that
    // opens each text.
    cbInterpretacao->addItems({QStringLiteral("1 - EE"), QStringLiteral("2 - SC"), QStringLiteral("3 - SE+")});
    cbInterpretacao->setCurrentIndex(-1);
    g->addWidget(chkAlterado, 2, 0);
    g->addWidget(lblInterpretacao, 2, 2);
    g->addWidget(cbInterpretacao, 2, 3);
    sePeriodicidade = new TSpinEdit(this);
    sePeriodicidade->setObjectName(QStringLiteral("sePeriodicidade"));
    // The range matches a small integer, so Valida needs no check of its own for the periodicity.
    sePeriodicidade->setRange(0, std::numeric_limits<qint16>::max());
    g->addWidget(new QLabel(QStringLiteral("Periodicidade"), this), 3, 0);
    g->addWidget(sePeriodicidade, 3, 1);
    chkEntregue = new TCheckBox(QStringLiteral("Resultado Entregue"), this);
    chkEntregue->setObjectName(QStringLiteral("chkEntregue"));
    g->addWidget(chkEntregue, 3, 2, 1, 2);
    edtObservacoes = new TEdit(this);
    edtObservacoes->setObjectName(QStringLiteral("edtObservacoes"));
    edtObservacoes->setMaxLength(255);
    g->addWidget(new QLabel(QStringLiteral("Observações"), this), 4, 0);
    g->addWidget(edtObservacoes, 4, 1, 1, 3);
    g->setColumnStretch(3, 1);
    // "Gravar" alone: Esc and the close box leave it.
    btnCancelar->hide();
    SemNormalizar();
    auto* l = new QVBoxLayout(Panel2);
    l->setContentsMargins(12, 10, 12, 0);
    l->addLayout(g);
    l->addStretch(1);
    // The enabled state doubles as the record that the override was granted: lblDblClick, Valida
    // and AntesDeAplicar each test it. Enabling the field from anywhere else would bypass the
    // authentication and the log entry.
    meDataEncaminhado->setEnabled(false);
    connect(chkRealizado, &QCheckBox::toggled, this, [this] { Protegido([this] { chkRealizadoClick(); }); });
    connect(chkAlterado, &QCheckBox::toggled, this, [this] { Protegido([this] { chkAlteradoClick(); }); });
    // A double click on any of these three labels starts the same unlocking of the referral date.
    for (QLabel* r : {lblDataCadastro, lblInterpretacao, lblRealizacao})
        AoDuploClique(r, [this] { lblDblClick(); });
}

void TfrmConfirmaExameComplementar::FormShow(QObject* sender)
{
    TfrmPadraoFilho::FormShow(sender);
    const ncl::cdsExaComplementar c(complementar());
    mostraData(meDataEncaminhado, c.FEADTENCAMINHADO()->Value());
    // The tick is set before the date is loaded because a change to unticked runs
    // chkRealizadoClick, which clears the date field.
    chkRealizado->setChecked(c.FEAREALIZADO()->AsInteger() == 1);
    mostraData(meDataRealizacao, c.FEADTREALIZADO()->Value());
    // Needed even with the toggled handler: if the box already had the loaded state, no signal
    // fires and the field would keep its initial enabled state.
    meDataRealizacao->setEnabled(chkRealizado->isChecked());
    sePeriodicidade->setValue(c.FEAPERIODICIDADE()->AsInteger());
    chkAlterado->setChecked(c.FEARESULTADO()->AsInteger() == 1);
    // Called directly for the same reason: loading "unticked" into an unticked box emits nothing,
    // and the combo would stay enabled.
    chkAlteradoClick();
    chkEntregue->setChecked(c.FEARESULTADOENTREGUE()->AsInteger() == 1);
    edtObservacoes->setText(c.FEAOBSERVACAO()->AsString());
    const int interpretacao = c.FEAINTERPR()->AsInteger();
    // Stored 2 selects index 1, "2 - SC". Values outside 1 to 3, such as the 0 read from an empty
    // field, select nothing instead of a wrong entry.
    cbInterpretacao->setCurrentIndex(interpretacao >= 1 && interpretacao <= 3 ? interpretacao - 1 : -1);
}

// Clearing the text here means that unticking and ticking again asks for the date anew; the
// earlier one is not restored.
void TfrmConfirmaExameComplementar::chkRealizadoClick()
{
    meDataRealizacao->setEnabled(chkRealizado->isChecked());
    if (!chkRealizado->isChecked())
        meDataRealizacao->clear();
}

// Only the enabled state changes. The chosen entry stays, and AntesDeAplicar still writes it while
// the combo is disabled.
void TfrmConfirmaExameComplementar::chkAlteradoClick()
{
    cbInterpretacao->setEnabled(chkAlterado->isChecked());
}

// Unlocks the referral date in a fixed order: master authentication, then a movement with a
// reason, then the field. Giving up at either step leaves the field locked. The first test stops a
// second double click from logging another movement once the field is open.
void TfrmConfirmaExameComplementar::lblDblClick()
{
    if (meDataEncaminhado->isEnabled())
        return;
    if (!AutenticaUsuarioMaster())
        return;
    const ncl::cdsFuncionario fun(funcionarioComp());
    TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    // The entry is written at the moment of unlocking, before any new date is typed or saved. Its
    // time comes from the server proxy, not from this machine's clock.
    const bool salvo = RegistraMovimentacaoComMotivo({fun.EMPCODIGO()->AsInteger(), fun.EMPRAZAOSOCIAL()->Value(),
        Sessao.MestreCodigo.toInt(), proxy.AcertaDataHora(),
        QStringLiteral("Alteração na Data de Realização do Exame ")
            + ncl::cdsExaComplementar(complementar()).EXANOMECOMERCIAL()->AsString() + QStringLiteral("Funcionário, ")
            + fun.FUNNOME()->AsString() + QStringLiteral(", através da Senha Master pelo usuário ") + Sessao.MestreNome,
        QStringLiteral("Alteração na Data de Realização do Exame Complementar")});
    if (!salvo)
        return;
    meDataEncaminhado->setEnabled(true);
    meDataEncaminhado->setFocus();
}

// While the referral date is locked it won't be written, so nothing is checked, and an exam
// referred in a billed period can still be confirmed.
bool TfrmConfirmaExameComplementar::Valida()
{
    if (!meDataEncaminhado->isEnabled())
        return true;
    const QDate encaminhado = DataMascara(meDataEncaminhado->text());
    if (!encaminhado.isValid())
        return Falha(QStringLiteral("Data de encaminhamento inválida!"), meDataEncaminhado);
    // Falha runs only when billing refuses the date; it shows the message and supplies the false
    // result.
    return faturamentoLiberado(encaminhado) || Falha(kFaturado);
}

bool TfrmConfirmaExameComplementar::AntesDeAplicar()
{
    const ncl::cdsExaComplementar c(complementar());
    const QDate encaminhado = DataMascara(meDataEncaminhado->text());
    // The row may already be in edit state, in which case a second Edit is skipped.
    if (!qv::data::Editando(c))
        c->Edit();
    // Written only when unlocked and actually different, so an ordinary confirmation leaves the
    // stored referral date and its time untouched.
    if (meDataEncaminhado->isEnabled() && c.FEADTENCAMINHADO()->AsDateTime().date() != encaminhado)
        c.FEADTENCAMINHADO()->SetAsDateTime(QDateTime(encaminhado, QTime(0, 0)));
    c.FEAREALIZADO()->SetAsInteger(chkRealizado->isChecked() ? 1 : 0);
    const QDate realizacao = DataMascara(meDataRealizacao->text());
    // The date is kept only with both a tick and a valid date; otherwise it is set to null, which
    // also removes one stored earlier.
    if (chkRealizado->isChecked() && realizacao.isValid())
        c.FEADTREALIZADO()->SetAsDateTime(QDateTime(realizacao, QTime(0, 0)));
    else
        c.FEADTREALIZADO()->Clear();
    c.FEARESULTADO()->SetAsInteger(chkAlterado->isChecked() ? 1 : 0);
    c.FEAOBSERVACAO()->SetAsString(edtObservacoes->text());
    c.FEAPERIODICIDADE()->SetAsInteger(sePeriodicidade->value());
    c.FEARESULTADOENTREGUE()->SetAsInteger(chkEntregue->isChecked() ? 1 : 0);
    // With nothing selected the field is not touched, so a stored 2 remains 2 instead of being
    // overwritten by 0.
    if (cbInterpretacao->currentIndex() >= 0)
        c.FEAINTERPR()->SetAsInteger(cbInterpretacao->currentIndex() + 1);
    // Ends the edit in the local dataset only; this method sends nothing to the server.
    c->Post();
    return true;
}
