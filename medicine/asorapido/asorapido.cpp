/*
 * Builds and runs the dialog that issues an employee's ASO, then writes the result through the
 * clinical datasets. EmitirASOAtendimento opens the employee, finds out whether the appointment
 * already has a clinical exam, and fills one in-memory list of exams, first from the PCMSO and
 * then from the portal. The user ticks rows and gives each a professional; btnGravarClick only
 * validates and closes the dialog, and grava does the writing afterwards. The list, dmArqClinico's
 * datasets and the fields FIncluir, FFeaCodigoClinico and FTipoExame carry the state between these
 * steps, so the order of calls matters. Failures travel as exceptions to EmitirASOAtendimento,
 * which shows them.
 */
#include "medicine/asorapido/asorapido.h"

#include "core/contratos/medicina.h"
#include "core/datamodules/ArqMain.h"
#include "core/datamodules/modulodados.h"
#include "core/remote/proxies/TsmClinicoClient.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/session/sessao.h"
#include "core/util/cursor.h"
#include "core/util/mensagens.h"
#include "medicine/catalog/ArqClinico.h"
#include "medicine/catalog/GeraASORapido.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/exames/pesqexame.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "registry/profissional/infprofissional.h"
#include "registry/profissional/pesquisas.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

using qv::data::DataSetState;
using qv::data::FieldType;
namespace nar = catalogo::frmGeraASORapido;
namespace ncl = catalogo::ArqClinico;
using qv::data::Reabre;
using qv::data::TClientDataSet;
using qv::data::TField;

namespace asorapido {

// Upper bound on what LeExamesPortal accepts: a list of exactly 500 passes, 501 throws before any
// element is read.
constexpr int kMaxExamesPortal = 500;
// Exam names are cut to this many characters both when read from the portal and when put into the
// grid's list.
constexpr int kNomeExame = 100;

// The background of the PCMSO's rows and the text of the portal's (red, green, blue).
const QColor corPCMSO(165, 194, 222);
const QColor corPortal(52, 104, 153);

// The form's own lists (medicine/catalog/GeraASORapido.json): the exams of
// the ASO and the physicians of the núcleo.
class TdmGeraASORapido : public TModuloDados {
public:
    explicit TdmGeraASORapido(QObject* dono)
        : TModuloDados(QStringLiteral("TfrmGeraASORapido"), QStringLiteral("dmGeraASORapido"), dono)
    {
        CriaDoCatalogo(GanchosModulo::Nenhum());
    }
};

// A write that the server refused: the module's box told the reason, this stops
// the remaining steps.
void aplica(TClientDataSet* ds, const QString& oque)
{
    // Zero tolerated errors: a single refused row makes the result nonzero. The pending changes
    // are then dropped, so that a later ApplyUpdates on the same dataset does not send them again.
    if (ds->ApplyUpdates(0) != 0) {
        ds->CancelUpdates();
        throw std::runtime_error(QStringLiteral("Não foi possível gravar %1.").arg(oque).toStdString());
    }
}

// The grid's "Profissional" cell: a list of the dialog's professionals; the
// choice writes PROCODIGO and PRONOME into the row.
class ProfissionalDelegate : public QStyledItemDelegate {
public:
    // The form is both Qt parent and target, so the delegate is deleted with the form and form_
    // needs no ownership of its own.
    ProfissionalDelegate(TfrmGeraASORapido* form) : QStyledItemDelegate(form), form_(form) { }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* c = new QComboBox(parent);
        c->setObjectName(QStringLiteral("cbProfissional"));
        // A pick in the list is the choice.
        QObject::connect(c, &QComboBox::activated, this, [this, c] {
            // The signals are non-const while createEditor is const, hence the cast. The commit
            // comes before the close, because closing first would end the editor before
            // setModelData had read it.
            emit const_cast<ProfissionalDelegate*>(this)->commitData(c);
            emit const_cast<ProfissionalDelegate*>(this)->closeEditor(c);
        });
        // The blank first entry carries code 0, which means no professional; setEditorData falls
        // back to it and setModelData turns it into an empty name.
        c->addItem(QString(), 0);
        const nar::cdsProfissionalPesq p(form_->cdsProfissionalPesq);
        if (p->Active()) {
            // The list of professionals has one cursor, shared with adicionaExame's lookups, so
            // the walk puts it back where it was.
            const auto volta = p->GetBookmark();
            for (p->First(); !p->Eof(); p->Next())
                c->addItem(p.PRONOME()->AsString(), p.PROCODIGO()->AsInteger());
            p->GotoBookmark(volta);
        }
        return c;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* c = static_cast<QComboBox*>(editor);
        if (moveLinha(index)) {
            // findData gives -1 when the row's professional is not in the list; the editor then
            // shows the blank entry at index 0.
            const int i = c->findData(nar::cdsExameASO(form_->cdsExameASO).PROCODIGO()->AsInteger());
            c->setCurrentIndex(i < 0 ? 0 : i);
        }
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* c = static_cast<QComboBox*>(editor);
        if (!moveLinha(index))
            return;
        const nar::cdsExameASO ds(form_->cdsExameASO);
        // The grid hears of the row once both fields are written.
        ds->DisableControls();
        // The guard captures the dataset wrapper by value and re-enables the controls on every way
        // out, including an exception from Edit or Post; otherwise the grid would stay deaf to the
        // dataset.
        const auto avisa = qScopeGuard([ds] { ds->EnableControls(); });
        ds->Edit();
        ds.PROCODIGO()->SetAsInteger(c->currentData().toInt());
        // Code and name are written together: choosing the blank entry stores 0 and clears the
        // name, so a row does not keep the name of a professional it no longer has.
        ds.PRONOME()->SetAsString(c->currentData().toInt() > 0 ? c->currentText() : QString());
        ds->Post();
    }

private:
    // Makes the row behind a grid index the dataset's current record, and gives false if the grid
    // maps it to none. The grid's row goes through sourceRow because it can differ from the
    // dataset's position. Source rows count from 0 and record numbers from 1, so source row 0
    // becomes record 1.
    bool moveLinha(const QModelIndex& index) const
    {
        const int linha = form_->dbgExames->GridModel()->sourceRow(index.row());
        if (linha < 0)
            return false;
        form_->cdsExameASO->SetRecNo(linha + 1);
        return true;
    }
    TfrmGeraASORapido* form_;
};

