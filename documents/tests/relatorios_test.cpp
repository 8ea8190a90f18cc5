// The report dialogs of the main window as a user meets them: logged in through
// the login form, each dialog opened from its menu entry, the choices made with
// key and mouse events (dates typed digit by digit, companies and providers
// through their searches or by code and Enter), "Imprimir" clicked; what the
// preview received (the template, its variables, its pages) is read back, and
// the page written as PDF is read with pdftotext.
#include "core/main/subsistema.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/report/vinculos.h"
#include "core/session/sessao.h"
#include "core/testing/nivelacesso.h"
#include "core/testing/passeio.h"
#include "documents/relatorios/dlgrelatorio.h"
#include "documents/subsistema.h"
#include "documents/tests/passeiorelatorios.h"
#include "platform/data/errors.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "platform/sys/clock.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "registry/subsistema.h"
#include "risk/subsistema.h"

#include <QCheckBox>
#include <QComboBox>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace qvtest;

namespace {

// Drives the report dialogs from their menu entries and compares what the preview received with
// rows known to be in the test database. Two tests are tables walked by a loop: abreTela opens the
// dialog, a lambda makes the choices, and imprime clicks "Imprimir" and tells from the preview
// count whether one appeared. The other tests script one or two dialogs step by step. The results
// (variaveis, paginas, ultimoPdf) belong to the last preview and the boxes in caixas pile up until
// cleared, so checks must directly follow the action they judge.
struct Caso {
    const char* menu;
    const char* tela;
    // The lambdas in the table capture nothing, so the fixture comes in as an argument;
    // empresaPelaPesquisa and prestadorPelaPesquisa need an instance to be called on.
    std::function<void(Relatorios&, QWidget*)> escolhas;
    // A subset is enough: variables the template receives beyond these do not fail the case, and
    // an empty map leaves just the user's name to be compared.
    QMap<QString, QString> variaveis; // what the template receives
    QStringList noPdf; // texts of the printed page
    QStringList foraDoPdf; // rows the choices leave out
};

// Each dialog of the table from its menu entry, its choices made and printed.
TEST_F(Relatorios, CadaDialogoDoMenuImprimeComAsEscolhas)
{
    const QString usuario = Sessao.UsuNome;
    const QList<Caso> casos = {
        {"dxbtnExamesAlterados", "frmRelExameAlterado",
            [](Relatorios& t, QWidget* w) {
                // The name edit is filled by Enter, not by the typing. Checking it here makes a
                // failed lookup show up as such, before it turns into a puzzling page.
                digita(acha<QLineEdit>(w, "edtEmpCodigo"), QStringLiteral("5"));
                tecla(Qt::Key_Return);
                EXPECT_EQ(acha<QLineEdit>(w, "edtEmpRazaoSocial")->text(), QStringLiteral("Hospital Santa Clara S.A."));
                // Francisco has an altered exam in this same period, as EscolhaPorCodigo shows
                // once the company is cleared, so his absence from this page proves the company
                // filter.
                t.periodo(w, QStringLiteral("01/11/2026"), QStringLiteral("30/11/2026"));
            },
            {{QStringLiteral("PERIODO"), QStringLiteral("01/11/2026 a 30/11/2026")}},
            {QStringLiteral("Exames Alterados"), QStringLiteral("Renata Moura Campos"), QStringLiteral("Espirometria")},
            {QStringLiteral("Francisco das Chagas Lima"), QStringLiteral("Wagner Luís Menezes")}},
        {"dxbtnAtestadosMedicos", "frmRelAtestadoMedico",
            [](Relatorios& t, QWidget* w) {
                // The search takes the first row it finds, so the text typed must bring company 2
                // to the top. This dialog joins code and name as "2-Transportes"; others put
                // spaces round the hyphen.
                t.empresaPelaPesquisa(w, QStringLiteral("Transportes"));
                EXPECT_EQ(acha<QLineEdit>(w, "edtEmpresa")->text(), QStringLiteral("2-Transportes Modelo S.A."));
                // Ending on the 20th is what leaves Otávio out: PostoDeTrabalhoDaEmpresaEscolhida
                // prints him from this same dialog with the period running to the 30th.
                t.periodo(w, QStringLiteral("01/11/2026"), QStringLiteral("20/11/2026"));
            },
            {{QStringLiteral("Periodo"), QStringLiteral("01/11/2026 a 20/11/2026")}},
            {QStringLiteral("Antônio Marcos Pereira"), QStringLiteral("J11"), QStringLiteral("M54.5")},
            {QStringLiteral("Otávio Brandão Teixeira")}},
        {"dxbtnRankingAtestados", "frmAtestadoMedicoRanking",
            [](Relatorios& t, QWidget* w) {
                // Same company as the case before, but the period runs to the 30th, so Otávio is
                // expected on the ranking.
                t.empresaPelaPesquisa(w, QStringLiteral("Transportes"));
                t.periodo(w, QStringLiteral("01/11/2026"), QStringLiteral("30/11/2026"));
            },
            {{QStringLiteral("Periodo"), QStringLiteral("01/11/2026 a 30/11/2026")}},
            {QStringLiteral("Ranking de Atestados Médicos"), QStringLiteral("Antônio Marcos Pereira"),
                QStringLiteral("Otávio Brandão Teixeira")},
            {}},
        {"dxbtnDivergenciaAtendimento", "frmRelDivergencia",
            [](Relatorios& t, QWidget* w) { t.periodo(w, QStringLiteral("05/11/2026"), QStringLiteral("05/11/2026")); },
            {{QStringLiteral("Periodo"), QStringLiteral("Data do Atendimento: 05/11/2026")}},
            {QStringLiteral("Renata Moura Campos"), QStringLiteral("Hemograma"), QStringLiteral("não realizado"),
                QStringLiteral("Francisco das Chagas Lima"), QStringLiteral("sem exame")},
            {QStringLiteral("Valéria Nunes Quintela")}},
        {"dxbtnExaClinicoAnamnese", "frmDlgRelExaCliiAnamnese",
            [](Relatorios& t, QWidget* w) {
                digita(acha<QLineEdit>(w, "edtEmpCodigo"), QStringLiteral("2"));
                tecla(Qt::Key_Return);
                t.periodo(w, QStringLiteral("01/01/2026"), QStringLiteral("31/12/2026"));
            },
            {{QStringLiteral("Empresa"), QStringLiteral("Transportes Modelo S.A.")},
                {QStringLiteral("Periodo"), QStringLiteral("01/01/2026 a 31/12/2026")}},
            {QStringLiteral("Valéria Nunes Quintela"), QStringLiteral("Armazém de Cargas")},
            {QStringLiteral("João Carlos da Silva")}},
        {"dxbtnRelDadosProfissionais", "frmRelProfDados", [](Relatorios&, QWidget*) {},
            {{QStringLiteral("Filtro"), QStringLiteral("Todos os Profissionais Ativos")}},
            {QStringLiteral("Ana Paula Ribeiro")}, {}},
        {"dxbtnRelAdicionaisFaturamento", "frmDlgRelFatAdicionalCliente",
            [](Relatorios& t, QWidget* w) { t.periodo(w, QStringLiteral("01/10/2026"), QStringLiteral("30/11/2026")); },
            {{QStringLiteral("Cabecalho"), QStringLiteral("Todas as Empresas")},
                {QStringLiteral("Periodo"), QStringLiteral("Periodo: 01/10/2026 a 30/11/2026")}},
            {QStringLiteral("Metalúrgica Exemplo Ltda"), QStringLiteral("Transportes Modelo S.A."),
                QStringLiteral("1.200,50")},
            {QStringLiteral("350,00")}},
        {"dxbtnRelFaturamentoXPagamento", "frmCompPgtoFatPrestador",
            [](Relatorios& t, QWidget* w) {
                // With a provider chosen the heading carries the provider's code and name.
                // EscolhaPorCodigo prints the same dialog by company and gets the company's
                // heading instead.
                digita(acha<QLineEdit>(w, "edtProCodigo"), QStringLiteral("4"));
                tecla(Qt::Key_Return);
                EXPECT_EQ(acha<QLineEdit>(w, "edtPrestador")->text(), QStringLiteral("Laboratório Análises Vida Ltda"));
                t.periodo(w, QStringLiteral("01/11/2026"), QStringLiteral("30/11/2026"));
            },
            {{QStringLiteral("Cabecalho"), QStringLiteral("4 - Laboratório Análises Vida Ltda")}},
            {QStringLiteral("Faturamento x Pagamento"), QStringLiteral("Audiometria Tonal"),
                QStringLiteral("Espirometria")},
            {}},
        {"dxbtnRelDadosEmpresa", "frmRelDadosEmp",
            [](Relatorios& t, QWidget* w) { t.empresaPelaPesquisa(w, QStringLiteral("Horizonte")); }, {},
            {QStringLiteral("Dados da Empresa"), QStringLiteral("Construtora Horizonte Ltda"),
                QStringLiteral("Faturamento Fixo")},
            {QStringLiteral("Metalúrgica Exemplo Ltda")}},
        {"dxbtnRelEmpresas", "frmRelEmpresas", [](Relatorios&, QWidget*) {}, {},
            {QStringLiteral("Metalúrgica Exemplo Ltda"), QStringLiteral("Hospital Santa Clara S.A.")}, {}},
        {"dxbtnRelHorarioAtendimento", "frmRelAtendimentoProfissional",
            [](Relatorios& t, QWidget* w) {
                t.prestadorPelaPesquisa(w, QStringLiteral("Ana Paula"));
                // A period of a single day: both ends are 16/12/2026 and the 08:00 appointment of
                // that day must still be printed, so the final date has to cover its whole day.
                t.periodo(w, QStringLiteral("16/12/2026"), QStringLiteral("16/12/2026"));
            },
            {{QStringLiteral("Profissional"), QStringLiteral("Ana Paula Ribeiro")},
                {QStringLiteral("Data"), QStringLiteral("Periodo: 16/12/2026 a 16/12/2026")}},
            {QStringLiteral("João Carlos da Silva"), QStringLiteral("16/12/2026 08:00")}, {}},
        {"btnVisRelPosAtendimento", "frmRelPosAtendimento",
            [](Relatorios& t, QWidget* w) { t.periodo(w, QStringLiteral("18/12/2026"), QStringLiteral("18/12/2026")); },
            {{QStringLiteral("Periodo"), QStringLiteral("18/12/2026 à 18/12/2026")}},
            {QStringLiteral("Rita de Cássia Moura"), QStringLiteral("Cancelado")},
            {QStringLiteral("Valéria Nunes Quintela")}},
        {"dxBtnRelVidasAtivas", "frmRelVidasAtivas",
            [](Relatorios& t, QWidget* w) { t.periodo(w, QStringLiteral("01/12/2026"), QStringLiteral("17/12/2026")); },
            {{QStringLiteral("Periodo"), QStringLiteral("01/12/2026 a 17/12/2026")}},
            {QStringLiteral("Transportes Modelo S.A."), QStringLiteral("Total de vidas")}, {}},
        {"btnExternoVencido", "frmRelExternoVencido",
            [](Relatorios& t, QWidget* w) { t.periodo(w, QStringLiteral("01/11/2026"), QStringLiteral("30/11/2026")); },
            {{QStringLiteral("Periodo"), QStringLiteral("Período: 01/11/2026 a 30/11/2026")}},
            {QStringLiteral("Padaria Pão Dourado Ltda ME"), QStringLiteral("20/11/2026")},
            {QStringLiteral("Metalúrgica Exemplo Ltda")}},
    };
    // The cases run in one login, one after the other, so each must close its dialog before the
    // next menu entry is used.
    for (const Caso& c : casos) {
        // The checks below are the same lines for the whole table; the trace adds the dialog's
        // name to a failure so that the case can be told.
        SCOPED_TRACE(c.tela);
        abreTela(c.menu, c.tela, [&](QWidget* w) {
            c.escolhas(*this, w);
            // Taken after the choices and before the print, so the picture shows the filled
            // dialog. The file is named after the form, which works because no form appears twice
            // in this table.
            foto(w, QString::fromLatin1(c.tela));
            // A failed ASSERT leaves the lambda, not the test: the checks below are skipped, fecha
            // is not reached and the loop goes on. The boxes shown are those of this click, since
            // imprime clears them first.
            ASSERT_TRUE(imprime(w)) << textos().toStdString();
            // A variable the template did not receive reads as empty and so fails against the
            // expected text.
            for (auto it = c.variaveis.begin(); it != c.variaveis.end(); ++it)
                EXPECT_EQ(variaveis.value(it.key()), it.value()) << it.key().toStdString();
            // Not every template takes the user's name (the certificates' one receives no
            // variables), so it is compared where present.
            if (variaveis.contains(QStringLiteral("Usuario"))) {
                EXPECT_EQ(variaveis.value(QStringLiteral("Usuario")), usuario);
            }
            // The previews all go to the same relatorio.pdf, so the text has to be read before
            // anything else is printed.
            const QString pdf = pdfTexto(ultimoPdf);
            for (const QString& s : c.noPdf)
                EXPECT_TRUE(pdf.contains(s)) << s.toStdString() << "\n" << pdf.toStdString();
            // An empty text would pass this loop. The loop above guards against that, as each case
            // names at least one text that must be on the page.
            for (const QString& s : c.foraDoPdf)
                EXPECT_FALSE(pdf.contains(s)) << s.toStdString();
            fecha(w);
        });
    }
}

// The certificates about to expire: the company through the registry's search
// contract, cleared by the button beside it; an empty result in an error box.
TEST_F(Relatorios, CertificadosAVencer)
{
    abreTela("dxbtnRelCertificadoVencido", "frmRelCertificadoVencido", [&](QWidget* w) {
        // The dialog proposes a period from today to thirty days ahead. With today at 17/12/2026,
        // for example, the final date would read 16/01/2027. The dates come from the program's
        // clock, not straight from the system's.
        EXPECT_EQ(acha<QLineEdit>(w, "edtDataInicial")->text(),
            qv::sys::Clock::today().toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_EQ(acha<QLineEdit>(w, "edtDataFinal")->text(),
            qv::sys::Clock::today().addDays(30).toString(QStringLiteral("dd/MM/yyyy")));
        // The proposed dates are replaced by November 2026, where the certificate expiring on
        // 28/11/2026 lies.
        periodo(w, QStringLiteral("01/11/2026"), QStringLiteral("30/11/2026"));
        empresaPelaPesquisa(w, QStringLiteral("Horizonte"));
        EXPECT_FALSE(imprime(w));
        // Equality also proves that there was one box: textos joins the texts with a bar, so a
        // second message would make the comparison fail.
        EXPECT_EQ(textos(), QStringLiteral("Não existe dados para exibir"));
        clica(acha<QAbstractButton>(w, "btnLimparEmpresa"));
        // The Tag of the edit holds the chosen company's code, and 0 stands for no company. The
        // period is not touched, so the rows printed next come from dropping the company alone.
        EXPECT_EQ(qv::ui::Tag(acha<QLineEdit>(w, "edtEmpresa")), 0);
        foto(w, QStringLiteral("frmRelCertificadoVencido"));
        ASSERT_TRUE(imprime(w)) << textos().toStdString();
        // This template is handed nothing at all, not even the user's name.
        EXPECT_TRUE(variaveis.isEmpty());
        const QString pdf = pdfTexto(ultimoPdf);
        EXPECT_TRUE(pdf.contains(QStringLiteral("NR-35 Trabalho em Altura"))) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("Beatriz Nogueira Alves")));
        EXPECT_TRUE(pdf.contains(QStringLiteral("28/11/2026")));
        fecha(w);
    });
}

