// The billing of the client companies as its users meet it: the billing
// preview of administered and walk-in companies opened from its menu entries
// (dates typed, condition and company chosen, "Pesquisar", rows ticked, the
// detailed preview, the invoices printed, written as PDF and filed, the export
// to finance), the monthly invoice from its own menu entry, the billing import
// behind the filing, and the billing control report; what the stand-in stored
// read back from its database.
#include "core/contratos/financeiro.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/registro/telas.h"
#include "core/testing/passeio.h"
#include "documents/tests/passeiorelatorios.h"
#include "finance/faturamento/fatfinanceiro.h"
#include "finance/faturamento/preparacaofaturamento.h"
#include "finance/faturamento/relcontrolefaturamento.h"
#include "finance/faturamento/relempfatfixo.h"
#include "finance/subsistema.h"
#include "platform/data/dataset.h"
#include "platform/sys/clock.h"
#include "platform/sys/desktop/desktop.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"

#include <QDir>
#include <QFileDialog>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qvtest;
using qv::data::TClientDataSet;

// Texts printed as texts in the failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << l.join(QLatin1Char('|')).toStdString();
}

namespace {

class DesktopCalado : public qv::sys::Desktop {
public:
    bool openDocument(const QString&) override { return true; }
    bool startProgram(const QString&, const QStringList&, const QString&) override { return true; }
    QString defaultPrinterName() override { return {}; }
    QString pickFolder(const QString&, QWidget*) override { return {}; }
};

class Faturamento : public Relatorios {
public:
    void Registra() override
    {
        Relatorios::Registra();
        static bool feito = false;
        if (!feito)
            qv::finance::RegistraSubsistema();
        feito = true;
    }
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
    void executa(const QString& sql, const QVariantList& v = {})
    {
        std::lock_guard<std::recursive_mutex> trava(app->dbMutex());
        app->db().exec(sql, v);
    }
    static TfrmPreparacaoFaturamento* previa(QWidget* w)
    {
        auto* f = qobject_cast<TfrmPreparacaoFaturamento*>(w);
        EXPECT_NE(f, nullptr);
        return f;
    }
    // December 2026 typed into the preview's period, then "Pesquisar".
    static void pesquisaDezembro(QWidget* w)
    {
        data(w, "dtpInicial", QStringLiteral("01/12/2026"));
        data(w, "dtpFinal", QStringLiteral("31/12/2026"));
        clica(acha<QAbstractButton>(w, "btnPesquisar"));
    }
    // The list's totals by company.
    static QMap<int, double> totais(TClientDataSet* ds)
    {
        QMap<int, double> t;
        for (ds->First(); !ds->Eof(); ds->Next())
            t.insert(ds->FieldByName(QStringLiteral("EMPCODIGO"))->AsInteger(),
                ds->FieldByName(QStringLiteral("TOTAL"))->AsFloat());
        ds->First();
        return t;
    }
    static QVariant parametro(TClientDataSet* ds, const char* nome)
    {
        return ds->Params().ParamByName(QLatin1String(nome)).Value;
    }
    // The grid row of a company.
    static int linha(qv::ui::TDBGrid* g, int empresa)
    {
        for (int r = 0; r < g->model()->rowCount(); ++r)
            if (g->Valor(r, QStringLiteral("EMPCODIGO")).toInt() == empresa)
                return r;
        return -1;
    }
    // A click on a cell of the grid.
    static void clicaCelula(qv::ui::TDBGrid* g, int row, int column)
    {
        ASSERT_GE(row, 0);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, column)).center());
    }
    // A click on the tick box of a row (the check column 0).
    static void marca(qv::ui::TDBGrid* g, int row)
    {
        ASSERT_GE(row, 0);
        QStyleOptionViewItem opt;
        opt.initFrom(g->viewport());
        opt.rect = g->visualRect(g->model()->index(row, 0));
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect caixa = g->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, g);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, caixa.center());
    }
    // The save dialog answered with a file in the folder given, or cancelled
    // (empty folder).
    static void respondeSalvar(const QString& pasta, bool* perguntou)
    {
        QuandoModal(QStringLiteral("dlgSave"), [pasta, perguntou](QWidget* d) {
            *perguntou = true;
            auto* dlg = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(dlg, nullptr);
            if (pasta.isEmpty()) {
                dlg->reject();
                return;
            }
            auto* nome = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(nome, nullptr);
            digita(nome, QDir(pasta).filePath(QStringLiteral("faturas.pdf")));
            QTest::keyClick(nome, Qt::Key_Return);
        });
    }
    static QStringList arquivos(const QString& pasta)
    {
        QStringList l = QDir(pasta).entryList(QDir::Files, QDir::Name);
        return l;
    }
    QTemporaryDir armazenamento;
    DesktopCalado calado;
    std::unique_ptr<qv::sys::ScopedDesktop> desktop;
};

} // namespace

