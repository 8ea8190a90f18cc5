// The one-off billing report as a user meets it (opened from its menu entry, the
// walk-in company searched, the period typed, "Imprimir" clicked) and as the
// billing preview of walk-in companies drives it through its contract: the
// template's variables, the printed page (pdftotext), the PDF written and, when
// asked, filed in the company's documents on the stand-in.
#include "core/contratos/documentos.h"
#include "core/contratos/financeiro.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/registro/telas.h"
#include "core/testing/passeio.h"
#include "core/util/armazenamento.h"
#include "documents/relatorios/relempfatavulso.h"
#include "documents/tests/passeiorelatorios.h"
#include "platform/sys/clock.h"
#include "platform/sys/desktop/desktop.h"
#include "platform/ui/dbgrid.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qvtest;

namespace {

// Documents the filing would open are only noted.
class DesktopCalado : public qv::sys::Desktop {
public:
    bool openDocument(const QString& caminho) override
    {
        abertos << caminho;
        return true;
    }
    bool startProgram(const QString&, const QStringList&, const QString&) override { return true; }
    QString defaultPrinterName() override { return {}; }
    QString pickFolder(const QString&, QWidget*) override { return {}; }
    QStringList abertos;
};

class FaturamentoAvulso : public Relatorios {
public:
    void Configura(qv::appserver::Config& c) override
    {
        Relatorios::Configura(c);
        c.fileStoreDir = armazenamento.path();
    }
    void SetUp() override
    {
        ASSERT_TRUE(armazenamento.isValid());
        Relatorios::SetUp();
        desktop = std::make_unique<qv::sys::ScopedDesktop>(calado);
    }
    void TearDown() override
    {
        desktop.reset();
        Relatorios::TearDown();
    }
    // The company search over the walk-in companies: the text typed, Enter, the
    // names the list shows kept, the row of that name taken.
    QStringList buscaEmpresa(QWidget* tela, const QString& texto, const QString& razao)
    {
        QStringList listadas;
        QuandoModal(QStringLiteral("frmEmpresaPesquisa"), [&](QWidget* p) {
            digita(acha<QLineEdit>(p, "edtPesquisa"), texto);
            tecla(Qt::Key_Return);
            auto* g = acha<qv::ui::TDBGrid>(p, "grdDados");
            for (int r = 0; r < g->model()->rowCount(); ++r) {
                const QString nome = g->Valor(r, QStringLiteral("EMPRAZAOSOCIAL")).toString();
                listadas << nome;
                if (nome == razao)
                    QTest::mouseClick(
                        g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(r, 0)).center());
            }
            clica(acha<QAbstractButton>(p, "btnOK"));
        });
        caixas.clear();
        clica(acha<QAbstractButton>(tela, "btnPesqEmpresa"));
        return listadas;
    }
    QTemporaryDir armazenamento;
    // The temporary folder of the program (the fixture's own).
    static QString temporaria() { return qEnvironmentVariable("TEMP"); }
    DesktopCalado calado;
    std::unique_ptr<qv::sys::ScopedDesktop> desktop;
};