// The presence of key a decides, not its content: if a exists but is null or not a string, the
// result is empty and b is not consulted.
QString texto(const QJsonObject& o, const char* a, const char* b)
{
    return o.contains(QLatin1String(a)) ? o.value(QLatin1String(a)).toString() : o.value(QLatin1String(b)).toString();
}

// Accepts a JSON number or a numeric string under the same key preference as texto. 12 and "12"
// both give 12; "abc", a missing key or a fraction such as 12.5 gives 0.
int inteiro(const QJsonObject& o, const char* a, const char* b)
{
    const QJsonValue v = o.contains(QLatin1String(a)) ? o.value(QLatin1String(a)) : o.value(QLatin1String(b));
    return v.isDouble() ? v.toInt() : v.toString().toInt();
}

} // namespace asorapido

namespace qv::medicine {

// Takes either a bare array or an object holding the array under "items". Null or undefined means
// no exams and gives an empty list; any other shape throws. One bad element rejects the whole
// answer, so callers get a complete list or an exception.
QList<ExamePortal> LeExamesPortal(const QJsonValue& json)
{
    if (json.isNull() || json.isUndefined())
        return {};
    QJsonArray lista;
    if (json.isArray())
        lista = json.toArray();
    else if (json.isObject() && json.toObject().value(QStringLiteral("items")).isArray())
        lista = json.toObject().value(QStringLiteral("items")).toArray();
    else
        throw std::runtime_error("Lista de exames do agendamento inválida.");
    if (lista.size() > asorapido::kMaxExamesPortal)
        throw std::runtime_error(QStringLiteral("Lista de exames do agendamento com mais de %1 exames.")
                                     .arg(asorapido::kMaxExamesPortal)
                                     .toStdString());
    QList<ExamePortal> out;
    for (const QJsonValue& v : lista) {
        if (!v.isObject())
            throw std::runtime_error("Exame do agendamento inválido.");
        const QJsonObject o = v.toObject();
        ExamePortal e;
        e.codigo = asorapido::inteiro(o, "exaCodigo", "EXACODIGO");
        e.nome = asorapido::texto(o, "exaNomeComercial", "EXANOMECOMERCIAL").left(asorapido::kNomeExame);
        e.ateTipo = asorapido::inteiro(o, "exaAteTipo", "EXAATETIPO");
        // A missing or unreadable code arrives here as 0 from inteiro, so this test catches those
        // cases along with negative codes.
        if (e.codigo <= 0)
            throw std::runtime_error("Exame do agendamento sem código.");
        out << e;
    }
    return out;
}

void RegistraASORapido()
{
    using qv::contratos::medicina::EmitirASOAtendimento;
    // Registers the handler for the EmitirASOAtendimento contract, so callers can open the dialog
    // through the contract instead of this class. It has to run before the first such request.
    qv::contratos::Registra<EmitirASOAtendimento>([](EmitirASOAtendimento& a) {
        QString retorno;
        // The contract carries the date as days counted from 30 December 1899: 25569 becomes 1
        // January 1970. Zero or less becomes an invalid QDate, which later opens the employee with
        // a null date parameter.
        const QDate data = a.DATA > 0 ? QDate(1899, 12, 30).addDays(a.DATA) : QDate();
        return TfrmGeraASORapido::EmitirASOAtendimento(
            a.FUNCODIGO.toInt(), a.TIPOEXAME, data, a.ATECODIGO, a.REFERENCIA, retorno);
    });
}

} // namespace qv::medicine

