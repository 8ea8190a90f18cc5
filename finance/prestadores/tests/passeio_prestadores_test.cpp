// Paying the outside service providers and the partners as their users meet
// it: the provider billing report from the clinical menu (codes typed, the
// company chosen and cleared, the groupings and filters, the PDF read back)
// and into a stream, the provider billing preview (the search's parameters,
// the billed row painted, the row's report, "Gerar" and "Gerar e Adicionar
// Anexos" with files added and removed and the dialog cancelled), and the
// partner billing (both partner lists, the summary, a payable of the current
// row, a billed row refused, a refusal of the server); what the stand-in
// stored read back from its database and its file store.
#include "core/datamodules/ArqConsulta.h"
#include "core/session/sessao.h"
#include "core/testing/passeio.h"
#include "documents/tests/passeiorelatorios.h"
#include "finance/prestadores/anexo.h"
#include "finance/prestadores/parceirofaturamento.h"
#include "finance/prestadores/preparacaoprestador.h"
#include "finance/prestadores/relproffaturamento.h"
#include "finance/subsistema.h"
#include "platform/data/dataset.h"
#include "platform/sys/clock.h"
#include "platform/sys/desktop/desktop.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qvtest;
using qv::data::TClientDataSet;

// GoogleTest finds this by the argument's type, so it has to stand in QString's own namespace, the
// global one, and not in the unnamed one below. With it a failed comparison prints readable text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A desktop that does nothing: opening a document or starting a program is reported as done, there
// is no default printer, and picking a folder gives an empty path. Tests can therefore run through
// such steps without starting anything on the machine.
class DesktopMudo : public qv::sys::Desktop {
public:
    bool openDocument(const QString&) override { return true; }
    bool startProgram(const QString&, const QStringList&, const QString&) override { return true; }
    QString defaultPrinterName() override { return {}; }
    QString pickFolder(const QString&, QWidget*) override { return {}; }
};

