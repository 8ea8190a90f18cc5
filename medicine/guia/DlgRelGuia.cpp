// The referral-guide dialogs (see DlgRelGuia.h).
#include "medicine/guia/DlgRelGuia.h"

#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/registro/telas.h"
#include "core/remote/proxies.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/report/relatorio.h"
#include "core/report/vinculos.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/excecao.h"
#include "core/util/mensagens.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/guia/GuiaEncaminhamento.h"
#include "medicine/impressao/ImpressaoAudiometria.h"
#include "medicine/recuperar/ExameRecuperar.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/report/report.h"
#include "platform/sys/clock.h"
#include "platform/sys/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "registry/profissional/pesquisas.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

using qv::data::FieldType;
using qv::data::TClientDataSet;
using qv::data::TField;

// Named, not anonymous: the module's other files share a unity batch with this one.
namespace dlg_rel_guia {

TField* campo(const TClientDataSet* ds, const char* nome)
{
    return ds->FieldByName(QLatin1String(nome));
}

int inteiro(const TField* f)
{
    return f->IsNull() ? 0 : f->AsInteger();
}

TdmArqClinico* clinico()
{
    if (!dmArqClinico)
        throw qv::sys::Error(QStringLiteral("O módulo clínico não está disponível."));
    return dmArqClinico;
}

TClientDataSet* consulta(const char* nome)
{
    TClientDataSet* ds = dmArqConsulta ? dmArqConsulta->AchaDataSet(QLatin1String(nome)) : nullptr;
    if (!ds)
        throw qv::sys::Error(QStringLiteral("O conjunto %1 não está disponível.").arg(QLatin1String(nome)));
    return ds;
}

// The list's fields. The provider's name takes the post's name after it, and
// the address a post's, so both are kept whole.
void criaLista(TClientDataSet* ds)
{
    using qv::data::fieldDef;
    struct Def {
        const char* nome;
        FieldType tipo;
        int tamanho;
    };
    static const Def defs[] = {{"TIPOEXAME", FieldType::String, 25}, {"EXAME", FieldType::String, 250},
        {"DATA", FieldType::Date, 0}, {"FUNNOME", FieldType::String, 60}, {"EMPRAZAOSOCIAL", FieldType::String, 60},
        {"FUNRG", FieldType::String, 12}, {"FCONOME", FieldType::String, 60}, {"SETNOME", FieldType::String, 60},
        {"FUNNASCIMENTO", FieldType::Date, 0}, {"PRONOME", FieldType::String, 320},
        {"PROENDERECO", FieldType::String, 254}, {"PROBAIRRO", FieldType::String, 50},
        {"PROCIDADE", FieldType::String, 65}, {"PROCODIGO", FieldType::Integer, 0},
        {"EXACODIGO", FieldType::Integer, 0}, {"PERIODICIDADE", FieldType::Integer, 0},
        {"PROPATCODIGO", FieldType::Integer, 0}, {"ATETIPO", FieldType::Integer, 0},
        {"RECUPERADO", FieldType::String, 1}, {"FEACODIGO", FieldType::Integer, 0}};
    for (const Def& d : defs)
        ds->FieldDefs().Add(fieldDef(QLatin1String(d.nome), d.tipo, d.tamanho));
    ds->CreateDataSet();
}

// The Windows colour 0xBBGGRR.
QColor corWindows(unsigned v)
{
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// "Profissional": a provider not registered for the company in red, white text.
void pintaProfissional(qv::ui::TDBGrid* g, int row, int, QColor& fundo, QColor& frente)
{
    if (g->Valor(row, QStringLiteral("TOTAL")).toInt() == 0) {
        fundo = corWindows(0x4242F4);
        frente = Qt::white;
    }
}

bool dentro(const TClientDataSet* ds, int pro, int exa)
{
    if (!qv::data::TemLinhas(ds))
        return false;
    for (int i = 1; i <= ds->RecordCount(); ++i) {
        auto* d = const_cast<TClientDataSet*>(ds);
        d->SetRecNo(i);
        if (inteiro(campo(d, "PROCODIGO")) == pro && inteiro(campo(d, "EXACODIGO")) == exa)
            return true;
    }
    return false;
}

// The exam attended at the post by that provider (or any, with pro 0); its
// EXAATETIPO, 0 when the post does not attend it.
bool naPosto(TClientDataSet* fila, int pro, int exa)
{
    if (!qv::data::TemLinhas(fila))
        return false;
    for (fila->First(); !fila->Eof(); fila->Next())
        if (inteiro(campo(fila, "EXACODIGO")) == exa && (pro == 0 || inteiro(campo(fila, "PROCODIGO")) == pro))
            return true;
    return false;
}

bool tipoNaPosto(TClientDataSet* fila, int tipo, int exa)
{
    if (!qv::data::TemLinhas(fila))
        return false;
    for (fila->First(); !fila->Eof(); fila->Next())
        if (inteiro(campo(fila, "EXAATETIPO")) == tipo && inteiro(campo(fila, "EXACODIGO")) == exa)
            return true;
    return false;
}

QDate diaDe(const TField* f)
{
    return f->IsNull() ? QDate() : f->AsDateTime().date();
}

// The employee's complementary record of the exam done on the day.
bool localizaRegistro(TClientDataSet* exa, int exame, const QDate& dia)
{
    if (!qv::data::TemLinhas(exa))
        return false;
    for (exa->First(); !exa->Eof(); exa->Next())
        if (inteiro(campo(exa, "EXACODIGO")) == exame && diaDe(campo(exa, "FEADTREALIZADO")) == dia)
            return true;
    return false;
}

// The exam order of one scheduling: the rows it has and those this issue adds.
struct Ordem {
    TClientDataSet* fila;
    TClientDataSet* inc;
    QVariant atendimento, funcionario;
    int ultimo = 0;

    void abre()
    {
        qv::data::Reabre(fila, {{"ATECODIGO", atendimento}});
        fila->SetIndexFieldNames(QStringLiteral("ORDNUMERO"));
        ultimo = 0;
        for (fila->First(); !fila->Eof(); fila->Next())
            ultimo = std::max(ultimo, inteiro(campo(fila, "ORDNUMERO")));
        qv::data::Reabre(inc, {{"ATECODIGO", atendimento}});
        for (inc->First(); !inc->Eof(); inc->Next())
            ultimo = std::max(ultimo, inteiro(campo(inc, "ORDNUMERO")));
    }
    // The pair queued once: a row of the order, applied at once.
    void insere(int pro, int exa)
    {
        if (dentro(fila, pro, exa) || dentro(inc, pro, exa))
            return;
        inc->Append();
        campo(inc, "ORDNUMERO")->SetAsInteger(++ultimo);
        campo(inc, "ATECODIGO")->SetValue(atendimento);
        campo(inc, "FUNCODIGO")->SetValue(funcionario);
        campo(inc, "PROCODIGO")->SetAsInteger(pro);
        campo(inc, "EXACODIGO")->SetAsInteger(exa);
        inc->Post();
        if (inc->ApplyUpdates(0) > 0)
            throw qv::sys::Error(QStringLiteral("Não foi possível incluir o exame na ordem de fila."));
    }
};

} // namespace dlg_rel_guia

namespace dg = dlg_rel_guia;

QPointer<TfrmDlgRelGuia> frmDlgRelGuia;
QPointer<TfrmDlgRelGuiaExtra> frmDlgRelGuiaExtra;

// --- TfrmDlgRelGuia ----------------------------------------------------------------

TfrmDlgRelGuia::TfrmDlgRelGuia(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmDlgRelGuia"));
    SetCaption(QStringLiteral("Emissão de Guia de Encaminhamento"));
    resize(900, 620);
    frmDlgRelGuia = this;
    RegistraModuloRelatorio(QStringLiteral("frmDlgRelGuia"), this);
    TdmArqClinico* dm = dg::clinico();

    cdsExameComplementar = new TClientDataSet(this);
    cdsExameComplementar->setObjectName(QStringLiteral("cdsExameComplementar"));
    dg::criaLista(cdsExameComplementar);
    cdsExameComplementarImp = new TClientDataSet(this);
    cdsExameComplementarImp->setObjectName(QStringLiteral("cdsExameComplementarImp"));
    dg::criaLista(cdsExameComplementarImp);

    dsExameNecessario = new qv::data::TDataSource(dm->cdsExameNecessario, this);
    dsExaEmpProfissional = new qv::data::TDataSource(dm->cdsExaEmpProfissional, this);
    dsExameComplementar = new qv::data::TDataSource(cdsExameComplementar, this);

    auto* v = new QVBoxLayout(this);
    auto* cima = new QHBoxLayout;
    auto* gExames = new QGroupBox(QStringLiteral("Exames Complementares"), this);
    auto* ve = new QVBoxLayout(gExames);
    grdExames = new qv::ui::TDBGrid(gExames);
    grdExames->setObjectName(QStringLiteral("grdExames"));
    grdExames->SetDataSource(dsExameNecessario);
    grdExames->AddColumn(QStringLiteral("EXANOMECOMERCIAL"), QStringLiteral("Exame"), 300);
    grdExames->OnCustomDrawCell = [](qv::ui::TDBGrid* g, int row, int, QColor& fundo, QColor& frente) {
        if (g->Valor(row, QStringLiteral("EMPCODIGO")).isNull()) {
            fundo = dg::corWindows(0xBCCCFF);
            frente = Qt::black;
        }
    };
    ve->addWidget(grdExames);
    auto* legenda = new QLabel(QStringLiteral("Exame não autorizado pela Empresa"), gExames);
    legenda->setAutoFillBackground(true);
    legenda->setStyleSheet(QStringLiteral("background-color: %1; color: black;").arg(dg::corWindows(0xBCCCFF).name()));
    ve->addWidget(legenda);
    cima->addWidget(gExames, 1);

    auto* gPro = new QGroupBox(QStringLiteral("Profissional"), this);
    auto* vp = new QVBoxLayout(gPro);
    grdProfissional = new qv::ui::TDBGrid(gPro);
    grdProfissional->setObjectName(QStringLiteral("grdProfissional"));
    grdProfissional->SetDataSource(dsExaEmpProfissional);
    grdProfissional->AddColumn(QStringLiteral("PRONOME"), QStringLiteral("Profissional"), 300);
    grdProfissional->OnCustomDrawCell = dg::pintaProfissional;
    vp->addWidget(grdProfissional);
    cima->addWidget(gPro, 1);
    v->addLayout(cima, 1);

    auto* botoes = new QHBoxLayout;
    btnAdicionar = new qv::ui::TcxButton(QStringLiteral("Adicionar Exame Selecionado"), this);
    btnAdicionar->setObjectName(QStringLiteral("btnAdicionar"));
    btnExtras = new qv::ui::TcxButton(QStringLiteral("Adicionar Exames Extras"), this);
    btnExtras->setObjectName(QStringLiteral("btnExtras"));
    lblExamesAnteriores
        = new QLabel(QStringLiteral("<a href=\"#\">Este funcionário possuí exames anteriores disponíveis</a>"), this);
    lblExamesAnteriores->setObjectName(QStringLiteral("lblExamesAnteriores"));
    lblExamesAnteriores->setVisible(false);
    lblExamesAnteriores->installEventFilter(this);
    botoes->addWidget(btnAdicionar);
    botoes->addWidget(btnExtras);
    botoes->addStretch();
    botoes->addWidget(lblExamesAnteriores);
    v->addLayout(botoes);

    auto* gGuias = new QGroupBox(QStringLiteral("Guias disponíveis para serem impresas"), this);
    auto* vg = new QVBoxLayout(gGuias);
    grdGuias = new qv::ui::TDBGrid(gGuias);
    grdGuias->setObjectName(QStringLiteral("grdGuias"));
    grdGuias->SetDataSource(dsExameComplementar);
    grdGuias->AddColumn(QStringLiteral("EXAME"), QStringLiteral("Exame"), 380);
    grdGuias->AddColumn(QStringLiteral("PRONOME"), QStringLiteral("Profissional"), 380);
    grdGuias->OnCustomDrawCell = [](qv::ui::TDBGrid* g, int row, int, QColor& fundo, QColor& frente) {
        if (g->Valor(row, QStringLiteral("RECUPERADO")).toString() == QLatin1String("S")) {
            fundo = dg::corWindows(0xDEC2A5);
            frente = Qt::black;
        }
    };
    vg->addWidget(grdGuias);
    auto* recuperado = new QLabel(QStringLiteral("Recuperado"), gGuias);
    recuperado->setAutoFillBackground(true);
    recuperado->setStyleSheet(
        QStringLiteral("background-color: %1; color: black;").arg(dg::corWindows(0xDEC2A5).name()));
    vg->addWidget(recuperado);
    v->addWidget(gGuias, 1);

    auto* baixo = new QHBoxLayout;
    auto* gClinico = new QGroupBox(QStringLiteral("Exame Clínico"), this);
    auto* hc = new QHBoxLayout(gClinico);
    auto* lblMedico = new QLabel(QStringLiteral("Médico"), gClinico);
    cbxMedico = new qv::ui::TComboBox(gClinico);
    cbxMedico->setObjectName(QStringLiteral("cbxMedico"));
    cbxMedico->SetStyleList(true);
    cbxMedico->setMinimumWidth(280);
    lblMedico->setBuddy(cbxMedico);
    chkTriagem = new qv::ui::TCheckBox(QStringLiteral("Realizar Triagem"), gClinico);
    chkTriagem->setObjectName(QStringLiteral("chkTriagem"));
    hc->addWidget(lblMedico);
    hc->addWidget(cbxMedico, 1);
    hc->addWidget(chkTriagem);
    baixo->addWidget(gClinico, 1);
    btnExcluir = new qv::ui::TcxButton(QStringLiteral("Excluir"), this);
    btnExcluir->setObjectName(QStringLiteral("btnExcluir"));
    btnImprimir = new qv::ui::TcxButton(QStringLiteral("Imprimir"), this);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    baixo->addWidget(btnExcluir);
    baixo->addWidget(btnImprimir);
    v->addLayout(baixo);

    LigaBotao(btnAdicionar, this, &TfrmDlgRelGuia::btnAdicionarClick);
    LigaBotao(btnExtras, this, &TfrmDlgRelGuia::btnExtrasClick);
    LigaBotao(btnExcluir, this, &TfrmDlgRelGuia::btnExcluirClick);
    LigaBotao(btnImprimir, this, &TfrmDlgRelGuia::btnImprimirClick);
    connect(cbxMedico, &QComboBox::activated, this, [this](int) { cbxMedicoChange(); });
    // Always enabled: no access rule guards them.
    for (auto* b : findChildren<qv::ui::TcxButton*>())
        qv::ui::SetTag(b, 1);

    // The núcleo's automatic triage: "1" ticks it (anything else counts as 0).
    TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    bTriagemAuto = proxy.GetParametro(Sessao.NucCodigo, QStringLiteral("TRIAGEM_AUTO")).trimmed() == QLatin1String("1");
    chkTriagem->SetChecked(bTriagemAuto);
}

TfrmDlgRelGuia::~TfrmDlgRelGuia()
{
    RemoveModuloRelatorio(this);
}

void TfrmDlgRelGuia::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    TdmArqClinico* dm = dg::clinico();
    const TClientDataSet* ate = dm->cdsAtendimento;
    if (!qv::data::TemLinhas(ate))
        throw qv::sys::Error(QStringLiteral("Nenhum agendamento selecionado para a guia."));
    TClientDataSet* empresa = dg::consulta("cdsEmpresa");
    qv::data::Reabre(empresa,
        {{"CLICODIGO", Sessao.CliCodigo}, {"NUCCODIGO", Sessao.NucCodigo}, {"TIPOPARAMETRO", 2},
            {"EMPCODIGO", dg::campo(ate, "EMPCODIGO")->Value()}});
    if (qv::data::TemLinhas(empresa) && dg::inteiro(dg::campo(empresa, "EMPBLOQCOMP")) == 1) {
        btnAdicionar->setEnabled(false);
        btnExtras->setEnabled(false);
    }
    TClientDataSet* nec = dm->cdsExameNecessario;
    if (qv::data::TemLinhas(nec)) {
        qv::data::Reabre(dm->cdsExaEmpProfissional,
            {{"EMPCODIGO", dg::campo(ate, "EMPCODIGO")->Value()}, {"EXACODIGO", dg::campo(nec, "EXACODIGO")->Value()},
                {"NUCCODIGO", Sessao.NucCodigo}});
    }
    // The scheduling's employee, whose earlier exams the link offers.
    TClientDataSet* fun = dm->cdsFuncionario;
    if (!qv::data::TemLinhas(fun) || dg::campo(fun, "FUNCODIGO")->Value() != dg::campo(ate, "FUNCODIGO")->Value())
        qv::data::Reabre(fun,
            {{"FUNCODIGO", dg::campo(ate, "FUNCODIGO")->Value()}, {"FEADATA", dg::campo(ate, "ATEDATA")->Value()}});
    lblExamesAnteriores->setVisible(dm->ExamesDisponiveis(1, -1, QDateTime(qv::sys::Clock::today(), QTime(0, 0))));

