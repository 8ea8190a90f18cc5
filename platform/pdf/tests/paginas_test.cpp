// A five-page PDF drawn by Qt cut into documents of their own: each holds its
// pages' texts in order, the embedded fonts and the title, and poppler reads it;
// ranges outside the document and a damaged file are refused before anything is
// handed out.
#include "platform/pdf/paginas.h"

#include "platform/pdf/modulopdf.h"
#include "platform/sys/biblioteca.h"

#include <podofo/podofo.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The module's resource, taken out of this process and put back (outside any
// namespace, as its functions are).
static void retiraRecursoModuloPdf()
{
    // Unregisters the compiled-in resource data only for lookups; the data stays in the program,
    // which is why the matching init call can bring it back.
    Q_CLEANUP_RESOURCE(quilvane_pdf);
}
static void devolveRecursoModuloPdf()
{
    Q_INIT_RESOURCE(quilvane_pdf);
}

namespace {

// Draws the source document in memory. Page i + 1 carries its number and a letter counted from
// 'A', so page 3 says "Página 3 — Ação" and "Funcionário C"; the tests tell by these texts which
// page landed in which part.
QByteArray pdfDe(int paginas, bool pdfA = false)
{
    QByteArray bytes;
    QBuffer saida(&bytes);
    saida.open(QIODevice::WriteOnly);
    QPdfWriter w(&saida);
    if (pdfA)
        w.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
    w.setTitle(QStringLiteral("Guias de encaminhamento"));
    w.setCreator(QStringLiteral("Quilvane"));
    QPainter p(&w);
    QFont negrito(QStringLiteral("DejaVu Sans"), 14, QFont::Bold);
    for (int i = 0; i < paginas; ++i) {
        // The writer already stands on its first page when painting starts, so a new page at i = 0
        // would leave a blank one in front and shift every range.
        if (i)
            w.newPage();
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
        p.drawText(QPointF(600, 800), QStringLiteral("Página %1 — Ação").arg(i + 1));
        // The second line is bold so that each page needs two fonts, and a cut has more than one
        // font to carry along.
        p.setFont(negrito);
        p.drawText(QPointF(600, 1600), QStringLiteral("Funcionário %1").arg(QChar(u'A' + i)));
    }
    // Ending the painter writes the closing part of the PDF, so bytes holds the whole file before
    // it is returned.
    p.end();
    return bytes;
}

// Gives back standard output only. A program that cannot start yields an empty string and no
// error, so it is the callers' checks on the text that fail.
QString roda(const QString& programa, const QStringList& args)
{
    QProcess p;
    p.start(programa, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(SeparaPaginas, CadaFaixaUmDocumentoComSuasPaginasFontesETitulo)
{
    QTemporaryDir dir;
    const QByteArray fonte = pdfDe(5);
    // Each range is a first page counted from zero and a number of pages: pages 1 to 2, page 3,
    // and pages 4 to 5.
    const std::vector<qv::pdf::FaixaPaginas> faixas = {{0, 2}, {2, 1}, {3, 2}};
    QStringList arquivos;
    // Parts must arrive in the order of the ranges, so i equals the number of files saved so far.
    // A failed ASSERT leaves only this callback; the file is then not listed, and the count after
    // the call stops the test.
    qv::pdf::SeparaPaginas(fonte, faixas, [&](int i, const QByteArray& doc) {
        EXPECT_EQ(i, arquivos.size());
        const QString caminho = dir.filePath(QStringLiteral("parte%1.pdf").arg(i));
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(doc);
        arquivos << caminho;
    });
    ASSERT_EQ(arquivos.size(), 3);
    const QList<QStringList> esperado = {
        {QStringLiteral("Página 1 — Ação"), QStringLiteral("Funcionário A"), QStringLiteral("Página 2 — Ação"),
            QStringLiteral("Funcionário B")},
        {QStringLiteral("Página 3 — Ação"), QStringLiteral("Funcionário C")},
        {QStringLiteral("Página 4 — Ação"), QStringLiteral("Funcionário D"), QStringLiteral("Página 5 — Ação"),
            QStringLiteral("Funcionário E")},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(arquivos[i].toStdString());
        const QString info = roda(QStringLiteral("pdfinfo"), {arquivos[i]});
        // The line end in the pattern matters: part 0 expects "Pages: 2", and without it 20 would
        // match as well.
        EXPECT_TRUE(
            info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(faixas[size_t(i)].quantidade))))
            << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("Guias de encaminhamento"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+Quilvane\\n"))));
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Producer:\\s+Qt "))))
            << "the source's producer kept: " << info.toStdString();
        const QString texto
            = roda(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivos[i], QStringLiteral("-")});
        // Checks order as well as presence: each text is searched from the end of the one before.
        // If "Página 1 — Ação" (15 characters) is found at 0, the next search starts at 15. A
        // missing text gives -1, which fails, and de stays put so the remaining texts are still
        // checked.
        qsizetype de = 0;
        for (const QString& t : esperado[i]) {
            const qsizetype em = texto.indexOf(t, de);
            EXPECT_GE(em, de) << t.toStdString() << " in " << texto.toStdString();
            de = em < 0 ? de : em + t.size();
        }
        // Each page's text only: nothing of the other parts.
        for (int j = 0; j < 3; ++j) {
            if (j != i) {
                EXPECT_FALSE(texto.contains(esperado[j].front())) << texto.toStdString();
            }
        }
        const QString fontes = roda(QStringLiteral("pdffonts"), {arquivos[i]});
        // pdffonts prints two heading lines before its rows, one per font; without the emptiness
        // check, a part with no fonts would pass the loop unnoticed.
        const QStringList linhas = fontes.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        EXPECT_FALSE(linhas.isEmpty()) << fontes.toStdString();
        for (const QString& l : linhas) {
            EXPECT_TRUE(l.contains(QStringLiteral(" yes "))) << "not embedded: " << l.toStdString();
        }
        // poppler draws it: the page as an image, no error.
        QProcess png;
        // Run here and not through roda because the exit code and the error output are what count.
        // The last argument is only a prefix, to which pdftoppm adds page number and extension; 20
        // dpi keeps the images small.
        png.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"), arquivos[i],
                dir.filePath(QStringLiteral("img%1").arg(i))});
        png.waitForFinished(30000);
        EXPECT_EQ(png.exitCode(), 0);
        EXPECT_TRUE(QString::fromUtf8(png.readAllStandardError()).trimmed().isEmpty());
    }
}

