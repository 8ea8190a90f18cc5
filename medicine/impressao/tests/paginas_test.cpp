// Every document of occupational medicine laid out whole: each template the
// program ships is filled with what a clinic types (names, dates, marks, and
// three-line texts wherever a memo wraps its text), prepared, written to PDF
// and rendered to PNG (build/test-output/medicine/paginas), and its pages are
// read back: nothing outside the printable area, no text cut, no text printed
// over another text or over a picture.
#include "platform/report/prepared.h"
#include "platform/report/report.h"
#include "platform/report/template.h"
#include "platform/testing/testing.h"
#include "resources/relatorios/relatorios.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using qv::report::MemoryDataSet;
using qv::report::ObjectDef;
using qv::report::ObjectType;
using qv::report::PreparedItem;
using qv::report::PreparedReport;
using qv::report::Report;

namespace {

// What a physician types in a memo: three lines, one of them long.
const QString kTextoLongo = QStringLiteral(
    "PACIENTE REFERE CEFALEIA OCASIONAL;\r"
    "NEGA ALERGIAS, CIRURGIAS ANTERIORES OU USO CONTÍNUO DE MEDICAMENTOS, SEM QUEIXAS AUDITIVAS NO MOMENTO;\r"
    "ORIENTADO QUANTO AO USO DO PROTETOR AURICULAR.");

// The outline makes the limits of the figure visible in the rendered page. QPainter draws a
// rectangle one pixel wider and taller than its size, hence the minus one: for a width of 324 the
// right edge falls on column 323, the last one.
QByteArray png(int largura, int altura, QColor cor)
{
    QImage img(largura, altura, QImage::Format_RGB32);
    img.fill(cor);
    QPainter p(&img);
    p.setPen(Qt::black);
    p.drawRect(0, 0, largura - 1, altura - 1);
    // The painter lets go of the image before it is encoded.
    p.end();
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return b;
}

// Decided by the field's name alone: any of these pieces, anywhere in the name and in capitals, is
// enough, so DATAEXAME gets a date and dataexame does not.
bool campoDeData(const QString& campo)
{
    static const QRegularExpression data(QStringLiteral("DATA|DT|NASCIMENTO|ADMISSAO|AFERICAO|VALIDADE"));
    return data.match(campo).hasMatch();
}

// The datasets and variables of a template, filled as a clinic's data would.
struct Dados {
    // A dataset bound to a page or band but with no field in use keeps an empty set here, so that
    // it is still registered.
    std::map<QString, QSet<QString>> campos; // dataset -> fields
    QSet<QString> longos; // "ds.FIELD" or a variable: shown in a memo that wraps
    QSet<QString> figuras; // "ds.FIELD" of pictures
    QSet<QString> marcas; // variables shown alone in a small box
    QSet<QString> variaveis;
    // Owns the datasets whose bare pointers the report receives in registra, so this object has to
    // stay alive while the report is prepared.
    std::vector<std::unique_ptr<MemoryDataSet>> conjuntos;