TfrmGeraASORapido::TfrmGeraASORapido(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmGeraASORapido"));
    SetCaption(QStringLiteral("Gerar ASO Rápido"));
    resize(820, 560);

    // The module is a child of the form, so both list datasets live exactly as long as the dialog
    // that uses them.
    auto* listas = new asorapido::TdmGeraASORapido(this);
    cdsExameASO = listas->DataSet(nar::cdsExameASO::Nome);
    cdsExameASO->CreateDataSet();
    // Read-only keeps the user from typing over exam names in the editable grid. adicionaExame has
    // to lift it for its own write.
    nar::cdsExameASO(cdsExameASO).EXANOMECOMERCIAL()->SetReadOnly(true);
    dsExameASO = new qv::data::TDataSource(this);
    dsExameASO->SetDataSet(cdsExameASO);
    cdsProfissionalPesq = listas->DataSet(nar::cdsProfissionalPesq::Nome);

    auto* lay = new QVBoxLayout(this);
    auto* topo = new QGridLayout;
    topo->addWidget(new QLabel(QStringLiteral("Funcionário"), this), 0, 0);
    edtFuncionario = new qv::ui::TEdit(this);
    edtFuncionario->setObjectName(QStringLiteral("edtFuncionario"));
    edtFuncionario->setReadOnly(true);
    topo->addWidget(edtFuncionario, 0, 1, 1, 3);
    topo->addWidget(new QLabel(QStringLiteral("Médico Avaliador"), this), 1, 0);
    edtCodMedico = new qv::ui::TEdit(this);
    edtCodMedico->setObjectName(QStringLiteral("edtCodMedico"));
    edtCodMedico->setMaximumWidth(90);
    topo->addWidget(edtCodMedico, 1, 1);
    edtNomeMedico = new qv::ui::TEdit(this);
    edtNomeMedico->setObjectName(QStringLiteral("edtNomeMedico"));
    edtNomeMedico->setReadOnly(true);
    topo->addWidget(edtNomeMedico, 1, 2);
    btnPesqMedico = Botao(this, "btnPesqMedico", QStringLiteral("..."), 1, &TfrmGeraASORapido::btnPesqMedicoClick);
    topo->addWidget(btnPesqMedico, 1, 3);
    lay->addLayout(topo);

    dbgExames = new qv::ui::TDBGrid(this);
    dbgExames->setObjectName(QStringLiteral("dbgExames"));
    dbgExames->SetDataSource(dsExameASO);
    dbgExames->Editing = true;
    // A tick is stored as the text "S" or "N" in SELECIONADO; btnGravarClick and grava compare
    // against that same "S".
    dbgExames->AddCheckColumn(
        nar::cdsExameASO::Campo::SELECIONADO, QStringLiteral(" "), QStringLiteral("S"), QStringLiteral("N"));
    dbgExames->AddColumn(nar::cdsExameASO::Campo::EXANOMECOMERCIAL, QStringLiteral("Exame"), 330);
    dbgExames->AddColumn(nar::cdsExameASO::Campo::PERIODICIDADE, QStringLiteral("Periodicidade"), 90);
    const int colPro = dbgExames->AddColumn(nar::cdsExameASO::Campo::PRONOME, QStringLiteral("Profissional"), 260);
    dbgExames->setItemDelegateForColumn(colPro, new asorapido::ProfissionalDelegate(this));
    // The two marks combine, and their order matters: a PCMSO exam gets the coloured background
    // with black text, then a portal exam overrides only the text. An exam that is both shows the
    // portal's text on the PCMSO's background.
    dbgExames->OnCustomDrawCell = [](qv::ui::TDBGrid* g, int row, int, QColor& fundo, QColor& frente) {
        if (g->Valor(row, nar::cdsExameASO::Campo::EXAPCMSO).toBool()) {
            fundo = asorapido::corPCMSO;
            frente = Qt::black;
        }
        if (g->Valor(row, nar::cdsExameASO::Campo::EXAPORTAL).toBool())
            frente = asorapido::corPortal;
    };
    lay->addWidget(dbgExames, 1);

    auto* legenda = new QHBoxLayout;
    lblLegendaPCMSO = new QLabel(QStringLiteral("Exames do PCMSO"), this);
    lblLegendaPCMSO->setObjectName(QStringLiteral("lblLegendaPCMSO"));
    lblLegendaPCMSO->setAutoFillBackground(true);
    {
        QPalette p = lblLegendaPCMSO->palette();
        p.setColor(QPalette::Window, asorapido::corPCMSO);
        p.setColor(QPalette::WindowText, Qt::black);
        lblLegendaPCMSO->setPalette(p);
    }
    lblLegendaPortal = new QLabel(QStringLiteral("Exames selecionado no VizuvaRid"), this);
    lblLegendaPortal->setObjectName(QStringLiteral("lblLegendaPortal"));
    {
        QPalette p = lblLegendaPortal->palette();
        p.setColor(QPalette::WindowText, asorapido::corPortal);
        lblLegendaPortal->setPalette(p);
    }
    legenda->addWidget(lblLegendaPCMSO);
    legenda->addWidget(lblLegendaPortal);
    legenda->addStretch(1);
    lay->addLayout(legenda);

    // The exam type and both dates share one container so they can be shown or hidden together.
    // Whether it is hidden also tells grava if the dates come from the user or from today's date.
    pnlTipoExame = new QWidget(this);
    pnlTipoExame->setObjectName(QStringLiteral("pnlTipoExame"));
    auto* layTipo = new QHBoxLayout(pnlTipoExame);
    layTipo->setContentsMargins(0, 0, 0, 0);
    rgTipoExame = new qv::ui::TRadioGroup(QStringLiteral("Tipo de Exame"), pnlTipoExame);
    rgTipoExame->setObjectName(QStringLiteral("rgTipoExame"));
    // The order of the items is part of the data: index plus 1 is the exam type that gets stored,
    // so Admissional is 1 and Retorno ao Trabalho is 5. Inserting or reordering items would change
    // the meaning of saved codes.
    rgTipoExame->SetItems({QStringLiteral("Admissional"), QStringLiteral("Periódico"), QStringLiteral("Demissional"),
        QStringLiteral("Mudança de Função"), QStringLiteral("Retorno ao Trabalho")});
    rgTipoExame->SetColumns(5);
    layTipo->addWidget(rgTipoExame, 1);
    auto* datas = new QGridLayout;
    datas->addWidget(new QLabel(QStringLiteral("Data do Cadastro"), pnlTipoExame), 0, 0);
    deDataCadastro = new qv::ui::TDateEdit(pnlTipoExame);
    deDataCadastro->setObjectName(QStringLiteral("deDataCadastro"));
    datas->addWidget(deDataCadastro, 0, 1);
    datas->addWidget(new QLabel(QStringLiteral("Data do Exame"), pnlTipoExame), 1, 0);
    deDataExame = new qv::ui::TDateEdit(pnlTipoExame);
    deDataExame->setObjectName(QStringLiteral("deDataExame"));
    datas->addWidget(deDataExame, 1, 1);
    layTipo->addLayout(datas);
    lay->addWidget(pnlTipoExame);
    deDataCadastro->SetDate(qv::sys::Clock::today());
    deDataExame->SetDate(qv::sys::Clock::today());

    auto* botoes = new QHBoxLayout;
    btnAdicionarExame = Botao(
        this, "btnAdicionarExame", QStringLiteral("Adicionar Exame"), 1, &TfrmGeraASORapido::btnAdicionarExameClick);
    btnGravar = Botao(this, "btnGravar", QStringLiteral("Gravar"), 1, &TfrmGeraASORapido::btnGravarClick);
    btnCancelar = Botao(this, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmGeraASORapido::btnCancelarClick);
    botoes->addWidget(btnAdicionarExame);
    botoes->addStretch(1);
    botoes->addWidget(btnGravar);
    botoes->addWidget(btnCancelar);
    lay->addLayout(botoes);

    // The professionals of the session's núcleo.
    CursorTela(Qt::BusyCursor);
    // The guard restores the arrow cursor even if opening the list throws out of the constructor.
    const auto cursor = qScopeGuard([] { CursorTela(Qt::ArrowCursor); });
    Reabre(cdsProfissionalPesq,
        {{nar::cdsProfissionalPesq::Param::NUCCODIGO, Sessao.NucCodigo},
            {nar::cdsProfissionalPesq::Param::TIPOPARAMETRO, 2},
            {nar::cdsProfissionalPesq::Param::PRONOME, QString()}});
}