    qv::data::Reabre(
        dg::consulta("cdsFilaClinico"), {{"NUCCODIGO", Sessao.NucCodigo}, {"PATCODIGO", Sessao.PatCodigo}});
    TClientDataSet* medicos = dg::consulta("cdsTempFilaClinico");
    qv::data::Reabre(medicos, {{"NUCCODIGO", Sessao.NucCodigo}, {"PATCODIGO", Sessao.PatCodigo}});
    QStringList nomes{QString()};
    medicos->SetFilter(QStringLiteral("PROPADRAO = 'S'"));
    medicos->SetFiltered(true);
    for (medicos->First(); !medicos->Eof(); medicos->Next())
        nomes << dg::campo(medicos, "PRONOME")->AsString();
    medicos->SetFiltered(false);
    medicos->SetFilter(QString());
    cbxMedico->SetItems(nomes);
    cbxMedico->SetItemIndex(0);
}

void TfrmDlgRelGuia::cbxMedicoChange()
{
    if (bTriagemAuto)
        chkTriagem->SetChecked(true);
}

bool TfrmDlgRelGuia::eventFilter(QObject* o, QEvent* e)
{
    if (o == lblExamesAnteriores && e->type() == QEvent::MouseButtonDblClick) {
        Protegido([this] { lblExamesAnterioresDblClick(); });
        return true;
    }
    return TfrmPadrao::eventFilter(o, e);
}