// The refusals of each dialog: a choice missing, nothing found.
TEST_F(Relatorios, EscolhasQueFaltamEResultadosVazios)
{
    // The counterpart of Caso for prints that must not happen: the outcome is a message, compared
    // whole, down to spacing and punctuation.
    struct Recusa {
        const char* menu;
        const char* tela;
        std::function<void(Relatorios&, QWidget*)> escolhas;
        QString mensagem;
    };
    // The first four cases choose nothing and meet the missing-choice message. The others make
    // valid choices that match no row, through a period in 2020 or through a company with nothing
    // to list.
    const QList<Recusa> casos = {
        {"dxbtnFuncionariosAtivos", "frmDlgFuncionarioAtivo", [](Relatorios&, QWidget*) {},
            QStringLiteral("Selecione a empresa!")},
        {"dxbtnRelDadosEmpresa", "frmRelDadosEmp", [](Relatorios&, QWidget*) {},
            QStringLiteral("Selecione um Empresa!")},
        {"dxbtnRelHorarioAtendimento", "frmRelAtendimentoProfissional", [](Relatorios&, QWidget*) {},
            QStringLiteral("Selecione o Prestador")},
        {"dxbtnRelFaturamentoXPagamento", "frmCompPgtoFatPrestador", [](Relatorios&, QWidget*) {},
            QStringLiteral("Profissional/Empresa Inválido!")},
        {"dxbtnDivergenciaAtendimento", "frmRelDivergencia",
            [](Relatorios& t, QWidget* w) { t.periodo(w, QStringLiteral("01/01/2020"), QStringLiteral("02/01/2020")); },
            QStringLiteral("Não há dados para exibir com o filtro informado. Verifique !")},
        {"btnExternoVencido", "frmRelExternoVencido",
            [](Relatorios& t, QWidget* w) { t.periodo(w, QStringLiteral("01/01/2020"), QStringLiteral("31/01/2020")); },
            QStringLiteral("Não existem atendimentos externos vencidos no período selecionado.")},
        {"dxbtnAtestadosMedicos", "frmRelAtestadoMedico",
            [](Relatorios& t, QWidget* w) {
                t.empresaPelaPesquisa(w, QStringLiteral("Horizonte"));
                t.periodo(w, QStringLiteral("01/12/2026"), QStringLiteral("17/12/2026"));
            },
            QStringLiteral("Sem dados para exibir com os filtros informados")},
        {"dxbtnExamesAlterados", "frmRelExameAlterado",
            [](Relatorios& t, QWidget* w) { t.periodo(w, QStringLiteral("01/01/2020"), QStringLiteral("31/01/2020")); },
            QStringLiteral("Não existe dados para exibir!")},
        {"dxbtnRelAdicionaisFaturamento", "frmDlgRelFatAdicionalCliente",
            [](Relatorios& t, QWidget* w) { t.periodo(w, QStringLiteral("01/01/2020"), QStringLiteral("31/01/2020")); },
            QStringLiteral("Não há dados para o Filtro informado. Verifique !")},
        {"btnVisRelPosAtendimento", "frmRelPosAtendimento",
            [](Relatorios& t, QWidget* w) { t.periodo(w, QStringLiteral("01/01/2020"), QStringLiteral("01/01/2020")); },
            QStringLiteral("Não há dados para exibir com o filtro informado. Verifique !")},
        {"dxbtnExaClinicoAnamnese", "frmDlgRelExaCliiAnamnese",
            [](Relatorios& t, QWidget* w) {
                // Company 3 with the year that gives rows for company 2 in the table above, so it
                // is the company and not the period that leaves the result empty.
                digita(acha<QLineEdit>(w, "edtEmpCodigo"), QStringLiteral("3"));
                tecla(Qt::Key_Return);
                t.periodo(w, QStringLiteral("01/01/2026"), QStringLiteral("31/12/2026"));
            },
            QStringLiteral("Não Existe Exames para o período especificado!")},
    };
    for (const Recusa& c : casos) {
        SCOPED_TRACE(c.tela);
        abreTela(c.menu, c.tela, [&](QWidget* w) {
            c.escolhas(*this, w);
            // False means that the preview count did not move during the click.
            EXPECT_FALSE(imprime(w));
            EXPECT_EQ(textos(), c.mensagem);
            // A refusal must leave the dialog open for the user to correct the choice, and fecha
            // needs its button.
            EXPECT_TRUE(w->isVisible());
            fecha(w);
        });
    }
}