// The company required, the walk-in filter of the search (removed afterwards),
// the three module flags, a services-only period refused, and the report with
// its grand total, with and without the exam aggregate.
TEST_F(FaturamentoAvulso, RelatorioDaEmpresaAvulsaNoPeriodo)
{
    {
        std::lock_guard<std::recursive_mutex> trava(app->dbMutex());
        app->db().exec(QStringLiteral(
            "UPDATE EMPRESA SET EMPMEDICINA = 0, EMPSEGURANCA = 0, EMPADMINTERNA = 0 WHERE EMPCODIGO = 20001"));
    }
    abreTela("dxbtnRelAvulsaFaturamento", "frmRelEmpFatAvulso", [&](QWidget* w) {
        auto* f = qobject_cast<TfrmRelEmpFatAvulso*>(w);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->btnSair->text(), QStringLiteral("Cancelar"));
        EXPECT_EQ(f->edtDataInicial->text(), qv::sys::Clock::today().toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_EQ(f->edtDataFinal->text(), qv::sys::Clock::today().toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_FALSE(imprime(w));
        EXPECT_EQ(textos(), QStringLiteral("Selecione um Empresa!"));
        EXPECT_EQ(caixas.shown().value(0).caption, QStringLiteral("Atenção"));

        // Walk-in companies only; the list unfiltered once the search closed.
        const QStringList listadas = buscaEmpresa(w, QStringLiteral("Ltda"), QString());
        EXPECT_TRUE(listadas.contains(QStringLiteral("Oficina Mecânica Estrela Ltda")))
            << listadas.join('|').toStdString();
        EXPECT_FALSE(listadas.contains(QStringLiteral("Metalúrgica Exemplo Ltda"))) << listadas.join('|').toStdString();
        buscaEmpresa(w, QStringLiteral("Oficina Mecânica"), QStringLiteral("Oficina Mecânica Estrela Ltda"));
        EXPECT_EQ(f->empresa->edtEmpresa->text(), QStringLiteral("20000 - Oficina Mecânica Estrela Ltda"));
        EXPECT_FALSE(dmArqConsulta->DataSet(QStringLiteral("cdsEmpresa"))->Filtered());

        // A company with none of the three modules: refused, the choice before kept.
        buscaEmpresa(w, QStringLiteral("Lumière"), QStringLiteral("Estúdio Fotográfico Lumière Ltda"));
        EXPECT_EQ(textos(), QStringLiteral("Empresa sem acesso a esse tipo de Serviço!"));
        EXPECT_EQ(qv::ui::Tag(f->empresa->edtEmpresa), 20000);

        // The report: exams, additionals and services, the grand total of both
        // aggregates; the blank trade name repeats the company's text.
        periodo(w, QStringLiteral("01/11/2026"), QStringLiteral("30/11/2026"));
        foto(w, QStringLiteral("frmRelEmpFatAvulso"));
        ASSERT_TRUE(imprime(w)) << textos().toStdString();
        EXPECT_EQ(variaveis.value(QStringLiteral("TipoRelatorio")),
            QStringLiteral("Empresa: 20000 - Oficina Mecânica Estrela Ltda"));
        EXPECT_EQ(variaveis.value(QStringLiteral("Fantasia")),
            QStringLiteral("Fantasia: 20000 - Oficina Mecânica Estrela Ltda"));
        EXPECT_EQ(variaveis.value(QStringLiteral("Periodo")), QStringLiteral("01/11/2026 a 30/11/2026"));
        EXPECT_EQ(variaveis.value(QStringLiteral("CNPJ")), QStringLiteral("CNPJ: 45.723.174/0001-10"));
        EXPECT_EQ(variaveis.value(QStringLiteral("Usuario")), Sessao.UsuNome);
        // 60,00 + 45,00 + 38,50 + 45,00 of exams and 2 x 50,00 of additionals.
        EXPECT_EQ(variaveis.value(QStringLiteral("TotalGeral")), QStringLiteral("288,50"));
        QString pdf = pdfTexto(ultimoPdf);
        for (const char* s : {"Relatório de Faturamento Avulso", "Rodrigo Alves Pinto", "Sandra Regina Duarte",
                 "Espirometria", "Taxa de deslocamento", "Palestra de prevenção de acidentes", "300,00",
                 "Total Geral: R$ 288,50", "Admissional"})
            EXPECT_TRUE(pdf.contains(QString::fromUtf8(s))) << s << "\n" << pdf.toStdString();
        EXPECT_FALSE(pdf.contains(QStringLiteral("Márcio Tavares Lopes"))) << "an exam of October";
        EXPECT_FALSE(pdf.contains(QStringLiteral("Raio X"))) << "an exam not performed";

        // Additionals without exams: the missing exam aggregate counts 0.
        buscaEmpresa(w, QStringLiteral("Tintas"), QStringLiteral("Comércio de Tintas Azul Ltda"));
        ASSERT_TRUE(imprime(w)) << textos().toStdString();
        EXPECT_EQ(variaveis.value(QStringLiteral("TotalGeral")), QStringLiteral("15,00"));
        EXPECT_EQ(variaveis.value(QStringLiteral("Fantasia")), QStringLiteral("Fantasia: Tintas Azul"));
        pdf = pdfTexto(ultimoPdf);
        EXPECT_TRUE(pdf.contains(QStringLiteral("Emissão de segunda via de ASO"))) << pdf.toStdString();

        // Services alone make no report.
        {
            std::lock_guard<std::recursive_mutex> trava(app->dbMutex());
            app->db().exec(QStringLiteral("UPDATE EMPRESA SET EMPMEDICINA = 1 WHERE EMPCODIGO = 20001"));
        }
        buscaEmpresa(w, QStringLiteral("Lumière"), QStringLiteral("Estúdio Fotográfico Lumière Ltda"));
        EXPECT_EQ(qv::ui::Tag(f->empresa->edtEmpresa), 20001);
        EXPECT_FALSE(imprime(w));
        EXPECT_EQ(textos(), QStringLiteral("Sem dados para o faturamento !"));
        fecha(w);
    });
}

// The filing description of a period inside one month and across months.
TEST(FaturamentoAvulsoDescricao, MesesDoPeriodo)
{
    EXPECT_EQ(TfrmRelEmpFatAvulso::DescricaoDocumento(QDate(2021, 3, 1), QDate(2021, 5, 31)),
        QStringLiteral("Fatura - mar/2021 á mai/2021"));
    EXPECT_EQ(TfrmRelEmpFatAvulso::DescricaoDocumento(QDate(2021, 3, 1), QDate(2021, 3, 31)),
        QStringLiteral("Fatura - mar/2021"));
    EXPECT_EQ(TfrmRelEmpFatAvulso::DescricaoDocumento(QDate(2020, 12, 1), QDate(2021, 1, 31)),
        QStringLiteral("Fatura - dez/2020 á jan/2021"));
}

// As the billing preview drives it: the PDF alone; then with bInserirDoc the
// copy under the temporary folder filed in the company's documents (the
// question asked, the stored-file row and its upload on the stand-in, no
// signing rows for a bill) and the export to finance told not available.
TEST_F(FaturamentoAvulso, ImpressaoPeloContratoDaPreviaDeFaturamento)
{
    using qv::contratos::documentos::Impressao;
    ASSERT_TRUE(qv::contratos::Disponivel<Impressao>());
    auto armazenados = [this] {
        int n = 0;
        QDirIterator g(armazenamento.path(), QDir::Files, QDirIterator::Subdirectories);
        while (g.hasNext()) {
            g.next();
            ++n;
        }
        return n;
    };
    const int guardadosAntes = armazenados();
    const int arquivosAntes = banco(QStringLiteral("SELECT COUNT(*) FROM EMPARQUIVO WHERE EMPCODIGO = 20000")).toInt();
    QTemporaryDir pasta;
    Impressao c;
    c.EMPCODIGO = 20000;
    c.EMPRAZAOSOCIAL = QStringLiteral("Oficina Mecânica Estrela Ltda");
    c.EMPCNPJ = QStringLiteral("45723174000110");
    c.DATAINICIAL = QDate(2026, 11, 1);
    c.DATAFINAL = QDate(2026, 11, 30);
    c.pGerarPDF = true;
    c.caminhoArquivo = pasta.path();
    c.nomeArquivo = QStringLiteral("fatura.pdf");
    caixas.clear();
    ASSERT_TRUE(qv::contratos::Chama(c));
    EXPECT_TRUE(c.bGerado);
    EXPECT_EQ(caixas.count(), 0) << textos().toStdString();
    const QString pdf = pdfTexto(pasta.filePath(c.nomeArquivo));
    EXPECT_TRUE(pdf.contains(QStringLiteral("Fantasia: 20000 - Oficina Mecânica Estrela Ltda"))) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QStringLiteral("CNPJ: 45.723.174/0001-10")));
    EXPECT_TRUE(pdf.contains(QStringLiteral("Total Geral: R$ 288,50")));
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM EMPARQUIVO WHERE EMPCODIGO = 20000")).toInt(), arquivosAntes);
    QDirIterator nada(temporaria(), {QStringLiteral("*_FatAvulso.PDF")}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(nada.hasNext()) << "nothing filed without bInserirDoc";

    c.bInserirDoc = true;
    c.nomeArquivo = QStringLiteral("fatura2.pdf");
    caixas.clear();
    ASSERT_TRUE(qv::contratos::Chama(c));
    EXPECT_TRUE(c.bGerado);
    EXPECT_TRUE(QFile::exists(pasta.filePath(c.nomeArquivo)));
    ASSERT_GE(caixas.texts().size(), 2) << textos().toStdString();
    EXPECT_EQ(caixas.texts().first(), QStringLiteral("Deseja inserir o documento na empresa?"));
    EXPECT_EQ(caixas.texts().last(),
        qv::core::RecursoIndisponivel(qv::contratos::financeiro::ExportarParaFinanceiro::Rotina()));
    // The copy in a folder of its own under TEMP: {GUID}/20000/20000_FatAvulso.PDF.
    QDirIterator it(temporaria(), {QStringLiteral("20000_FatAvulso.PDF")}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(it.hasNext());
    const QString copia = it.next();
    const QStringList partes = QDir(temporaria()).relativeFilePath(copia).split(QLatin1Char('/'));
    ASSERT_EQ(partes.size(), 3) << copia.toStdString();
    EXPECT_TRUE(GuidValido(partes[0])) << partes[0].toStdString();
    EXPECT_EQ(partes[1], QStringLiteral("20000"));
    EXPECT_TRUE(pdfTexto(copia).contains(QStringLiteral("Total Geral: R$ 288,50")));
    // The stored-file row, its upload, and no signing rows for a bill.
    EXPECT_EQ(
        banco(QStringLiteral("SELECT COUNT(*) FROM EMPARQUIVO WHERE EMPCODIGO = 20000")).toInt(), arquivosAntes + 1);
    EXPECT_EQ(
        banco(QStringLiteral("SELECT ARQDESCRICAO || '|' || ARQNOME || '|' || ARQTIPODOCUMENTO || '|' || "
                             "COALESCE(ARQWEB, 0) FROM EMPARQUIVO WHERE EMPCODIGO = 20000 ORDER BY ARQCODIGO DESC "
                             "LIMIT 1"))
            .toString(),
        QStringLiteral("Fatura - nov/2026|20000_FatAvulso.PDF|2|0"));
    EXPECT_GT(armazenados(), guardadosAntes) << "nothing uploaded";
    if (banco(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'ARQASSINATURA'")).toInt() > 0) {
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM ARQASSINATURA a JOIN EMPARQUIVO e ON e.ARQCODIGO = "
                                       "a.ARQCODIGO WHERE e.EMPCODIGO = 20000"))
                      .toInt(),
            0);
    }

    // Nothing to bill: told, no file.
    c.DATAINICIAL = QDate(2020, 1, 1);
    c.DATAFINAL = QDate(2020, 1, 31);
    c.nomeArquivo = QStringLiteral("vazia.pdf");
    caixas.clear();
    ASSERT_TRUE(qv::contratos::Chama(c));
    EXPECT_FALSE(c.bGerado);
    EXPECT_EQ(textos(), QStringLiteral("Sem dados para o faturamento !"));
    EXPECT_FALSE(QFile::exists(pasta.filePath(c.nomeArquivo)));
}

} // namespace