void TfrmDlgRelGuia::lblExamesAnterioresDblClick()
{
    qv::medicine::RecuperarExamesRetroativos(cdsExameComplementar);
}

void TfrmDlgRelGuia::AdicionaExame(
    const QString& exame, const QVariant& exaCodigo, int periodicidade, int ateTipo, int posto)
{
    TdmArqClinico* dm = dg::clinico();
    const TClientDataSet* ate = dm->cdsAtendimento;
    const TClientDataSet* pro = dm->cdsExaEmpProfissional;
    TClientDataSet* l = cdsExameComplementar;
    l->Append();
    dg::campo(l, "TIPOEXAME")->SetValue(dg::campo(ate, "ATETIPOEXAMEDESC")->Value());
    dg::campo(l, "EXAME")->SetAsString(exame);
    dg::campo(l, "DATA")->SetAsDateTime(QDateTime(qv::sys::Clock::today(), QTime(0, 0)));
    for (const char* f : {"FUNNOME", "EMPRAZAOSOCIAL", "FUNRG", "FCONOME", "SETNOME", "FUNNASCIMENTO"})
        dg::campo(l, f)->SetValue(dg::campo(ate, f)->Value());
    for (const char* f : {"PRONOME", "PROENDERECO", "PROBAIRRO", "PROCIDADE", "PROCODIGO"})
        dg::campo(l, f)->SetValue(dg::campo(pro, f)->Value());
    if (posto > 0) {
        const TClientDataSet* pat = dg::consulta("cdsPesqProPAtendimento");
        dg::campo(l, "PRONOME")
            ->SetAsString(
                dg::campo(pro, "PRONOME")->AsString() + QStringLiteral(" - ") + dg::campo(pat, "PATNOME")->AsString());
        dg::campo(l, "PROENDERECO")->SetValue(dg::campo(pat, "PATENDERECO")->Value());
        dg::campo(l, "PROBAIRRO")->SetValue(dg::campo(pat, "PATBAIRRO")->Value());
        dg::campo(l, "PROCIDADE")->SetValue(dg::campo(pat, "PATCIDADE")->Value());
        dg::campo(l, "PROPATCODIGO")->SetAsInteger(posto);
    }
    dg::campo(l, "EXACODIGO")->SetValue(exaCodigo);
    dg::campo(l, "PERIODICIDADE")->SetAsInteger(periodicidade);
    dg::campo(l, "ATETIPO")->SetAsInteger(ateTipo);
    l->Post();
}

