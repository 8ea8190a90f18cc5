/*
 * Edits and prints two kinds of evaluation, clinical and psychological, each held in its own
 * dataset of the shared module dmArqClinico. Both go through the same helpers: reabreAvaliacao
 * loads the row for an employee and exam, the form edits that row in place, aplicaAvaliacao sends
 * it, and semExcecao turns an exception into false plus a text. Because form and report use the
 * same dataset, printing from an open form sends the pending edit first and puts the row back into
 * edit afterwards. RegistraAvaliacoes ties these operations to contracts, and its two editing
 * contracts create a missing evaluation before opening the form.
 */
#include "medicine/avaliacoes/avaliacoes.h"

#include "core/contratos/medicina.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/padraocadastro.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/report/relatorio.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "medicine/catalog/ArqClinico.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/impressao/trabalho.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/clock.h"
#include "platform/sys/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/vcl.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <exception>
#include <memory>

using qv::data::DataSetState;
using qv::data::TClientDataSet;
using qv::data::TDataSource;
using namespace qv::ui;

namespace ncl = catalogo::ArqClinico;
using CAva = ncl::cdsAvaliacaoClinica::Campo;
using PAva = ncl::cdsAvaliacaoPsicologica::Campo;

namespace avaliacoes {
namespace {

// Kept without a final period because its users differ: the clinical Editar shows it as it is,
// while imprimeAvaliacao adds the period and uses it for both kinds of evaluation. The tests
// compare both forms exactly.
const QString kSemAvaliacao = QStringLiteral("Não foi possível localizar a Avaliação Clínica");
// Heading of the message box for both forms' print button; imprimeDoForm puts the reason on the
// line below it.
const QString kFalhaImpressao = QStringLiteral("Problemas para imprimir a Avaliação Clínica");

// Gives the module or throws, so callers can dereference the result without a test of their own.
// Inside Editar and editaPorNome the throw is caught by semExcecao and becomes false with this
// text.
TdmArqClinico* moduloAvaliacao()
{
    if (!dmArqClinico)
        throw qv::sys::Error(QStringLiteral("O módulo clínico não está disponível."));
    return dmArqClinico;
}
// The evaluation of the employee's complementary exam; false when it has none.
// (Either evaluation: ncl::cdsAvaliacaoClinica or ncl::cdsAvaliacaoPsicologica.)
template <typename Avaliacao> bool reabreAvaliacao(const Avaliacao ds, int funcionario, int feaCodigo)
{
    // The dataset is closed before its parameters change because the new values take effect at the
    // next Open. Reopening also rereads the row from the server, so a record deleted meanwhile
    // gives an empty dataset and false.
    ds->Close();
    ds.Params().FUNCODIGO().SetAsInteger(funcionario);
    ds.Params().FEACODIGOCOMP().SetAsInteger(feaCodigo);
    ds->Open();
    return !ds->IsEmpty();
}
// Posts and sends the evaluation; false when the server refused it (the
// module showed why).
bool aplicaAvaliacao(TClientDataSet* ds)
{
    // An edit still open on the row has to be posted first, since ApplyUpdates sends only posted
    // changes. The argument 0 tolerates no error, and a returned error count of 0 means that
    // everything was accepted.
    ds->CheckBrowseMode();
    return ds->ApplyUpdates(0) == 0;
}
// "Imprimir" of an evaluation's form: its pending changes sent first, then the
// print; true when the row was put back into edit afterwards.
bool imprimeDoForm(TClientDataSet* ds, bool (*imprimir)(int, int, bool, QString&))
{
    // The clinical and the psychological evaluations name their keys alike.
    const int funcionario = ds->FieldByName(CAva::FUNCODIGO)->AsInteger();
    // Both keys are copied to plain integers before anything else, because the print closes and
    // reopens this very dataset.
    const int exame = ds->FieldByName(CAva::FEACODIGOCOMP)->AsInteger();
    // The report reads the row anew from the server, so an edit that was not sent would be missing
    // from the paper. When sending is refused nothing is printed, and the user stays on the form
    // with the reason already shown.
    if (qv::data::Editando(ds) && !aplicaAvaliacao(ds))
        return false;
    QString retorno;
    if (!imprimir(funcionario, exame, true, retorno))
        MensagemErro(kFalhaImpressao + QStringLiteral("\r\n") + retorno, QStringLiteral("Atenção"));
    // A successful reopening leaves the dataset browsing. If the record was not found the dataset
    // is open but empty, and there is no row to put back into edit, so the caller gets false.
    if (!ds->Active() || ds->IsEmpty() || qv::data::Editando(ds))
        return false;
    // The form was opened on a row in edit, and the print ended that state; without this the user
    // could not go on typing after printing.
    ds->Edit();
    return true;
}
// Any failure of f becomes false with its message.
template <class F> bool semExcecao(QString& pRetorno, F f)
{
    // The callable's own result passes through untouched, including a false, and in that case
    // pRetorno keeps whatever the callable wrote to it. Only an exception overwrites pRetorno
    // here.
    try {
        return f();
    } catch (const std::exception& e) {
        // The messages carry accented Portuguese text, so the bytes of what() are decoded as
        // UTF-8.
        pRetorno = QString::fromUtf8(e.what());
    } catch (...) {
        pRetorno = QStringLiteral("Erro desconhecido");
    }
    return false;
}
// Shared by both Imprimir methods, which differ only in dataset and template name. The row is
// loaded before the template, so a missing evaluation is reported without loading a report, and
// each failure is thrown so that semExcecao can hand its text to the caller.
template <typename Avaliacao>
bool imprimeAvaliacao(
    const Avaliacao ds, const QString& modelo, int funcionario, int feaCodigo, bool visualizar, QString& pRetorno)
{
    return semExcecao(pRetorno, [&] {
        qv::medicine::TrabalhoRelatorio job;
        if (!reabreAvaliacao(ds, funcionario, feaCodigo))
            throw qv::sys::Error(kSemAvaliacao + QStringLiteral("."));
        // Variables are emptied before the template is loaded, so that values from an earlier
        // report cannot reach this one; Usuario is the one variable set here.
        job.Relatorio()->clearVariables();
        if (!job.Carrega(modelo))
            throw qv::sys::Error(QStringLiteral("Relatório ") + modelo + QStringLiteral(" não encontrado."));
        job.Variavel(QStringLiteral("Usuario"), Sessao.UsuNome);
        // "V" opens the preview and "D" prints directly, without the printer dialog.
        job->ExecutaRelatorio(visualizar ? QStringLiteral("V") : QStringLiteral("D"));
        return true;
    });
}
QLabel* rotuloAvaliacao(QWidget* pai, const QString& texto)
{
    return new QLabel(texto, pai);
}
// Creates an edit bound to one field. A largura of 0 sets no maximum width and leaves the size to
// the layout; a positive value caps it in pixels.
TDBEdit* editAvaliacao(
    QWidget* pai, TDataSource* fonte, const char* nome, QLatin1String campo, bool somenteLeitura, int largura = 0)
{
    auto* e = new TDBEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->SetDataSource(fonte);
    e->SetDataField(campo);
    // Shown, never typed in: the bound edit follows the dataset's state, so
    // it is disabled rather than read-only.
    if (somenteLeitura)
        e->setEnabled(false);
    if (largura > 0)
        e->setMaximumWidth(largura);
    return e;
}
TDBMemo* memoAvaliacao(QWidget* pai, TDataSource* fonte, const char* nome, QLatin1String campo)
{
    auto* m = new TDBMemo(pai);
    m->setObjectName(QLatin1String(nome));
    m->SetDataSource(fonte);
    m->SetDataField(campo);
    return m;
}
// The radio index and the stored value are different things: index 0 is "Sim" and stores 1, index
// 1 is "Não" and stores 0. Items and values must therefore stay in the same order, and
// RegrasDetalhe depends on the stored 1 and 0.
TDBRadioGroup* simNaoAvaliacao(
    QWidget* pai, TDataSource* fonte, const char* nome, const QString& caption, QLatin1String campo)
{
    auto* r = new TDBRadioGroup(caption, pai);
    r->setObjectName(QLatin1String(nome));
    r->SetItems({QStringLiteral("Sim"), QStringLiteral("Não")});
    r->SetValues({QStringLiteral("1"), QStringLiteral("0")});
    r->SetColumns(2);
    r->SetDataSource(fonte);
    r->SetDataField(campo);
    return r;
}
// The employee's read-only data of a page: caption, field, in rows of two.
QGroupBox* dadosFuncionario(
    QWidget* pai, TDataSource* fonte, const char* sufixo, const std::vector<std::pair<QString, QLatin1String>>& campos)
{
    auto* box = new QGroupBox(QStringLiteral("Dados do Funcionário"), pai);
    auto* g = new QGridLayout(box);
    int i = 0;
    for (const auto& [caption, campo] : campos) {
        // The suffix keeps object names distinct, because both pages of the wizard show some of
        // the same fields. A field named FUNNOME gives edtFUNNOME1 on page 1 and edtFUNNOME2 on
        // page 2. The size is passed explicitly since a QLatin1String need not end in a null
        // character.
        const QByteArray nome = QByteArray("edt") + QByteArray(campo.data(), campo.size()) + sufixo;
        // Each pair takes two of the four grid columns: item 3 has its caption at row 1, column 2
        // and its edit at column 3, and item 4 starts row 2 at column 0.
        g->addWidget(rotuloAvaliacao(box, caption), i / 2, (i % 2) * 2);
        g->addWidget(editAvaliacao(box, fonte, nome.constData(), campo, true), i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    return box;
}

} // namespace
} // namespace avaliacoes

using namespace avaliacoes;

// ============================================================ clinical evaluation

TfrmAvaliacaoClinicaCadastro::TfrmAvaliacaoClinicaCadastro(QWidget* parent)
    : TfrmPadraoFilho(parent, moduloAvaliacao()->cdsAvaliacaoClinica)
{
    setObjectName(QStringLiteral("frmAvaliacaoClinicaCadastro"));
    SetCaption(QStringLiteral("Avalidação Clínica"));
    resize(620, 480);
    SemNormalizar();
    // The base form already has a data source on the dataset given to its constructor, so that one
    // is reused under this form's name instead of creating a second.
    dsAvaliacao = dsLinha;
    dsAvaliacao->setObjectName(QStringLiteral("dsAvaliacao"));
    auto* g = new QGridLayout;
    edtFuncionario = editAvaliacao(this, dsAvaliacao, "edtFuncionario", CAva::FUNNOME, true);
    edtRG = editAvaliacao(this, dsAvaliacao, "edtRG", CAva::FUNRG, true, 140);
    edtNascimento = editAvaliacao(this, dsAvaliacao, "edtNascimento", CAva::FUNNASCIMENTO, true, 120);
    edtData = editAvaliacao(this, dsAvaliacao, "edtData", CAva::AVADATA, true, 120);
    g->addWidget(rotuloAvaliacao(this, QStringLiteral("Funcionário")), 0, 0);
    g->addWidget(edtFuncionario, 0, 1, 1, 3);
    g->addWidget(rotuloAvaliacao(this, QStringLiteral("RG")), 1, 0);
    g->addWidget(edtRG, 1, 1);
    g->addWidget(rotuloAvaliacao(this, QStringLiteral("Nascimento")), 1, 2);
    g->addWidget(edtNascimento, 1, 3);
    g->addWidget(rotuloAvaliacao(this, QStringLiteral("Data")), 2, 0);
    g->addWidget(edtData, 2, 1);

    auto* triagem = new QGroupBox(QStringLiteral(" Triagem "), this);
    triagem->setObjectName(QStringLiteral("gbTriagem"));
    auto* t = new QHBoxLayout(triagem);
    edtPA1 = editAvaliacao(triagem, dsAvaliacao, "edtPA1", CAva::AVAPA1, false, 60);
    edtPA2 = editAvaliacao(triagem, dsAvaliacao, "edtPA2", CAva::AVAPA2, false, 60);
    edtAltura = editAvaliacao(triagem, dsAvaliacao, "edtAltura", CAva::AVAALTURA, false, 70);
    edtPeso = editAvaliacao(triagem, dsAvaliacao, "edtPeso", CAva::AVAPESO, false, 70);
    t->addWidget(rotuloAvaliacao(triagem, QStringLiteral("PA")));
    t->addWidget(edtPA1);
    t->addWidget(rotuloAvaliacao(triagem, QStringLiteral("X")));
    t->addWidget(edtPA2);
    t->addSpacing(16);
    t->addWidget(rotuloAvaliacao(triagem, QStringLiteral("Altura")));
    t->addWidget(edtAltura);
    t->addWidget(rotuloAvaliacao(triagem, QStringLiteral("m")));
    t->addSpacing(16);
    t->addWidget(rotuloAvaliacao(triagem, QStringLiteral("Peso")));
    t->addWidget(edtPeso);
    t->addWidget(rotuloAvaliacao(triagem, QStringLiteral("KG")));
    t->addStretch(1);

    mmAnamnese = memoAvaliacao(this, dsAvaliacao, "mmAnamnese", CAva::AVAANAMNESE);
    btnImprimir
        = Botao(this, "btnImprimir", QStringLiteral("Imprimir"), 1, &TfrmAvaliacaoClinicaCadastro::btnImprimirClick);
    BotaoRodape(btnImprimir);
    // The layout belongs to the base form's Panel2, so Qt moves the widgets created above with the
    // form as parent into that panel. Only the anamnesis has a stretch factor, so it takes the
    // spare height.
    auto* l = new QVBoxLayout(Panel2);
    l->setContentsMargins(12, 10, 12, 0);
    l->addLayout(g);
    l->addWidget(triagem);
    l->addWidget(rotuloAvaliacao(this, QStringLiteral("Anamnese")));
    l->addWidget(mmAnamnese, 1);
}

// The base class handles keys for the whole form. Returning early while the memo has the focus
// leaves the key to the memo, so Enter adds a line there.
void TfrmAvaliacaoClinicaCadastro::FormKeyPress(QObject* sender, QChar& key)
{
    if (mmAnamnese->hasFocus())
        return;
    TfrmPadraoFilho::FormKeyPress(sender, key);
}

bool TfrmAvaliacaoClinicaCadastro::AntesDeAplicar()
{
    // The result of this hook never refuses a save, since it is always true. Only VerificaConexao
    // can stop the sending, by not returning normally.
    VerificaConexao();
    return true;
}

void TfrmAvaliacaoClinicaCadastro::btnImprimirClick()
{
    // The returned flag is ignored because this form has no rules to reapply once the row is back
    // in edit, unlike the psychological one.
    imprimeDoForm(dmArqClinico->cdsAvaliacaoClinica, &TfrmAvaliacaoClinicaCadastro::Imprimir);
}

bool TfrmAvaliacaoClinicaCadastro::Editar(int pFunCodigo, int pFeaCodigo, QString& pRetorno)
{
    return semExcecao(pRetorno, [&] {
        const ncl::cdsAvaliacaoClinica ds(moduloAvaliacao()->cdsAvaliacaoClinica);
        auto form = std::make_unique<TfrmAvaliacaoClinicaCadastro>(nullptr);
        if (!reabreAvaliacao(ds, pFunCodigo, pFeaCodigo))
            throw qv::sys::Error(kSemAvaliacao);
        // The row is put into edit before the form is shown, so the fields accept typing from the
        // start.
        ds->Edit();
        // Covers an OK that left something unsent, either an open edit or a posted change. If the
        // form's own save has already sent everything, neither part holds and nothing is sent
        // twice.
        if (form->ShowModal() == mrOk && (qv::data::Editando(ds) || ds->ChangeCount() > 0))
            aplicaAvaliacao(ds);
        // True means that the form was shown on the evaluation, not that it was saved: cancelling
        // returns true as well.
        return true;
    });
}

// Needs no form, so it also serves callers such as the queue. It reopens the same dataset that an
// open form edits, which is why the form's button goes through imprimeDoForm rather than calling
// this directly.
bool TfrmAvaliacaoClinicaCadastro::Imprimir(int pFunCodigo, int pFeaCodigo, bool pVisualizar, QString& pRetorno)
{
    return imprimeAvaliacao(ncl::cdsAvaliacaoClinica(moduloAvaliacao()->cdsAvaliacaoClinica),
        QStringLiteral("AvaliacaoClinica.fr3"), pFunCodigo, pFeaCodigo, pVisualizar, pRetorno);
}

// ============================================================ psychological evaluation

TfrmAvaliacaoPsicologicaCadastro::TfrmAvaliacaoPsicologicaCadastro(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmAvaliacaoPsicologicaCadastro"));
    SetCaption(QStringLiteral("Atendimento Psicológico"));
    resize(760, 600);
    // The base class of this form gets no dataset, so the form creates its own data source and, as
    // its parent, owns it.
    dsAvaliacao = new TDataSource(moduloAvaliacao()->cdsAvaliacaoPsicologica, this);
    dsAvaliacao->setObjectName(QStringLiteral("dsAvaliacao"));
    pcAvaliacao = new TActivePageControl(this);
    pcAvaliacao->setObjectName(QStringLiteral("pcAvaliacao"));
    pcAvaliacao->SetDataSource(dsAvaliacao);
    tsPagina1 = new TActiveTabSheet(pcAvaliacao);
    tsPagina1->setObjectName(QStringLiteral("tsPagina1"));
    tsPagina2 = new TActiveTabSheet(pcAvaliacao);
    tsPagina2->setObjectName(QStringLiteral("tsPagina2"));
    // The tabs are hidden, so the pages change only through the wizard's buttons. The page control
    // moves between pages by itself; this handler takes care of finishing and closing alone.
    // Finalizar runs under Protegido because it talks to the server.
    for (TActiveTabSheet* p : {tsPagina1, tsPagina2}) {
        p->SetExibeGuia(false);
        p->ClickBotao = [this](QObject*, TbBotao b) {
            if (b == TbBotao::bFinalzar)
                Protegido([this] { Finalizar(); });
            else if (b == TbBotao::bFechar)
                SetModalResult(mrCancel);
        };
    }
    // The first page has nothing before it and the last nothing after it. With Finalizar hidden on
    // page 1, the user reaches it only through page 2.
    tsPagina1->btnAnterior()->hide();
    tsPagina1->btnFinalizar()->hide();
    tsPagina2->btnProximo()->hide();

    // Page 1: the employee and the questions.
    auto* l1 = new QVBoxLayout(tsPagina1);
    l1->addWidget(dadosFuncionario(tsPagina1, dsAvaliacao, "1",
        {{QStringLiteral("Funcionário"), PAva::FUNNOME}, {QStringLiteral("Nascimento"), PAva::FUNNASCIMENTO},
            {QStringLiteral("CPF"), PAva::FUNCPF}, {QStringLiteral("RG"), PAva::FUNRG},
            {QStringLiteral("Empresa"), PAva::EMPRAZAOSOCIAL}, {QStringLiteral("Estado Civil"), PAva::ESTDESCRICAO},
            {QStringLiteral("Função"), PAva::FCONOME}}));
    auto* avaliacao = new QGroupBox(QStringLiteral("Avaliação"), tsPagina1);
    auto* g = new QGridLayout(avaliacao);
    deDataAvaliacao = new TDBDateEdit(avaliacao);
    deDataAvaliacao->setObjectName(QStringLiteral("deDataAvaliacao"));
    deDataAvaliacao->SetDataSource(dsAvaliacao);
    deDataAvaliacao->SetDataField(PAva::PSIDATA);
    deDataAvaliacao->setMaximumWidth(130);
    g->addWidget(rotuloAvaliacao(avaliacao, QStringLiteral("Data Avaliação:")), 0, 0);
    g->addWidget(deDataAvaliacao, 0, 1);
    edtEstruturaFamiliar
        = editAvaliacao(avaliacao, dsAvaliacao, "edtEstruturaFamiliar", PAva::PSIESTRUTURAFAMILIAR, false);
    g->addWidget(rotuloAvaliacao(avaliacao, QStringLiteral("Estrutura Familiar")), 1, 0);
    g->addWidget(edtEstruturaFamiliar, 1, 1, 1, 3);
    edtHorasSono = editAvaliacao(avaliacao, dsAvaliacao, "edtHorasSono", PAva::PSIHORASONO, false);
    g->addWidget(rotuloAvaliacao(avaliacao, QStringLiteral("Horas de Sono")), 2, 0);
    g->addWidget(edtHorasSono, 2, 1, 1, 3);
    struct Pergunta {
        TDBRadioGroup** rg;
        TDBEdit** detalhe;
        const char *nomeRg, *caption;
        QLatin1String campo;
        const char *nomeDetalhe, *rotulo;
        QLatin1String campoDetalhe;
    };
    // Each entry describes one yes/no question and its detail. The first two members are addresses
    // of the form's own pointers, which the loop below fills in. A new question also needs an
    // entry in both arrays of RegrasDetalhe, or its detail will not follow the answer.
    const Pergunta perguntas[] = {
        {&rgFilho, &edtQtdFilho, "rgFilho", "Filhos", PAva::PSIFLFILHO, "edtQtdFilho", "Quantos", PAva::PSIQTDFILHO},
        {&rgMedicamento, &edtDetMedicamento, "rgMedicamento", "Toma algum medicamento?", PAva::PSIFLMEDICAMENTO,
            "edtDetMedicamento", "Qual", PAva::PSIDETMEDICAMENTO},
        {&rgDependencia, &edtDetDependencia, "rgDependencia", "Tem alguma dependência?", PAva::PSIFLDEPENDENCIA,
            "edtDetDependencia", "Qual?", PAva::PSIDETDEPENDENCIA},
        {&rgProbPsicologico, &edtDetProbPsicologico, "rgProbPsicologico", "Já teve algum problema Psicológico?",
            PAva::PSIFLPROBPISCOLOGICO, "edtDetProbPsicologico", "Qual?", PAva::PSIDETPROBPISICOLOGICO},
    };
    // Grid rows 0 to 2 hold the date, the family structure and the hours of sleep, so the four
    // questions take rows 3 to 6.
    int linha = 3;
    for (const Pergunta& p : perguntas) {
        *p.rg = simNaoAvaliacao(avaliacao, dsAvaliacao, p.nomeRg, QString::fromUtf8(p.caption), p.campo);
        *p.detalhe = editAvaliacao(avaliacao, dsAvaliacao, p.nomeDetalhe, p.campoDetalhe, false);
        g->addWidget(*p.rg, linha, 0, 1, 2);
        g->addWidget(rotuloAvaliacao(avaliacao, QString::fromUtf8(p.rotulo)), linha, 2);
        g->addWidget(*p.detalhe, linha, 3);
        // The lambda captures this and not p, because the table is local to the constructor and is
        // gone by the time a click arrives. A click on one question reruns the rules of all four.
        connect(*p.rg, &TRadioGroup::OnClick, this, [this] { Protegido([this] { RegrasDetalhe(); }); });
        ++linha;
    }
    g->setColumnStretch(3, 1);
    l1->addWidget(avaliacao, 1);

    // Page 2: behaviour, conclusion and remarks.
    auto* l2 = new QVBoxLayout(tsPagina2);
    l2->addWidget(dadosFuncionario(tsPagina2, dsAvaliacao, "2",
        {{QStringLiteral("Funcionário"), PAva::FUNNOME}, {QStringLiteral("Nascimento"), PAva::FUNNASCIMENTO},
            {QStringLiteral("CPF"), PAva::FUNCPF}, {QStringLiteral("RG"), PAva::FUNRG}}));
    mmComportamento = memoAvaliacao(tsPagina2, dsAvaliacao, "mmComportamento", PAva::PSICOMPORTAMENTO);
    mmConclusao = memoAvaliacao(tsPagina2, dsAvaliacao, "mmConclusao", PAva::PSICONCLUSAO);
    mmObservacao = memoAvaliacao(tsPagina2, dsAvaliacao, "mmObservacao", PAva::PSIOBSERVACAO);
    l2->addWidget(rotuloAvaliacao(tsPagina2, QStringLiteral("Comportamento")));
    l2->addWidget(mmComportamento, 1);
    l2->addWidget(rotuloAvaliacao(tsPagina2, QStringLiteral("Conclusão")));
    l2->addWidget(mmConclusao, 1);
    l2->addWidget(rotuloAvaliacao(tsPagina2, QStringLiteral("Observação")));
    l2->addWidget(mmObservacao, 1);
    btnImprimir = Botao(
        tsPagina2, "btnImprimir", QStringLiteral("Imprimir"), 1, &TfrmAvaliacaoPsicologicaCadastro::btnImprimirClick);
    auto* b = new QHBoxLayout;
    b->addWidget(btnImprimir);
    b->addStretch(1);
    l2->addLayout(b);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(6, 6, 6, 6);
    l->addWidget(pcAvaliacao);
    pcAvaliacao->SetActivePage(tsPagina1);
}

void TfrmAvaliacaoPsicologicaCadastro::RegrasDetalhe()
{
    TClientDataSet* ds = dmArqClinico->cdsAvaliacaoPsicologica;
    // Clearing a field needs the row in edit, so outside that state nothing is touched, not even
    // the enabled flags. Callers must therefore call Edit first.
    if (!qv::data::Editando(ds))
        return;
    const std::pair<QLatin1String, QLatin1String> regras[] = {{PAva::PSIFLFILHO, PAva::PSIQTDFILHO},
        {PAva::PSIFLMEDICAMENTO, PAva::PSIDETMEDICAMENTO}, {PAva::PSIFLDEPENDENCIA, PAva::PSIDETDEPENDENCIA},
        {PAva::PSIFLPROBPISCOLOGICO, PAva::PSIDETPROBPISICOLOGICO}};
    // Runs parallel to regras: position i must be the edit of the detail field in regras[i], and
    // the loop bound of 4 must match both arrays.
    TDBEdit* detalhes[] = {edtQtdFilho, edtDetMedicamento, edtDetDependencia, edtDetProbPsicologico};
    for (int i = 0; i < 4; ++i) {
        qv::data::TField* flag = ds->FieldByName(regras[i].first);
        // A flag that is null counts as unanswered: the detail is disabled but its content stays.
        // Only an explicit 0 clears it; with "Filhos" at 0 and a quantity of 2, PSIQTDFILHO
        // becomes null.
        const bool sim = !flag->IsNull() && flag->AsInteger() == 1;
        detalhes[i]->setEnabled(sim);
        if (!flag->IsNull() && flag->AsInteger() == 0) {
            qv::data::TField* detalhe = ds->FieldByName(regras[i].second);
            // An already empty detail is left alone, which avoids a needless write to the row.
            if (!detalhe->IsNull())
                detalhe->Clear();
        }
    }
}

void TfrmAvaliacaoPsicologicaCadastro::Finalizar()
{
    VerificaConexao();
    // When the server refuses the row the wizard stays open, so the answers can be corrected and
    // sent again.
    if (!aplicaAvaliacao(dmArqClinico->cdsAvaliacaoPsicologica))
        return;
    // The row is already sent and posted here. Editar therefore finds it out of edit after mrOk
    // and does not send it a second time.
    SetModalResult(mrOk);
    Close();
}

void TfrmAvaliacaoPsicologicaCadastro::btnImprimirClick()
{
    // The print reread the row, so the details are enabled or cleared again from its flags, but
    // only if the row really returned to edit.
    if (imprimeDoForm(dmArqClinico->cdsAvaliacaoPsicologica, &TfrmAvaliacaoPsicologicaCadastro::Imprimir))
        RegrasDetalhe();
}

bool TfrmAvaliacaoPsicologicaCadastro::Editar(int pFuncionario, int pFeaCodigo, QString& pRetorno)
{
    return semExcecao(pRetorno, [&] {
        const ncl::cdsAvaliacaoPsicologica ds(moduloAvaliacao()->cdsAvaliacaoPsicologica);
        // The row is loaded before the form is built because the caption below takes the exam's
        // name from it.
        if (!reabreAvaliacao(ds, pFuncionario, pFeaCodigo))
            throw qv::sys::Error(QStringLiteral("Exame não localizado!"));
        auto form = std::make_unique<TfrmAvaliacaoPsicologicaCadastro>(nullptr);
        form->SetCaption(form->windowTitle() + QStringLiteral(" - ") + ds.EXANOMECOMERCIAL()->AsString());
        ds->Edit();
        // Must follow Edit, since RegrasDetalhe returns at once on a row that is not being edited.
        // It sets the details before the user has clicked any question.
        form->RegrasDetalhe();
        if (form->ShowModal() == mrOk && qv::data::Editando(ds))
            aplicaAvaliacao(ds);
        return true;
    });
}

bool TfrmAvaliacaoPsicologicaCadastro::Imprimir(int pFunCodigo, int pFeaCodigo, bool pVisualizar, QString& pRetorno)
{
    return imprimeAvaliacao(ncl::cdsAvaliacaoPsicologica(moduloAvaliacao()->cdsAvaliacaoPsicologica),
        QStringLiteral("AvaliacaoPsicologica.fr3"), pFunCodigo, pFeaCodigo, pVisualizar, pRetorno);
}

// ============================================================ by name

namespace qv::medicine {

namespace {

// The evaluation of the register's or the queue's complementary exam: made
// when it does not exist yet (GerarAvaliacao...), then edited.
template <class Contrato, class Gerar, class Editar> bool editaPorNome(Contrato& c, Gerar gerar, Editar editar)
{
    QString retorno;
    // editar reports through the same retorno and catches its own exceptions, so its false and its
    // text pass through unchanged. This outer guard is for the steps before it: the module, the
    // lookup and the creation.
    const bool ok = semExcecao(retorno, [&] {
        TdmArqClinico* dm = moduloAvaliacao();
        const int funcionario = c.FUNCODIGO.toInt();
        const int exame = c.FEACODIGO.toInt();
        const ncl::cdsExaComplementar comp(dm->cdsExaComplementar);
        // Date given to an evaluation that has to be created: today at midnight, unless the
        // complementary exam is in the open dataset and has a FEADTREALIZADO. A closed dataset, an
        // exam not found or a null date all keep today.
        QDateTime data(qv::sys::Clock::today(), QTime(0, 0));
        if (comp->Active() && comp->Locate(ncl::cdsExaComplementar::Campo::FEACODIGO, exame)) {
            const QVariant realizado = comp.FEADTREALIZADO()->Value();
            if (!realizado.isNull())
                data = realizado.toDateTime();
        }
        // Comes before editar, which fails on a missing evaluation. If creation throws, the form
        // is never opened.
        gerar(dm, funcionario, c.PROCODIGO.toInt(), c.EXACODIGO.toInt(), exame, data);
        return editar(funcionario, exame, retorno);
    });
    // TEXTO is written on failure only; on success it keeps the value it had.
    if (!ok)
        c.TEXTO = retorno;
    return ok;
}

} // namespace

void RegistraAvaliacoes()
{
    namespace medicina = qv::contratos::medicina;
    qv::contratos::Registra<medicina::AvaliacaoClinica>([](medicina::AvaliacaoClinica& c) {
        return editaPorNome(
            c,
            [](TdmArqClinico* dm, int fun, int pro, int exa, int fea, const QDateTime& d) {
                // Creating only when the lookup finds no row keeps a second evaluation from being
                // made for the same exam. Editar reopens the dataset afterwards and so loads the
                // new row; fun serves only this lookup.
                if (!reabreAvaliacao(ncl::cdsAvaliacaoClinica(dm->cdsAvaliacaoClinica), fun, fea))
                    dm->GerarAvaliacaoClinica(pro, exa, 0, fea, d);
            },
            &TfrmAvaliacaoClinicaCadastro::Editar);
    });
    qv::contratos::Registra<medicina::AvaliacaoPsicologica>([](medicina::AvaliacaoPsicologica& c) {
        return editaPorNome(
            c,
            [](TdmArqClinico* dm, int fun, int pro, int exa, int fea, const QDateTime& d) {
                if (!reabreAvaliacao(ncl::cdsAvaliacaoPsicologica(dm->cdsAvaliacaoPsicologica), fun, fea))
                    dm->GerarAvaliacaoPsicologica(pro, exa, 0, fea, d);
            },
            &TfrmAvaliacaoPsicologicaCadastro::Editar);
    });
    // Printing never creates a record: an exam without an evaluation returns false with the reason
    // in TEXTO.
    qv::contratos::Registra<medicina::ImprimirAvaliacaoClinica>([](medicina::ImprimirAvaliacaoClinica& c) {
        QString retorno;
        const bool ok
            = TfrmAvaliacaoClinicaCadastro::Imprimir(c.FUNCODIGO.toInt(), c.FEACODIGO.toInt(), c.VISUALIZAR, retorno);
        if (!ok)
            c.TEXTO = retorno;
        return ok;
    });
    qv::contratos::Registra<medicina::ImprimirAvaliacaoPsicologica>([](medicina::ImprimirAvaliacaoPsicologica& c) {
        QString retorno;
        const bool ok = TfrmAvaliacaoPsicologicaCadastro::Imprimir(
            c.FUNCODIGO.toInt(), c.FEACODIGO.toInt(), c.VISUALIZAR, retorno);
        if (!ok)
            c.TEXTO = retorno;
        return ok;
    });
}

} // namespace qv::medicine