// Adds to the report fixture what paying providers needs: the finance subsystem, a file store in a
// temporary folder, the mute desktop, and helpers that work the grids and dialogs as a user would.
// Other helpers read the stored billings straight from the database, so a test can compare what
// the screen said with what was kept.
class Prestadores : public Relatorios {
public:
    // The static flag outlives the single test, so the finance subsystem is registered once per
    // process however many tests run. The base registers its own part first.
    void Registra() override
    {
        Relatorios::Registra();
        static bool feito = false;
        if (!feito)
            qv::finance::RegistraSubsistema();
        feito = true;
    }
    // The server's file store is pointed at the fixture's folder, the same one baixa reads from.
    // Both must keep using armazenamento.
    void Configura(qv::appserver::Config& c) override
    {
        Relatorios::Configura(c);
        c.fileStoreDir = armazenamento.path();
    }
    // The store's folder is checked before the base sets anything up, and the mute desktop is put
    // in place after it. TearDown undoes this in the opposite order.
    void SetUp() override
    {
        ASSERT_TRUE(armazenamento.isValid());
        Relatorios::SetUp();
        desktop = std::make_unique<qv::sys::ScopedDesktop>(mudo);
    }
    void TearDown() override
    {
        desktop.reset();
        Relatorios::TearDown();
    }
    // The statement runs under the server's own database mutex, so it cannot fall in the middle of
    // work that holds the same lock.
    void executa(const QString& sql, const QVariantList& v = {})
    {
        std::lock_guard<std::recursive_mutex> trava(app->dbMutex());
        app->db().exec(sql, v);
    }
    // The category the provider and partner payables are filed under (code 2,
    // fixed by the screens), a demo row: taken away to see the server's refusal
    // and put back.
    void semCategoriaDosPrestadores() { executa(QStringLiteral("DELETE FROM FINCATEGORIA WHERE CATCODIGO = 2")); }
    // The row goes back with code 2 and customer 1, the pair the provider test checks before it
    // deletes the row.
    void categoriaDosPrestadores()
    {
        executa(QStringLiteral("INSERT INTO FINCATEGORIA (CATCODIGO, CLICODIGO, NUCCODIGO, CATPAI, CATDESCRICAO) "
                               "VALUES (2, 1, 0, 22502, 'Pagamento de Prestadores')"));
    }
    // Reads the value the dataset holds for a parameter, which shows what a screen asked for and
    // not merely which rows came back.
    static QVariant parametro(TClientDataSet* ds, const char* nome)
    {
        return ds->Params().ParamByName(QLatin1String(nome)).Value;
    }
    // The month in which the tests expect the demo attendances. The field names are those of the
    // billing screens; the report's own form is filled with periodo instead.
    static void outubro(QWidget* w)
    {
        data(w, "dtpInicial", QStringLiteral("01/10/2026"));
        data(w, "dtpFinal", QStringLiteral("31/10/2026"));
    }
    // Gives the first row whose field has the value, or -1 when there is none. Row numbers go
    // stale when the list is searched again, so look them up anew after that.
    static int linha(qv::ui::TDBGrid* g, const char* campo, int valor)
    {
        for (int r = 0; r < g->model()->rowCount(); ++r)
            if (g->Valor(r, QLatin1String(campo)).toInt() == valor)
                return r;
        return -1;
    }
    // The cell is clicked at the middle of its painted rectangle. A row of -1 is recorded as a
    // failure and nothing is clicked, but the assertion leaves just this helper and the calling
    // test goes on.
    static void clicaCelula(qv::ui::TDBGrid* g, int row, int column)
    {
        ASSERT_GE(row, 0);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, column)).center());
    }
    // The style is asked where it draws the check box in column 0, since a click elsewhere in the
    // cell may not tick it. Without the check indicator feature in the option the style would
    // reserve no place for it. The click toggles: a second call on the same row takes the tick
    // away.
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
    // The totals of a list by its code field.
    static QMap<int, double> totais(TClientDataSet* ds, const char* codigo)
    {
        QMap<int, double> t;
        // The walk moves the dataset's current row, so it ends back on the first one. If a code
        // came twice, the later total would replace the earlier.
        for (ds->First(); !ds->Eof(); ds->Next())
            t.insert(ds->FieldByName(QLatin1String(codigo))->AsInteger(),
                ds->FieldByName(QStringLiteral("TOTALEXAME"))->AsFloat());
        ds->First();
        return t;
    }
    // The billed records of a billing, "TABELA:chave:cents" in key order.
    QString itens(qint64 fatura)
    {
        // The rows are sorted in the inner select because the outer one folds them into a single
        // value. Amounts are whole cents: an exam of 35,00 ends in ":3500". A billing without
        // items gives an empty text.
        return banco(
            QStringLiteral("SELECT group_concat(FAIORIGEM || ':' || FAICHAVE1 || ':' || FAIVALOR, ' ') FROM "
                           "(SELECT * FROM FATFINANCEIROITEM WHERE FATCODIGO = ? ORDER BY FAIORIGEM, FAICHAVE1)"),
            {fatura})
            .toString();
    }
    qint64 faturaDe(int prestador)
    {
        // The newest billing of the provider is the one with the highest code. With none, MAX is
        // null and the result is 0, which is why callers assert that it is above 0.
        return banco(QStringLiteral("SELECT MAX(FATCODIGO) FROM FATFINANCEIRO WHERE PROCODIGO = ? AND FATORIGEM = 'P'"),
            {prestador})
            .toLongLong();
    }
    QString coluna(qint64 fatura, const char* nome)
    {
        // The name is placed in the SQL text because a column cannot be a bound value; this also
        // lets callers pass an expression such as substr(FATDATAVENCIMENTO, 1, 10). The billing
        // code itself is bound.
        return banco(
            QStringLiteral("SELECT %1 FROM FATFINANCEIRO WHERE FATCODIGO = ?").arg(QLatin1String(nome)), {fatura})
            .toString();
    }
    // The billing's stored files, in storing order.
    QStringList anexos(qint64 fatura)
    {
        // The names are joined with a bar and split again, so a name holding a bar would come out
        // as two. Skipping empty parts makes a billing without files an empty list and not a list
        // with one empty name.
        return banco(QStringLiteral("SELECT group_concat(ARQNOME, '|') FROM (SELECT ARQNOME FROM NUCARQUIVO WHERE "
                                    "ARQTABELA = 'ADMFATURAMENTO' AND ARQCHAVE1 = ? ORDER BY ARQCODIGO)"),
            {fatura})
            .toString()
            .split(QLatin1Char('|'), Qt::SkipEmptyParts);
    }
    // A stored file of the billing read back from the stand-in's file store
    // (the object named by its GUID).
    QByteArray baixa(qint64 fatura, const QString& nome)
    {
        const QString guid = banco(QStringLiteral("SELECT ARQGUID FROM NUCARQUIVO WHERE ARQTABELA = 'ADMFATURAMENTO' "
                                                  "AND ARQCHAVE1 = ? AND ARQNOME = ?"),
            {fatura, nome})
                                 .toString();
        EXPECT_FALSE(guid.isEmpty()) << nome.toStdString();
        // The object's file name is the GUID in lower case without braces: "{AB-12}" is looked for
        // as "ab-12".
        QString chave = guid.trimmed().toLower();
        chave.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
        QFile f(QDir(armazenamento.path()).filePath(chave));
        // An empty key would make the path the store folder itself, so it returns empty bytes, as
        // does a file that cannot be opened.
        if (chave.isEmpty() || !f.open(QIODevice::ReadOnly))
            return {};
        return f.readAll();
    }
    static QString pdf(const QString& arquivo) { return pdfTexto(arquivo); }
    // The last preview's PDF kept under a name of its own, to be looked at.
    void guarda(const QString& nome) const
    {
        const QString destino = qv::testing::outputFile(QStringLiteral("finance"), nome + QStringLiteral(".pdf"));
        // QFile::copy does not overwrite, so the copy of an earlier run has to go first.
        QFile::remove(destino);
        QFile::copy(ultimoPdf, destino);
    }
    // A PDF of its own for the attachment dialog.
    QString arquivoPdf(const QString& nome, const QByteArray& conteudo)
    {
        // The content need not be a complete PDF; it is compared byte for byte after the upload.
        // The file is closed when the helper returns, before a dialog reads it.
        const QString caminho = QDir(arquivos.path()).filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return caminho;
    }
    // The open dialog of "Adicionar" answered with a path.
    static void respondeAbrir(const QString& caminho)
    {
        // The answer is registered before the dialog exists, because the click that opens it
        // blocks until it closes. The path is captured by value since the handler runs after this
        // function has returned.
        QuandoModal(QStringLiteral("dlgAbrirAnexo"), [caminho](QWidget* d) {
            auto* dlg = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(dlg, nullptr);
            // This is the name Qt gives the edit box inside its own file dialog, so the lookup
            // works with that dialog and not with a native one.
            auto* nome = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(nome, nullptr);
            digita(nome, caminho);
            QTest::keyClick(nome, Qt::Key_Return);
        });
    }
    static void adiciona(QWidget* dlg, const QString& caminho)
    {
        // The order matters: with the click first, the dialog would open with nobody to answer it.
        respondeAbrir(caminho);
        clica(acha<QAbstractButton>(dlg, "btnAdicionar"));
    }
    static void fotoDe(QWidget* w, const QString& nome)
    {
        w->grab().save(
            qv::testing::outputDir(QStringLiteral("finance")) + QLatin1Char('/') + nome + QStringLiteral(".png"));
    }

    // Two folders are kept apart: this one is the server's store, and arquivos holds the files a
    // user picks from.
    QTemporaryDir armazenamento;
    QTemporaryDir arquivos;
    // Declared before desktop, so it is destroyed after the object that was given it.
    DesktopMudo mudo;
    std::unique_ptr<qv::sys::ScopedDesktop> desktop;
};

} // namespace