// The administered companies' preview: the period by default, the search of
// all companies, of one condition and of one company (the parameters the
// list sent), the totals of every kind of recurring fee, the company billed
// already painted, and the company search restricted to administered ones.
TEST_F(Faturamento, PreviaDasAdministradasPesquisada)
{
    abreTela("dxbtnRelAdmPreviaFaturamento", "frmPreparacaoFaturamento", [&](QWidget* w) {
        TfrmPreparacaoFaturamento* f = previa(w);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->iTipoFaturamento, 1);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Prévia de Faturamento"));
        const QDate hoje = qv::sys::Clock::today();
        EXPECT_EQ(f->dtpInicial->Date(), hoje.addDays(-30));
        EXPECT_EQ(f->dtpFinal->Date(), hoje);

        pesquisaDezembro(w);
        TClientDataSet* ds = f->Previa();
        EXPECT_EQ(parametro(ds, "TP").toInt(), 2);
        EXPECT_EQ(parametro(ds, "TPEEMPRESA").toInt(), 1);
        EXPECT_EQ(parametro(ds, "TP2").toInt(), 2);
        EXPECT_EQ(parametro(ds, "TP3").toInt(), 2);
        EXPECT_EQ(parametro(ds, "NUCCODIGO").toInt(), 1);
        EXPECT_EQ(parametro(ds, "DATAINICIAL").toDate(), QDate(2026, 12, 1));
        QMap<int, double> t = totais(ds);
        // Recurring 60 + 300 + 1200 + 20 + 200 + 140, additionals 300 - 50, exams 145,50.
        EXPECT_DOUBLE_EQ(t.value(23500), 2315.50);
        EXPECT_DOUBLE_EQ(t.value(23501), 250.00);
        EXPECT_FALSE(t.contains(23502)) << "a walk-in company";
        EXPECT_FALSE(t.contains(23503)) << "nothing to bill";

        // The company billed already in the period, and only it, painted.
        auto* g = acha<qv::ui::TDBGrid>(w, "grdPrevia");
        const int faturada = linha(g, 23501), aberta = linha(g, 23500);
        ASSERT_GE(faturada, 0);
        ASSERT_GE(aberta, 0);
        EXPECT_EQ(g->model()->data(g->model()->index(faturada, 1), Qt::BackgroundRole).value<QColor>(),
            QColor(200, 230, 201));
        EXPECT_FALSE(g->model()->data(g->model()->index(aberta, 1), Qt::BackgroundRole).value<QColor>().isValid());
        EXPECT_EQ(
            g->model()->data(g->model()->index(aberta, 6), Qt::DisplayRole).toString(), QStringLiteral("2.315,50"));
        foto(w, QStringLiteral("frmPreparacaoFaturamento"));

        // One payment condition chosen in its box by the keyboard: "30 dias".
        auto* combo = acha<qv::ui::TComboBox>(w, "comboCondicaoPagamento");
        foca(combo);
        for (int i = 0; i < 10 && combo->currentText() != QStringLiteral("30 dias"); ++i)
            tecla(Qt::Key_Down);
        EXPECT_EQ(combo->currentText(), QStringLiteral("30 dias"));
        clica(acha<QAbstractButton>(w, "btnPesquisar"));
        EXPECT_EQ(parametro(ds, "TP3").toInt(), 1);
        EXPECT_EQ(parametro(ds, "CP_CODIGO").toInt(), 22501);
        t = totais(ds);
        EXPECT_TRUE(t.contains(23500));
        EXPECT_FALSE(t.contains(23501)) << "another condition";
        combo->setCurrentIndex(-1);

        // One company, through the search of administered companies.
        empresaPelaPesquisa(w, QStringLiteral("Transportadora Rota Sul"));
        EXPECT_EQ(f->beEmpresa->text(), QStringLiteral("23501 - Transportadora Rota Sul Ltda"));
        EXPECT_EQ(qv::ui::Tag(f->beEmpresa), 23501);
        clica(acha<QAbstractButton>(w, "btnPesquisar"));
        EXPECT_EQ(parametro(ds, "TP").toInt(), 1);
        EXPECT_EQ(parametro(ds, "EMPCODIGO").toInt(), 23501);
        EXPECT_EQ(totais(ds).keys(), QList<int>{23501});
        clica(acha<QAbstractButton>(w, "btnLimpaEmpresa"));
        EXPECT_EQ(qv::ui::Tag(f->beEmpresa), -1);
        EXPECT_TRUE(f->beEmpresa->text().isEmpty());
        fecha(w);
    });
}