TfrmGeraASORapido::~TfrmGeraASORapido() = default;

// Reads the code from the edit box, ignoring surrounding spaces: " 12 " gives 12. Blank or
// non-numeric text gives 0, which btnGravarClick treats as no physician chosen.
int TfrmGeraASORapido::CodigoMedico() const
{
    bool ok = false;
    const int c = edtCodMedico->text().trimmed().toInt(&ok);
    return ok ? c : 0;
}

void TfrmGeraASORapido::btnPesqMedicoClick()
{
    QList<TProfissional> lista;
    // Leaving the search without a choice keeps the physician already shown. Only the first
    // professional returned is used.
    if (!TfrmTecnicoPesquisa::SelecionarProfissional(lista, false) || lista.isEmpty())
        return;
    edtCodMedico->setText(QString::number(lista.first().ProCodigo()));
    edtNomeMedico->setText(lista.first().ProNome());
}

// Adds one exam to the list, keyed by EXACODIGO: if the code is already there it returns false and
// changes no field, so the first source to add an exam wins. feaCodigo 0 marks an exam with no
// complementary record yet, which grava will insert instead of update; proCodigo 0 means no
// professional chosen.
bool TfrmGeraASORapido::adicionaExame(int exaCodigo, const QString& nome, int ateTipo, int periodicidade,
    bool selecionado, bool pcmso, bool portal, int feaCodigo, int proCodigo)
{
    const nar::cdsExameASO exames(cdsExameASO);
    const nar::cdsProfissionalPesq medicos(cdsProfissionalPesq);
    if (cdsExameASO->Locate(nar::cdsExameASO::Campo::EXACODIGO, exaCodigo))
        return false;
    cdsExameASO->Append();
    exames.SELECIONADO()->SetAsString(selecionado ? QStringLiteral("S") : QStringLiteral("N"));
    exames.FEACODIGO()->SetAsInteger(feaCodigo);
    exames.EXAPORTAL()->SetValue(portal);
    exames.EXAPCMSO()->SetValue(pcmso);
    exames.EXACODIGO()->SetAsInteger(exaCodigo);
    TField* nomeExame = exames.EXANOMECOMERCIAL();
    // The field is read-only for the grid's sake, so it is opened just for this assignment and
    // closed again before the Post.
    nomeExame->SetReadOnly(false);
    nomeExame->SetValue(nome.left(asorapido::kNomeExame));
    nomeExame->SetReadOnly(true);
    exames.PERIODICIDADE()->SetAsInteger(periodicidade);
    exames.PROCODIGO()->SetAsInteger(proCodigo);
    exames.EXAATETIPO()->SetAsInteger(ateTipo);
    // The name comes from the dialog's own list. A professional missing from it keeps the code in
    // the row, with the name left blank.
    if (proCodigo > 0 && cdsProfissionalPesq->Active()
        && cdsProfissionalPesq->Locate(nar::cdsProfissionalPesq::Campo::PROCODIGO, proCodigo))
        exames.PRONOME()->SetValue(medicos.PRONOME()->AsString());
    cdsExameASO->Post();
    return true;
}