// The report from the clinical menu: the summary page only; codes typed that
// do not exist told; a company chosen by its code and cleared with Backspace
// (all companies again); the three groupings, the filters, the approval and
// audiometry choices and both dates as the totals and the PDF show them.
TEST_F(Prestadores, RelatorioDeFaturamentoDePrestadoresPeloMenu)
{
    // The screen is worked inside the callback, and the steps build on each other: provider,
    // company and period stay as earlier steps left them. Choices tried further down are put back
    // before the next one, so that each total shows the effect of one choice.
    abreTela("dxbtnExaRealizadoPrest", "frmProfFaturamento", [&](QWidget* w) {
        auto* f = qobject_cast<TfrmProfFaturamento*>(w);
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(f->bRelDetalhado);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Relatório de Faturamento de Prestadores"));
        EXPECT_EQ(f->edtDataInicial->Date(), qv::sys::Clock::today());

        // The list of message boxes is emptied before a step that should speak, so textos() holds
        // that step's messages alone.
        caixas.clear();
        // With no provider Imprimir returns before it opens a dataset, so there is a message and
        // no preview.
        EXPECT_FALSE(imprime(w));
        EXPECT_EQ(textos(), QStringLiteral("Profissional Inválido!"));

        caixas.clear();
        digita(f->prestador->edtProCodigo, QStringLiteral("99999"));
        tecla(Qt::Key_Return);
        EXPECT_EQ(textos(), QStringLiteral("Profissinal não encontrado"));
        // An unknown code must leave no provider chosen, not the digits that were typed.
        EXPECT_EQ(f->prestador->Codigo(), 0);
        digita(f->prestador->edtProCodigo, QStringLiteral("30000"));
        tecla(Qt::Key_Return);
        EXPECT_EQ(f->prestador->edtPrestador->text(), QStringLiteral("Audiomed Diagnósticos Ocupacionais Ltda"));
        EXPECT_EQ(f->prestador->Codigo(), 30000);

        caixas.clear();
        digita(f->empresa->edtEmpCodigo, QStringLiteral("99999"));
        tecla(Qt::Key_Return);
        EXPECT_EQ(textos(), QStringLiteral("Código de Empresa inválida"));
        digita(f->empresa->edtEmpCodigo, QStringLiteral("30001"));
        tecla(Qt::Key_Return);
        EXPECT_EQ(f->empresa->Codigo(), 30001);
        EXPECT_EQ(f->empresa->edtEmpresa->text(), QStringLiteral("Supermercados Vale Verde S/A"));
        periodo(w, QStringLiteral("01/10/2026"), QStringLiteral("31/10/2026"));
        // The second button is "Realização", index 1, and reaches the query as TIPODATA 2, which
        // is checked further down.
        clica(f->rgTipoData->Button(1));

        // One company: its exams only.
        ASSERT_TRUE(imprime(w)) << textos().toStdString();
        // The shared dataset object is the one the report reopens at each print, so this pointer
        // shows the latest parameters throughout the test.
        TClientDataSet* linhas = dmArqConsulta->DataSet(QStringLiteral("cdsProfFaturamento"));
        EXPECT_EQ(parametro(linhas, "TIPOPARAMETRO1").toInt(), 2);
        EXPECT_EQ(parametro(linhas, "EMPCODIGO").toInt(), 30001);
        EXPECT_EQ(
            variaveis.value(QStringLiteral("TotalGeral")), QStringLiteral("R$ 200,00")); // 50,00 + 150,00 additionals

        // Cleared with Backspace: every company again.
        foca(f->empresa->edtEmpCodigo);
        tecla(Qt::Key_Backspace);
        // Clearing the code has to clear the company's name too, and the next print must send type
        // 1 with code 0.
        EXPECT_EQ(f->empresa->Codigo(), 0);
        EXPECT_TRUE(f->empresa->edtEmpresa->text().isEmpty());
        fotoDe(w, QStringLiteral("frmProfFaturamento"));
        ASSERT_TRUE(imprime(w));
        EXPECT_EQ(parametro(linhas, "TIPOPARAMETRO1").toInt(), 1);
        EXPECT_EQ(parametro(linhas, "EMPCODIGO").toInt(), 0);
        EXPECT_EQ(parametro(linhas, "TIPODATA").toInt(), 2);
        EXPECT_EQ(parametro(linhas, "STATUS").toInt(), 1);
        // 178,50 of exams (45,00 + 45,00 + 50,00 + 38,50) plus 150,00 of additionals gives 328,50.
        EXPECT_EQ(variaveis.value(QStringLiteral("TotalGeral")), QStringLiteral("R$ 328,50"));
        EXPECT_EQ(variaveis.value(QStringLiteral("Prestador")),
            QStringLiteral("30000 - Audiomed Diagnósticos Ocupacionais Ltda"));
        EXPECT_EQ(variaveis.value(QStringLiteral("Periodo")), QStringLiteral("01/10/2026 a 31/10/2026"));
        EXPECT_EQ(variaveis.value(QStringLiteral("TipoRel")), QStringLiteral("Data"));
        EXPECT_EQ(variaveis.value(QStringLiteral("Usuario")), QStringLiteral("Sr(a). ") + Sessao.UsuNome);
        // The menu opens the report without its detailed page. The page must be missing from the
        // prepared pages, and its heading from the PDF text below.
        EXPECT_FALSE(paginas.contains(QStringLiteral("pgFatProfDetalhado")));
        QString texto = pdf(ultimoPdf);
        guarda(QStringLiteral("ProfFaturamentoResumo"));
        for (const char* s : {"Relatório de Faturamento de Prestadores", "Audiomed Diagnósticos Ocupacionais Ltda",
                 "01/10/2026 a 31/10/2026", "Total Geral: R$ 328,50", "Amanda Ferreira Lopes", "Camila Duarte Rocha",
                 "Data: 05/10/2026"})
            EXPECT_TRUE(texto.contains(QString::fromUtf8(s))) << s << "\n" << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("Detalhamento")));
        EXPECT_FALSE(texto.contains(QStringLiteral("Diego Martins"))) << "a referral not performed";

        // By exam, by employee.
        clica(f->rgAgrupa->Button(1));
        // Grouping changes the order and TipoRel; the choices sent to the queries stay the same.
        ASSERT_TRUE(imprime(w));
        EXPECT_EQ(variaveis.value(QStringLiteral("TipoRel")), QStringLiteral("Exame"));
        EXPECT_TRUE(pdf(ultimoPdf).contains(QStringLiteral("Exame: Audiometria Tonal")));
        guarda(QStringLiteral("ProfFaturamentoPorExame"));
        clica(f->rgAgrupa->Button(2));
        ASSERT_TRUE(imprime(w));
        // The variable's value has no accent while the printed heading has one, so the two texts
        // are checked separately.
        EXPECT_EQ(variaveis.value(QStringLiteral("TipoRel")), QStringLiteral("Funcionario"));
        EXPECT_TRUE(pdf(ultimoPdf).contains(QStringLiteral("Funcionário: Bruno Carvalho Nunes")));
        clica(f->rgAgrupa->Button(0));

        // Internal attendances: the list filtered here, the detail on the server.
        clica(f->rgTipoFiltro->Button(1));
        ASSERT_TRUE(imprime(w));
        TClientDataSet* det = dmArqConsulta->DataSet(QStringLiteral("cdsProfFaturamentoDet"));
        EXPECT_EQ(parametro(det, "TIPOPARAMETRO2").toInt(), 1);
        EXPECT_EQ(variaveis.value(QStringLiteral("Filtro")), QStringLiteral("Interno"));
        // The filter moves the exams alone: 128,50 internal plus 150,00 of additionals here, and
        // 50,00 external plus the same 150,00 further down. The two exam parts add up to the
        // unfiltered 178,50.
        EXPECT_EQ(variaveis.value(QStringLiteral("TotalGeral")), QStringLiteral("R$ 278,50"));
        texto = pdf(ultimoPdf);
        EXPECT_FALSE(texto.contains(QStringLiteral("Camila Duarte Rocha"))) << "an external attendance";
        EXPECT_FALSE(linhas->Filtered()) << "the list's filter is the report's own";
        clica(f->rgTipoFiltro->Button(2));
        ASSERT_TRUE(imprime(w));
        EXPECT_EQ(variaveis.value(QStringLiteral("TotalGeral")), QStringLiteral("R$ 200,00"));
        clica(f->rgTipoFiltro->Button(0));

        // Approved only; audiometries with their chart; by registration date.
        clica(acha<QAbstractButton>(w, "chkExameAprovado"));
        ASSERT_TRUE(imprime(w));
        EXPECT_EQ(parametro(linhas, "STATUS").toInt(), 2);
        EXPECT_EQ(variaveis.value(QStringLiteral("TotalGeral")), QStringLiteral("R$ 245,00"));
        // The box is emptied before the next one is ticked, so approval and audiometry are not
        // tried together.
        clica(acha<QAbstractButton>(w, "chkExameAprovado"));
        clica(acha<QAbstractButton>(w, "chkAudiometria"));
        ASSERT_TRUE(imprime(w));
        EXPECT_EQ(parametro(linhas, "TIPOPARAMETRO").toInt(), 2);
        EXPECT_EQ(variaveis.value(QStringLiteral("TotalGeral")), QStringLiteral("R$ 283,50"));
        clica(acha<QAbstractButton>(w, "chkAudiometria"));
        clica(f->rgTipoData->Button(0));
        ASSERT_TRUE(imprime(w));
        EXPECT_EQ(parametro(linhas, "TIPODATA").toInt(), 1);
        // By registration date 128,50 of exams falls in the month, against 178,50 by date
        // performed; the additionals of 150,00 are in both totals.
        EXPECT_EQ(variaveis.value(QStringLiteral("TotalGeral")), QStringLiteral("R$ 278,50"));
        fecha(w);
    });
}