void TfrmDlgRelGuia::btnAdicionarClick()
{
    TdmArqClinico* dm = dg::clinico();
    const TClientDataSet* nec = dm->cdsExameNecessario;
    const TClientDataSet* pro = dm->cdsExaEmpProfissional;
    if (!qv::data::TemLinhas(pro) || !qv::data::TemLinhas(nec)) {
        MsgInformacao(QStringLiteral("Não existe profissional para esse exame!"));
        return;
    }
    if ((dg::inteiro(dg::campo(pro, "TOTAL")) == 0 || dg::campo(nec, "EMPCODIGO")->IsNull())
        && !MsgConfirma(
            QStringLiteral("Este Exame e/ou Prestador não está cadastrado na empresa. Confirma a emissão da Guia?")))
        return;
    const int proCodigo = dg::inteiro(dg::campo(pro, "PROCODIGO"));
    const int exaCodigo = dg::inteiro(dg::campo(nec, "EXACODIGO"));
    if (dg::dentro(cdsExameComplementar, proCodigo, exaCodigo))
        return;
    if (PesquisaPostoAtendimentoProfissional(proCodigo) != qv::ui::mrOk)
        return;
    const TClientDataSet* pat = dg::consulta("cdsPesqProPAtendimento");
    const int posto = qv::data::TemLinhas(pat) ? dg::inteiro(dg::campo(pat, "PATCODIGO")) : 0;
    const int tipo = dg::inteiro(dg::campo(nec, "EXAATETIPO"));
    const int admissional = dg::inteiro(dg::campo(nec, "EXAPERADMISSIONAL"));
    const int periodicidade
        = (tipo == 1 && admissional > 0) ? admissional : dg::inteiro(dg::campo(nec, "EXAPERIODICIDADE"));
    AdicionaExame(dg::campo(nec, "EXANOMECOMERCIAL")->AsString(), exaCodigo, periodicidade, tipo, posto);
}