// The company and provider choosers: a code typed and Enter, an unknown code,
// a code typed without Enter not taken, Delete and Backspace clearing.
TEST_F(Relatorios, EscolhaPorCodigo)
{
    abreTela("dxbtnExamesAlterados", "frmRelExameAlterado", [&](QWidget* w) {
        auto* codigo = acha<QLineEdit>(w, "edtEmpCodigo");
        // This edit carries the choice: its text is the name and its Tag the code taken. The code
        // edit holds just what was typed, and the two may differ, as the steps below show.
        auto* razao = acha<QLineEdit>(w, "edtEmpRazaoSocial");
        digita(codigo, QStringLiteral("5"));
        tecla(Qt::Key_Return);
        EXPECT_EQ(razao->text(), QStringLiteral("Hospital Santa Clara S.A."));
        EXPECT_EQ(qv::ui::Tag(razao), 5);

        // No print comes between to clear the boxes, so it is done here; otherwise earlier
        // messages would be joined to the one expected.
        caixas.clear();
        digita(codigo, QStringLiteral("999"));
        tecla(Qt::Key_Return);
        EXPECT_EQ(textos(), QStringLiteral("Código de Empresa inválida"));
        EXPECT_EQ(qv::ui::Tag(razao), 5); // the choice before stays

        // Typed without Enter: the print still reads company 5.
        digita(codigo, QStringLiteral("4"));
        // Typing the dates takes the user away from the code edit, and that does not confirm the 4
        // either: Enter is what takes a code.
        periodo(w, QStringLiteral("01/11/2026"), QStringLiteral("30/11/2026"));
        ASSERT_TRUE(imprime(w));
        QString pdf = pdfTexto(ultimoPdf);
        EXPECT_TRUE(pdf.contains(QStringLiteral("Renata Moura Campos"))) << pdf.toStdString();
        // He is on the page once the company is cleared below, which makes his absence here the
        // sign that company 5 is still in force.
        EXPECT_FALSE(pdf.contains(QStringLiteral("Francisco das Chagas Lima")));

        // Delete clears the company: every company's altered exams, dismissed ones aside.
        foca(codigo);
        // tecla names no widget and relies on the focus, which the period edits had last; hence
        // the foca just before.
        tecla(Qt::Key_Delete);
        EXPECT_TRUE(razao->text().isEmpty());
        EXPECT_EQ(qv::ui::Tag(razao), 0);
        // The period typed earlier still stands, so the wider list comes from clearing the
        // company.
        ASSERT_TRUE(imprime(w));
        pdf = pdfTexto(ultimoPdf);
        EXPECT_TRUE(pdf.contains(QStringLiteral("Renata Moura Campos")));
        EXPECT_TRUE(pdf.contains(QStringLiteral("Francisco das Chagas Lima")));
        EXPECT_FALSE(pdf.contains(QStringLiteral("Wagner Luís Menezes")));
        // With dismissed employees, and the period widened to his.
        clica(acha<QAbstractButton>(w, "chkDemitidos"));
        periodo(w, QStringLiteral("01/10/2026"), QStringLiteral("30/11/2026"));
        ASSERT_TRUE(imprime(w));
        EXPECT_TRUE(pdfTexto(ultimoPdf).contains(QStringLiteral("Wagner Luís Menezes")));
        fecha(w);
    });

    abreTela("dxbtnRelFaturamentoXPagamento", "frmCompPgtoFatPrestador", [&](QWidget* w) {
        auto* codigo = acha<QLineEdit>(w, "edtProCodigo");
        auto* nome = acha<QLineEdit>(w, "edtPrestador");
        caixas.clear();
        digita(codigo, QStringLiteral("777"));
        tecla(Qt::Key_Return);
        EXPECT_EQ(textos(), QStringLiteral("Profissinal não encontrado"));
        // No provider had been chosen yet, so the Tag is still 0. In the company dialog above, the
        // unknown code left the 5 that was there.
        EXPECT_EQ(qv::ui::Tag(nome), 0);
        digita(codigo, QStringLiteral("4"));
        tecla(Qt::Key_Return);
        EXPECT_EQ(qv::ui::Tag(nome), 4);
        foca(codigo);
        // Backspace must clear name and code together, just as Delete does for the company.
        tecla(Qt::Key_Backspace);
        EXPECT_EQ(qv::ui::Tag(nome), 0);
        EXPECT_TRUE(nome->text().isEmpty());
        // By company alone: the company template and its heading.
        digita(acha<QLineEdit>(w, "edtEmpCodigo"), QStringLiteral("3"));
        tecla(Qt::Key_Return);
        periodo(w, QStringLiteral("01/11/2026"), QStringLiteral("30/11/2026"));
        ASSERT_TRUE(imprime(w));
        // The provider was cleared above, so the heading falls to the company; with provider 4 it
        // reads "4 - Laboratório Análises Vida Ltda".
        EXPECT_EQ(variaveis.value(QStringLiteral("Cabecalho")), QStringLiteral("3 - Construtora Horizonte Ltda"));
        const QString pdf = pdfTexto(ultimoPdf);
        EXPECT_TRUE(pdf.contains(QStringLiteral("Acuidade Visual"))) << pdf.toStdString();
        EXPECT_FALSE(pdf.contains(QStringLiteral("Espirometria")));
        fecha(w);
    });
}