// "Selecionar Todos", the detailed preview (its parameters, the filtered
// lines, the PDF read back) and "Gerar Faturamento": No sends nothing; Yes
// sends one entry per ticked company with a total, with the company's own
// finance codes or the núcleo's; a repeated export is refused; a ticked row
// with total 0 alone is told.
TEST_F(Faturamento, PreviaImpressaEExportadaAoFinanceiro)
{
    executa(QStringLiteral("INSERT INTO NUCPARAMETRO (NUCCODIGO, PARNOME, PARVALOR) VALUES (1, 'CCOPADRAO', '22501'), "
                           "(1, 'CCUPADRAO', '22502'), (1, 'CATPADRAO', '22501'), (1, 'CPAPADRAO', '22500')"));
    abreTela("dxbtnRelAdmPreviaFaturamento", "frmPreparacaoFaturamento", [&](QWidget* w) {
        TfrmPreparacaoFaturamento* f = previa(w);
        ASSERT_NE(f, nullptr);
        pesquisaDezembro(w);
        TClientDataSet* ds = f->Previa();
        const int linhas = ds->RecordCount();
        ASSERT_GE(linhas, 2);

        clica(acha<QAbstractButton>(w, "chkTodos"));
        EXPECT_EQ(f->chkTodos->text(), QStringLiteral("Desmarcar Todos"));
        int marcadas = 0;
        for (ds->First(); !ds->Eof(); ds->Next())
            marcadas += ds->FieldByName(QStringLiteral("SELECIONADO"))->AsString() == QLatin1String("S");
        EXPECT_EQ(marcadas, linhas);

        // The detailed preview of every company.
        ASSERT_TRUE(imprime(w)) << textos().toStdString();
        TClientDataSet* det = f->Detalhe();
        EXPECT_EQ(parametro(det, "TP").toInt(), 1);
        EXPECT_EQ(parametro(det, "TP3").toInt(), 1);
        EXPECT_EQ(variaveis.value(QStringLiteral("TipoRelatorio")), QStringLiteral("Empresas Administradas"));
        EXPECT_EQ(variaveis.value(QStringLiteral("Periodo")), QStringLiteral("01/12/2026 a 31/12/2026"));
        const QString pdf = pdfTexto(ultimoPdf);
        for (const char* s : {"Prévia de Faturamento", "Construtora Miraflores Ltda", "Transportadora Rota Sul Ltda",
                 "Plano mínimo até 2 funcionários", "140,00", "Técnico de segurança residente", "1.200,00",
                 "Desconto contratual", "-50,00", "Audiometria Tonal", "Espirometria", "35,50"})
            EXPECT_TRUE(pdf.contains(QString::fromUtf8(s))) << s << "\n" << pdf.toStdString();
        EXPECT_FALSE(pdf.contains(QStringLiteral("Kit de primeiros socorros"))) << "an additional of quantity 0";
        EXPECT_FALSE(pdf.contains(QStringLiteral("contrato anterior"))) << "a fee ended before the period";

        // No: nothing sent.
        caixas.clear();
        caixas.answer(qv::No);
        clica(acha<QAbstractButton>(w, "btnOpeGerarFaturamento"));
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FATFINANCEIRO WHERE EMPCODIGO IN (23500, 23501) AND "
                                       "FATTIPO = 2 AND FATCODIGO <> 23500"))
                      .toInt(),
            0);

        caixas.clear();
        caixas.answer(qv::Yes);
        clica(acha<QAbstractButton>(w, "btnOpeGerarFaturamento"));
        EXPECT_TRUE(textos().contains(QStringLiteral("documentos provisórios gerados no financeiro")))
            << textos().toStdString();
        auto linhaFat = [&](int empresa, const char* coluna) {
            return banco(QStringLiteral("SELECT %1 FROM FATFINANCEIRO WHERE EMPCODIGO = ? AND FATTIPO = 2 AND "
                                        "FATORIGEM = 'R' AND FATCODIGO <> 23500")
                             .arg(QLatin1String(coluna)),
                {empresa});
        };
        const QString mes = qv::sys::Clock::today().toString(QStringLiteral("MMyyyy"));
        EXPECT_EQ(linhaFat(23500, "FATDOCUMENTO").toString(), QStringLiteral("EF23500") + mes);
        EXPECT_EQ(linhaFat(23500, "FATLIQUIDO").toLongLong(), 231550);
        // The company's own codes.
        EXPECT_EQ(linhaFat(23500, "CCUCODIGO").toInt(), 22501);
        EXPECT_EQ(linhaFat(23500, "CCOCODIGO").toInt(), 22500);
        EXPECT_EQ(linhaFat(23500, "CP_CODIGO").toInt(), 22501);
        // The núcleo's defaults.
        EXPECT_EQ(linhaFat(23501, "CCUCODIGO").toInt(), 22502);
        EXPECT_EQ(linhaFat(23501, "CCOCODIGO").toInt(), 22501);
        EXPECT_EQ(linhaFat(23501, "CP_CODIGO").toInt(), 22500);
        EXPECT_EQ(linhaFat(23501, "FATLIQUIDO").toLongLong(), 25000);
        EXPECT_EQ(linhaFat(23500, "substr(FATDATAINICIO, 1, 10)").toString(), QStringLiteral("2026-12-01"));
        // The billed records: additionals (the one of quantity 0 too) and exams.
        const qint64 fatura = linhaFat(23500, "FATCODIGO").toLongLong();
        EXPECT_EQ(
            banco(QStringLiteral("SELECT group_concat(FAIORIGEM || ':' || FAICHAVE1 || ':' || FAIVALOR, ' ') FROM "
                                 "(SELECT * FROM FATFINANCEIROITEM WHERE FATCODIGO = ? ORDER BY FAIORIGEM, FAICHAVE1)"),
                {fatura})
                .toString(),
            QStringLiteral("EMPADICIONAL:23500:30000 EMPADICIONAL:23501:0 EMPADICIONAL:23502:-5000 "
                           "FUNEXAMECLINICO:23500:7000 FUNEXAMECOMPLEMENTAR:23500:4000 "
                           "FUNEXAMECOMPLEMENTAR:23501:3550"));
        // The marks stay: the same export again is refused by the server.
        const int antes = banco(QStringLiteral("SELECT COUNT(*) FROM FATFINANCEIRO")).toInt();
        caixas.clear();
        caixas.answer(qv::Yes);
        clica(acha<QAbstractButton>(w, "btnOpeGerarFaturamento"));
        EXPECT_TRUE(textos().contains(QStringLiteral("já foi faturado"))) << textos().toStdString();
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FATFINANCEIRO")).toInt(), antes);

        // A ticked company with total 0 alone: nothing to send.
        executa(QStringLiteral("INSERT INTO EMPADICIONAL (EMPCODIGO, FATCODIGO, FATDATA, FATQUANTIDADE, FATDESCRICAO, "
                               "FATVALOR) VALUES (23503, 23590, '2026-12-10', 0, 'Sem cobrança', 1000)"));
        clica(acha<QAbstractButton>(w, "btnPesquisar"));
        auto* g = acha<qv::ui::TDBGrid>(w, "grdPrevia");
        const int zero = linha(g, 23503);
        ASSERT_GE(zero, 0);
        EXPECT_DOUBLE_EQ(g->Valor(zero, QStringLiteral("TOTAL")).toDouble(), 0.0);
        marca(g, zero);
        caixas.clear();
        clica(acha<QAbstractButton>(w, "btnOpeGerarFaturamento"));
        EXPECT_EQ(textos(), QStringLiteral("Você não selecionou nenhum item para geração de faturamento. Verifique"));
        fecha(w);
    });
}