    // Collects what the template refers to and sorts it by how it is shown. Variables are read
    // before the pages because a bracketed name in a text counts only if the template declares it.
    void le(const qv::report::ReportTemplate& t)
    {
        // Matches ds."FIELD", with or without angle brackets: the first capture is the dataset,
        // the second the field.
        static const QRegularExpression campo(QStringLiteral("<?([A-Za-z_]\\w*)\\.\"([^\"]+)\">?"));
        // Matches a lone name in brackets, [Nome] or [<Nome>]. A field reference does not match,
        // since dots and quotes are not accepted. Inner blanks are, so the capture may end in one
        // and is trimmed below.
        static const QRegularExpression variavel(QStringLiteral("\\[\\s*<?([A-Za-z_][\\w ]*)>?\\s*\\]"));
        static const QSet<QString> sistema{
            "Date", "Time", "Now", "Page", "Page#", "TotalPages", "TotalPages#", "Line", "Line#", "CopyName#"};
        for (const auto& [nome, valor] : t.variables) {
            // Names that begin with a blank are left out and so never receive a value.
            if (nome.startsWith(QLatin1Char(' ')))
                continue;
            variaveis.insert(nome);
            // A default of one character: a mark ("X" or " ") or an answer ("S", "N").
            if (valor == QLatin1String("' '"))
                marcas.insert(nome);
        }
        for (const auto& pg : t.pages) {
            // The subscript alone creates the entry, even when no field of this dataset is ever
            // found.
            if (!pg.dataSet.isEmpty())
                campos[pg.dataSet];
            for (const auto& b : pg.bands) {
                if (!b.dataSet.isEmpty())
                    campos[b.dataSet];
                for (const ObjectDef& o : b.objects) {
                    // A memo meant for lines of text: it wraps and grows, or has room for them.
                    static const QRegularExpression expressao(QStringLiteral("\\[[^\\]]*\\]"));
                    // The fixed words around the expressions must be few: "Nome: [NOME]" leaves 6
                    // characters and qualifies, while a paragraph of more than 40 with a name set
                    // inside it does not, and its name gets a short value. Width above 120 and
                    // either stretching or a height of 30 are needed as well.
                    const bool envolve = o.wordWrap && o.rect.width() > 120
                        && (o.stretch != qv::report::StretchMode::None || o.rect.height() >= 30)
                        && QString(o.text).remove(expressao).size() <= 40;
                    // An object can be tied to a field directly, with no reference in its text;
                    // this is also the only way a field is taken for a picture.
                    if (!o.dataSet.isEmpty() && !o.dataField.isEmpty()) {
                        campos[o.dataSet].insert(o.dataField);
                        if (o.type == ObjectType::Picture)
                            figuras.insert(o.dataSet + QLatin1Char('.') + o.dataField);
                        else if (envolve)
                            longos.insert(o.dataSet + QLatin1Char('.') + o.dataField);
                    }
                    // Fields are looked for in the text and in the expression, variables further
                    // down in the text alone. The blank keeps the end of one from joining the
                    // start of the other.
                    const QString texto = o.text + QLatin1Char(' ') + o.expression;
                    for (auto m = campo.globalMatch(texto); m.hasNext();) {
                        const auto r = m.next();
                        campos[r.captured(1)].insert(r.captured(2));
                        if (envolve)
                            longos.insert(r.captured(1) + QLatin1Char('.') + r.captured(2));
                    }
                    for (auto m = variavel.globalMatch(o.text); m.hasNext();) {
                        const QString v = m.next().captured(1).trimmed();
                        if (sistema.contains(v) || !variaveis.contains(v))
                            continue;
                        // A box narrower than 40, or the form "([Nome])", holds a mark. A variable
                        // can end up in both sets if it is shown in several places; registra then
                        // lets the mark win.
                        if (o.rect.width() < 40 || o.text.contains(QStringLiteral("([") + v + QStringLiteral("])")))
                            marcas.insert(v);
                        else if (envolve)
                            longos.insert(v);
                    }
                }
            }
        }
    }

    // The order of the tests settles fields that fit several: a date field in a wrapping memo
    // still gets a date, not the long text. Rows differ so that they can be told apart: row 0
    // gives 10 December 2026, 100 or "Valor 1", row 1 gives 11 December, 101 or "Valor 2".
    QVariant valorDe(const QString& ds, const QString& c, int linha) const
    {
        const QString chave = ds + QLatin1Char('.') + c;
        if (figuras.contains(chave))
            return png(324, 308, QColor(230, 240, 255));
        if (campoDeData(c))
            return QDateTime(QDate(2026, 12, 10 + linha), QTime());
        if (longos.contains(chave))
            return kTextoLongo;
        if (c.contains(QLatin1String("CODIGO")))
            return 100 + linha;
        return QStringLiteral("Valor %1").arg(linha + 1);
    }