// GerarRelatorio: the detailed report of a provider written into a stream.
TEST_F(Prestadores, RelatorioDoPrestadorEmStream)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // A marker text shows that the output argument comes back as it went in.
    QString retorno = QStringLiteral("intocado");
    ASSERT_TRUE(TfrmProfFaturamento::GerarRelatorio(30000, QStringLiteral("Audiomed Diagnósticos Ocupacionais Ltda"),
        QStringLiteral("Audiomed"), QDate(2026, 10, 1), QDate(2026, 10, 31), false, false, 1, &buffer, retorno));
    EXPECT_EQ(retorno, QStringLiteral("intocado"));
    ASSERT_TRUE(buffer.data().startsWith("%PDF"));
    // The bytes are saved to a file because the text reader takes a path. The file is closed
    // before it is read, so the buffered bytes are on disk.
    const QString arquivo = qv::testing::outputFile(QStringLiteral("finance"), QStringLiteral("ProfFaturamento.pdf"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(buffer.data());
    f.close();
    const QString texto = pdf(arquivo);
    // Several of these texts belong to the detail, which proves that the stream version keeps the
    // page the menu version hides. The total is the menu's own, 328,50.
    for (const char* s :
        {"Faturamento de Prestadores - Detalhamento", "30000 - Audiomed Diagnósticos Ocupacionais Ltda",
            "Fantasia: Audiomed", "Deslocamento da unidade móvel", "Espirometria", "38,50", "Atendimento Externo",
            "Total dos adicionais: 150,00", "Total Geral: R$ 328,50", "Depósito em conta corrente"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(s))) << s << "\n" << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("Taxa de setembro"))) << "an additional of another month";
}