void TfrmDlgRelGuia::btnExtrasClick()
{
    if (!MsgConfirma(
            QStringLiteral("Este Exame e/ou Prestador não está cadastrado na empresa. Confirma a emissão da Guia?"),
            QStringLiteral("Atenção")))
        return;
    {
        TfrmDlgRelGuiaExtra extra(this, this);
        extra.ShowModal();
    }
    TdmArqClinico* dm = dg::clinico();
    if (qv::data::TemLinhas(dm->cdsExameNecessario))
        qv::data::Reabre(dm->cdsExaEmpProfissional,
            {{"EMPCODIGO", dg::campo(dm->cdsAtendimento, "EMPCODIGO")->Value()},
                {"EXACODIGO", dg::campo(dm->cdsExameNecessario, "EXACODIGO")->Value()},
                {"NUCCODIGO", Sessao.NucCodigo}});
}

void TfrmDlgRelGuia::btnExcluirClick()
{
    if (qv::data::TemLinhas(cdsExameComplementar))
        cdsExameComplementar->Delete();
}

void TfrmDlgRelGuia::btnImprimirClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    if (imprimir())
        SetModalResult(qv::ui::mrOk);
}

bool TfrmDlgRelGuia::imprimir()
{
    TdmArqClinico* dm = dg::clinico();
    TClientDataSet* ate = dm->cdsAtendimento;
    TClientDataSet* fun = dm->cdsFuncionario;
    const QVariant atendimento = dg::campo(ate, "ATECODIGO")->Value();
    const QVariant funcionario = dg::campo(ate, "FUNCODIGO")->Value();
    // One day for finding the records and for writing new ones: a guide issued
    // again the same day finds what the first issue wrote.
    const QDate dia = qv::sys::Clock::today();
    const QDateTime hoje(dia, QTime(0, 0));

    qv::data::Reabre(fun, {{"FUNCODIGO", funcionario}, {"FEADATA", dg::campo(ate, "ATEDATA")->Value()}});
    if (!qv::data::TemLinhas(fun))
        throw qv::sys::Error(QStringLiteral("O funcionário do agendamento não foi encontrado."));
    dg::Ordem ordem{dm->cdsOrdemFila, dm->cdsOrdemFilaInc, atendimento, funcionario};
    ordem.abre();

    const QString medico = cbxMedico->Text();
    if (cdsExameComplementar->IsEmpty() && medico.isEmpty()) {
        MsgInformacao(QStringLiteral("Selecione pelo menos um exame!"));
        return false;
    }

    if (chkTriagem->Checked())
        ordem.insere(Sessao.NucCodigo, -1);

    TClientDataSet* fila = dg::consulta("cdsFilaClinico");
    int codigoClinico = -1;
    if (!medico.isEmpty()) {
        TClientDataSet* medicos = dg::consulta("cdsTempFilaClinico");
        if (!medicos->Locate(QStringLiteral("PRONOME"), medico))
            throw qv::sys::Error(QStringLiteral("O médico %1 não está na lista do posto.").arg(medico));
        const int proMedico = dg::inteiro(dg::campo(medicos, "PROCODIGO"));
        bool achou = false;
        for (fila->First(); !fila->Eof() && !achou; fila->Next())
            if (dg::inteiro(dg::campo(fila, "EXAATETIPO")) == 3) {
                achou = true;
                ordem.insere(proMedico, dg::inteiro(dg::campo(fila, "EXACODIGO")));
            }
        if (!achou)
            throw qv::sys::Error(QStringLiteral("O posto de atendimento não realiza o exame clínico."));
        codigoClinico = dm->GerarExameClinico(proMedico, dg::inteiro(dg::campo(ate, "ATETIPOEXAME")), true,
            dg::campo(ate, "ATECODIGO")->AsInteger(), dg::inteiro(dg::campo(ate, "ATEREFERENCIA")));
        // With earlier exams still valid, the user picks those that count for this ASO.
        if (codigoClinico >= 0 && lblExamesAnteriores->isVisible())
            qv::medicine::RecuperarExamesRetroativos(cdsExameComplementar);
    }

    cdsExameComplementarImp->EmptyDataSet();
    TClientDataSet* lista = cdsExameComplementar;
    TClientDataSet* exa = dm->cdsExaComplementar;
    lista->SetIndexFieldNames(QStringLiteral("PROCODIGO;EXACODIGO"));
    const auto ordemNatural = qScopeGuard([lista] { lista->SetIndexFieldNames(QString()); });
    bool guias = false;
    int posicao = 0;
    // One access code per provider of outside exams.
    QHash<int, QString> senhas;
    auto novoRegistro = [&](const TClientDataSet* l, int resultadoEntregue, const QString& senha) {
        exa->Append();
        dg::campo(exa, "FEACODIGO")->SetAsInteger(0); // the server assigns the key
        dg::campo(exa, "FUNCODIGO")->SetValue(funcionario);
        dg::campo(exa, "PROCODIGO")->SetValue(dg::campo(l, "PROCODIGO")->Value());
        dg::campo(exa, "PRONOME")->SetValue(dg::campo(l, "PRONOME")->Value());
        dg::campo(exa, "EXACODIGO")->SetValue(dg::campo(l, "EXACODIGO")->Value());
        dg::campo(exa, "EXANOMECOMERCIAL")->SetValue(dg::campo(l, "EXAME")->Value());
        dg::campo(exa, "FEATIPOEXAME")->SetValue(dg::campo(ate, "ATETIPOEXAME")->Value());
        dg::campo(exa, "ATECODIGO")->SetValue(atendimento);
        dg::campo(exa, "FEATPEXDESC")->SetValue(dg::campo(ate, "ATETIPOEXAMEDESC")->Value());
        dg::campo(exa, "FEAPERIODICIDADE")->SetValue(dg::campo(l, "PERIODICIDADE")->Value());
        dg::campo(exa, "FEADTENCAMINHADO")->SetAsDateTime(hoje);
        dg::campo(exa, "FEADTREALIZADO")->SetAsDateTime(hoje);
        dg::campo(exa, "FEAREALIZADO")->SetAsInteger(1);
        dg::campo(exa, "FEARESULTADO")->SetAsInteger(0);
        dg::campo(exa, "FEARESULTADOENTREGUE")->SetAsInteger(resultadoEntregue);
        if (codigoClinico > 0)
            dg::campo(exa, "FEACODIGOCLINICO")->SetAsInteger(codigoClinico);
        if (dg::inteiro(dg::campo(l, "PROPATCODIGO")) > 0)
            dg::campo(exa, "PROPATCODIGO")->SetValue(dg::campo(l, "PROPATCODIGO")->Value());
        dg::campo(exa, "ATESENHACODIGO")->SetAsString(senha);
        exa->Post();
    };
    for (lista->First(); !lista->Eof(); lista->Next()) {
        ++posicao;
        const int pro = dg::inteiro(dg::campo(lista, "PROCODIGO"));
        const int exame = dg::inteiro(dg::campo(lista, "EXACODIGO"));
        if (dg::campo(lista, "RECUPERADO")->AsString() == QLatin1String("S")) {
            if (codigoClinico > 0)
                dm->GerarFunAso(codigoClinico, dg::inteiro(dg::campo(lista, "FEACODIGO")), funcionario.toInt());
            continue;
        }
        if (dg::naPosto(fila, pro, exame)) {
            // In the house: queued and recorded; a failure is shown and the others go on.
            try {
                ordem.insere(dg::inteiro(dg::campo(fila, "PROCODIGO")), exame);
                if (dg::localizaRegistro(exa, exame, dia)) {
                    exa->Edit();
                    dg::campo(exa, "PROCODIGO")->SetValue(dg::campo(lista, "PROCODIGO")->Value());
                    dg::campo(exa, "PRONOME")->SetValue(dg::campo(lista, "PRONOME")->Value());
                    exa->Post();
                } else {
                    novoRegistro(lista, 1, GerarSenhaCodigo(QStringLiteral("ADMFUNEXAMECOMPLEMENTAR")));
                }
            } catch (const std::exception& e) {
                if (exa->State() != qv::data::DataSetState::Browse)
                    exa->Cancel();
                MensagemErro(QStringLiteral("O exame %1 não foi registrado: %2")
                                 .arg(dg::campo(lista, "EXAME")->AsString(), QString::fromUtf8(e.what())),
                    QStringLiteral("Atenção"));
            }
            continue;
        }
        const int tipo = dg::inteiro(dg::campo(lista, "ATETIPO"));
        if (tipo == 2 && dg::tipoNaPosto(fila, 2, exame)) {
            if (MsgConfirma(
                    QStringLiteral("O Exame Audiometria Tonal pode ser impresso agora, deseja imprimir o exame?")))
                ImprimirAudiometriaBranco(false, dg::diaDe(dg::campo(ate, "ATEDATA")));
            continue;
        }
        if (tipo == 1 && dg::tipoNaPosto(fila, 1, exame)) {
            if (MsgConfirma(
                    QStringLiteral("O Exame Acuidade Visual pode ser impresso agora, deseja imprimir o exame?"))) {
                auto modulo = std::make_unique<TdmArqRelatorioFast>();
                TdmArqRelatorioFast* anterior = dmArqRelatorioFast;
                dmArqRelatorioFast = modulo.get();
                const auto volta = qScopeGuard([&] { dmArqRelatorioFast = anterior; });
                QString caminho;
                CarregaRelatorio(QStringLiteral("Acuidade.fr3"), Sessao.NucCodigo, caminho);
                if (!caminho.isEmpty()) {
                    modulo->frxReport->loadFromFile(caminho);
                    modulo->frxReport->setVariable(
                        QStringLiteral("Usuario"), qv::report::Report::quoted(Sessao.UsuNome));
                    modulo->frxReport->setVariable(QStringLiteral("TipoExame"),
                        qv::report::Report::quoted(dg::campo(ate, "ATETIPOEXAMEDESC")->AsString()));
                    modulo->ExecutaRelatorio(QStringLiteral("V"));
                }
            }
            continue;
        }
        // An outside provider: its guide is printed.
        guias = true;
        if (dg::localizaRegistro(exa, exame, dia)) {
            if (dg::inteiro(dg::campo(exa, "PROCODIGO")) != pro) {
                MsgInformacao(QStringLiteral("O Exame ") + dg::campo(lista, "EXAME")->AsString()
                    + QStringLiteral(" já está cadastrado com o prestador ") + dg::campo(exa, "PRONOME")->AsString()
                    + QStringLiteral(". O Cadastro será atualizado para o prestador ")
                    + dg::campo(lista, "PRONOME")->AsString());
                exa->Edit();
                dg::campo(exa, "PROCODIGO")->SetAsInteger(pro);
                dg::campo(exa, "PRONOME")->SetValue(dg::campo(lista, "PRONOME")->Value());
                if (dg::inteiro(dg::campo(lista, "PROPATCODIGO")) > 0)
                    dg::campo(exa, "PROPATCODIGO")->SetValue(dg::campo(lista, "PROPATCODIGO")->Value());
                exa->Post();
            }
            if (!senhas.contains(pro) && !dg::campo(exa, "ATESENHACODIGO")->AsString().isEmpty())
                senhas.insert(pro, dg::campo(exa, "ATESENHACODIGO")->AsString());
        } else {
            if (!senhas.contains(pro))
                senhas.insert(pro, GerarSenhaCodigo(QStringLiteral("ADMFUNEXAMECOMPLEMENTAR")));
            novoRegistro(lista, 0, senhas.value(pro));
        }
    }
    Q_UNUSED(posicao);

    if (fun->ApplyUpdates(0) > 0)
        return false;
    // The day's records tied to the ASO; the guides of those not done in the house.
    QStringList codigos;
    if (qv::data::TemLinhas(exa)) {
        for (exa->First(); !exa->Eof(); exa->Next()) {
            if (dg::diaDe(dg::campo(exa, "FEADTREALIZADO")) != dia)
                continue;
            if (codigoClinico > 0)
                dm->GerarFunAso(codigoClinico, dg::inteiro(dg::campo(exa, "FEACODIGO")), funcionario.toInt());
            if (!dg::naPosto(fila, dg::inteiro(dg::campo(exa, "PROCODIGO")), dg::inteiro(dg::campo(exa, "EXACODIGO"))))
                codigos << dg::campo(exa, "FEACODIGO")->AsString();
        }
    }

    if (guias) {
        bool impressas = false;
        if (MsgConfirma(QStringLiteral("Deseja imprimir as Guia de Encaminhamento?"))) {
            ImprimirGuiaEncaminhamento(true, codigos, false, false, false, QString());
            impressas = true;
        }
        TClientDataSet* lib = dm->cdsLibValidacao;
        qv::data::Reabre(lib, {{"ATECODIGO", atendimento}});
        if (lib->Locate(QStringLiteral("VALPARAMETRO"), QStringLiteral("GUIA"))) {
            lib->Edit();
        } else {
            lib->Append();
            dg::campo(lib, "ATECODIGO")->SetValue(atendimento);
            dg::campo(lib, "VALCODIGO")->SetAsInteger(0);
            dg::campo(lib, "VALDESCRICAO")->SetAsString(QStringLiteral("Impressão das Guias"));
            dg::campo(lib, "VALPARAMETRO")->SetAsString(QStringLiteral("GUIA"));
            dg::campo(lib, "ASSINA")->SetAsString(GeraAssinatura(QString()));
        }
        dg::campo(lib, "VALVALIDADO")->SetAsInteger(impressas ? 1 : 0);
        lib->Post();
        lib->ApplyUpdates(0);
    }

    qv::data::Reabre(dm->cdsOrdemFila, {{"ATECODIGO", atendimento}});
    dm->cdsOrdemFila->SetIndexFieldNames(QStringLiteral("ORDNUMERO"));
    if (dm->cdsOrdemFila->IsEmpty()) {
        QString motivo;
        if (!dm->GerarFilaLiberacao(dg::campo(ate, "ATECODIGO")->AsInteger(), funcionario.toInt(),
                dg::campo(ate, "FUNNOME")->AsString(), motivo))
            return false;
        ate->Edit();
        dg::campo(ate, "ATESTATUS")->SetAsInteger(3);
        ate->Post();
        ate->ApplyUpdates(0);
    } else {
        std::unique_ptr<QDialog> ordemFila = qv::core::CriaTela(QStringLiteral("TfrmAteOrdemFila"), this);
        if (ordemFila)
            ordemFila->exec();
        else
            MsgInformacao(qv::core::RecursoIndisponivel(QStringLiteral("TfrmAteOrdemFila")));
    }
    return true;
}

