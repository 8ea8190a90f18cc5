/*
 * Registers the pending exams of one company for a chosen date and issues their documents. The
 * user first assigns a professional to each exam in the in-memory list cdsExaPro, or picks a
 * doctor for the clinical exam. btnImprimirClick then walks the selected exams and sends each to
 * one of four cases according to EXAATETIPO. The cases share a path: collect the pending
 * employees, reopen the employee's record, make sure the exam is stored for the date, and print
 * where the case has a document. Closing the screen turns the log of the run into a history entry
 * for the company.
 */
#include "medicine/lote/externopreparacao.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/config/configuracao.h"
#include "core/contratos/medicina.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/datamodules/modulodados.h"
#include "core/registro/telas.h"
#include "core/remote/proxies.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/report/relatorio.h"
#include "core/session/sessao.h"
#include "core/util/arquivos.h"
#include "core/util/mensagens.h"
#include "core/util/texto.h"
#include "medicine/catalog/ArqClinico.h"
#include "medicine/catalog/ExternoPreparacao.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/impressao/ImpressaoASO.h"
#include "platform/data/dataset.h"
#include "platform/report/report.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/vcl.h"
#include "registry/profissional/pesquisas.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

using qv::data::TClientDataSet;
using qv::data::TField;

namespace ncg = catalogo::ArqCadastroGeral;
namespace ncl = catalogo::ArqClinico;
namespace ncs = catalogo::ArqConsulta;
namespace nep = catalogo::frmExternoPreparacao;

namespace {

// The screen's own list (medicine/catalog/ExternoPreparacao.json): the
// professional chosen for each exam.
using CExaPro = nep::cdsExaPro::Campo;

// Owned by the form it is given as dono. Its list is filled by btnAdicionarClick and read by
// Profissional; this code sends none of it to the server.
class TdmExternoPreparacao : public TModuloDados {
public:
    explicit TdmExternoPreparacao(QObject* dono)
        : TModuloDados(QStringLiteral("TfrmExternoPreparacao"), QStringLiteral("dmExternoPreparacao"), dono)
    {
        CriaDoCatalogo(GanchosModulo::Nenhum());
    }
};

// These datasets belong to the shared query module, not to the screen. A filter, a position or a
// reopening done through the returned pointer is seen by whoever else uses the same dataset.
TClientDataSet* consultaExterno(QLatin1String nome)
{
    return dmArqConsulta->DataSet(nome);
}

// The report module of one case, freed at its end.
struct TrabalhoExterno {
    // Members are initialised in the order they are declared, so the former global is saved before
    // the new module is built. The order of the two fields below therefore matters.
    TrabalhoExterno() : anterior(dmArqRelatorioFast), modulo(std::make_unique<TdmArqRelatorioFast>())
    {
        dmArqRelatorioFast = modulo.get();
    }
    // The body restores the global first and modulo is destroyed after it, so dmArqRelatorioFast
    // does not point at a freed module at any moment. This also holds when a case returns early or
    // throws.
    ~TrabalhoExterno() { dmArqRelatorioFast = anterior; }
    // A second holder would restore the global a second time, possibly while another module is in
    // use, so copying is ruled out.
    TrabalhoExterno(const TrabalhoExterno&) = delete;
    TrabalhoExterno& operator=(const TrabalhoExterno&) = delete;
    TdmArqRelatorioFast* anterior;
    std::unique_ptr<TdmArqRelatorioFast> modulo;
};

} // namespace