// Loads the exams the PCMSO asks for and links each to a complementary exam already done, if there
// is one. It uses FFeaCodigoClinico and FReferencia, so both must be set before the call.
void TfrmGeraASORapido::lerExamesPCMSO(int pFunCodigo, int pTipoExame)
{
    const ncl::cdsExaCompAso comp(dmArqClinico->cdsExaCompAso);
    // Types 1, 3, 4 and 5 go through unchanged; everything else, including 0 for a type not yet
    // chosen, is queried as 2.
    const int tipo = (pTipoExame == 1 || pTipoExame == 3 || pTipoExame == 4 || pTipoExame == 5) ? pTipoExame : 2;
    Reabre(comp,
        {{ncl::cdsExaCompAso::Param::FEACODIGOCLINICO, FFeaCodigoClinico},
            {ncl::cdsExaCompAso::Param::REFERENCIA, FReferencia ? 1 : 0},
            {ncl::cdsExaCompAso::Param::FUNCODIGO, pFunCodigo}, {ncl::cdsExaCompAso::Param::TIPOEXAME, tipo}});
    const ncl::cdsExaComplementar feitos(dmArqClinico->cdsExaComplementar);
    for (comp->First(); !comp->Eof(); comp->Next()) {
        int feaCodigo = 0, proCodigo = 0;
        const TField* realizado = comp.FEADTREALIZADO();
        // A row with a realised date is matched to the employee's complementary exams by exam code
        // and exact date-time together. Code alone is not enough, since the same exam may have
        // been done on several dates. With no match both codes stay 0 and grava creates a new
        // record.
        if (!realizado->IsNull() && feitos->Active()) {
            const auto volta = feitos->GetBookmark();
            for (feitos->First(); !feitos->Eof(); feitos->Next())
                if (feitos.EXACODIGO()->AsInteger() == comp.EXACODIGO()->AsInteger()
                    && feitos.FEADTREALIZADO()->AsDateTime() == realizado->AsDateTime()) {
                    feaCodigo = feitos.FEACODIGO()->AsInteger();
                    proCodigo = feitos.PROCODIGO()->AsInteger();
                    break;
                }
            // Restores the cursor moved by the inner search, whether it stopped at a match or ran
            // to the end.
            feitos->GotoBookmark(volta);
        }
        adicionaExame(comp.EXACODIGO()->AsInteger(), comp.EXANOMECOMERCIAL()->AsString(),
            comp.EXAATETIPO()->AsInteger(), comp.FEAPERIODICIDADE()->AsInteger(), comp.EXAAUTORIZA()->AsInteger() == 1,
            true, false, feaCodigo, proCodigo);
    }
}