// "Selecionados" > "Gerar PDF": the save dialog cancelled writes nothing; then
// one invoice per ticked company under its cleaned name, with its
// performed-exams report when asked; "Imprimir" shows no dialog.
TEST_F(Faturamento, FaturasDosSelecionadosEmPDF)
{
    QTemporaryDir pasta;
    abreTela("dxbtnRelAdmPreviaFaturamento", "frmPreparacaoFaturamento", [&](QWidget* w) {
        TfrmPreparacaoFaturamento* f = previa(w);
        ASSERT_NE(f, nullptr);
        pesquisaDezembro(w);
        auto* g = acha<qv::ui::TDBGrid>(w, "grdPrevia");
        marca(g, linha(g, 23500));
        marca(g, linha(g, 23501));
        clica(acha<QAbstractButton>(w, "chkRelExame"));

        bool perguntou = false;
        respondeSalvar(QString(), &perguntou);
        const QStringList antes = arquivos(QDir::currentPath());
        clicaMenu(acha<qv::ui::TcxButton>(w, "btnImprimirTudo"), QStringLiteral("Gerar PDF"));
        EXPECT_TRUE(perguntou);
        EXPECT_EQ(arquivos(QDir::currentPath()), antes);
        EXPECT_TRUE(arquivos(pasta.path()).isEmpty());

        perguntou = false;
        respondeSalvar(pasta.path(), &perguntou);
        clicaMenu(acha<qv::ui::TcxButton>(w, "btnImprimirTudo"), QStringLiteral("Gerar PDF"));
        EXPECT_TRUE(perguntou);
        EXPECT_EQ(arquivos(pasta.path()),
            (QStringList{QStringLiteral("Construtora Miraflores Ltda_ExamesRealizados.PDF"),
                QStringLiteral("Construtora Miraflores Ltda_Faturamento.PDF"),
                QStringLiteral("Transportadora Rota Sul Ltda_Faturamento.PDF")}));
        const QString fatura
            = pdfTexto(QDir(pasta.path()).filePath(QStringLiteral("Construtora Miraflores Ltda_Faturamento.PDF")));
        EXPECT_TRUE(fatura.contains(QStringLiteral("Total Geral: R$ 2.315,50"))) << fatura.toStdString();

        // Printing the selection: one preview per company, no dialog.
        const int previasAntes = previas;
        clicaMenu(acha<qv::ui::TcxButton>(w, "btnImprimirTudo"), QStringLiteral("Imprimir"));
        // Two invoices and the exams of the one company with exams.
        EXPECT_EQ(previas - previasAntes, 3);
        fecha(w);
    });
    // Walk-in: the razão social with a "/" cleaned in both names.
    QTemporaryDir avulsa;
    abreTela("dxbtnAvulsaPreviaFaturamento", "frmPreparacaoFaturamento", [&](QWidget* w) {
        TfrmPreparacaoFaturamento* f = previa(w);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->iTipoFaturamento, 2);
        pesquisaDezembro(w);
        EXPECT_DOUBLE_EQ(totais(f->Previa()).value(23502), 67.00);
        auto* g = acha<qv::ui::TDBGrid>(w, "grdPrevia");
        marca(g, linha(g, 23502));
        clica(acha<QAbstractButton>(w, "chkRelExame"));
        bool perguntou = false;
        respondeSalvar(avulsa.path(), &perguntou);
        clicaMenu(acha<qv::ui::TcxButton>(w, "btnImprimirTudo"), QStringLiteral("Gerar PDF"));
        EXPECT_EQ(arquivos(avulsa.path()),
            (QStringList{QStringLiteral("Comercial Bom Preço SA_ExamesRealizados.PDF"),
                QStringLiteral("Comercial Bom Preço SA_FatAvulso.PDF")}));
        fecha(w);
    });
}