// Builds the widgets and connects them to one private list and two shared datasets. Values that
// depend on the company are not ready yet, since the caller sets its fields after construction;
// loading them is left to FormShow.
TfrmExternoPreparacao::TfrmExternoPreparacao(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmExternoPreparacao"));
    SetCaption(QStringLiteral("Preparação para Realização do Externo"));
    SetTag(5001003);
    resize(900, 640);

    cdsExaPro = (new TdmExternoPreparacao(this))->DataSet(nep::cdsExaPro::Nome);
    // Creates the list empty and in memory from its field definitions. It has to be open before
    // the user adds a choice or a case looks one up.
    cdsExaPro->CreateDataSet();

    // The exam list is used as the opener left it: this screen does not open it. Hence the tests
    // for a closed or empty dataset in ReabreProfissionais and btnAdicionarClick.
    dsOrcamento = new qv::data::TDataSource(consultaExterno(ncs::cdsRelExaPendOrcamento::Nome), this);
    dsProfissional = new qv::data::TDataSource(dmArqClinico->cdsExaEmpProfissional, this);
    dsExaPro = new qv::data::TDataSource(cdsExaPro, this);

    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    auto* exames = new QGroupBox(QStringLiteral("Exames a serem realizados"), this);
    auto* ve = new QVBoxLayout(exames);
    grdOrcamento = new qv::ui::TDBGrid(exames);
    grdOrcamento->setObjectName(QStringLiteral("grdOrcamento"));
    grdOrcamento->SetDataSource(dsOrcamento);
    grdOrcamento->AddColumn(ncs::cdsRelExaPendOrcamento::Campo::EXACODIGO, QStringLiteral("Código"), 60);
    grdOrcamento->AddColumn(ncs::cdsRelExaPendOrcamento::Campo::EXANOMECOMERCIAL, QStringLiteral("Exame"), 240);
    grdOrcamento->AddColumn(ncs::cdsRelExaPendOrcamento::Campo::EXAQUANTIDADE, QStringLiteral("Qtde"), 50);
    // btnImprimirClick handles the selected rows of this grid, so several exams can go out in one
    // run.
    grdOrcamento->SetMultiSelect(true);
    ve->addWidget(grdOrcamento);
    topo->addWidget(exames, 3);
    auto* pro = new QGroupBox(QStringLiteral("Profissionais"), this);
    auto* vp = new QVBoxLayout(pro);
    grdProfissional = new qv::ui::TDBGrid(pro);
    grdProfissional->setObjectName(QStringLiteral("grdProfissional"));
    grdProfissional->SetDataSource(dsProfissional);
    grdProfissional->AddColumn(ncl::cdsExaEmpProfissional::Campo::PRONOME, QStringLiteral("Profissional"), 220);
    // A professional without the exam in the company's price list stands out.
    grdProfissional->OnCustomDrawCell = [](qv::ui::TDBGrid* g, int row, int, QColor& fundo, QColor& texto) {
        // A null or non-numeric TOTAL also converts to 0, so such a row is painted red like one
        // with a real zero.
        if (g->Valor(row, QStringLiteral("TOTAL")).toInt() == 0) {
            fundo = QColor(244, 66, 66);
            texto = Qt::white;
        }
    };
    vp->addWidget(grdProfissional);
    btnAdicionar = Botao(pro, "btnAdicionar", QStringLiteral("Adicionar Exame Selecionado"), 1,
        &TfrmExternoPreparacao::btnAdicionarClick);
    vp->addWidget(btnAdicionar);
    topo->addWidget(pro, 2);
    raiz->addLayout(topo, 2);

    auto* feitos = new QGroupBox(QStringLiteral("Processos Realizados"), this);
    auto* vf = new QVBoxLayout(feitos);
    grdExaPro = new qv::ui::TDBGrid(feitos);
    grdExaPro->setObjectName(QStringLiteral("grdExaPro"));
    grdExaPro->SetDataSource(dsExaPro);
    grdExaPro->AddColumn(CExaPro::EXANOME, QStringLiteral("Exame"), 260);
    grdExaPro->AddColumn(CExaPro::PRONOME, QStringLiteral("Profissional"), 260);
    vf->addWidget(grdExaPro);
    raiz->addWidget(feitos, 1);

    auto* opcoes = new QGridLayout;
    opcoes->addWidget(new QLabel(QStringLiteral("Data Exame"), this), 0, 0);
    deDataExame = new qv::ui::TDateEdit(this);
    deDataExame->setObjectName(QStringLiteral("deDataExame"));
    opcoes->addWidget(deDataExame, 1, 0);
    opcoes->addWidget(new QLabel(QStringLiteral("Vencimento:"), this), 0, 1);
    lblDataRealizacao = new QLabel(this);
    lblDataRealizacao->setObjectName(QStringLiteral("lblDataRealizacao"));
    lblDataRealizacao->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    opcoes->addWidget(lblDataRealizacao, 1, 1);
    opcoes->addWidget(new QLabel(QStringLiteral("Médico"), this), 0, 2);
    auto* medico = new QHBoxLayout;
    edtMedCodigo = new qv::ui::TEdit(this);
    edtMedCodigo->setObjectName(QStringLiteral("edtMedCodigo"));
    edtMedCodigo->setReadOnly(true);
    edtMedCodigo->setFixedWidth(60);
    edtMedNome = new qv::ui::TEdit(this);
    edtMedNome->setObjectName(QStringLiteral("edtMedNome"));
    edtMedNome->setReadOnly(true);
    btnPesqMedico = Botao(this, "btnPesqMedico", QString(), 1, &TfrmExternoPreparacao::btnPesqMedicoClick);
    btnPesqMedico->setIcon(imgPadrao16(1));
    medico->addWidget(edtMedCodigo);
    medico->addWidget(btnPesqMedico);
    medico->addWidget(edtMedNome, 1);
    opcoes->addLayout(medico, 1, 2, 1, 2);
    rdgModeloASO = new qv::ui::TRadioGroup(QStringLiteral("Modelo de ASO"), this);
    rdgModeloASO->setObjectName(QStringLiteral("rdgModeloASO"));
    rdgModeloASO->SetItems({QStringLiteral("ASO Padrão (A4)"), QStringLiteral("ASO Gráfica")});
    // The positions in this group and in the next one are compared with enum values in
    // AtualizaControles, btnImprimirClick and CasoASO. Items and enum must keep the same order.
    rdgModeloASO->SetItemIndex(ASOPadrao);
    opcoes->addWidget(rdgModeloASO, 2, 0);
    rdgDestino = new qv::ui::TRadioGroup(QStringLiteral("Destino"), this);
    rdgDestino->setObjectName(QStringLiteral("rdgDestino"));
    rdgDestino->SetItems({QStringLiteral("Impressora"), QStringLiteral("PDF")});
    rdgDestino->SetItemIndex(Impressora);
    opcoes->addWidget(rdgDestino, 2, 1);
    rdgTipoExame = new qv::ui::TRadioGroup(QStringLiteral("Tipo de Exame"), this);
    rdgTipoExame->setObjectName(QStringLiteral("rdgTipoExame"));
    // The position plus one is stored as FEATIPOEXAME: Admissional gives 1, Periódico 2 and
    // Demissional 3. Reordering these captions would change the meaning of the stored records.
    rdgTipoExame->SetItems({QStringLiteral("Admissional"), QStringLiteral("Periódico"), QStringLiteral("Demissional")});
    rdgTipoExame->SetItemIndex(1);
    opcoes->addWidget(rdgTipoExame, 2, 2);
    auto* marcas = new QVBoxLayout;
    chkExameRealizado = new qv::ui::TCheckBox(QStringLiteral("Exame Realizado"), this);
    chkExameRealizado->setObjectName(QStringLiteral("chkExameRealizado"));
    chkImprimirData = new qv::ui::TCheckBox(QStringLiteral("Imprimir Data de Exames"), this);
    chkImprimirData->setObjectName(QStringLiteral("chkImprimirData"));
    marcas->addWidget(chkExameRealizado);
    marcas->addWidget(chkImprimirData);
    opcoes->addLayout(marcas, 2, 3);
    opcoes->addWidget(new QLabel(QStringLiteral("Caminho"), this), 3, 0);
    edtCaminho = new qv::ui::TcxButtonEdit(this);
    edtCaminho->setObjectName(QStringLiteral("edtCaminho"));
    edtCaminho->setReadOnly(true);
    opcoes->addWidget(edtCaminho, 4, 0, 1, 2);
    opcoes->addWidget(new QLabel(QStringLiteral("Filtro"), this), 3, 2);
    cbxFiltro = new qv::ui::TComboBox(this);
    cbxFiltro->setObjectName(QStringLiteral("cbxFiltro"));
    opcoes->addWidget(cbxFiltro, 4, 2, 1, 2);
    raiz->addLayout(opcoes);

    mmoLog = new qv::ui::TMemo(this);
    mmoLog->setObjectName(QStringLiteral("mmoLog"));
    mmoLog->setMaximumHeight(110);
    raiz->addWidget(mmoLog);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnImprimir = Botao(this, "btnImprimir", QStringLiteral("Imprimir"), 5001003,
        &TfrmExternoPreparacao::btnImprimirClick, QColor(0x00, 0x80, 0x00));
    btnSair = Botao(this, "btnSair", QStringLiteral("Sair"), 5001003, &TfrmExternoPreparacao::btnSairClick);
    botoes->addWidget(btnImprimir);
    botoes->addWidget(btnSair);
    raiz->addLayout(botoes);

    connect(rdgModeloASO, &qv::ui::TRadioGroup::OnClick, this, [this] { AtualizaControles(); });
    connect(rdgDestino, &qv::ui::TRadioGroup::OnClick, this, [this] { AtualizaControles(); });
    connect(edtCaminho, &qv::ui::TcxButtonEdit::OnButtonClick, this,
        [this] { Protegido([this] { edtCaminhoButtonClick(); }); });
    // Keeps the professionals in step with the current exam. A print run moves the same exam list,
    // but the cases take the professional from cdsExaPro, so a reopening during the run does not
    // alter what they store.
    connect(dsOrcamento, &qv::data::TDataSource::dataChanged, this,
        [this] { Protegido([this] { ReabreProfissionais(); }); });
}