// The provider preview: the search's parameters, the totals, the billed row
// painted, the row's report; "Gerar" with nothing ticked or a zero total
// alone sends nothing; the attachment dialog cancelled at the third provider
// sends nothing; "Gerar" (due in 15 days) and "Gerar e Adicionar Anexos"
// (files added and removed, the report last, due in 10 days) stored as
// billings whose items add up, with the files downloadable.
TEST_F(Prestadores, PreviaDePrestadoresEPagamentos)
{
    // Today comes from the program's clock and is read once, so due dates and the document number
    // are compared with the same day.
    const QDate hoje = qv::sys::Clock::today();
    const QString mes = hoje.toString(QStringLiteral("MMyyyy"));
    const QString laudo = arquivoPdf(QStringLiteral("laudo-outubro.pdf"), QByteArray("%PDF-1.4 laudo\n"));
    const QString nota = arquivoPdf(QStringLiteral("nota-fiscal.pdf"), QByteArray("%PDF-1.4 nota\n"));
    const QString errado = arquivoPdf(QStringLiteral("outro.pdf"), QByteArray("%PDF-1.4 outro\n"));
    // The number of billings at the start. The steps that must store nothing are checked against
    // it, up to the first successful "Gerar".
    const int antes = banco(QStringLiteral("SELECT COUNT(*) FROM FATFINANCEIRO")).toInt();
    abreTela("dxbtnRelFatPrestadoresServico", "frmPrestadorPreparacaoFaturamento", [&](QWidget* w) {
        auto* f = qobject_cast<TfrmPrestadorPreparacaoFaturamento*>(w);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Prévia de Faturamento de Prestadores"));
        EXPECT_EQ(f->dtpInicial->Date(), hoje);
        EXPECT_EQ(f->dtpFinal->Date(), hoje);
        // An empty provider box carries -1, and that value is sent as PROCODIGO in the search
        // below. The report form uses 0 for no provider.
        EXPECT_EQ(qv::ui::Tag(f->bePrestador), -1);
        outubro(w);
        clica(f->rgTipoData->Button(1));
        clica(acha<QAbstractButton>(w, "btnPesquisar"));
        TClientDataSet* ds = f->Previa();
        for (const auto& [nome, valor] : std::initializer_list<std::pair<const char*, int>>{{"CLICODIGO", 1},
                 {"NUCCODIGO", 1}, {"TIPOPARAMETRO", 1}, {"TIPOPARAMETRO1", 1}, {"TIPOPARAMETRO2", 0},
                 {"TIPOPARAMETRO3", 1}, {"EMPCODIGO", 0}, {"PROCODIGO", -1}, {"TIPODATA", 2}, {"STATUS", 1}})
            EXPECT_EQ(parametro(ds, nome).toInt(), valor) << nome;
        EXPECT_EQ(parametro(ds, "DATAINICIAL").toDate(), QDate(2026, 10, 1));
        EXPECT_EQ(parametro(ds, "DATAFINAL").toDate(), QDate(2026, 10, 31));
        QMap<int, double> t = totais(ds, "PROCODIGO");
        // The preview and the report must agree: 328,50 is also the grand total the report prints
        // for this provider and month.
        EXPECT_DOUBLE_EQ(t.value(30000), 328.50);
        EXPECT_DOUBLE_EQ(t.value(30001), 87.00) << "its X-ray paid already";
        EXPECT_DOUBLE_EQ(t.value(30002), 0.0) << "an exam without a price";
        EXPECT_DOUBLE_EQ(t.value(30011), 35.00);
        auto* g = acha<qv::ui::TDBGrid>(w, "grdPrevia");
        const int pago = linha(g, "PROCODIGO", 30001), aberto = linha(g, "PROCODIGO", 30000);
        ASSERT_GE(pago, 0);
        ASSERT_GE(aberto, 0);
        // A billed row has the green background; an open one returns no colour at all, which reads
        // as an invalid QColor.
        EXPECT_EQ(
            g->model()->data(g->model()->index(pago, 1), Qt::BackgroundRole).value<QColor>(), QColor(200, 230, 201));
        EXPECT_FALSE(g->model()->data(g->model()->index(aberto, 1), Qt::BackgroundRole).value<QColor>().isValid());
        EXPECT_EQ(g->model()->data(g->model()->index(aberto, 6), Qt::DisplayRole).toString(), QStringLiteral("328,50"));
        fotoDe(w, QStringLiteral("frmPrestadorPreparacaoFaturamento"));

        // The row's report, prefilled and detailed.
        bool abriu = false;
        // The handler runs while the click further down is still waiting for the report to close.
        // It sets abriu, because a report that never opened would otherwise skip these checks
        // unnoticed.
        QuandoModal(QStringLiteral("frmProfFaturamento"), [&](QWidget* r) {
            abriu = true;
            auto* rel = qobject_cast<TfrmProfFaturamento*>(r);
            ASSERT_NE(rel, nullptr);
            EXPECT_TRUE(rel->bRelDetalhado);
            EXPECT_EQ(rel->prestador->edtProCodigo->text(), QStringLiteral("30000"));
            EXPECT_EQ(rel->prestador->Codigo(), 30000);
            EXPECT_EQ(rel->sFantasia, QStringLiteral("Audiomed"));
            EXPECT_EQ(rel->edtDataInicial->Date(), QDate(2026, 10, 1));
            EXPECT_EQ(rel->rgTipoData->ItemIndex(), 1);
            EXPECT_TRUE(imprime(r));
            EXPECT_TRUE(paginas.contains(QStringLiteral("pgFatProfDetalhado")));
            EXPECT_EQ(variaveis.value(QStringLiteral("TotalGeral")), QStringLiteral("R$ 328,50"));
            fecha(r);
        });
        // The report opens from the column before the last one, counted from the right. Adding or
        // moving columns at the end of the grid would make this click hit another cell.
        clicaCelula(g, aberto, g->ColumnCount() - 2);
        EXPECT_TRUE(abriu);

        // Nothing ticked; a zero total alone: nothing sent, nothing told.
        caixas.clear();
        clicaMenu(f->btnOpeGerarFaturamento, QStringLiteral("Gerar"));
        // Ticks the provider whose total is 0,00; the second call after the check unticks it, so
        // it does not join the next run.
        marca(g, linha(g, "PROCODIGO", 30002));
        clicaMenu(f->btnOpeGerarFaturamento, QStringLiteral("Gerar"));
        EXPECT_EQ(caixas.count(), 0) << textos().toStdString();
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FATFINANCEIRO")).toInt(), antes);
        marca(g, linha(g, "PROCODIGO", 30002));

        // Three ticked, the dialog cancelled at the third: nothing sent.
        marca(g, linha(g, "PROCODIGO", 30000));
        marca(g, linha(g, "PROCODIGO", 30001));
        marca(g, linha(g, "PROCODIGO", 30011));
        int dialogos = 0;
        // The handler answers one dialog and first registers itself for the next, since the
        // following dialog opens in the same run. Dialogs 1 and 2 are saved, the third is
        // cancelled. It is a std::function so that it can call itself.
        std::function<void()> proximo = [&] {
            QuandoModal(QStringLiteral("frmPrestadorPreparacaoFaturamentoAnexo"), [&](QWidget* d) {
                ++dialogos;
                if (dialogos < 3) {
                    proximo();
                    clica(acha<QAbstractButton>(d, "btnGravar"));
                } else {
                    clica(acha<QAbstractButton>(d, "btnCancelar"));
                }
            });
        };
        proximo();
        caixas.clear();
        clicaMenu(f->btnOpeGerarFaturamento, QStringLiteral("Gerar e Adicionar Anexos"));
        EXPECT_EQ(dialogos, 3);
        EXPECT_EQ(textos(), QStringLiteral("Operação cancelada!"));
        EXPECT_EQ(caixas.last().caption, QStringLiteral("Atenção"));
        // Providers one and two were already confirmed when the third was cancelled, yet the count
        // has not moved: the run stores nothing until its last dialog is accepted.
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FATFINANCEIRO")).toInt(), antes);
        EXPECT_FALSE(ds->Filtered()) << "the run's filter removed";

        // "Gerar" for the network alone: due in 15 days, no files. The
        // payables go to category 2, the demo customer's: without it the
        // server's refusal shown, nothing stored, the ticks kept.
        marca(g, linha(g, "PROCODIGO", 30000));
        // marca toggles, and the cancelled run kept its ticks, so these calls untick 30000 and
        // 30001 and leave 30011 as the one provider to bill.
        marca(g, linha(g, "PROCODIGO", 30001));
        EXPECT_EQ(banco(QStringLiteral("SELECT CLICODIGO FROM FINCATEGORIA WHERE CATCODIGO = 2")).toInt(), 1);
        semCategoriaDosPrestadores();
        caixas.clear();
        clicaMenu(f->btnOpeGerarFaturamento, QStringLiteral("Gerar"));
        EXPECT_TRUE(textos().contains(QStringLiteral("categoria 2 não encontrada"))) << textos().toStdString();
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FATFINANCEIRO")).toInt(), antes);
        // With the category back, the same button is pressed again without ticking anything, which
        // proves that the refusal kept the selection.
        categoriaDosPrestadores();
        caixas.clear();
        clicaMenu(f->btnOpeGerarFaturamento, QStringLiteral("Gerar"));
        EXPECT_EQ(textos(), QStringLiteral("1 documento provisório gerado no financeiro."));
        const qint64 rede = faturaDe(30011);
        ASSERT_GT(rede, 0);
        // Amounts are stored as whole cents: the preview's 35,00 becomes 3500.
        EXPECT_EQ(coluna(rede, "FATLIQUIDO").toLongLong(), 3500);
        // The first ten characters of the stored date are its day part, so it compares with an ISO
        // date whatever follows.
        EXPECT_EQ(coluna(rede, "substr(FATDATAVENCIMENTO, 1, 10)"), hoje.addDays(15).toString(Qt::ISODate));
        // The document number is the prefix and the current month, not the billed one: a run in
        // November 2026 gives PFAT112026.
        EXPECT_EQ(coluna(rede, "FATDOCUMENTO"), QStringLiteral("PFAT") + mes);
        EXPECT_EQ(coluna(rede, "FATTIPO").toInt(), 1);
        EXPECT_EQ(coluna(rede, "NUCCODIGO").toInt(), 1);
        EXPECT_EQ(itens(rede), QStringLiteral("FUNEXAMECOMPLEMENTAR:30012:3500"));
        EXPECT_TRUE(anexos(rede).isEmpty());
        // The list searched again: the network billed, nothing left to pay.
        const int redeLinha = linha(g, "PROCODIGO", 30011);
        // The row is looked up again because the run reloads the list, and earlier row numbers no
        // longer count.
        ASSERT_GE(redeLinha, 0);
        EXPECT_GT(g->Valor(redeLinha, QStringLiteral("FATCODIGO")).toInt(), 0);
        EXPECT_DOUBLE_EQ(g->Valor(redeLinha, QStringLiteral("TOTALEXAME")).toDouble(), 0.0);

        // With attachments: two files added, a third added and removed, the
        // report kept; the second provider without files or report.
        marca(g, linha(g, "PROCODIGO", 30000));
        marca(g, linha(g, "PROCODIGO", 30001));
        dialogos = 0;
        // Two dialogs will open in one run. The second handler is registered inside the first,
        // just before its save button is clicked, because that click is what lets the second
        // dialog appear.
        QuandoModal(QStringLiteral("frmPrestadorPreparacaoFaturamentoAnexo"), [&](QWidget* d) {
            ++dialogos;
            auto* dlg = qobject_cast<TfrmPrestadorPreparacaoFaturamentoAnexo*>(d);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Faturamento de Prestador - Anexar arquivos"));
            EXPECT_EQ(dlg->lblName->text(), QStringLiteral("Audiomed Diagnósticos Ocupacionais Ltda"));
            EXPECT_EQ(dlg->lblValor->text(), QStringLiteral("R$ 328,50"));
            EXPECT_EQ(dlg->edtVencimento->Date(), hoje.addDays(10));
            EXPECT_TRUE(dlg->chkAnexaRelatorio->isChecked());
            // The unwanted file is added in the middle. Removing index 1 must therefore leave the
            // first file in place and move the third one up to index 1.
            adiciona(d, laudo);
            adiciona(d, errado);
            adiciona(d, nota);
            ASSERT_EQ(dlg->lstArquivo->count(), 3);
            // Remove with nothing selected: nothing.
            dlg->lstArquivo->clearSelection();
            clica(acha<QAbstractButton>(d, "btnRemover"));
            EXPECT_EQ(dlg->lstArquivo->count(), 3);
            QListWidgetItem* item = dlg->lstArquivo->item(1);
            // The item is selected with a real click in the list, as the remove button works on
            // the selection.
            QTest::mouseClick(
                dlg->lstArquivo->viewport(), Qt::LeftButton, {}, dlg->lstArquivo->visualItemRect(item).center());
            clica(acha<QAbstractButton>(d, "btnRemover"));
            ASSERT_EQ(dlg->lstArquivo->count(), 2);
            EXPECT_EQ(dlg->lstArquivo->item(1)->text(), nota);
            fotoDe(d, QStringLiteral("frmPrestadorPreparacaoFaturamentoAnexo"));
            // A blank due date is refused and the dialog stays.
            caixas.clear();
            // The list of files must survive the refused save: the same dialog is then given a
            // date, typed as digits without separators, and saved.
            digita(dlg->edtVencimento, QString());
            clica(acha<QAbstractButton>(d, "btnGravar"));
            EXPECT_EQ(textos(), QStringLiteral("Data de Vencimento inválida"));
            EXPECT_TRUE(d->isVisible());
            caixas.clear();
            digita(dlg->edtVencimento, hoje.addDays(10).toString(QStringLiteral("ddMMyyyy")));
            QuandoModal(QStringLiteral("frmPrestadorPreparacaoFaturamentoAnexo"), [&](QWidget* d2) {
                ++dialogos;
                auto* dlg2 = qobject_cast<TfrmPrestadorPreparacaoFaturamentoAnexo*>(d2);
                ASSERT_NE(dlg2, nullptr);
                EXPECT_EQ(dlg2->lblName->text(), QStringLiteral("Vitalab Medicina Diagnóstica Ltda"));
                // The box starts ticked, as the first dialog showed, so this click leaves the
                // report out for the second provider.
                clica(acha<QAbstractButton>(d2, "chkAnexaRelatorio"));
                clica(acha<QAbstractButton>(d2, "btnGravar"));
            });
            clica(acha<QAbstractButton>(d, "btnGravar"));
        });
        caixas.clear();
        clicaMenu(f->btnOpeGerarFaturamento, QStringLiteral("Gerar e Adicionar Anexos"));
        // One dialog per ticked provider, and the message counts two documents.
        EXPECT_EQ(dialogos, 2);
        EXPECT_EQ(textos(), QStringLiteral("2 documentos provisórios gerados no financeiro."))
            << textos().toStdString();
        fecha(w);
    });

    // The screen is closed by now; what follows is read from the database and the file store
    // alone.
    const qint64 audiomed = faturaDe(30000);
    ASSERT_GT(audiomed, 0);
    EXPECT_EQ(coluna(audiomed, "FATLIQUIDO").toLongLong(), 32850);
    // The billing's net value must equal the sum of its items: 4500 + 4500 + 5000 + 3850 + 15000 =
    // 32850 cents. The additional is an item like the exams, under its own table name.
    EXPECT_EQ(banco(QStringLiteral("SELECT SUM(FAIVALOR) FROM FATFINANCEIROITEM WHERE FATCODIGO = ?"), {audiomed})
                  .toLongLong(),
        32850);
    EXPECT_EQ(itens(audiomed),
        QStringLiteral(
            "FUNEXAMECOMPLEMENTAR:30000:4500 FUNEXAMECOMPLEMENTAR:30001:4500 FUNEXAMECOMPLEMENTAR:30002:5000 "
            "FUNEXAMECOMPLEMENTAR:30003:3850 PROFATADICIONALNUC:30000:15000"));
    EXPECT_EQ(coluna(audiomed, "substr(FATDATAVENCIMENTO, 1, 10)"), hoje.addDays(10).toString(Qt::ISODate));
    EXPECT_EQ(coluna(audiomed, "CCUCODIGO").toInt(), 22501);
    EXPECT_EQ(coluna(audiomed, "CP_CODIGO").toInt(), 22501);
    EXPECT_EQ(coluna(audiomed, "CATCODIGO").toInt(), 2);
    EXPECT_EQ(coluna(audiomed, "substr(FATDATAINICIO, 1, 10)"), QStringLiteral("2026-10-01"));
    EXPECT_EQ(coluna(audiomed, "FATOBSERVACAO"),
        QStringLiteral("Título gerado em ") + hoje.toString(QStringLiteral("dd/MM/yyyy"))
            + QStringLiteral(" através do processo de faturamento"));
    // The two files come in the order they were added and the generated report last. The removed
    // file must not appear.
    EXPECT_EQ(anexos(audiomed),
        (QStringList{QStringLiteral("laudo-outubro.pdf"), QStringLiteral("nota-fiscal.pdf"),
            QStringLiteral("Rel. Faturamento Prestador.pdf")}));
    EXPECT_EQ(baixa(audiomed, QStringLiteral("nota-fiscal.pdf")), QByteArray("%PDF-1.4 nota\n"));
    // The report stored beside the user's files has to be a real PDF with the same grand total, so
    // it is fetched, saved and read as text.
    const QByteArray relatorio = baixa(audiomed, QStringLiteral("Rel. Faturamento Prestador.pdf"));
    ASSERT_TRUE(relatorio.startsWith("%PDF"));
    const QString anexado
        = qv::testing::outputFile(QStringLiteral("finance"), QStringLiteral("RelFaturamentoPrestador.pdf"));
    QFile fa(anexado);
    ASSERT_TRUE(fa.open(QIODevice::WriteOnly));
    fa.write(relatorio);
    fa.close();
    EXPECT_TRUE(pdf(anexado).contains(QStringLiteral("Total Geral: R$ 328,50")));

    const qint64 vitalab = faturaDe(30001);
    // The demo already holds a billing for this provider, so a code above 0 would prove nothing;
    // it has to be higher than the existing one.
    ASSERT_GT(vitalab, 30000) << "a new billing beside the one of the demo";
    EXPECT_EQ(coluna(vitalab, "FATLIQUIDO").toLongLong(), 8700);
    // 6500 + 2200 = 8700 cents, the 87,00 of the preview. The exam paid earlier is not among the
    // items.
    EXPECT_EQ(itens(vitalab), QStringLiteral("FUNEXAMECLINICO:30000:6500 FUNEXAMECOMPLEMENTAR:30005:2200"));
    EXPECT_TRUE(anexos(vitalab).isEmpty());
    // The provider's codes as they are: none.
    EXPECT_TRUE(banco(QStringLiteral("SELECT CCUCODIGO FROM FATFINANCEIRO WHERE FATCODIGO = ?"), {vitalab}).isNull());
}