// The work post needs a company first; the posts chosen narrow the sick notes.
TEST_F(Relatorios, PostoDeTrabalhoDaEmpresaEscolhida)
{
    abreTela("dxbtnAtestadosMedicos", "frmRelAtestadoMedico", [&](QWidget* w) {
        caixas.clear();
        clica(acha<QAbstractButton>(w, "btnPesqPosto"));
        EXPECT_EQ(textos(), QStringLiteral("Informe uma empresa antes de selecionar o Posto de Trabalho. Verifique"));
        empresaPelaPesquisa(w, QStringLiteral("Transportes"));
        // The handler below runs when the form appears. Without this flag, a search that never
        // opened would skip its steps unnoticed.
        bool abriu = false;
        // Registered before the click, because the click opens a modal form and does not return
        // until that form is closed.
        QuandoModal(QStringLiteral("frmPostoPesquisa"), [&](QWidget* p) {
            abriu = true;
            digita(acha<QLineEdit>(p, "edtPesquisa"), QStringLiteral("Terminal"));
            tecla(Qt::Key_Return);
            clica(acha<QAbstractButton>(p, "btnOK"));
        });
        clica(acha<QAbstractButton>(w, "btnPesqPosto"));
        ASSERT_TRUE(abriu);
        EXPECT_EQ(acha<QLineEdit>(w, "edtPosto")->text(), QStringLiteral("Terminal Sant'Ana"));
        periodo(w, QStringLiteral("01/11/2026"), QStringLiteral("30/11/2026"));
        ASSERT_TRUE(imprime(w));
        const QString pdf = pdfTexto(ultimoPdf);
        EXPECT_TRUE(pdf.contains(QStringLiteral("Otávio Brandão Teixeira"))) << pdf.toStdString();
        // Antônio has notes in the same company before the 20th, and this period contains those
        // days, so the work post alone can have left him out.
        EXPECT_FALSE(pdf.contains(QStringLiteral("Antônio Marcos Pereira")));
        fecha(w);
    });
}