// The grids, the data sources and the private module are all children of the form and die with it.
// The grids let go of their sources here, while everything still exists, so no grid holds one
// during that destruction.
TfrmExternoPreparacao::~TfrmExternoPreparacao()
{
    grdOrcamento->SetDataSource(nullptr);
    grdProfissional->SetDataSource(nullptr);
    grdExaPro->SetDataSource(nullptr);
}

// Reads the exam code that makes CasoVisual print the title "Triagem Visual". A setting of 400
// gives 400, while a missing, non-numeric, zero or negative one falls back to 351.
int TfrmExternoPreparacao::ExaCodigoTriagem()
{
    bool ok = false;
    const int codigo = LeINI(QDir(qv::core::PastaExecutavel()).filePath(QStringLiteral("CONFIG.INI")),
        QStringLiteral("EXAMES"), QStringLiteral("TRIAGEMVISUAL"))
                           .toInt(&ok);
    return ok && codigo > 0 ? codigo : 351;
}

// Returns the start of a dataset filter, ending in " AND ", so the caller must always append a
// condition. Quotes in the name are doubled to keep the text literal closed where it should be:
// D'OESTE gives (POSNOME='D''OESTE') AND followed by a space. An empty name gives an empty prefix,
// meaning no restriction by post.
QString TfrmExternoPreparacao::FiltroPosto(const QString& posto)
{
    if (posto.isEmpty())
        return {};
    return QStringLiteral("(POSNOME='") + QString(posto).replace(QLatin1Char('\''), QStringLiteral("''"))
        + QStringLiteral("') AND ");
}

// A destination can be chosen for the standard model only, and a folder only when that destination
// is PDF. A disabled group keeps its selected item, so "PDF" may remain marked under the other
// model; code that needs the destination has to test the model too, as btnImprimirClick and
// CasoASO do.
void TfrmExternoPreparacao::AtualizaControles()
{
    const bool padrao = rdgModeloASO->ItemIndex() == ASOPadrao;
    rdgDestino->setEnabled(padrao);
    const bool pdf = padrao && rdgDestino->ItemIndex() == PDF;
    edtCaminho->setEnabled(pdf);
}