// A row's "Imprimir" with "Inserir documento na empresa": the invoice filed in
// the company's documents and imported: the header, the items numbered in
// their series, the billing control with the billed value.
TEST_F(Faturamento, FaturaArquivadaEImportada)
{
    abreTela("dxbtnRelAdmPreviaFaturamento", "frmPreparacaoFaturamento", [&](QWidget* w) {
        pesquisaDezembro(w);
        clica(acha<QAbstractButton>(w, "chkInserir"));
        auto* g = acha<qv::ui::TDBGrid>(w, "grdPrevia");
        caixas.clear();
        caixas.answer(qv::Yes); // "Deseja inserir o documento na empresa?"
        clicaCelula(g, linha(g, 23500), g->ColumnCount() - 1);
        EXPECT_EQ(variaveis.value(QStringLiteral("TotalGeral")), QStringLiteral("2.315,50"));
        fecha(w);
    });
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM EMPARQUIVO WHERE EMPCODIGO = 23500 AND "
                                   "ARQDESCRICAO = 'Fatura - dez/2026'"))
                  .toInt(),
        1);
    const qint64 fat
        = banco(QStringLiteral("SELECT MAX(FATCODIGO) FROM FATFINANCEIRO WHERE EMPCODIGO = 23500 AND FATTIPO = 1"))
              .toLongLong();
    ASSERT_GT(fat, 0);
    EXPECT_EQ(
        banco(QStringLiteral("SELECT substr(FATDATA, 1, 10) FROM FATFINANCEIRO WHERE FATCODIGO = ?"), {fat}).toString(),
        QStringLiteral("2026-12-31"));
    EXPECT_EQ(
        banco(QStringLiteral("SELECT group_concat(ITENUMERO || ':' || ITEQUANTIDADE || ':' || ITEVALORUNITARIO, ' ') "
                             "FROM (SELECT * FROM DETFATFINANCEIRO WHERE FATCODIGO = ? ORDER BY rowid)"),
            {fat})
            .toString(),
        QStringLiteral("100:4:1500 101:1:30000 300:1:120000 102:2:1000 103:4:20000 104:4:10000 "
                       "105:2:15000 106:0:5000 107:1:-5000 108:1:4000 109:1:3550 110:1:7000"));
    EXPECT_EQ(banco(QStringLiteral("SELECT FATVALOR FROM EMPCONTFATURAMENTO WHERE EMPCODIGO = 23500 AND "
                                   "substr(FATDATAINICIAL, 1, 10) = '2026-12-01' AND substr(FATDATAFINAL, 1, 10) = "
                                   "'2026-12-31'"))
                  .toLongLong(),
        231550);
}