// The module checks: a company without the medicine module disables "Imprimir"
// until one with it is chosen; without any of the three, the choice before stays.
TEST_F(Relatorios, ChecagemDosModulosDaEmpresa)
{
    {
        // The running program uses this database too, so the rows are changed under its mutex. The
        // inner block releases the lock before any dialog is opened.
        std::lock_guard<std::recursive_mutex> trava(app->dbMutex());
        // Company 3 loses medicine alone, for the dialog that disables its button; company 2 loses
        // all three modules, for the dialog that refuses the choice. Company 1 keeps its own and
        // serves as the accepted one in both.
        app->db().exec(QStringLiteral("UPDATE EMPRESA SET EMPMEDICINA = 0 WHERE EMPCODIGO = 3"));
        app->db().exec(QStringLiteral("UPDATE EMPRESA SET EMPMEDICINA = 0, EMPSEGURANCA = 0, EMPADMINTERNA = 0 "
                                      "WHERE EMPCODIGO = 2"));
    }
    abreTela("dxbtnFuncionariosAtivos", "frmDlgFuncionarioAtivo", [&](QWidget* w) {
        auto* imprimir = acha<QAbstractButton>(w, "btnImprimir");
        caixas.clear();
        empresaPelaPesquisa(w, QStringLiteral("Horizonte"));
        EXPECT_EQ(textos(), QStringLiteral("Empresa sem acesso aos Serviços de Medicina !"));
        EXPECT_FALSE(imprimir->isEnabled());
        empresaPelaPesquisa(w, QStringLiteral("Metalúrgica Exemplo"));
        // The check runs again at each choice, so the button does not stay disabled by the company
        // before.
        EXPECT_TRUE(imprimir->isEnabled());
        EXPECT_EQ(acha<QLineEdit>(w, "edtEmpresa")->text(), QStringLiteral("1 - Metalúrgica Exemplo Ltda"));
        // Grouped by sector: the sector page alone, ordered by sector.
        auto* grupo = acha<qv::ui::TRadioGroup>(w, "rdgAgrupar");
        auto botoes = grupo->findChildren<QRadioButton*>();
        // The options are picked by position, so the count is asserted before indexes 1 and 2 are
        // used.
        ASSERT_EQ(botoes.size(), 3);
        clica(botoes[1]);
        ASSERT_TRUE(imprime(w));
        // The list holds the visible pages, so equality with a single name also proves that the
        // other groupings' pages are hidden.
        EXPECT_EQ(paginas, QStringList{QStringLiteral("FuncionarioAtivoSet")});
        EXPECT_EQ(
            variaveis.value(QStringLiteral("Periodo")), qv::sys::Clock::today().toString(QStringLiteral("dd/MM/yyyy")));
        const QString pdf = pdfTexto(ultimoPdf);
        EXPECT_TRUE(pdf.contains(QStringLiteral("Setor: Administrativo"))) << pdf.toStdString();
        EXPECT_FALSE(pdf.contains(QStringLiteral("Luciana Ferreira Costa"))); // dismissed
        clica(botoes[2]);
        ASSERT_TRUE(imprime(w));
        EXPECT_EQ(paginas, QStringList{QStringLiteral("FuncionarioAtivoFco")});
        fecha(w);
    });
    abreTela("dxbtnRelFaturamentoXPagamento", "frmCompPgtoFatPrestador", [&](QWidget* w) {
        // A valid company goes in first, so that there is a choice to keep: its Tag of 1 must
        // survive the refusal of company 2.
        empresaPelaPesquisa(w, QStringLiteral("Metalúrgica Exemplo"));
        caixas.clear();
        empresaPelaPesquisa(w, QStringLiteral("Transportes"));
        EXPECT_EQ(textos(), QStringLiteral("Empresa sem acesso a esse tipo de Serviço!"));
        EXPECT_EQ(qv::ui::Tag(acha<QLineEdit>(w, "edtEmpRazaoSocial")), 1);
        fecha(w);
    });
}