// Merges the exams chosen in the portal for this appointment into the list. It must run after
// lerExamesPCMSO: rows added here first would make adicionaExame refuse the PCMSO's version,
// losing its periodicity and links to exams already done.
void TfrmGeraASORapido::lerExamesPortal(int pAteCodigo)
{
    const nar::cdsExameASO exames(cdsExameASO);
    // Without an appointment there is nothing to ask the server for, and the list keeps only the
    // PCMSO's exams.
    if (pAteCodigo <= 0)
        return;
    QJsonValue resposta;
    {
        TsmClinicoClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        resposta = proxy.ExameAgendadoAtendimento(pAteCodigo);
    }
    for (const qv::medicine::ExamePortal& e : qv::medicine::LeExamesPortal(resposta)) {
        // An exam the PCMSO already listed is only flagged and ticked; its periodicity,
        // professional and FEACODIGO stay as loaded. New ones are added ticked, with periodicity
        // 12 and no professional.
        if (cdsExameASO->Locate(nar::cdsExameASO::Campo::EXACODIGO, e.codigo)) {
            cdsExameASO->Edit();
            exames.EXAPORTAL()->SetValue(true);
            exames.SELECIONADO()->SetAsString(QStringLiteral("S"));
            cdsExameASO->Post();
        } else {
            adicionaExame(e.codigo, e.nome, e.ateTipo, 12, true, false, true, 0, 0);
        }
    }
}

void TfrmGeraASORapido::btnAdicionarExameClick()
{
    QList<qv::contratos::medicina::TExame> lista;
    if (!TfrmPesqExame::PesquisarExame(lista, true))
        return;
    // Exams already in the list are skipped by adicionaExame, so picking one again neither
    // duplicates it nor changes its tick.
    for (const auto& e : lista)
        adicionaExame(e.ExaCodigo, e.ExaNomeComercial, e.ExaAteTipo, 12, true, false, false, 0, 0);
}

// Checks the form without writing anything: billing first, then the physician, then a professional
// for every ticked exam. The first failed check shows its message and leaves the dialog open; only
// when all pass does the dialog close with mrOk, which lets EmitirASOAtendimento go on to grava.
void TfrmGeraASORapido::btnGravarClick()
{
    const nar::cdsExameASO exames(cdsExameASO);
    {
        // The company is that of the employee opened by EmitirASOAtendimento, so dmArqClinico's
        // cdsFuncionario must still be on that record.
        const int empresa = ncl::cdsFuncionario(dmArqClinico->cdsFuncionario).EMPCODIGO()->AsInteger();
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        if (proxy.Faturamento(empresa, QDateTime(deDataCadastro->Date(), QTime())) == QLatin1String("N")) {
            MensagemErro(QStringLiteral("Não é possível incluir o ASO. Data de cadastro incompatível com o último "
                                        "faturamento."),
                QStringLiteral("Atenção"));
            return;
        }
    }
    if (CodigoMedico() == 0) {
        MensagemErro(QStringLiteral("Selecione o médico Avaliador do ASO"), QStringLiteral("Atenção"));
        edtCodMedico->setFocus();
        return;
    }
    QString semPrestador;
    const auto volta = cdsExameASO->GetBookmark();
    for (cdsExameASO->First(); !cdsExameASO->Eof(); cdsExameASO->Next())
        if (exames.SELECIONADO()->AsString() == QLatin1String("S") && exames.PROCODIGO()->AsInteger() == 0)
            semPrestador += exames.EXANOMECOMERCIAL()->AsString() + QLatin1Char(',');
    // In an empty list there is no record to return to, so the bookmark is used only when rows
    // exist.
    if (!cdsExameASO->IsEmpty())
        cdsExameASO->GotoBookmark(volta);
    // Undoes the shift made when the dialog opened: type 4 selected index 3 and comes back as 4.
    // grava stores this value in the complementary exams.
    FTipoExame = rgTipoExame->ItemIndex() + 1;
    if (!semPrestador.isEmpty()) {
        MensagemErro(QStringLiteral("Exame(s) ") + semPrestador
                + QStringLiteral(" precisam selecionar o prestador que "
                                 "irá realizar"),
            QStringLiteral("Atenção"));
        return;
    }
    SetModalResult(qv::ui::mrOk);
}

void TfrmGeraASORapido::btnCancelarClick()
{
    SetModalResult(qv::ui::mrCancel);
}