// Loads what depends on the company and the date, so iEmpCodigo and dDataExame must be set before
// the form is shown. It also empties the log and clears bMovimenta, which makes the history entry
// written at closing cover this showing only.
void TfrmExternoPreparacao::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    AtualizaControles();
    {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        // Fetched before ReabreProfissionais is called below, because that method compares the
        // current exam with this code.
        iExaCodigoCli = proxy.ExaClinicoPadrao(Sessao.NucCodigo);
    }
    deDataExame->SetDate(dDataExame);
    ReabreProfissionais();
    mmoLog->clear();
    bMovimenta = false;
    const ncs::cdsFiltroPendencia postos(consultaExterno(ncs::cdsFiltroPendencia::Nome));
    postos->Close();
    postos.Params().EMPCODIGO().SetValue(iEmpCodigo);
    postos->Open();
    // Positions 0 and 1 are fixed entries that do not restrict anything; the posts start at
    // position 2. btnImprimirClick relies on that limit and on the three characters of ">> " that
    // it cuts off again.
    QStringList itens{QString(), QStringLiteral("Postos de Trabalho")};
    for (postos->First(); !postos->Eof(); postos->Next())
        itens << QStringLiteral(">> ") + postos.POSNOME()->AsString();
    cbxFiltro->SetItems(itens);
    cbxFiltro->SetItemIndex(0);
}

// Reloads the professionals able to do the current exam for this company and unit. The list is
// closed before any test, so it stays empty, and does not show the previous exam's people, when
// there is no exam to look up.
void TfrmExternoPreparacao::ReabreProfissionais()
{
    const ncl::cdsExaEmpProfissional pro(dmArqClinico->cdsExaEmpProfissional);
    const ncs::cdsRelExaPendOrcamento orc(consultaExterno(ncs::cdsRelExaPendOrcamento::Nome));
    pro->Close();
    if (!orc->Active() || orc->IsEmpty())
        return;
    const int exame = orc.EXACODIGO()->AsInteger();
    // The clinical exam takes its doctor from btnPesqMedicoClick, so no professionals are offered
    // for it here.
    if (exame == iExaCodigoCli)
        return;
    pro.Params().EMPCODIGO().SetValue(iEmpCodigo);
    pro.Params().EXACODIGO().SetValue(exame);
    pro.Params().NUCCODIGO().SetValue(Sessao.NucCodigo);
    pro->Open();
}

// Stores the current professional for the current exam. The list holds one row per exam: adding
// the same exam again edits its row and replaces the professional, so Profissional finds a single
// answer for an exam code.
void TfrmExternoPreparacao::btnAdicionarClick()
{
    const ncl::cdsExaEmpProfissional pro(dmArqClinico->cdsExaEmpProfissional);
    const ncs::cdsRelExaPendOrcamento orc(consultaExterno(ncs::cdsRelExaPendOrcamento::Nome));
    if (!orc->Active() || orc->IsEmpty() || !pro->Active() || pro->IsEmpty())
        return;
    const int exame = orc.EXACODIGO()->AsInteger();
    if (cdsExaPro->Locate(CExaPro::EXACODIGO, exame)) {
        cdsExaPro->Edit();
    } else {
        cdsExaPro->Append();
        cdsExaPro->FieldByName(CExaPro::EXACODIGO)->SetAsInteger(exame);
        cdsExaPro->FieldByName(CExaPro::EXANOME)->SetAsString(orc.EXANOMECOMERCIAL()->AsString());
        // Kept beside the exam code because CasoAudiometria looks its professional up by this type
        // and not by the code.
        cdsExaPro->FieldByName(CExaPro::EXAATETIPO)->SetAsInteger(orc.EXAATETIPO()->AsInteger());
    }
    cdsExaPro->FieldByName(CExaPro::PROCODIGO)->SetAsInteger(pro.PROCODIGO()->AsInteger());
    cdsExaPro->FieldByName(CExaPro::PRONOME)->SetAsString(pro.PRONOME()->AsString());
    cdsExaPro->Post();
}

// Lists the company's doctors and keeps the chosen one. The search returns only a modal result, so
// the doctor is read from the record left current in the shared dataset, which is why that dataset
// is opened before the dialog. A cancelled search keeps the former doctor.
void TfrmExternoPreparacao::btnPesqMedicoClick()
{
    const ncs::cdsEmpProfissional medicos(consultaExterno(ncs::cdsEmpProfissional::Nome));
    medicos->Close();
    medicos.Params().EMPCODIGO().SetValue(iEmpCodigo);
    medicos->Open();
    int mr = qv::ui::mrCancel;
    {
        TfrmPesqEmpMedico pesquisa(this);
        pesquisa.EmpCodigo = iEmpCodigo;
        mr = pesquisa.ShowModal();
    }
    if (mr == qv::ui::mrOk && medicos->Active() && !medicos->IsEmpty()) {
        const int codigo = medicos.PROCODIGO()->AsInteger();
        edtMedCodigo->setText(QString::number(codigo));
        // CasoASO reads the doctor's code from this tag and takes 0 as no doctor chosen. The
        // registration number has no box of its own and waits in sProRegistro until the exam is
        // written.
        qv::ui::SetTag(edtMedCodigo, codigo);
        edtMedNome->setText(medicos.PRONOME()->AsString());
        sProRegistro = medicos.PROREGISTRO()->AsString();
    }
}

void TfrmExternoPreparacao::edtCaminhoButtonClick()
{
    const QString pasta = SelecionaPasta(QStringLiteral("Salvar ASO's em:"), this);
    if (!pasta.isEmpty())
        edtCaminho->setText(pasta);
}

void TfrmExternoPreparacao::btnSairClick()
{
    Close();
}