// The professionals' filter and the companies' selection: the texts handed to
// the template and the rows the local filters leave, removed after the print.
TEST_F(Relatorios, FiltrosLocais)
{
    abreTela("dxbtnRelDadosProfissionais", "frmRelProfDados", [&](QWidget* w) {
        auto* status = acha<QComboBox>(w, "cbxStatus");
        foca(status);
        tecla(Qt::Key_Down);
        tecla(Qt::Key_Down); // "Todos"
        ASSERT_EQ(status->currentText(), QStringLiteral("Todos"));
        ASSERT_TRUE(imprime(w));
        EXPECT_EQ(variaveis.value(QStringLiteral("Filtro")), QStringLiteral("Todos os Profissionais"));
        auto* estado = acha<QComboBox>(w, "cbxEstado");
        estado->setCurrentIndex(estado->findText(QStringLiteral("AM")));
        caixas.clear();
        EXPECT_FALSE(imprime(w));
        EXPECT_EQ(textos(), QStringLiteral("Não há dados para o Filtro informado.Verifique !"));
        fecha(w);
    });
    abreTela("dxbtnRelEmpresas", "frmRelEmpresas", [&](QWidget* w) {
        auto* terceiro = acha<QAbstractButton>(w, "btnSelecionarTerceiro");
        EXPECT_FALSE(terceiro->isEnabled());
        auto tipos = acha<qv::ui::TRadioGroup>(w, "rdgTipoEmpresa")->findChildren<QRadioButton*>();
        // Asserted before positions 3 and 4 are clicked.
        ASSERT_EQ(tipos.size(), 5);
        clica(tipos[3]); // Balcão
        EXPECT_FALSE(terceiro->isEnabled());
        ASSERT_TRUE(imprime(w));
        QString pdf = pdfTexto(ultimoPdf);
        EXPECT_TRUE(pdf.contains(QStringLiteral("Padaria Pão Dourado"))) << pdf.toStdString();
        EXPECT_FALSE(pdf.contains(QStringLiteral("Metalúrgica Exemplo Ltda")));
        clica(tipos[4]); // Terceirizadas, no third party chosen: code 0
        // The third-party button follows the option: disabled when the dialog opens and under
        // option 3, enabled under option 4.
        EXPECT_TRUE(terceiro->isEnabled());
        // Having no third party chosen is not refused: a preview still appears, without the
        // hospital that the untouched dialog lists in the table test.
        ASSERT_TRUE(imprime(w));
        pdf = pdfTexto(ultimoPdf);
        EXPECT_FALSE(pdf.contains(QStringLiteral("Hospital Santa Clara")));
        fecha(w);
    });
    // The dataset belongs to the module and outlives the dialog, so a filter left on would narrow
    // the companies for its next reader. It is looked at after the dialog has closed.
    auto* empresas = DataSetDoModulo(QStringLiteral("dmArqAdmCadEmpresa"), QStringLiteral("cdsEmpresa"));
    ASSERT_NE(empresas, nullptr);
    EXPECT_FALSE(empresas->Filtered());
}