// A PDF/A cut stays PDF/A: each part carries the source's XMP metadata (its
// identification, part 1 level B), its sRGB output intent, information equal to
// what the XMP repeats (title, producer, dates), a file identifier, the PDF
// version of the source, and is a sound file to qpdf.
TEST(SeparaPaginas, UmPdfACortadoContinuaPdfA)
{
    QTemporaryDir dir;
    const QByteArray fonte = pdfDe(3, true);
    PoDoFo::PdfMemDocument original;
    original.LoadFromBuffer(fonte.constData(), fonte.size());
    // Returns an information entry in its written PDF form, or an empty string when the key is
    // absent. Two documents lacking the same key would thus compare equal, so the source's
    // CreationDate is asserted to exist first.
    const auto infoDe = [](PoDoFo::PdfMemDocument& d, const char* chave) {
        const PoDoFo::PdfObject* v = d.GetInfo()->GetObject()->GetDictionary().GetKey(PoDoFo::PdfName(chave));
        std::string s;
        if (v)
            v->ToString(s);
        return s;
    };
    ASSERT_FALSE(infoDe(original, "CreationDate").empty());
    // Outlives the callback so that the second part's identifier can be compared with the first's.
    QSet<std::string> identificadores;
    int partes = 0;
    qv::pdf::SeparaPaginas(fonte, {{0, 1}, {1, 2}}, [&](int i, const QByteArray& doc) {
        ++partes;
        SCOPED_TRACE(i);
        const QString caminho = dir.filePath(QStringLiteral("a%1.pdf").arg(i));
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(doc);
        // Closed explicitly because pdfinfo and qpdf open the file by its path further down in
        // this same callback, and buffered bytes must be on disk by then.
        f.close();
        PoDoFo::PdfMemDocument d;
        d.LoadFromBuffer(doc.constData(), doc.size());
        EXPECT_EQ(d.GetPageCount(), i == 0 ? 1 : 2);
        EXPECT_EQ(d.GetPdfVersion(), original.GetPdfVersion());
        const PoDoFo::PdfDictionary& catalogo = d.GetCatalog()->GetDictionary();
        const PoDoFo::PdfObject* intencoes = catalogo.GetKey(PoDoFo::PdfName("OutputIntents"));
        ASSERT_NE(intencoes, nullptr);
        // GetKey hands back the reference itself when the value is indirect, and PDF allows either
        // form, so it is resolved through the part's own objects. The array's first entry is
        // treated the same way.
        const PoDoFo::PdfObject* lista
            = intencoes->IsReference() ? d.GetObjects().GetObject(intencoes->GetReference()) : intencoes;
        ASSERT_TRUE(lista && lista->IsArray() && !lista->GetArray().empty());
        const PoDoFo::PdfObject& primeira = lista->GetArray().front();
        const PoDoFo::PdfObject* intencao
            = primeira.IsReference() ? d.GetObjects().GetObject(primeira.GetReference()) : &primeira;
        ASSERT_TRUE(intencao && intencao->IsDictionary());
        EXPECT_EQ(intencao->GetDictionary().GetKey(PoDoFo::PdfName("S"))->GetName().GetName(), "GTS_PDFA1");
        const PoDoFo::PdfObject* perfil = intencao->GetDictionary().GetKey(PoDoFo::PdfName("DestOutputProfile"));
        // Streams are always indirect objects in PDF, so a profile held directly here could not be
        // a valid one.
        ASSERT_TRUE(perfil && perfil->IsReference());
        const PoDoFo::PdfObject* icc = d.GetObjects().GetObject(perfil->GetReference());
        ASSERT_TRUE(icc && icc->HasStream());
        // Only a floor, to rule out an empty or stub stream; the content of the profile is not
        // examined.
        EXPECT_GT(icc->GetStream()->GetLength(), 100);
        for (const char* chave : {"Title", "Creator", "Producer", "CreationDate"})
            EXPECT_EQ(infoDe(d, chave), infoDe(original, chave)) << chave;
        const PoDoFo::PdfObject* id = d.GetTrailer()->GetDictionary().GetKey(PoDoFo::PdfName("ID"));
        // A PDF identifier is a pair of strings: the first is permanent, the second changes when
        // the file is updated. The first is the one that must differ between parts.
        ASSERT_TRUE(id && id->IsArray() && id->GetArray().size() == 2);
        std::string permanente;
        id->GetArray().front().ToString(permanente);
        EXPECT_FALSE(identificadores.contains(permanente)) << "each part its own identifier";
        identificadores.insert(permanente);
        const QString xmp = roda(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), caminho});
        // Skipping non-digits lets the pattern match both ways XMP may write the property, as an
        // element (pdfaid:part>1) or as an attribute (pdfaid:part="1"). The conformance letter is
        // matched likewise.
        EXPECT_TRUE(xmp.contains(QRegularExpression(QStringLiteral("pdfaid:part[^0-9]*1")))) << xmp.toStdString();
        EXPECT_TRUE(xmp.contains(QRegularExpression(QStringLiteral("pdfaid:conformance[^A-Z]*B"))))
            << xmp.toStdString();
        EXPECT_TRUE(xmp.contains(QStringLiteral("Guias de encaminhamento"))) << xmp.toStdString();
        QProcess qpdf;
        qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), caminho});
        qpdf.waitForFinished(30000);
        // qpdf --check ends with 0 only when it finds neither errors nor warnings.
        EXPECT_EQ(qpdf.exitCode(), 0) << qpdf.readAllStandardOutput().toStdString()
                                      << qpdf.readAllStandardError().toStdString();
    });
    // Counted outside the callback, since its checks would all pass unseen if it were never
    // called.
    EXPECT_EQ(partes, 2);
}