QString TfrmExternoPreparacao::Agora() const
{
    return qv::sys::Clock::now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// Finds the first choice whose given field has this value and returns the professional's code, or
// 0 when there is none. In that case nome is left untouched. The search moves the cursor of
// cdsExaPro, which the grid of choices displays.
int TfrmExternoPreparacao::Profissional(QLatin1String campo, int valor, QString* nome) const
{
    if (!cdsExaPro->Locate(campo, valor))
        return 0;
    if (nome)
        *nome = cdsExaPro->FieldByName(CExaPro::PRONOME)->AsString();
    return cdsExaPro->FieldByName(CExaPro::PROCODIGO)->AsInteger();
}

// Copies the pending rows that match the filter into a plain list, ordered by employee name. The
// callers can then reopen datasets and print without depending on the position or the filter of
// the shared cdsRelExaPendente.
QList<TfrmExternoPreparacao::Pendente> TfrmExternoPreparacao::Pendentes(const QString& filtro) const
{
    const ncs::cdsRelExaPendente pend(consultaExterno(ncs::cdsRelExaPendente::Nome));
    QList<Pendente> out;
    const bool filtrado = pend->Filtered();
    const QString anterior = pend->Filter();
    // The guard puts back the filter text and its switch as they were found, even if reading a row
    // throws. The text goes first, so the old switch never acts on the temporary filter.
    const auto restaura = qScopeGuard([&] {
        pend->SetFilter(anterior);
        pend->SetFiltered(filtrado);
    });
    pend->SetFilter(filtro);
    pend->SetFiltered(true);
    for (pend->First(); !pend->Eof(); pend->Next())
        out.append({pend.FUNCODIGO()->AsInteger(), pend.EXACODIGO()->AsInteger(), pend.EXAPERIODICIDADE()->AsInteger(),
            pend.FUNNOME()->AsString()});
    // The comparison follows the rules of the user's locale, so accented names fall where a reader
    // expects them. A stable sort keeps rows with equal names, such as two exams of one employee,
    // in dataset order.
    std::stable_sort(out.begin(), out.end(),
        [](const Pendente& a, const Pendente& b) { return a.nome.localeAwareCompare(b.nome) < 0; });
    return out;
}

// Loads one employee with the chosen date, taken as midnight, into the shared clinical module. The
// cases call it before they touch cdsExaClinico or cdsExaComplementar, whose changes are sent
// through this same employee dataset.
void TfrmExternoPreparacao::ReabreFuncionario(int funcionario)
{
    const ncl::cdsFuncionario f(dmArqClinico->cdsFuncionario);
    f->Close();
    f.Params().FUNCODIGO().SetValue(funcionario);
    f.Params().FEADATA().SetValue(QDateTime(deDataExame->Date(), QTime()));
    f->Open();
}

// Makes sure the loaded employee has this exam for the chosen day and leaves its row current. The
// match is on exam code and referral date, so repeating a run does not add a second row. A row
// that already exists is kept as it is, including the professional stored in it. ReabreFuncionario
// must have loaded the employee first.
void TfrmExternoPreparacao::GaranteComplementar(int exame, int profissional, const QString& nome, int periodicidade)
{
    const ncl::cdsExaComplementar comp(dmArqClinico->cdsExaComplementar);
    const QDate dia = deDataExame->Date();
    const auto acha = [&] {
        for (comp->First(); !comp->Eof(); comp->Next())
            if (comp.EXACODIGO()->AsInteger() == exame && comp.FEADTENCAMINHADO()->AsDateTime().date() == dia)
                return true;
        return false;
    };
    if (acha())
        return;
    comp->Append();
    comp.FEACODIGO()->SetAsInteger(0);
    comp.PROCODIGO()->SetAsInteger(profissional);
    comp.PRONOME()->SetAsString(QString());
    comp.EXACODIGO()->SetAsInteger(exame);
    comp.EXANOMECOMERCIAL()->SetAsString(nome);
    // Group positions start at 0 and the stored types at 1, so "Periódico" at position 1 is saved
    // as 2. CasoASO uses the same conversion.
    comp.FEATIPOEXAME()->SetAsInteger(rdgTipoExame->ItemIndex() + 1);
    comp.FEATPEXDESC()->SetAsString(rdgTipoExame->SelectedCaption());
    comp.FEAPERIODICIDADE()->SetAsInteger(periodicidade);
    comp.FEADTENCAMINHADO()->SetValue(QDateTime(dia, QTime()));
    comp.FEADTREALIZADO()->SetValue(QDateTime(dia, QTime()));
    comp.FEAREALIZADO()->SetAsInteger(1);
    comp.FEARESULTADO()->SetAsInteger(0);
    comp->Post();
    // The detail row goes to the server through its master, the employee. An error limit of 0
    // stops the update at the first rejected record.
    dmArqClinico->cdsFuncionario->ApplyUpdates(0);
    // Called for its side effect: it walks the rows again and stops on the new exam, since the
    // position after the update is not relied on.
    acha();
}

// Checks the date and the folder, then hands the selected exams one by one to their case. A case
// that returns false ends the run, and the exams after it are not processed; whatever earlier ones
// stored stays stored.
void TfrmExternoPreparacao::btnImprimirClick()
{
    {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        // The server decides whether the date is acceptable for the company's invoicing, and any
        // answer but "S" ends the run. It is asked first, before anything is written.
        if (proxy.Faturamento(iEmpCodigo, QDateTime(deDataExame->Date(), QTime())) != QLatin1String("S")) {
            MsgInformacao(QStringLiteral("Data de Geração do Externo incompatível com o último faturamento!"));
            return;
        }
    }
    const bool pdf = rdgModeloASO->ItemIndex() == ASOPadrao && rdgDestino->ItemIndex() == PDF;
    const QString pasta = edtCaminho->text().trimmed();
    if (pdf && (pasta.isEmpty() || !QFileInfo(QDir::fromNativeSeparators(pasta)).isDir())) {
        MensagemErro(QStringLiteral("Caminho inválido"), QStringLiteral("Atenção"));
        edtCaminho->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Set only once the checks have passed, so a refused run does not by itself lead FormClose to
    // write a history entry.
    bMovimenta = true;
    QString prefixo;
    if (cbxFiltro->ItemIndex() >= 2)
        prefixo = FiltroPosto(cbxFiltro->Text().mid(3).left(60));

    const ncs::cdsRelExaPendOrcamento orc(consultaExterno(ncs::cdsRelExaPendOrcamento::Nome));
    for (int linha : grdOrcamento->SelectedRows()) {
        // Grid rows count from 0 and record numbers from 1, so row 0 is record 1. The cases filter
        // cdsRelExaPendente, a different dataset, so the numbering of this list holds during the
        // loop.
        orc->SetRecNo(linha + 1);
        const int exame = orc.EXACODIGO()->AsInteger();
        const QString nome = orc.EXANOMECOMERCIAL()->AsString();
        bool segue = true;
        switch (orc.EXAATETIPO()->AsInteger()) {
        case 3:
            segue = CasoASO(prefixo);
            break;
        case 2:
            segue = CasoAudiometria(prefixo, exame);
            break;
        case 1:
            segue = CasoVisual(prefixo, exame, nome);
            break;
        default:
            segue = CasoOutros(prefixo, exame, nome);
            break;
        }
        if (!segue)
            return;
    }
}

// Writes the clinical exam of each pending employee for the chosen date and issues the
// certificate. It returns false, which stops the whole run, when the user declines or no doctor
// has been picked. Each exam is posted and applied before its document is made, so the paper
// reflects stored data.
bool TfrmExternoPreparacao::CasoASO(const QString& prefixo)
{
    if (!MsgConfirma(QStringLiteral("Atenção, o ASO deve ser o último documento a ser emitido, confirma a emissão?")))
        return false;
    const int medico = qv::ui::Tag(edtMedCodigo);
    if (medico == 0 || edtMedNome->text().trimmed().isEmpty()) {
        MsgInformacao(QStringLiteral("Selecione um médico para fazer o exame clínico!"));
        return false;
    }
    TrabalhoExterno trabalho;
    const QDate dia = deDataExame->Date();
    const bool grafica = rdgModeloASO->ItemIndex() == ASOGrafica;
    const bool pdf = !grafica && rdgDestino->ItemIndex() == PDF;
    const ncl::cdsFuncionario f(dmArqClinico->cdsFuncionario);
    const ncl::cdsExaClinico clin(dmArqClinico->cdsExaClinico);
    bool primeiro = true;
    for (const Pendente& p : Pendentes(prefixo + QStringLiteral("EXAATETIPO=3"))) {
        ReabreFuncionario(p.funcionario);
        if (grafica)
            MsgInformacao(QStringLiteral("ASO do funcionário ") + p.nome);
        bool achou = false;
        // Looks for an exam already stored on that day. If there is one it is edited, so issuing
        // the certificate again updates the record; otherwise a new one is appended with code 0.
        for (clin->First(); !clin->Eof(); clin->Next())
            if (clin.FEADATA()->AsDateTime().date() == dia) {
                achou = true;
                break;
            }
        if (achou) {
            clin->Edit();
        } else {
            clin->Append();
            clin.FEACODIGO()->SetAsInteger(0);
        }
        using C = ncl::cdsExaClinico::Campo;
        for (const QLatin1String c : {C::FEADISPNEIA, C::FEADORCOLUNAVERT, C::FEAGASTRALGIA, C::FEAAFPDM, C::FEAAFPHAS,
                 C::FEAAFPAVC, C::FEAAFPIAM, C::FEAAFMDM, C::FEAAFMHAS, C::FEAAFMAVC, C::FEAAFMIAM, C::FEAREVISADO})
            clin->FieldByName(c)->SetAsInteger(0);
        clin.FEADATA()->SetValue(QDateTime(dia, QTime()));
        // Without the tick the field is not written at all, so an exam being edited keeps the
        // completion date it had.
        if (chkExameRealizado->isChecked())
            clin.FEADATAREALIZADO()->SetValue(QDateTime(dia, QTime()));
        clin.FEATIPOEXAME()->SetAsInteger(rdgTipoExame->ItemIndex() + 1);
        clin.FEATPEXDESC()->SetAsString(rdgTipoExame->SelectedCaption());
        clin.PROCODIGO()->SetAsInteger(medico);
        clin.PRONOME()->SetAsString(edtMedNome->text());
        clin.PROREGISTRO()->SetAsString(sProRegistro);
        {
            TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
            int coordenador = 0;
            QString nomeCoordenador;
            // The coordinator depends on the employee as well as on company and unit, so the
            // server is asked again for each one. The code and the name come back through the last
            // two arguments.
            proxy.MedicoCoordenador(iEmpCodigo, Sessao.NucCodigo, p.funcionario, coordenador, nomeCoordenador);
            clin.FEAMEDICOCOORDENADOR()->SetAsString(nomeCoordenador);
            clin.PROCODIGOMEDCOORDENADOR()->SetAsInteger(coordenador);
        }
        clin->Post();
        f->ApplyUpdates(0);
        // Returns to the exam just saved, because the update may have moved the position. The
        // graphic model reads FEATIPOEXAME from the current record right below.
        for (clin->First(); !clin->Eof(); clin->Next())
            if (clin.FEADATA()->AsDateTime().date() == dia)
                break;
        // The first document goes out in mode "C" and the following ones in "D". The switch
        // happens only after a document was issued.
        const QString modo = primeiro ? QStringLiteral("C") : QStringLiteral("D");
        if (pdf) {
            QString nome = LimpaNomeArquivo(f.FUNNOME()->AsString() + QStringLiteral("_") + f.FCONOME()->AsString()
                + QStringLiteral("_") + f.SETNOME()->AsString())
                               .trimmed();
            const QDir dir(QDir::fromNativeSeparators(edtCaminho->text().trimmed()));
            const QString arquivo = QDir::cleanPath(dir.absoluteFilePath(nome + QStringLiteral(".pdf")));
            // Employee, role and sector form the file name, and this test makes sure it lands
            // directly in the chosen folder. A name that is empty or leads elsewhere gets no file,
            // and the loop goes on with the next employee; the exam itself is already stored by
            // then.
            if (nome.isEmpty() || QFileInfo(arquivo).absolutePath() != QDir::cleanPath(dir.absolutePath()))
                continue;
            ImprimirASO(true, true, false, false, true, chkImprimirData->isChecked(), QStringLiteral("P"),
                QDir::toNativeSeparators(arquivo));
        } else if (!grafica) {
            ImprimirASO(true, true, false, false, true, chkImprimirData->isChecked(), modo);
        } else {
            ImprimirASOGrafica(clin.FEATIPOEXAME()->AsInteger(), false, QDateTime(dia, QTime()), modo);
        }
        primeiro = false;
    }
    mmoLog->appendPlainText(Agora() + QStringLiteral(" - Emissão dos ASO's (Exames Clínicos)"));
    return true;
}

// Stores and prints audiometry for the employees who have an exam of type 2 pending. The
// professional is looked up by type, so one choice serves every exam of that type. Both
// preconditions, a chosen professional and an available printing routine, are tested before the
// loop so that no exam is stored for a form that cannot be printed.
bool TfrmExternoPreparacao::CasoAudiometria(const QString& prefixo, int)
{
    QString nomePro;
    const int pro = Profissional(CExaPro::EXAATETIPO, 2, &nomePro);
    if (pro == 0) {
        MsgInformacao(QStringLiteral("Selecione um prestador para fazer Audiometria!"));
        return false;
    }
    if (!qv::contratos::Disponivel<qv::contratos::medicina::ImprimirAudiometriaBranco>()) {
        qv::contratos::medicina::ImprimirAudiometriaBranco aviso;
        qv::contratos::Chama(aviso); // tells the user it is not in this program
        return false;
    }
    for (const Pendente& p : Pendentes(prefixo + QStringLiteral("EXAATETIPO=2"))) {
        ReabreFuncionario(p.funcionario);
        // Has to come before the print call, so the exam is already stored and current in the
        // clinical module when the form is produced.
        GaranteComplementar(p.exame, pro, QStringLiteral("Audiometria Tonal"), p.periodicidade);
        qv::contratos::medicina::ImprimirAudiometriaBranco imprime;
        imprime.DIRETO = true;
        imprime.DATA = deDataExame->Date();
        qv::contratos::Chama(imprime);
    }
    mmoLog->appendPlainText(Agora() + QStringLiteral(" - Emissão das Audiometrias - ") + nomePro);
    return true;
}

// Stores the visual exam of each pending employee and prints its sheet from a report template.
// Unlike audiometry, the professional and the employees are selected by exam code, so two visual
// exams are handled separately.
bool TfrmExternoPreparacao::CasoVisual(const QString& prefixo, int exame, const QString&)
{
    const int pro = Profissional(CExaPro::EXACODIGO, exame);
    if (pro == 0) {
        MsgInformacao(QStringLiteral("Selecione um prestador para fazer Triagem/Acuidade Visual!"));
        return false;
    }
    // The loop prints through the global dmArqRelatorioFast, so a module of its own must be in
    // place before the first turn. It lives until the method returns.
    TrabalhoExterno trabalho;
    bool primeiro = true;
    const QDate dia = deDataExame->Date();
    for (const Pendente& p : Pendentes(prefixo + QStringLiteral("EXACODIGO=") + QString::number(exame))) {
        ReabreFuncionario(p.funcionario);
        GaranteComplementar(exame, pro, QStringLiteral("Acuidade Visual"), p.periodicidade);
        QString caminho;
        CarregaRelatorio(QStringLiteral("acuidade.fr3"), Sessao.NucCodigo, caminho);
        // Without a template no other employee could be printed either, so the whole run stops.
        // The exam stored just above remains.
        if (caminho.isEmpty())
            return false; // the user was told
        qv::report::Report* r = dmArqRelatorioFast->frxReport;
        r->loadFromFile(caminho);
        // The report evaluates variable values as expressions, so plain text has to be passed
        // through quoted(). An empty text is quoted too, which gives an empty string and not an
        // empty expression.
        r->setVariable(QStringLiteral("Data"), qv::report::Report::quoted(dia.toString(QStringLiteral("dd/MM/yyyy"))));
        r->setVariable(QStringLiteral("TipoExame"), qv::report::Report::quoted(QStringLiteral("Periódico")));
        r->setVariable(QStringLiteral("CoresNormal"), qv::report::Report::quoted(QString()));
        r->setVariable(QStringLiteral("CoresAlterado"), qv::report::Report::quoted(QString()));
        r->setVariable(QStringLiteral("Titulo"),
            qv::report::Report::quoted(
                exame == ExaCodigoTriagem() ? QStringLiteral("Triagem Visual") : QStringLiteral("Acuidade Visual")));
        dmArqRelatorioFast->ExecutaRelatorio(primeiro ? QStringLiteral("C") : QStringLiteral("D"));
        primeiro = false;
    }
    mmoLog->appendPlainText(Agora() + QStringLiteral(" - Emissão das Acuidade Visual"));
    return true;
}

// Covers the types that have no document here: it only stores the exam for the pending employees
// and logs it. The log line carries the exam and the professional, which later become part of the
// history text.
bool TfrmExternoPreparacao::CasoOutros(const QString& prefixo, int exame, const QString& nome)
{
    QString nomePro;
    const int pro = Profissional(CExaPro::EXACODIGO, exame, &nomePro);
    if (pro == 0) {
        MsgInformacao(QStringLiteral("Selecione um prestador para fazer ") + nome);
        return false;
    }
    for (const Pendente& p : Pendentes(prefixo + QStringLiteral("EXACODIGO=") + QString::number(exame))) {
        ReabreFuncionario(p.funcionario);
        GaranteComplementar(exame, pro, nome, p.periodicidade);
    }
    mmoLog->appendPlainText(
        Agora() + QStringLiteral(" - Cadastro dos Exames Complementares - ") + nome + QStringLiteral(" - ") + nomePro);
    return true;
}

// Writes the company's history entry when a run took place and left something in the log, then
// offers to register the external attendance. The question comes on every closing, whether or not
// anything was printed.
void TfrmExternoPreparacao::FormClose(QObject* sender)
{
    TfrmPadrao::FormClose(sender);
    if (bMovimenta && !mmoLog->Text().trimmed().isEmpty()) {
        const QString previsao = lblDataRealizacao->text();
        // The whole log is embedded in the description, which is why the lines added by the cases
        // carry a time and the name of the exam.
        const QString descricao = QStringLiteral("Os exames serão Realizados em ") + previsao + QStringLiteral("   ")
            + mmoLog->Text() + QStringLiteral("Data de Vencimento dos Exames é ")
            + deDataExame->Date().toString(QStringLiteral("dd/MM/yyyy"));
        const QString motivo = QStringLiteral("Geração de Externo para o dia ") + previsao;
        const ncg::cdsMovimentacao mov(dmArqCadastroGeral->DataSet(ncg::cdsMovimentacao::Nome));
        mov->Close();
        mov.Params().EMPCODIGO().SetValue(iEmpCodigo);
        mov.Params().USUCODIGO().SetValue(Sessao.UsuCodigo);
        mov->Open();
        // One entry: the row with its title, applied once (the server's
        // Movimentacao would add a second one, without the title).
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        mov->Append();
        mov.MOVCODIGO()->SetAsInteger(0);
        mov.EMPCODIGO()->SetAsInteger(iEmpCodigo);
        mov.EMPRAZAOSOCIAL()->SetAsString(sEmpRazaoSocial);
        mov.USUCODIGO()->SetAsInteger(Sessao.UsuCodigo);
        // The entry's time is requested from the server, not taken from the local clock as the log
        // lines are.
        mov.MOVDATE()->SetValue(proxy.AcertaDataHora());
        mov.MOVDESCRICAO()->SetAsString(descricao);
        mov.MOVMOTIVO()->SetAsString(motivo);
        mov.MOVTITULO()->SetAsString(QStringLiteral("Preparação para Externo"));
        mov->Post();
        mov->ApplyUpdates(0);
    }
    if (MsgConfirma(QStringLiteral("Deseja inserir o atendimento externo no cadastro da empresa?"))) {
        const ncs::cdsAtendimentoExterno ext(consultaExterno(ncs::cdsAtendimentoExterno::Nome));
        // The company's attendances are loaded before the request is made, so the shared dataset
        // no longer holds those of another company.
        ext->Close();
        ext.Params().EMPCODIGO().SetValue(iEmpCodigo);
        ext->Open();
        qv::contratos::medicina::AtendimentoExterno a;
        a.EMPCODIGO = iEmpCodigo;
        a.EXTDATAREALIZACAO = qv::sys::Clock::today();
        // The validity runs twelve calendar months from today. addMonths falls back to the last
        // day of a shorter month, so 29 February becomes 28 February of the next year.
        a.EXTDATAVALIDADE = a.EXTDATAREALIZACAO.addMonths(12);
        qv::contratos::Chama(a);
    }
}

namespace qv::medicine {

// Lets other parts of the program open this screen by name with a map of values. The fields are
// filled between construction and ShowModal because FormShow reads the company and the date. An
// absent key becomes 0, an invalid date or an empty text.
void RegistraExternoPreparacao()
{
    // EMPCODIGO, DATAEXAME (the forecast date), DATAREALIZACAO (its text),
    // FILTRO (the report's filter) and EMPRAZAOSOCIAL (the report's company box).
    qv::core::RegistraRotinaValores(QStringLiteral("TfrmExternoPreparacao"), [](QVariantMap& v) {
        TfrmExternoPreparacao f(nullptr);
        f.iEmpCodigo = v.value(QStringLiteral("EMPCODIGO")).toInt();
        f.dDataExame = v.value(QStringLiteral("DATAEXAME")).toDate();
        f.lblDataRealizacao->setText(v.value(QStringLiteral("DATAREALIZACAO")).toString());
        f.sFiltroAtivo = v.value(QStringLiteral("FILTRO")).toString();
        f.sEmpRazaoSocial = v.value(QStringLiteral("EMPRAZAOSOCIAL")).toString();
        f.ShowModal();
        return true;
    });
}

} // namespace qv::medicine

#include "moc_externopreparacao.cpp"