    // Call after le and before the report is prepared. Each dataset gets two rows, so that
    // repeated bands are laid out one after the other.
    void registra(Report& r)
    {
        for (const auto& [ds, cs] : campos) {
            // A QSet has no fixed order. The sorted list names the columns and also drives the
            // values of each row, which keeps the two aligned.
            QStringList colunas(cs.begin(), cs.end());
            colunas.sort();
            auto m = std::make_unique<MemoryDataSet>(colunas);
            for (int linha = 0; linha < 2; ++linha) {
                QVariantList v;
                for (const QString& c : colunas)
                    v << valorDe(ds, c, linha);
                m->appendRow(v);
            }
            // Moving the unique_ptr into the vector afterwards leaves the dataset at the same
            // address, so the pointer handed over here stays good.
            r.registerDataSet(ds, m.get());
            conjuntos.push_back(std::move(m));
        }
        for (const QString& v : variaveis) {
            QString valor = QStringLiteral("Valor");
            if (marcas.contains(v))
                valor = QStringLiteral("X");
            else if (longos.contains(v))
                valor = kTextoLongo;
            else if (v.contains(QLatin1String("Data"), Qt::CaseInsensitive))
                valor = QStringLiteral("10/12/2026");
            // Variable values carry their own quotes, as the default "' '" compared in le shows,
            // so plain text is quoted before it is set.
            r.setVariable(v, Report::quoted(valor));
        }
    }
};

// Where the letters of a text item are, from its lines and its style.
QRectF tinta(const PreparedReport& rel, const PreparedItem& it)
{
    const qv::report::TextStyle& ts = rel.textStyles[size_t(it.style)];
    // 3780 dots per metre is 96 dpi (3780 x 0.0254 = 96.01). Measuring against this image makes
    // the widths independent of the screen of the machine that runs the test.
    static QImage tela = [] {
        QImage i(4, 4, QImage::Format_RGB32);
        i.setDotsPerMeterX(3780);
        i.setDotsPerMeterY(3780);
        return i;
    }();
    const QFontMetricsF fm(ts.font, &tela);
    const QString texto = rel.itemText(it);
    // Both \v and \n end a line in an item's text, so both count towards the height.
    const QStringList linhas = QString(texto).replace(QLatin1Char('\v'), QLatin1Char('\n')).split(QLatin1Char('\n'));
    double largura = 0;
    for (const QString& l : linhas)
        largura = std::max(largura, fm.horizontalAdvance(l.trimmed()));
    // The line height includes the spacing, which the last line does not need: three lines of 15
    // with a spacing of 2 take 43.
    const double altura = linhas.size() * ts.lineHeight - ts.spacing;
    const QRectF r = it.rect.adjusted(ts.gapX, ts.gapY, -ts.gapX, -ts.gapY);
    // Left is the starting point, and any alignment other than right or center keeps it; top works
    // the same way below.
    double x = r.left();
    if (ts.hAlign == int(qv::report::HAlign::Right))
        x = r.right() - largura;
    else if (ts.hAlign == int(qv::report::HAlign::Center))
        x = r.center().x() - largura / 2;
    double y = r.top();
    if (ts.vAlign == int(qv::report::VAlign::Bottom))
        y = r.bottom() - altura;
    else if (ts.vAlign == int(qv::report::VAlign::Center))
        y = r.center().y() - altura / 2;
    // Limited to the size of the item, so text too big for its box is not reported as lying over
    // its neighbours; falhas reports cut text separately, from the clip flag.
    return QRectF(x, y, std::min(largura, std::max(0.0, it.rect.width())), std::min(altura, it.rect.height()));
}

// Line breaks become blanks because the failures are joined one per line.
QString trecho(const QString& t)
{
    return QString(t)
        .replace(QLatin1Char('\v'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '))
        .left(50);
}

// What is wrong on the prepared pages of a template.
QStringList falhas(const QString& nome, const Report& r, bool formularioPreImpresso)
{
    // One message for each fault found, each with the template and page; an empty list means the
    // pages passed. There must be a visible template page whenever there are prepared pages, as
    // the first one is the fallback for the margins.
    QStringList out;
    const PreparedReport& rel = r.prepared();
    const auto& paginas = r.reportTemplate().pages;
    std::vector<const qv::report::PageDef*> visiveis;
    for (const auto& p : paginas)
        if (p.visible)
            visiveis.push_back(&p);
    for (int n = 0; n < rel.pageCount(); ++n) {
        const qv::report::PreparedPage& pg = rel.pages[size_t(n)];
        // The page's margins: pages of the same paper share them in these templates.
        const qv::report::PageDef* def = visiveis.front();
        // The prepared width is compared with both sides of the paper, so a page 297 mm wide finds
        // a 210 x 297 definition too. If several fit, the last one is used.
        for (const auto* p : visiveis)
            if (std::abs(p->paperWidth - pg.sizeMm.width()) < 0.5 || std::abs(p->paperHeight - pg.sizeMm.width()) < 0.5)
                def = p;
        const QRectF util(qv::report::mmToPx(def->leftMargin), qv::report::mmToPx(def->topMargin),
            qv::report::mmToPx(pg.sizeMm.width() - def->leftMargin - def->rightMargin),
            qv::report::mmToPx(pg.sizeMm.height() - def->topMargin - def->bottomMargin));
        const QString onde = QStringLiteral("%1 p.%2: ").arg(nome).arg(n + 1);
        std::vector<std::pair<QRectF, QString>> textos, figuras;
        for (const PreparedItem& it : pg.items) {
            // A rectangle with negative width or height would have its edges swapped and upset the
            // comparisons below.
            const QRectF a = it.rect.normalized();
            if (a.left() < util.left() - 0.5 || a.top() < util.top() - 0.5 || a.right() > util.right() + 0.5
                || a.bottom() > util.bottom() + 0.5)
                out << onde
                        + QStringLiteral("fora da área de impressão (%1, %2, %3 x %4): %5")
                              .arg(a.left(), 0, 'f', 1)
                              .arg(a.top(), 0, 'f', 1)
                              .arg(a.width(), 0, 'f', 1)
                              .arg(a.height(), 0, 'f', 1)
                              .arg(
                                  it.kind == PreparedItem::Image ? QStringLiteral("figura") : trecho(rel.itemText(it)));
            if (it.kind == PreparedItem::Image)
                figuras.emplace_back(a, QStringLiteral("figura"));
            // Blank texts have had their position checked above, but they print nothing that could
            // be cut or cover something else.
            if (it.kind != PreparedItem::Text || rel.itemText(it).trimmed().isEmpty())
                continue;
            // tinta measures horizontal lines only, so rotated text is held to the printable area
            // and left out of the remaining checks.
            if (rel.textStyles[size_t(it.style)].rotation != 0)
                continue;
            if ((it.flags & qv::report::ItemClip) && !formularioPreImpresso)
                out << onde + QStringLiteral("texto cortado: ") + trecho(rel.itemText(it));
            textos.emplace_back(tinta(rel, it), trecho(rel.itemText(it)));
        }
        // Rectangles must share more than one pixel in both directions, so neighbours that merely
        // touch, or rows that overlap by 0.8 through rounding, do not count.
        auto cruza = [](const QRectF& a, const QRectF& b) {
            const QRectF i = a.intersected(b);
            return i.width() > 1.0 && i.height() > 1.0;
        };
        for (size_t i = 0; i < textos.size(); ++i) {
            // Starting after i compares each pair once and never a text with itself.
            for (size_t j = i + 1; j < textos.size(); ++j)
                if (cruza(textos[i].first, textos[j].first))
                    out << onde + QStringLiteral("\"%1\" sobre \"%2\"").arg(textos[i].second, textos[j].second);
            for (const auto& f : figuras)
                if (cruza(textos[i].first, f.first))
                    out << onde + QStringLiteral("\"%1\" sobre uma figura").arg(textos[i].second);
        }
    }
    return out;
}

// With -singlefile pdftoppm adds no page number to the name, so the result is exactly base plus
// ".png". The path is returned whatever the outcome; a file that is missing loads as a null image,
// which the test asserts against.
QString paraPng(const QString& pdf, int pagina, const QString& base)
{
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-singlefile"),
            QStringLiteral("-f"), QString::number(pagina), QStringLiteral("-l"), QString::number(pagina), pdf, base});
    p.waitForFinished(60000);
    return base + QStringLiteral(".png");
}

// Outside the printable area of the rendered page nothing but paper.
int tintaNaMargem(const QImage& img, double margemMm)
{
    // The 60 is the resolution given to pdftoppm in paraPng, and the two must change together. For
    // 10 mm: 23.6 pixels, cut to 23, less 2 of tolerance for edges blurred by rendering, gives a
    // strip of 21.
    const int m = int(margemMm / 25.4 * 60.0) - 2;
    int pontos = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (x >= m && x < img.width() - m && y >= m && y < img.height() - m)
                continue;
            // Only pixels clearly darker than paper count; the palest shades of smoothed edges
            // pass.
            if (qGray(img.pixel(x, y)) < 200)
                ++pontos;
        }
    return pontos;
}