// A refused apply of the items stops the import: no billing control row.
TEST_F(Faturamento, ImportacaoRecusadaNaoGravaControle)
{
    executa(QStringLiteral("CREATE TRIGGER recusaItem BEFORE INSERT ON DETFATFINANCEIRO BEGIN "
                           "SELECT RAISE(ABORT, 'item recusado'); END"));
    abreTela("dxbtnRelAdmPreviaFaturamento", "frmPreparacaoFaturamento", [&](QWidget* w) {
        pesquisaDezembro(w);
        clica(acha<QAbstractButton>(w, "chkInserir"));
        auto* g = acha<qv::ui::TDBGrid>(w, "grdPrevia");
        caixas.clear();
        caixas.answer(qv::Yes);
        clicaCelula(g, linha(g, 23500), g->ColumnCount() - 1);
        fecha(w);
    });
    EXPECT_TRUE(textos().contains(QStringLiteral("item recusado"))) << textos().toStdString();
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM EMPCONTFATURAMENTO WHERE EMPCODIGO = 23500")).toInt(), 0);
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM DETFATFINANCEIRO")).toInt(), 0);
}

// The monthly invoice from its menu entry: the company required, one without
// any of the three modules refused, the invoice with its grand total (each
// additional once, the discount once, the kind-5 rule), CNPJ and pages.
TEST_F(Faturamento, FaturaMensalPeloMenu)
{
    abreTela("dxbtnRelAdmFaturamento", "frmRelEmpFatFixo", [&](QWidget* w) {
        auto* f = qobject_cast<TfrmRelEmpFatFixo*>(w);
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(imprime(w));
        EXPECT_EQ(textos(), QStringLiteral("Selecione um Empresa!"));
        caixas.clear();
        empresaPelaPesquisa(w, QStringLiteral("Escritório Contábil Exato"));
        EXPECT_EQ(textos(), QStringLiteral("Empresa sem acesso a esse tipo de Serviço!"));
        EXPECT_EQ(f->empresa->Codigo(), 0);
        empresaPelaPesquisa(w, QStringLiteral("Construtora Miraflores"));
        EXPECT_EQ(f->empresa->edtEmpresa->text(), QStringLiteral("23500 - Construtora Miraflores Ltda"));
        periodo(w, QStringLiteral("01/12/2026"), QStringLiteral("31/12/2026"));
        foto(w, QStringLiteral("frmRelEmpFatFixo"));
        ASSERT_TRUE(imprime(w)) << textos().toStdString();
        EXPECT_EQ(variaveis.value(QStringLiteral("TotalGeral")), QStringLiteral("2.315,50"));
        EXPECT_EQ(variaveis.value(QStringLiteral("CNPJ")), QStringLiteral("CNPJ: 61.833.492/0001-90"));
        EXPECT_EQ(variaveis.value(QStringLiteral("TipoRelatorio")),
            QStringLiteral("Empresa: 23500 - Construtora Miraflores Ltda"));
        // A company billed per employee: the detail by employee.
        EXPECT_TRUE(paginas.contains(QStringLiteral("pgFuncDet"))) << paginas.join(',').toStdString();
        EXPECT_FALSE(paginas.contains(QStringLiteral("pgFuncionario")));
        const QString pdf = pdfTexto(ultimoPdf);
        for (const char* s : {"Relatório de Faturamento Mensal", "Total Geral: R$ 2.315,50", "Desconto contratual",
                 "Visita técnica extra", "Plano mínimo até 10 funcionários", "200,00", "Fernanda Lima Castro"})
            EXPECT_TRUE(pdf.contains(QString::fromUtf8(s))) << s << "\n" << pdf.toStdString();
        EXPECT_FALSE(pdf.contains(QStringLiteral("Kit de primeiros socorros")));
        // The same company again: the CNPJ formatted the same way.
        ASSERT_TRUE(imprime(w));
        EXPECT_EQ(variaveis.value(QStringLiteral("CNPJ")), QStringLiteral("CNPJ: 61.833.492/0001-90"));
        // A period with nothing to bill.
        periodo(w, QStringLiteral("01/01/2020"), QStringLiteral("31/01/2020"));
        EXPECT_FALSE(imprime(w));
        EXPECT_EQ(textos(), QStringLiteral("Sem dados para o faturamento !"));
        fecha(w);
    });
}