// A group without the print permission of the dialog's code: "Imprimir" disabled;
// with it, enabled; a dialog whose button has tag 1 prints whatever the group.
TEST_F(Relatorios, PermissaoDeImprimir)
{
    TTabelaNivelAcesso niveis;
    TNivelAcesso semImprimir;
    // Viewing is granted so that the dialog opens; the print permission is left at its default.
    semImprimir.NIVVISUALIZA = 1;
    niveis.Linhas[QStringLiteral("03001001")] = semImprimir;
    niveis.Instala();
    abreTela("dxBtnRelVidasAtivas", "frmRelVidasAtivas", [&](QWidget* w) {
        EXPECT_FALSE(acha<QAbstractButton>(w, "btnImprimir")->isEnabled());
        fecha(w);
    });
    // No row was added for this dialog, and its button must be enabled all the same.
    abreTela("dxbtnDivergenciaAtendimento", "frmRelDivergencia", [&](QWidget* w) {
        EXPECT_TRUE(acha<QAbstractButton>(w, "btnImprimir")->isEnabled());
        fecha(w);
    });
    // A copy of the first level, so the print permission is the one difference between the two
    // openings.
    TNivelAcesso comImprimir = semImprimir;
    comImprimir.NIVIMPRIME = 1;
    niveis.Linhas[QStringLiteral("03001001")] = comImprimir;
    // Installed again after the row changes, and the dialog opened anew, so that the button is
    // judged under the new level.
    niveis.Instala();
    abreTela("dxBtnRelVidasAtivas", "frmRelVidasAtivas", [&](QWidget* w) {
        EXPECT_TRUE(acha<QAbstractButton>(w, "btnImprimir")->isEnabled());
        fecha(w);
    });
}

} // namespace