// A file above the limit is refused by the dialog, with the limit told.
TEST_F(Prestadores, AnexoAcimaDoLimiteRecusado)
{
    const QString grande = QDir(arquivos.path()).filePath(QStringLiteral("grande.pdf"));
    QFile f(grande);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Resizing gives the file its length without writing ten megabytes. One byte above the limit
    // is the smallest size that must be refused.
    ASSERT_TRUE(f.resize(TfrmPrestadorPreparacaoFaturamentoAnexo::kMaxArquivoBytes + 1));
    f.close();
    // The dialog is not shown; its method is called directly and reports refusal by returning
    // false.
    TfrmPrestadorPreparacaoFaturamentoAnexo dlg;
    caixas.clear();
    EXPECT_FALSE(dlg.AdicionaArquivo(grande));
    EXPECT_EQ(textos(), QStringLiteral("O arquivo \"grande.pdf\" tem mais de 10 MB e não pode ser anexado."));
    EXPECT_EQ(dlg.lstArquivo->count(), 0);
    // A path with no file behind it is refused too, and the list stays empty.
    EXPECT_FALSE(dlg.AdicionaArquivo(QDir(arquivos.path()).filePath(QStringLiteral("nenhum.pdf"))));
    EXPECT_EQ(dlg.lstArquivo->count(), 0);
}