TEST(SeparaPaginas, RecusaFaixaForaDoDocumentoEArquivoDanificadoSemEntregarNada)
{
    const QByteArray fonte = pdfDe(3);
    struct Caso {
        std::vector<qv::pdf::FaixaPaginas> faixas;
        const char* mensagem;
    };
    // Messages count pages from one: {2, 2} spans 2 + 1 = 3 to 2 + 2 = 4, and the empty range {1,
    // 0} reads "2 a 1". The first case puts a good range before the bad one, so zero deliveries
    // shows that all ranges are checked before any part is handed out.
    const Caso casos[] = {
        {{{0, 1}, {2, 2}}, "Páginas 3 a 4 fora do documento de 3 páginas"},
        {{{-1, 1}}, "Páginas 0 a 0 fora do documento de 3 páginas"},
        {{{1, 0}}, "Páginas 2 a 1 fora do documento de 3 páginas"},
    };
    for (const Caso& c : casos) {
        int entregues = 0;
        try {
            qv::pdf::SeparaPaginas(fonte, c.faixas, [&](int, const QByteArray&) { ++entregues; });
            ADD_FAILURE() << c.mensagem;
        } catch (const qv::pdf::PdfError& e) {
            EXPECT_EQ(e.message().toStdString(), c.mensagem);
        }
        EXPECT_EQ(entregues, 0);
    }
    int entregues = 0;
    // The first third of the file lacks the cross-reference table and trailer, which stand at the
    // end. The range is valid for the whole document, so the refusal comes from the damage.
    EXPECT_THROW(
        qv::pdf::SeparaPaginas(fonte.left(fonte.size() / 3), {{0, 1}}, [&](int, const QByteArray&) { ++entregues; }),
        qv::pdf::PdfError);
    EXPECT_EQ(entregues, 0);
}