namespace {

// The dialogs that catch their failures tell the error's class and message in a
// box captioned "Atenção"; a silent abort stays silent.
TEST_F(Relatorios, ErroDosDialogosQueOMostram)
{
    caixas.clear();
    // The action is handed over as a lambda and its exception must not come out of the call: it
    // ends in the box checked next.
    TfrmDlgRelatorio::ComAvisoDeErro([] { throw qv::data::EDatabaseError(QStringLiteral("tabela indisponível")); });
    // Asserted, since first() below needs a box to exist.
    ASSERT_EQ(caixas.shown().size(), 1);
    // The text is the class name without its namespace, then " Erro: ", then the exception's
    // message.
    EXPECT_EQ(caixas.texts().value(0), QStringLiteral("EDatabaseError Erro: tabela indisponível"))
        << caixas.texts().value(0).toStdString();
    EXPECT_EQ(caixas.shown().first().caption, QStringLiteral("Atenção"));
    caixas.clear();
    // Silent does not mean swallowed: the abort passes through to the caller, and no box is shown
    // on the way.
    EXPECT_THROW(TfrmDlgRelatorio::ComAvisoDeErro([] { throw qv::data::EAbort(); }), qv::data::EAbort);
    EXPECT_EQ(caixas.count(), 0);
}

} // namespace