// The names must match the shipped resources exactly, capitals included; one that is not found
// stops the test.
const char* const kModelosMedicina[] = {"ClinicoASO.fr3", "ASOGraficaHT.fr3", "Encaminhamento.fr3", "Receituario.fr3",
    "AudioGraf.fr3", "EncaminhamentoAudiometria.fr3", "Atendimento.fr3", "atestadohoras.fr3", "FunDeficiencia.fr3",
    "Acuidade.fr3", "ExaDinamometrico.fr3", "AvaliacaoClinica.fr3", "AvaliacaoPsicologica.fr3",
    "GuiaEncaminhamento.fr3", "Protocolo.fr3", "Protocolentrega.fr3", "RelLaudoAudiometrico.fr3"};

} // namespace

TEST(PaginasMedicina, EveryDocumentFitsItsPageAndNothingIsOverprinted)
{
    const QString pasta = qv::testing::outputDir(QStringLiteral("medicine/paginas"));
    QMap<QString, QByteArray> modelos;
    for (const auto& m : qv::resources::modelosRelatorio())
        modelos.insert(m.nome, m.conteudo);
    for (const char* nome : kModelosMedicina) {
        SCOPED_TRACE(nome);
        // An ASSERT ends the whole test, so the templates after this one are not tried; the
        // EXPECTs below record the fault and go on.
        ASSERT_TRUE(modelos.contains(QLatin1String(nome)));
        Report r;
        r.loadFromData(modelos.value(QLatin1String(nome)), QLatin1String(nome));
        Dados d;
        // The order matters: the template is read to learn its names, the data is registered, and
        // only then is the report prepared.
        d.le(r.reportTemplate());
        d.registra(r);
        r.prepare();
        // Without this a report with no pages would pass, since falhas and the loop over the pages
        // would have nothing to look at.
        ASSERT_GT(r.pageCount(), 0);
        // The pre-printed ASO is filled into the boxes of its paper form: its
        // fields keep their places and sizes.
        const bool preImpresso = QLatin1String(nome) == QLatin1String("ASOGraficaHT.fr3");
        const QStringList f = falhas(QLatin1String(nome), r, preImpresso);
        EXPECT_TRUE(f.isEmpty()) << f.join(QLatin1Char('\n')).toStdString();
        const QString base = pasta + QLatin1Char('/') + QString::fromLatin1(nome).section(QLatin1Char('.'), 0, 0);
        const QString pdf = base + QStringLiteral(".pdf");
        r.exportPdf(pdf);
        // pdftoppm counts pages from 1. The images sit beside the PDF, as in ClinicoASO-1.png.
        for (int p = 1; p <= r.pageCount(); ++p) {
            const QImage img(paraPng(pdf, p, base + QStringLiteral("-%1").arg(p)));
            ASSERT_FALSE(img.isNull()) << p;
            // The strip is 10 mm for every template, whatever its own margins are; falhas is the
            // one that checks against those.
            EXPECT_EQ(tintaNaMargem(img, 10.0), 0) << "page " << p;
        }
    }
}
