// The performed exams report as a user meets it (opened from its menu entry, the
// scope, types, period and grouping chosen with mouse and keys, the searches
// walked) and as the billing screens drive it through its contract: what its
// dataset sent the stand-in, the template's variables and pages, the rows the
// stand-in returned as printed (pdftotext).
#include "core/contratos/documentos.h"
#include "core/testing/passeio.h"
#include "documents/relatorios/relexamerealizado.h"
#include "documents/tests/passeiorelatorios.h"
#include "platform/sys/clock.h"
#include "platform/ui/dbgrid.h"

#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace qvtest;

namespace {

// The code and name joined by " - ", as the form shows a chosen company. The header checks reuse
// it, so "Empresa: " plus this text must match the printed line exactly.
const QString kOficina = QStringLiteral("20000 - Oficina Mecânica Estrela Ltda");

// A search over its grid: the text typed, Enter, and OK on the row escolha picks.
void pesquisa(Relatorios& t, QWidget* tela, const char* botao, const char* form, const QString& texto,
    const std::function<void(QWidget*)>& escolha = {})
{
    // Set by the handler below and checked after the click. Without it, a button that opens no
    // search would leave the choice before in place and go unnoticed here.
    bool abriu = false;
    // Registered before the button is clicked, since the handler must run while that click is
    // still being handled. It captures locals by reference, so it must not outlive this call.
    QuandoModal(QString::fromLatin1(form), [&](QWidget* p) {
        abriu = true;
        digita(acha<QLineEdit>(p, "edtPesquisa"), texto);
        tecla(Qt::Key_Return);
        // Without an escolha, OK takes the row the search left current, so the typed text has to
        // narrow the list enough by itself.
        if (escolha)
            escolha(p);
        clica(acha<QAbstractButton>(p, "btnOK"));
    });
    // Emptied just before the click, so that textos() read afterwards holds only what this search
    // said. The refusal check further down compares the whole text and depends on it.
    t.caixas.clear();
    clica(acha<QAbstractButton>(tela, botao));
    EXPECT_TRUE(abriu) << form;
}

// A row of a search grid clicked by the text of one of its columns.
void clicaLinha(qv::ui::TDBGrid* g, const QString& coluna, const QString& valor)
{
    // A fatal assertion leaves only this function: the caller's handler still goes on to click OK
    // and close the search.
    ASSERT_NE(g, nullptr);
    for (int r = 0; r < g->model()->rowCount(); ++r)
        if (g->Valor(r, coluna).toString() == valor) {
            // The value may sit in any column, but the click goes to the row's first cell.
            // visualRect answers in viewport coordinates, which is why the viewport receives the
            // click and not the grid.
            const QModelIndex i = g->model()->index(r, 0);
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
            return;
        }
    // Reached only when no row matched, since a match returns at once. With duplicates the first
    // row wins.
    ADD_FAILURE() << "no row " << valor.toStdString();
}

// One step of the walk through the form. The cases fill it by position, so the order of the fields
// matters. Only the parameters and variables listed are compared; one left out of a case is not
// checked there.
struct Escolha {
    const char* nome;
    std::function<void(Relatorios&, TfrmRelExameRealizado*)> escolhas; // from the case before
    QVariantMap parametros; // what the dataset sent (a null QVariant: no value)
    QMap<QString, QString> variaveis;
    QStringList paginas;
    QStringList noPdf, foraDoPdf;
};

// The scopes, the exam types and the grouping: each case's choices made over the
// one before, "Imprimir" clicked, what was sent and printed read back.
TEST_F(Relatorios, ExamesRealizadosPorEscopoTipoEAgrupamento)
{
    // An invalid QVariant: the key stays in the expected map, and isNull() on its value selects
    // the "no value" comparison in the loop.
    const QVariant nulo;
    const QString usuario = Sessao.UsuNome;
    // The cases are cumulative and their order is part of the test. The period typed in the first
    // still serves the third, and the types left by the third still apply to the sector, post and
    // employee cases. Moving or inserting one changes what the later ones should expect.
    const QList<Escolha> casos = {
        {"empresa, todos os tipos, no período",
            [](Relatorios& t, TfrmRelExameRealizado* f) {
                t.empresaPelaPesquisa(f, QStringLiteral("Oficina Mecânica"));
                EXPECT_EQ(f->empresa->edtEmpresa->text(), kOficina);
                t.periodo(f, QStringLiteral("01/11/2026"), QStringLiteral("30/11/2026"));
            },
            {{QStringLiteral("TIPOPARAMETRO"), 1}, {QStringLiteral("EMPCODIGO"), 20000},
                {QStringLiteral("SETCODIGO"), nulo}, {QStringLiteral("FUNCODIGO"), nulo},
                {QStringLiteral("POSCODIGO"), nulo}, {QStringLiteral("TIPOPARAMETRO2"), 1},
                {QStringLiteral("TIPOEXAME"), QStringLiteral("1, 2, 3, 4, 5")}, {QStringLiteral("TIPOPARAMETRO1"), 2},
                {QStringLiteral("DATAINICIAL"), QDate(2026, 11, 1)},
                {QStringLiteral("DATAFINAL"), QDate(2026, 11, 30)}},
            {{QStringLiteral("Cabecalho"), QStringLiteral("Empresa: ") + kOficina},
                {QStringLiteral("Periodo"), QStringLiteral("Período: 01/11/2026 à 30/11/2026")},
                {QStringLiteral("ImpResultEntrega"), QStringLiteral("0")}},
            {QStringLiteral("pgExameRealizadoFun")},
            {QStringLiteral("Funcionário: Rodrigo Alves Pinto"), QStringLiteral("Sandra Regina Duarte"),
                QStringLiteral("Exame Clínico"), QStringLiteral("Audiometria Tonal"), QStringLiteral("Espirometria"),
                QStringLiteral("10/11/2026"), QStringLiteral("Total de exames realizados: 4")},
            {QStringLiteral("Márcio Tavares Lopes"), QStringLiteral("Raio X"), QStringLiteral("Entregue")}},
        {"admissional e demissional, todos os exames, por exame, com a entrega",
            [](Relatorios&, TfrmRelExameRealizado* f) {
                clica(f->ckTodos); // unticks the five
                // With the five cleared, ticking these two gives the list "1, 3".
                clica(f->ckAdmissional);
                clica(f->ckDemissional);
                // Ticking single types by hand does not bring the "all" box back.
                EXPECT_FALSE(f->ckTodos->isChecked());
                // Drops the period: TIPOPARAMETRO1 goes from 2 to 1 and the Periodo variable
                // becomes empty. Márcio Tavares Lopes, absent from the November report, is now
                // expected.
                clica(f->rgbTodosExames);
                clica(f->rgAgrupar->Button(TfrmRelExameRealizado::PorExames));
                clica(f->chkExibirResultadoEntrega);
            },
            {{QStringLiteral("TIPOPARAMETRO"), 1}, {QStringLiteral("EMPCODIGO"), 20000},
                {QStringLiteral("TIPOPARAMETRO2"), 2}, {QStringLiteral("TIPOEXAME"), QStringLiteral("1, 3")},
                {QStringLiteral("TIPOPARAMETRO1"), 1}},
            {{QStringLiteral("Periodo"), QString()}, {QStringLiteral("ImpResultEntrega"), QStringLiteral("1")}},
            {QStringLiteral("pgExameRealizadoExa")},
            {QStringLiteral("Exame: Audiometria Tonal"), QStringLiteral("Exame: Hemograma Completo"),
                QStringLiteral("Rodrigo Alves Pinto"), QStringLiteral("Márcio Tavares Lopes"),
                QStringLiteral("Demissional"), QStringLiteral("Entregue"), QStringLiteral("Não entregue")},
            {QStringLiteral("Sandra Regina Duarte"), QStringLiteral("Espirometria")}},
        {"\"Todos\" marcado com um tipo desmarcado à mão",
            [](Relatorios&, TfrmRelExameRealizado* f) {
                // The box was left unticked by the case before, so this click ticks all five
                // types. The next one removes type 2, leaving "1, 3, 4, 5".
                clica(f->ckTodos);
                clica(f->ckPeriodico);
                // The "all" box stays ticked with one type missing, so the list sent has to come
                // from the single boxes and not from this one.
                EXPECT_TRUE(f->ckTodos->isChecked());
                // No dates are typed again: the November period of the first case must have
                // survived the switch to all exams and back.
                clica(f->rgbPeriodoExame);
                clica(f->rgAgrupar->Button(TfrmRelExameRealizado::PorFuncionario));
            },
            {{QStringLiteral("TIPOPARAMETRO2"), 1}, {QStringLiteral("TIPOEXAME"), QStringLiteral("1, 3, 4, 5")},
                {QStringLiteral("TIPOPARAMETRO1"), 2}},
            {{QStringLiteral("Periodo"), QStringLiteral("Período: 01/11/2026 à 30/11/2026")}},
            {QStringLiteral("pgExameRealizadoFun")}, {QStringLiteral("Sandra Regina Duarte")},
            {QStringLiteral("Márcio Tavares Lopes")}},
        {"setor",
            [](Relatorios& t, TfrmRelExameRealizado* f) {
                // The company chosen earlier must not leak into the new scope: EMPCODIGO is
                // expected without a value once SETCODIGO is sent.
                clica(f->rgbSetor);
                EXPECT_TRUE(f->pnlSetor->isVisible());
                EXPECT_FALSE(f->empresa->edtEmpresa->isVisible());
                EXPECT_FALSE(f->pnlFuncionario->isVisible());
                // The text typed is the company's name, not the sector's, so the sector still has
                // to be picked by its own row in the second grid.
                pesquisa(
                    t, f, "btnPesqSetor", "frmEmpSetorPesquisa", QStringLiteral("Oficina Mecânica"), [](QWidget* p) {
                        clicaLinha(acha<qv::ui::TDBGrid>(p, "grdSetor"), QStringLiteral("SETOR"),
                            QStringLiteral("Cabine de Pintura"));
                    });
                EXPECT_EQ(f->edtEmpSetor->text(), QStringLiteral("Cabine de Pintura"));
            },
            {{QStringLiteral("TIPOPARAMETRO"), 2}, {QStringLiteral("SETCODIGO"), 20001},
                {QStringLiteral("EMPCODIGO"), nulo}, {QStringLiteral("FUNCODIGO"), nulo},
                {QStringLiteral("POSCODIGO"), nulo}},
            {{QStringLiteral("Cabecalho"), QStringLiteral("Empresa/Setor: Cabine de Pintura")}}, {},
            {QStringLiteral("Sandra Regina Duarte"), QStringLiteral("Espirometria")},
            {QStringLiteral("Rodrigo Alves Pinto")}},
        {"posto de trabalho",
            [](Relatorios& t, TfrmRelExameRealizado* f) {
                clica(f->rgbPostoTrabalho);
                EXPECT_FALSE(f->pnlSetor->isVisible());
                pesquisa(t, f, "btnPesqPostoTrabalho", "frmPesqEmpPostoTrabalho", QStringLiteral("Oficina Mecânica"));
                // The 20000 here is the post's own code, sent as POSCODIGO. It only happens to
                // equal the company's code.
                EXPECT_EQ(f->edtPostoTrabalho->text(), QStringLiteral("20000 - Oficina Central"));
            },
            {{QStringLiteral("TIPOPARAMETRO"), 4}, {QStringLiteral("POSCODIGO"), 20000},
                {QStringLiteral("SETCODIGO"), nulo}},
            {{QStringLiteral("Cabecalho"), QStringLiteral("Posto de Trabalho: 20000 - Oficina Central")}}, {},
            {QStringLiteral("Rodrigo Alves Pinto"), QStringLiteral("Sandra Regina Duarte")}, {}},
        {"funcionário",
            [](Relatorios& t, TfrmRelExameRealizado* f) {
                clica(f->rgbFuncionario);
                pesquisa(t, f, "btnPesqFuncionario", "frmFuncionarioConsulta", QStringLiteral("Sandra Regina"));
                // The escaped pair is a single backslash on screen, between the company's name and
                // the employee's. The header repeats the same text.
                EXPECT_EQ(
                    f->edtFuncionario->text(), QStringLiteral("Oficina Mecânica Estrela Ltda\\Sandra Regina Duarte"));
            },
            {{QStringLiteral("TIPOPARAMETRO"), 3}, {QStringLiteral("FUNCODIGO"), 20001},
                {QStringLiteral("POSCODIGO"), nulo}},
            {{QStringLiteral("Cabecalho"),
                QStringLiteral("Funcionario: Oficina Mecânica Estrela Ltda\\Sandra Regina Duarte")}},
            {}, {QStringLiteral("Sandra Regina Duarte"), QStringLiteral("Audiometria Tonal")},
            {QStringLiteral("Rodrigo Alves Pinto")}},
    };
    abreTela("dxbtnExaRealizado", "frmRelExameRealizado", [&](QWidget* w) {
        auto* f = qobject_cast<TfrmRelExameRealizado*>(w);
        // Returns from this lambda only, but everything below uses f, so nothing more of the form
        // is tried.
        ASSERT_NE(f, nullptr);
        // As the form opens: the company's panel alone, every type, today.
        EXPECT_TRUE(f->rgbEmpresa->isChecked());
        EXPECT_TRUE(f->empresa->edtEmpresa->isVisible());
        EXPECT_FALSE(f->pnlSetor->isVisible());
        EXPECT_FALSE(f->pnlPostoTrabalho->isVisible());
        EXPECT_FALSE(f->pnlFuncionario->isVisible());
        EXPECT_TRUE(f->rgbPeriodoExame->isChecked());
        // The types come in ascending order, separated by a comma and a space, and the same text
        // is later expected in TIPOEXAME.
        EXPECT_EQ(f->TiposExame(), QStringLiteral("1, 2, 3, 4, 5"));
        EXPECT_TRUE(f->ckTodos->isChecked());
        EXPECT_EQ(f->rgAgrupar->ItemIndex(), TfrmRelExameRealizado::PorFuncionario);
        EXPECT_FALSE(f->chkExibirResultadoEntrega->isChecked());
        // Compared with the program's own clock, so the test agrees with the form even if that
        // clock is not the system's.
        EXPECT_EQ(f->edtDataInicial->text(), qv::sys::Clock::today().toString(QStringLiteral("dd/MM/yyyy")));
        // One form serves all the cases; reopening it for each would lose the choices they build
        // on.
        for (qsizetype i = 0; i < casos.size(); ++i) {
            const Escolha& c = casos[i];
            SCOPED_TRACE(c.nome);
            c.escolhas(*this, f);
            if (i == 0)
                foto(w, QStringLiteral("frmRelExameRealizado"));
            // Fatal on purpose: after a failed print, parametros, variaveis and ultimoPdf could
            // still hold the case before, and the checks below would read stale values.
            ASSERT_TRUE(imprime(w)) << textos().toStdString();
            for (auto it = c.parametros.begin(); it != c.parametros.end(); ++it) {
                // A key that was never sent also gives an invalid QVariant, so an expected null
                // accepts both "sent without a value" and "not sent".
                const QVariant v = parametros.value(it.key());
                if (it.value().isNull())
                    EXPECT_TRUE(v.isNull()) << it.key().toStdString() << " = " << v.toString().toStdString();
                else if (it.value().typeId() == QMetaType::QDate)
                    EXPECT_EQ(v.toDate(), it.value().toDate()) << it.key().toStdString();
                else
                    EXPECT_EQ(v.toString(), it.value().toString()) << it.key().toStdString();
            }
            // A missing variable reads as an empty string, so the empty Periodo of the second case
            // passes whether it was set empty or not set.
            for (auto it = c.variaveis.begin(); it != c.variaveis.end(); ++it)
                EXPECT_EQ(variaveis.value(it.key()), it.value()) << it.key().toStdString();
            EXPECT_EQ(variaveis.value(QStringLiteral("Usuario")), usuario);
            // An empty list means the page is not compared, as in the sector, post and employee
            // cases.
            if (!c.paginas.isEmpty()) {
                EXPECT_EQ(paginas, c.paginas);
            }
            // The searches are plain, case-sensitive substrings over the whole text. "Não
            // entregue" therefore does not satisfy "Entregue", and the second case needs both to
            // prove a delivered and an undelivered result.
            const QString pdf = pdfTexto(ultimoPdf);
            for (const QString& s : c.noPdf)
                EXPECT_TRUE(pdf.contains(s)) << s.toStdString() << "\n" << pdf.toStdString();
            for (const QString& s : c.foraDoPdf)
                EXPECT_FALSE(pdf.contains(s)) << s.toStdString() << "\n" << pdf.toStdString();
        }

        // An employee whose company lacks the medicine module: refused, the
        // choice before kept and "Imprimir" disabled until another is chosen.
        pesquisa(*this, f, "btnPesqFuncionario", "frmFuncionarioConsulta", QStringLiteral("Teodoro"));
        EXPECT_EQ(textos(), QStringLiteral("Empresa sem acesso aos Serviços de Medicina !"));
        // The edit's tag carries the employee's code: still 20001, Sandra Regina Duarte from the
        // last case.
        EXPECT_EQ(qv::ui::Tag(f->edtFuncionario), 20001);
        EXPECT_FALSE(f->btnImprimir->isEnabled());
        pesquisa(*this, f, "btnPesqFuncionario", "frmFuncionarioConsulta", QStringLiteral("Rodrigo Alves"));
        EXPECT_TRUE(f->btnImprimir->isEnabled());
        EXPECT_EQ(qv::ui::Tag(f->edtFuncionario), 20000);

        // Nothing performed in the period: the message, no preview.
        clica(f->rgbEmpresa);
        // No company is searched again. The message expected below is the one for an empty result,
        // so the company of the first case must still be selected.
        periodo(w, QStringLiteral("01/01/2020"), QStringLiteral("31/01/2020"));
        EXPECT_FALSE(imprime(w));
        EXPECT_EQ(textos(), QStringLiteral("Não existem exames realizados a serem impressos."));
        fecha(w);
    });
}

// As the billing screens drive it: the preview of the billing preview's mode, the
// PDF written over a file of that name, nothing at all for an empty period, and
// the third parties' "Imprimir" with its message.
TEST_F(Relatorios, ExamesRealizadosPeloContratoDoFaturamento)
{
    using qv::contratos::documentos::ExaRealizado;
    // Checked first, so that an unregistered contract stops the test here and not in the middle of
    // a call.
    ASSERT_TRUE(qv::contratos::Disponivel<ExaRealizado>());
    // The same object goes through all four calls. Each block changes only some fields, and the
    // rest keep their values from the call before.
    ExaRealizado c;
    c.EMPCODIGO = 20000;
    c.EMPRAZAOSOCIAL = QStringLiteral("Oficina Mecânica Estrela Ltda");
    c.DATAINICIAL = QDate(2026, 11, 1);
    c.DATAFINAL = QDate(2026, 11, 30);
    c.bFaturamento = true;
    // Previews are counted from here, so the checks do not depend on how many were opened earlier.
    const int antes = previas;
    ASSERT_TRUE(qv::contratos::Chama(c));
    EXPECT_TRUE(c.bGerado);
    ASSERT_EQ(previas, antes + 1);
    // The billing mode sends 3, where the form sends 1 for all exams and 2 for a period. The
    // Periodo variable is still filled.
    EXPECT_EQ(parametros.value(QStringLiteral("TIPOPARAMETRO1")).toInt(), 3);
    EXPECT_EQ(parametros.value(QStringLiteral("TIPOPARAMETRO")).toInt(), 1);
    EXPECT_EQ(parametros.value(QStringLiteral("EMPCODIGO")).toInt(), 20000);
    EXPECT_EQ(parametros.value(QStringLiteral("TIPOPARAMETRO2")).toInt(), 1);
    EXPECT_EQ(parametros.value(QStringLiteral("TIPOEXAME")).toString(), QStringLiteral("1, 2, 3, 4, 5"));
    // Grouped by exam although the contract was given no grouping; the form itself opens grouped
    // by employee.
    EXPECT_EQ(paginas, QStringList{QStringLiteral("pgExameRealizadoExa")});
    EXPECT_EQ(variaveis.value(QStringLiteral("Cabecalho")), QStringLiteral("Empresa: ") + kOficina);
    EXPECT_EQ(variaveis.value(QStringLiteral("Periodo")), QStringLiteral("Período: 01/11/2026 à 30/11/2026"));

    // The PDF, without a dialog, over a file of the same name.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("exames.pdf"));
    {
        // The inner scope closes the file before the contract writes to it. Its text does not
        // begin with "%PDF", which lets the later read tell a replaced file from an untouched one.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("não é um PDF");
    }
    c.pGerarPDF = true;
    c.caminhoArquivo = pasta.path();
    c.nomeArquivo = QStringLiteral("exames.pdf");
    caixas.clear();
    ASSERT_TRUE(qv::contratos::Chama(c));
    EXPECT_TRUE(c.bGerado);
    // Still the single preview of the first call: writing the PDF opens none.
    EXPECT_EQ(previas, antes + 1);
    EXPECT_EQ(caixas.count(), 0);
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.read(5).startsWith("%PDF")) << "the file was not replaced";
    }
    const QString pdf = pdfTexto(arquivo);
    EXPECT_TRUE(pdf.contains(QStringLiteral("Exame: Audiometria Tonal"))) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QStringLiteral("Rodrigo Alves Pinto")));
    EXPECT_TRUE(pdf.contains(QStringLiteral("Empresa: ") + kOficina));

    // An empty period: no file, no box.
    c.DATAINICIAL = QDate(2020, 1, 1);
    c.DATAFINAL = QDate(2020, 1, 31);
    // A new name, because exames.pdf already exists and would make the check for a missing file
    // meaningless.
    c.nomeArquivo = QStringLiteral("vazio.pdf");
    // The call itself succeeds even with nothing to print; bGerado is what tells whether a report
    // was made.
    ASSERT_TRUE(qv::contratos::Chama(c));
    EXPECT_FALSE(c.bGerado);
    EXPECT_FALSE(QFile::exists(pasta.filePath(c.nomeArquivo)));
    // The boxes were last cleared before the PDF call, so this covers both silent calls.
    EXPECT_EQ(caixas.count(), 0);

    // The third parties' way: "Imprimir", whose empty result is told.
    c.bFaturamento = false;
    // The empty period and pGerarPDF stay as they were: only these two flags separate the silent
    // result from the one that is told.
    c.bImprimir = true;
    ASSERT_TRUE(qv::contratos::Chama(c));
    EXPECT_FALSE(c.bGerado);
    EXPECT_EQ(textos(), QStringLiteral("Não existem exames realizados a serem impressos."));
}

} // namespace