// The recurring rule and the item numbers, as tables.
TEST(FaturamentoRegras, RecorrenteESeriesDeItens)
{
    using qv::data::Decimal;
    struct Caso {
        int tipo;
        qint64 quantidade, incluidos;
        const char *valor, *adicional, *esperado;
    };
    const Caso casos[] = {
        {5, 10, 12, "100.00", "25.00", "100.00"}, // below the included quantity: the fee alone
        {5, 15, 12, "100.00", "25.00", "175.00"}, // 3 above it
        {5, 12, 12, "100.00", "25.00", "100.00"},
        {1, 4, 0, "15.00", "0", "60.00"},
        {3, 1, 0, "1200.00", "0", "1200.00"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TfrmRelEmpFatFixo::ValorRecorrente(c.tipo, c.quantidade, c.incluidos,
                      Decimal::fromString(QString::fromLatin1(c.valor)),
                      Decimal::fromString(QString::fromLatin1(c.adicional))),
            Decimal::fromString(QString::fromLatin1(c.esperado)))
            << c.tipo << " " << c.quantidade;

    TSeriesItens s;
    QList<int> n;
    for (bool serie300 : {false, false, true, false, false})
        n << s.Proximo(serie300);
    EXPECT_EQ(n, (QList<int>{100, 101, 300, 102, 103}));
    // Past two hundred lines of the 100 series among 300-series lines: every
    // number once.
    TSeriesItens mistura;
    QSet<int> unicos;
    int total = 0;
    for (int i = 0; i < 400; ++i, ++total)
        unicos.insert(mistura.Proximo(i % 3 == 0));
    EXPECT_EQ(unicos.size(), total);
}

// The billing control report: nothing in the period told; with a control row
// the report; the query module's additionals list follows the dialog's period
// while it is open.
TEST_F(Faturamento, ControleDeFaturamento)
{
    abreTela("dxbtnRelControleFaturamentoMensal", "frmRelControleFaturamento", [&](QWidget* w) {
        auto* f = qobject_cast<TfrmRelControleFaturamento*>(w);
        ASSERT_NE(f, nullptr);
        const QDate hoje = qv::sys::Clock::today();
        EXPECT_EQ(f->edtDataInicial->Date(), hoje.addDays(-30));
        EXPECT_EQ(f->btnSair->text(), QStringLiteral("Cancelar"));
        periodo(w, QStringLiteral("01/01/2020"), QStringLiteral("31/01/2020"));
        EXPECT_FALSE(imprime(w));
        EXPECT_EQ(textos(), QStringLiteral("Não há dados para o Filtro informado. Verifique !"));

        executa(QStringLiteral("INSERT INTO EMPCONTFATURAMENTO (EMPCODIGO, FATDATAINICIAL, FATDATAFINAL, FATVALOR) "
                               "VALUES (23500, '2026-12-01T00:00:00', '2026-12-31T00:00:00', 231550)"));
        periodo(w, QStringLiteral("01/12/2026"), QStringLiteral("31/12/2026"));
        ASSERT_TRUE(imprime(w)) << textos().toStdString();
        EXPECT_EQ(variaveis.value(QStringLiteral("Periodo")), QStringLiteral("01/12/2026 a 31/12/2026"));
        const QString pdf = pdfTexto(ultimoPdf);
        EXPECT_TRUE(pdf.contains(QStringLiteral("Construtora Miraflores Ltda"))) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("01/12/2026"))) << pdf.toStdString();

        // The reload of the query module while the dialog exists.
        EXPECT_TRUE(TdmArqConsulta::TelaExiste(QStringLiteral("TfrmRelControleFaturamento")));
        TClientDataSet* ctl = dmArqConsulta->DataSet(QStringLiteral("cdsRelEmpTerceiros"));
        TClientDataSet* adic = dmArqConsulta->DataSet(QStringLiteral("cdsRelAdicionalTerceiros"));
        ctl->First();
        ctl->Next();
        ctl->First();
        EXPECT_TRUE(adic->Active());
        EXPECT_EQ(parametro(adic, "EMPCODIGO").toInt(), ctl->FieldByName(QStringLiteral("EMPCODIGO"))->AsInteger());
        EXPECT_EQ(parametro(adic, "DATAINICIAL").toDate(), QDate(2026, 12, 1));
        fecha(w);
    });
    QTest::qWait(0);
    EXPECT_FALSE(TdmArqConsulta::TelaExiste(QStringLiteral("TfrmRelControleFaturamento")));
}