// The pages are cut by the PDF module, which the first call loads from the
// program's own copy; a program whose copy is missing says so at the call and
// goes on.
TEST(ModuloPdf, LoadedAtTheFirstCallAndAMissingOneIsNamed)
{
    // Loading lasts for the process, so once another test has cut pages the missing-module path
    // can no longer be reached; this case needs to run first or in a process of its own.
    if (qv::pdf::ModuloPdf().carregado())
        GTEST_SKIP() << "an earlier case of this process loaded the module";
    const QByteArray fonte = pdfDe(2);
    retiraRecursoModuloPdf();
    try {
        qv::pdf::SeparaPaginas(fonte, {{0, 1}}, [](int, const QByteArray&) { ADD_FAILURE() << "a page was cut"; });
        ADD_FAILURE() << "cut without the module";
    } catch (const qv::sys::Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("O módulo quilvane_pdf não está neste programa")))
            << e.what();
    }
    EXPECT_FALSE(qv::pdf::ModuloPdf().carregado());
    // Also looks among the mapped libraries, so a mapping left behind by the failed load would be
    // noticed even though the module reports itself as not loaded.
    EXPECT_FALSE(qv::sys::BibliotecaMapeada("memfd:quilvane_pdf"));
    // Put back before the second call, which must succeed: a failed load may not be remembered as
    // final.
    devolveRecursoModuloPdf();
    int partes = 0;
    qv::pdf::SeparaPaginas(fonte, {{0, 1}, {1, 1}}, [&](int, const QByteArray& doc) {
        ++partes;
        EXPECT_TRUE(doc.startsWith("%PDF-"));
    });
    EXPECT_EQ(partes, 2);
    EXPECT_TRUE(qv::pdf::ModuloPdf().carregado());
    EXPECT_TRUE(qv::sys::BibliotecaMapeada("memfd:quilvane_pdf"));
}

} // namespace