// Writes in a fixed order, since each step needs codes from the one before: the clinical exam
// gives FFeaCodigoClinico, the complementary exams give their own codes, and the ASO's links join
// the two. Any refusal throws and stops the remaining steps.
void TfrmGeraASORapido::grava(int pFunCodigo, int pAteCodigo)
{
    const nar::cdsExameASO exames(cdsExameASO);
    const ncl::cdsFuncionario funcionario(dmArqClinico->cdsFuncionario);
    const ncl::cdsExaClinico clinico(dmArqClinico->cdsExaClinico);
    // isHidden tells whether the panel itself was hidden. isVisible would not do: by now the
    // dialog has closed, and its children count as invisible even when the panel had been shown.
    const bool comPainel = !pnlTipoExame->isHidden();
    const QDate hoje = qv::sys::Clock::today();
    const QDate cadastro = comPainel ? deDataCadastro->Date() : hoje;
    const QDate realizado = comPainel ? deDataExame->Date() : hoje;

    // 1-3: the clinical exam.
    if (FIncluir) {
        clinico->Append();
        // A new record goes out with code 0; the real one is read back after the apply and must be
        // positive.
        clinico.FEACODIGO()->SetAsInteger(0);
    } else {
        if (!clinico->Locate(ncl::cdsExaClinico::Campo::FEACODIGO, FFeaCodigoClinico))
            throw std::runtime_error("Exame clínico do agendamento não encontrado.");
        clinico->Edit();
    }
    clinico.PROCODIGO()->SetAsInteger(CodigoMedico());
    clinico.FEADATA()->SetValue(QDateTime(cadastro, QTime()));
    clinico.FEADATAREALIZADO()->SetValue(QDateTime(realizado, QTime()));
    clinico.FEATIPOEXAME()->SetAsInteger(comPainel ? rgTipoExame->ItemIndex() + 1 : FTipoExame);
    if (pAteCodigo > 0)
        clinico.ATECODIGO()->SetAsInteger(pAteCodigo);
    else
        clinico.ATECODIGO()->Clear();
    clinico->Post();
    // The clinical row is applied through the employee's dataset, as the complementary rows are
    // further down; applying is what makes the assigned code available.
    asorapido::aplica(funcionario, QStringLiteral("o exame clínico"));
    FFeaCodigoClinico = clinico.FEACODIGO()->AsInteger();
    if (FFeaCodigoClinico <= 0)
        throw std::runtime_error("O servidor não devolveu o código do exame clínico.");

    // 4: the ticked complementary exams (a clinical-kind row is the ASO itself).
    QList<int> codigos;
    const ncl::cdsExaComplementar comp(dmArqClinico->cdsExaComplementar);
    for (cdsExameASO->First(); !cdsExameASO->Eof(); cdsExameASO->Next()) {
        if (exames.SELECIONADO()->AsString() != QLatin1String("S") || exames.EXAATETIPO()->AsInteger() == 3)
            continue;
        const int fea = exames.FEACODIGO()->AsInteger();
        const int pro = exames.PROCODIGO()->AsInteger();
        const int periodo = exames.PERIODICIDADE()->AsInteger();
        // An exam already on record is updated by a direct server call, and its existing code goes
        // into the links. Only rows with FEACODIGO 0 continue to the insert below.
        if (fea != 0) {
            {
                TsmClinicoClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
                if (!proxy.AtualizaExaComplementar(pro, periodo, fea, pFunCodigo))
                    throw std::runtime_error(QStringLiteral("O exame complementar %1 não pôde ser atualizado.")
                                                 .arg(exames.EXANOMECOMERCIAL()->AsString())
                                                 .toStdString());
            }
            asorapido::aplica(funcionario, QStringLiteral("o funcionário"));
            codigos << fea;
            continue;
        }
        comp->Append();
        comp.FEACODIGO()->SetAsInteger(0);
        comp.FUNCODIGO()->SetAsInteger(pFunCodigo);
        comp.FEADTENCAMINHADO()->SetValue(QDateTime(comPainel ? deDataCadastro->Date() : hoje, QTime()));
        comp.FEADTREALIZADO()->SetValue(QDateTime(comPainel ? deDataExame->Date() : hoje, QTime()));
        comp.FEAREALIZADO()->SetAsInteger(1);
        comp.EXACODIGO()->SetAsInteger(exames.EXACODIGO()->AsInteger());
        comp.FEATIPOEXAME()->SetAsInteger(FTipoExame);
        comp.FEAPERIODICIDADE()->SetAsInteger(periodo);
        if (pAteCodigo > 0)
            comp.ATECODIGO()->SetAsInteger(pAteCodigo);
        if (pro > 0)
            comp.PROCODIGO()->SetAsInteger(pro);
        comp->Post();
        // Each new exam is applied on its own while its row is still current, so the code read
        // next belongs to this exam and can be linked to the ASO.
        asorapido::aplica(funcionario, QStringLiteral("o exame complementar"));
        const int novo = comp.FEACODIGO()->AsInteger();
        if (novo <= 0)
            throw std::runtime_error("O servidor não devolveu o código do exame complementar.");
        codigos << novo;
    }

    // 5: the ASO's links, replaced.
    const ncl::cdsFunAso aso(dmArqClinico->cdsFunAso);
    // Reopened with the clinical code just obtained, so the deletion below covers only this ASO's
    // links. Deleting all and adding again spares comparing old links with new ones.
    Reabre(aso,
        {{ncl::cdsFunAso::Param::FUNCODIGO, pFunCodigo}, {ncl::cdsFunAso::Param::FEACODIGOCLINICO, FFeaCodigoClinico}});
    // Delete shortens the dataset, so the loop takes the first row each time until none is left.
    // The removals stay pending until the next aplica.
    while (!aso->IsEmpty()) {
        aso->First();
        aso->Delete();
    }
    for (int c : codigos) {
        aso->Append();
        aso.ASOCODIGO()->SetAsInteger(0);
        aso.FUNCODIGO()->SetAsInteger(pFunCodigo);
        aso.FEACODIGOCLINICO()->SetAsInteger(FFeaCodigoClinico);
        aso.FEACODIGOCOMPL()->SetAsInteger(c);
        aso->Post();
        asorapido::aplica(aso, QStringLiteral("os exames do ASO"));
        aso->Refresh();
    }
    // With no ticked complementary exams the loop above does not run, and the pending removals are
    // sent here.
    if (aso->ChangeCount() > 0)
        asorapido::aplica(aso, QStringLiteral("os exames do ASO"));
}