// The walk-in preview: the export and the one-off invoice filed and imported
// through the billing import the documents subsystem calls by contract.
TEST_F(Faturamento, PreviaDasAvulsasFaturaArquivadaEExportada)
{
    ASSERT_TRUE(qv::contratos::Disponivel<qv::contratos::financeiro::ExportarParaFinanceiro>());
    abreTela("dxbtnAvulsaPreviaFaturamento", "frmPreparacaoFaturamento", [&](QWidget* w) {
        TfrmPreparacaoFaturamento* f = previa(w);
        ASSERT_NE(f, nullptr);
        pesquisaDezembro(w);
        EXPECT_EQ(parametro(f->Previa(), "TPEEMPRESA").toInt(), 2);
        auto* g = acha<qv::ui::TDBGrid>(w, "grdPrevia");
        clica(acha<QAbstractButton>(w, "chkInserir"));
        caixas.clear();
        caixas.answer(qv::Yes);
        clicaCelula(g, linha(g, 23502), g->ColumnCount() - 1);
        EXPECT_EQ(variaveis.value(QStringLiteral("TotalGeral")), QStringLiteral("67,00"));

        marca(g, linha(g, 23502));
        caixas.clear();
        caixas.answer(qv::Yes);
        clica(acha<QAbstractButton>(w, "btnOpeGerarFaturamento"));
        fecha(w);
    });
    const qint64 fat
        = banco(QStringLiteral("SELECT MAX(FATCODIGO) FROM FATFINANCEIRO WHERE EMPCODIGO = 23502 AND FATTIPO = 1"))
              .toLongLong();
    ASSERT_GT(fat, 0);
    EXPECT_EQ(banco(QStringLiteral("SELECT group_concat(ITENUMERO || ':' || ITEDESCRICAO, '|') FROM "
                                   "(SELECT * FROM DETFATFINANCEIRO WHERE FATCODIGO = ? ORDER BY rowid)"),
                  {fat})
                  .toString(),
        QStringLiteral("100:Taxa de coleta|101:Audiometria Tonal"));
    EXPECT_EQ(
        banco(QStringLiteral("SELECT FATVALOR FROM EMPCONTFATURAMENTO WHERE EMPCODIGO = 23502")).toLongLong(), 6700);
    EXPECT_EQ(banco(QStringLiteral("SELECT FATLIQUIDO FROM FATFINANCEIRO WHERE EMPCODIGO = 23502 AND FATTIPO = 2"))
                  .toLongLong(),
        6700);
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FATFINANCEIROITEM i JOIN FATFINANCEIRO f ON f.FATCODIGO = "
                                   "i.FATCODIGO WHERE f.EMPCODIGO = 23502 AND f.FATTIPO = 2"))
                  .toInt(),
        2);
}