// --- TfrmDlgRelGuiaExtra -----------------------------------------------------------

TfrmDlgRelGuiaExtra::TfrmDlgRelGuiaExtra(TfrmDlgRelGuia* guia, QWidget* parent) : TfrmPadrao(parent), guia_(guia)
{
    setObjectName(QStringLiteral("frmDlgRelGuiaExtra"));
    SetCaption(QStringLiteral("Exames Extras"));
    resize(760, 480);
    frmDlgRelGuiaExtra = this;
    TdmArqClinico* dm = dg::clinico();
    dsExaEmpFora = new qv::data::TDataSource(dm->cdsExaEmpFora, this);
    dsExaEmpProfissional = new qv::data::TDataSource(dm->cdsExaEmpProfissional, this);

    auto* v = new QVBoxLayout(this);
    auto* busca = new QHBoxLayout;
    auto* lbl = new QLabel(QStringLiteral("Digite o Nome do Exame"), this);
    edtExame = new qv::ui::TEdit(this);
    edtExame->setObjectName(QStringLiteral("edtExame"));
    lbl->setBuddy(edtExame);
    btnPesquisar = new qv::ui::TcxButton(QStringLiteral("Pesquisar"), this);
    btnPesquisar->setObjectName(QStringLiteral("btnPesquisar"));
    busca->addWidget(lbl);
    busca->addWidget(edtExame, 1);
    busca->addWidget(btnPesquisar);
    v->addLayout(busca);
    auto* grades = new QHBoxLayout;
    grdExames = new qv::ui::TDBGrid(this);
    grdExames->setObjectName(QStringLiteral("grdExames"));
    grdExames->SetDataSource(dsExaEmpFora);
    grdExames->AddColumn(QStringLiteral("EXANOMECOMERCIAL"), QStringLiteral("Exame"), 320);
    grdProfissional = new qv::ui::TDBGrid(this);
    grdProfissional->setObjectName(QStringLiteral("grdProfissional"));
    grdProfissional->SetDataSource(dsExaEmpProfissional);
    grdProfissional->AddColumn(QStringLiteral("PRONOME"), QStringLiteral("Profissional"), 320);
    grdProfissional->OnCustomDrawCell = dg::pintaProfissional;
    grades->addWidget(grdExames, 1);
    grades->addWidget(grdProfissional, 1);
    v->addLayout(grades, 1);
    auto* botoes = new QHBoxLayout;
    btnAdicionar = new qv::ui::TcxButton(QStringLiteral("Adicionar Exame Selecionado"), this);
    btnAdicionar->setObjectName(QStringLiteral("btnAdicionar"));
    btnConfirmar = new qv::ui::TcxButton(QStringLiteral("Confirmar Exames"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    botoes->addWidget(btnAdicionar);
    botoes->addStretch();
    botoes->addWidget(btnConfirmar);
    v->addLayout(botoes);
    LigaBotao(btnPesquisar, this, &TfrmDlgRelGuiaExtra::btnPesquisarClick);
    LigaBotao(btnAdicionar, this, &TfrmDlgRelGuiaExtra::btnAdicionarClick);
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { Close(); });
    // Always enabled: no access rule guards them.
    for (auto* b : findChildren<qv::ui::TcxButton*>())
        qv::ui::SetTag(b, 1);
}

TfrmDlgRelGuiaExtra::~TfrmDlgRelGuiaExtra()
{
    if (dmArqClinico) {
        dmArqClinico->cdsExaEmpProfissional->Close();
        dmArqClinico->cdsExaEmpFora->Close();
    }
}

void TfrmDlgRelGuiaExtra::FormKeyPress(QObject* sender, QChar& key)
{
    if (key == QChar(13) && sender == edtExame) {
        key = QChar(0);
        Protegido([this] { btnPesquisarClick(); });
        return;
    }
    TfrmPadrao::FormKeyPress(sender, key);
}

void TfrmDlgRelGuiaExtra::btnPesquisarClick()
{
    // Choosing an exam (the scroll of cdsExaEmpFora) reloads its providers.
    qv::data::Reabre(dg::clinico()->cdsExaEmpFora,
        {{"CLICODIGO", Sessao.CliCodigo}, {"NUCCODIGO", Sessao.NucCodigo},
            {"EXANOMECOMERCIAL", edtExame->Text().trimmed()}});
}

void TfrmDlgRelGuiaExtra::btnAdicionarClick()
{
    TdmArqClinico* dm = dg::clinico();
    const TClientDataSet* fora = dm->cdsExaEmpFora;
    if (!qv::data::TemLinhas(fora) || !qv::data::TemLinhas(dm->cdsExaEmpProfissional)) {
        MensagemErro(QStringLiteral("Não existe profissional para esse exame!"), QStringLiteral("Atenção"));
        return;
    }
    guia_->AdicionaExame(
        dg::campo(fora, "EXANOMECOMERCIAL")->AsString(), dg::campo(fora, "EXACODIGO")->Value(), 12, 0, 0);
}

namespace qv::medicine {

void RegistraDlgRelGuia()
{
    qv::core::RegistraTela<TfrmDlgRelGuia>();
}

} // namespace qv::medicine