// Entry point: prepares the dialog, shows it and saves if it was confirmed. The result is true on
// each path, including cancel and errors, so it does not tell the caller whether an ASO was
// written.
bool TfrmGeraASORapido::EmitirASOAtendimento(
    int pFunCodigo, int pTipoExame, const QDate& pDataAtendimento, int pAteCodigo, bool pReferencia, QString&)
{
    try {
        // The form has no parent, so the unique_ptr alone owns it and destroys it on return or
        // exception.
        auto frm = std::make_unique<TfrmGeraASORapido>(nullptr);
        frm->FAteCodigo = pAteCodigo;
        frm->FTipoExame = pTipoExame;
        // Types 1 to 5 map to indexes 0 to 4, so 3 selects Demissional; anything outside that
        // range selects the first item.
        frm->rgTipoExame->SetItemIndex(pTipoExame < 1 || pTipoExame > 5 ? 0 : pTipoExame - 1);
        frm->FIncluir = true;
        frm->FReferencia = pReferencia;

        const ncl::cdsFuncionario funcionario(dmArqClinico->cdsFuncionario);
        // The employee is opened before everything else, because the clinical exam lookup, the
        // company check and the later writes all rely on this dataset. An invalid date is passed
        // as a null parameter.
        Reabre(funcionario,
            {{ncl::cdsFuncionario::Param::FUNCODIGO, pFunCodigo},
                {ncl::cdsFuncionario::Param::FEADATA,
                    pDataAtendimento.isValid() ? QVariant(QDateTime(pDataAtendimento, QTime())) : QVariant()}});
        if (funcionario->IsEmpty())
            throw std::runtime_error(QStringLiteral("Funcionário %1 não encontrado.").arg(pFunCodigo).toStdString());
        frm->edtFuncionario->setText(funcionario.FUNNOME()->AsString());
        frm->pnlTipoExame->hide();
        const ncl::cdsExaClinico clinico(dmArqClinico->cdsExaClinico);
        // An appointment that already has a clinical exam switches to editing it, with its
        // physician filled in. The type panel is shown only for a new exam whose type came as 0;
        // in the other cases it stays hidden and grava uses today's date.
        if (pAteCodigo > 0 && clinico->Locate(ncl::cdsExaClinico::Campo::ATECODIGO, pAteCodigo)) {
            frm->FIncluir = false;
            frm->FFeaCodigoClinico = clinico.FEACODIGO()->AsInteger();
            frm->edtCodMedico->setText(clinico.PROCODIGO()->AsString());
            frm->edtNomeMedico->setText(clinico.PRONOME()->AsString());
        } else if (pTipoExame == 0) {
            frm->pnlTipoExame->show();
        }
        // Comes after the lookup above, since the PCMSO query takes the clinical exam's code as a
        // parameter.
        frm->lerExamesPCMSO(pFunCodigo, pTipoExame);
        frm->lerExamesPortal(pAteCodigo);
        frm->cdsExameASO->First();

        if (frm->ShowModal() != qv::ui::mrOk)
            return true;
        frm->grava(pFunCodigo, pAteCodigo);
    } catch (const std::exception& e) {
        // The data module may not exist if the failure came early, so it is tested first. Changes
        // left pending on the employee are discarded, since this dataset outlives the dialog and
        // the next save would send them.
        TClientDataSet* funcionario = dmArqClinico ? dmArqClinico->cdsFuncionario : nullptr;
        if (funcionario && funcionario->Active() && funcionario->ChangeCount() > 0)
            funcionario->CancelUpdates();
        // The messages were encoded with toStdString, which yields UTF-8, so they must be decoded
        // the same way to keep their accents.
        MensagemErro(QString::fromUtf8(e.what()), QStringLiteral("Atenção"));
    }
    return true;
}