// The partner billing: both partner lists, a search without a partner told,
// the summary read back, a payable for the current row (its value its items'
// sum, the row's company only), the same row again refused, a refusal of the
// server shown as an error, the list afterwards.
TEST_F(Prestadores, FaturamentoDeParceiros)
{
    // The steps share one screen and one list. The order matters: the payable of one row is made
    // first, then repeated, and the server's refusal is tried on another row that is still open.
    abreTela("btnVisParceiroFaturamento", "frmParceiroFaturamento", [&](QWidget* w) {
        auto* f = qobject_cast<TfrmParceiroFaturamento*>(w);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Faturamento - Parceiros"));
        const QDate hoje = qv::sys::Clock::today();
        // The period starts 30 days back here, unlike the provider preview, which opens on today.
        // The list stays closed until a search is made.
        EXPECT_EQ(f->dtpInicial->Date(), hoje.addDays(-30));
        EXPECT_FALSE(f->Lista()->Active());

        caixas.clear();
        // The focus is put on the button first, so that finding it in the partner box afterwards
        // shows that the screen moved it there.
        foca(acha<QAbstractButton>(w, "btnPesquisar"));
        clica(acha<QAbstractButton>(w, "btnPesquisar"));
        EXPECT_EQ(textos(), QStringLiteral("Selecione um parceiro antes de realizar a pesquisa."));
        EXPECT_TRUE(f->cbxParceiro->hasFocus());

        // The contracting partners: the network with accredited providers.
        clica(f->rgTipoContrato->Button(1));
        TClientDataSet* contratantes = dmArqConsulta->DataSet(QStringLiteral("cdsProfParceiro"));
        // The two lists must not mix: 30011 is in this one and 30010 is not, while 30010 is found
        // in the other list below.
        EXPECT_TRUE(contratantes->Locate(QStringLiteral("PROCODIGO"), 30011));
        EXPECT_FALSE(contratantes->Locate(QStringLiteral("PROCODIGO"), 30010));
        // The contracted ones: the partner integrated with another customer.
        clica(f->rgTipoContrato->Button(0));
        TClientDataSet* contratadas = dmArqConsulta->DataSet(QStringLiteral("cdsParceiro"));
        ASSERT_TRUE(contratadas->Locate(QStringLiteral("PROCODIGO"), 30010));
        EXPECT_EQ(contratadas->FieldByName(QStringLiteral("CLICNPJ"))->AsString(), QStringLiteral("03987654000149"));
        foca(f->cbxParceiro);
        // The partner is reached with the arrow key, as a user would do it. The limit of 20
        // presses keeps a missing partner from looping for ever, and the assertion after it
        // reports that case.
        for (int i = 0; i < 20 && f->cbxParceiro->KeyValue().toInt() != 30010; ++i)
            tecla(Qt::Key_Down);
        ASSERT_EQ(f->cbxParceiro->KeyValue().toInt(), 30010);
        outubro(w);
        clica(acha<QAbstractButton>(w, "btnPesquisar"));
        TClientDataSet* ds = f->Lista();
        EXPECT_EQ(parametro(ds, "PROCODIGO").toInt(), 30010);
        EXPECT_EQ(parametro(ds, "STATUS").toInt(), 1);
        QMap<int, double> t = totais(ds, "EMPCODIGO");
        // One row per company for a partner, where the provider preview has one row per provider.
        // Hence the totals are taken by EMPCODIGO.
        EXPECT_EQ(t.keys(), (QList<int>{30000, 30001, 30002}));
        EXPECT_DOUBLE_EQ(t.value(30000), 20.00);
        EXPECT_DOUBLE_EQ(t.value(30001), 60.00);
        EXPECT_DOUBLE_EQ(t.value(30002), 90.00);
        fotoDe(w, QStringLiteral("frmParceiroFaturamento"));

        // Approved only: the one approved attendance.
        clica(acha<QAbstractButton>(w, "chkAprovado"));
        clica(acha<QAbstractButton>(w, "btnPesquisar"));
        EXPECT_EQ(parametro(ds, "STATUS").toInt(), 2);
        EXPECT_EQ(totais(ds, "EMPCODIGO").keys(), QList<int>{30000});
        // The box is emptied and the search repeated, because changing a choice alone does not
        // reload the list. The summary and the payable below need the full list of three
        // companies.
        clica(acha<QAbstractButton>(w, "chkAprovado"));
        clica(acha<QAbstractButton>(w, "btnPesquisar"));

        // The summary.
        caixas.clear();
        const int antesPrevias = previas;
        clica(acha<QAbstractButton>(w, "btnVisResumo"));
        // The preview counter must rise by exactly one; if it does not, the messages shown
        // meanwhile are printed to explain why.
        ASSERT_EQ(previas, antesPrevias + 1) << textos().toStdString();
        // The list's three totals added up: 20,00 + 60,00 + 90,00 = 170,00.
        EXPECT_EQ(variaveis.value(QStringLiteral("TotalGeral")), QStringLiteral("R$ 170,00"));
        EXPECT_EQ(
            variaveis.value(QStringLiteral("Prestador")), QStringLiteral("Centro Médico Parceiro Horizonte Ltda"));
        const QString resumo = pdf(ultimoPdf);
        guarda(QStringLiteral("ParceiroFaturamento"));
        for (const char* s : {"Faturamento de Parceiros - Resumo", "Centro Médico Parceiro Horizonte Ltda",
                 "01/10/2026 a 31/10/2026", "Total Geral: R$ 170,00", "Diego Martins Araújo", "Exame Clínico",
                 "Funcionários Atendidos", "Construtora Pedra Alta Ltda"})
            EXPECT_TRUE(resumo.contains(QString::fromUtf8(s))) << s << "\n" << resumo.toStdString();

        // A payable for the current row: Vale Verde's two exams.
        auto* g = acha<qv::ui::TDBGrid>(w, "grdParceiro");
        // The payable is made for the current row, so the click on the grid must move the dataset
        // to company 30001, which the next line checks.
        clicaCelula(g, linha(g, "EMPCODIGO", 30001), 1);
        EXPECT_EQ(ds->FieldByName(QStringLiteral("EMPCODIGO"))->AsInteger(), 30001);
        caixas.clear();
        clicaMenu(f->btnOpeGerarFaturamento, QStringLiteral("Gerar"));
        EXPECT_EQ(textos(), QStringLiteral("1 documento provisório gerado no financeiro."));
        const qint64 fatura = faturaDe(30010);
        ASSERT_GT(fatura, 0);
        // 4000 + 2000 = 6000 cents, the 60,00 this company has in the list. The other two
        // companies' exams must not be among the items.
        EXPECT_EQ(coluna(fatura, "FATLIQUIDO").toLongLong(), 6000);
        EXPECT_EQ(banco(QStringLiteral("SELECT SUM(FAIVALOR) FROM FATFINANCEIROITEM WHERE FATCODIGO = ?"), {fatura})
                      .toLongLong(),
            6000);
        EXPECT_EQ(itens(fatura), QStringLiteral("FUNEXAMECOMPLEMENTAR:30009:4000 FUNEXAMECOMPLEMENTAR:30010:2000"));
        EXPECT_EQ(coluna(fatura, "substr(FATDATAVENCIMENTO, 1, 10)"), hoje.addDays(15).toString(Qt::ISODate));
        // The list afterwards: the billed row marked and painted, on it.
        const int vale = linha(g, "EMPCODIGO", 30001);
        ASSERT_GE(vale, 0);
        // The reloaded list carries the new billing's code on the row, and the current row is
        // still company 30001, so the next press of "Gerar" meets a billed row.
        EXPECT_EQ(g->Valor(vale, QStringLiteral("FATCODIGO")).toLongLong(), fatura);
        EXPECT_EQ(
            g->model()->data(g->model()->index(vale, 1), Qt::BackgroundRole).value<QColor>(), QColor(200, 230, 201));
        EXPECT_EQ(ds->FieldByName(QStringLiteral("EMPCODIGO"))->AsInteger(), 30001);

        // The same row again: refused.
        const int antes = banco(QStringLiteral("SELECT COUNT(*) FROM FATFINANCEIRO")).toInt();
        caixas.clear();
        // Pressing "Gerar" again on the billed row must give the message and leave the number of
        // billings alone, so that an exam is not paid twice.
        clicaMenu(f->btnOpeGerarFaturamento, QStringLiteral("Gerar"));
        EXPECT_EQ(textos(), QStringLiteral("Faturamento já gerado na data selecionada"));
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FATFINANCEIRO")).toInt(), antes);

        // A refusal of the server: an error box with its text; nothing stored.
        executa(QStringLiteral("UPDATE PROFISSIONAL SET CP_CODIGO = 99999 WHERE PROCODIGO = 30010"));
        // The list is searched again after the partner's payment condition was changed to one that
        // does not exist. Company 30002 is chosen because 30001 would be stopped as already billed
        // before reaching the server.
        clica(acha<QAbstractButton>(w, "btnPesquisar"));
        clicaCelula(g, linha(g, "EMPCODIGO", 30002), 1);
        bool anexou = false;
        // The dialog is saved normally; the refusal comes after it, from the server. The flag
        // makes sure the dialog really appeared.
        QuandoModal(QStringLiteral("frmPrestadorPreparacaoFaturamentoAnexo"), [&](QWidget* d) {
            anexou = true;
            auto* dlg = qobject_cast<TfrmPrestadorPreparacaoFaturamentoAnexo*>(d);
            EXPECT_EQ(dlg->lblValor->text(), QStringLiteral("R$ 90,00"));
            clica(acha<QAbstractButton>(d, "btnGravar"));
        });
        caixas.clear();
        clicaMenu(f->btnOpeGerarFaturamento, QStringLiteral("Gerar e Adicionar Anexos"));
        EXPECT_TRUE(anexou);
        // At least one message is asserted first, since the next lines read the last one and an
        // empty list has none.
        ASSERT_GE(caixas.count(), 1);
        EXPECT_EQ(caixas.last().caption, QStringLiteral("Documentos Provisórios"));
        EXPECT_TRUE(caixas.last().text.contains(QStringLiteral("condição de pagamento 99999 não encontrada")))
            << textos().toStdString();
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FATFINANCEIRO")).toInt(), antes);
        // The dialog had been confirmed before the refusal, so the file table is checked as well:
        // no report may be left there without a billing to belong to.
        EXPECT_EQ(
            banco(QStringLiteral("SELECT COUNT(*) FROM NUCARQUIVO WHERE ARQNOME = 'Rel. Faturamento Parceiro.pdf'"))
                .toInt(),
            0);
        fecha(w);
    });
}
