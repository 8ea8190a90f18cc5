// Draws the bank logos the boletos print: one bitmap per bank, named by its
// three-digit FEBRABAN code ("237.bmp"), with the code and the bank's name in
// our own plain design, in the folder "LogosBancos" of a zip archive. Run at
// build time: quilvane_logosbancos <archive.zip>.
#include "platform/io/zip.h"
#include "platform/sys/error.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

// One logo to draw. The code both appears on the picture and names the bitmap, so it has to be
// unique in the table and fit in three digits; the name is UTF-8 text, as several carry accents.
struct Banco {
    int codigo;
    const char* nome;
    unsigned cor; // 0xRRGGBB
};

// clang-format off
const Banco kBancos[] = {
    {1, "Banco do Brasil", 0x1f4e9c}, {3, "Banco da Amazônia", 0x2e7d32}, {4, "Banco do Nordeste", 0xb71c1c},
    {10, "Credicoamo", 0x33691e}, {21, "Banestes", 0x1565c0}, {25, "Banco Alfa", 0x283593},
    {33, "Santander", 0xd32f2f}, {36, "Bradesco BBI", 0xc62828}, {37, "Banpará", 0x0d47a1},
    {41, "Banrisul", 0x1565c0}, {47, "Banese", 0x2e7d32}, {62, "Hipercard", 0xc62828},
    {63, "Bradescard", 0xc62828}, {65, "Andbank", 0x37474f}, {69, "Crefisa", 0x1565c0},
    {70, "BRB", 0x0d47a1}, {77, "Banco Inter", 0xef6c00}, {84, "Uniprime", 0x2e7d32},
    {85, "Ailos", 0x00695c}, {89, "Credisan", 0x1b5e20}, {97, "Credisis", 0x2e7d32},
    {104, "Caixa", 0x1565c0}, {121, "Agibank", 0x0277bd}, {133, "Cresol", 0x2e7d32},
    {136, "Unicred", 0x1b5e20}, {173, "BRL Trust", 0x37474f}, {197, "Stone", 0x2e7d32},
    {208, "BTG Pactual", 0x0d47a1}, {212, "Banco Original", 0x2e7d32}, {218, "Banco BS2", 0x283593},
    {222, "Credit Agricole", 0x00695c}, {224, "Banco Fibra", 0x37474f}, {237, "Bradesco", 0xc62828},
    {241, "Banco Clássico", 0x37474f}, {243, "Banco Master", 0x212121}, {246, "ABC Brasil", 0x1565c0},
    {260, "Nu Pagamentos", 0x6a1b9a}, {290, "PagSeguro", 0x2e7d32}, {318, "Banco BMG", 0xef6c00},
    {320, "China Construction", 0x0d47a1}, {336, "Banco C6", 0x212121}, {341, "Itaú", 0xef6c00},
    {389, "Mercantil do Brasil", 0x1565c0}, {399, "Kirton Bank", 0xc62828}, {422, "Banco Safra", 0x283593},
    {456, "MUFG Brasil", 0xc62828}, {473, "Banco Caixa Geral", 0x1565c0}, {604, "Banco Industrial", 0x37474f},
    {611, "Banco Paulista", 0x283593}, {623, "Banco Pan", 0x0277bd}, {633, "Banco Rendimento", 0x1565c0},
    {637, "Banco Sofisa", 0x0d47a1}, {655, "Banco Votorantim", 0x1565c0}, {707, "Banco Daycoval", 0x0d47a1},
    {741, "Banco Ribeirão Preto", 0x37474f}, {745, "Citibank", 0x0277bd}, {748, "Sicredi", 0x2e7d32},
    {756, "Sicoob", 0x00695c},
};
// clang-format on

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QGuiApplication is constructed, since the platform plugin is chosen
    // there; "offscreen" lets the pictures be drawn on a build machine without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Counted after the application object exists, because Qt removes the options it recognises
    // from argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "uso: quilvane_logosbancos <arquivo.zip>\n");
        return 2;
    }
    try {
        qv::io::ZipWriter zip(QString::fromLocal8Bit(argv[1]));
        zip.addDirectory(QStringLiteral("LogosBancos/"));
        constexpr int kLargura = 236, kAltura = 60;
        for (const Banco& b : kBancos) {
            QImage img(kLargura, kAltura, QImage::Format_RGB32);
            // A new QImage holds uninitialised pixels, so without this fill whatever the shapes do
            // not cover would be noise.
            img.fill(Qt::white);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            const QColor cor = QColor::fromRgb(b.cor);
            p.setPen(Qt::NoPen);
            p.setBrush(cor);
            // The badge is a square of 60 - 4 = 56 pixels starting at (2, 2), which leaves a
            // margin of 2 pixels above, below and at the left.
            p.drawRoundedRect(QRectF(2, 2, kAltura - 4, kAltura - 4), 8, 8);
            QFont codigo(QStringLiteral("DejaVu Sans"));
            codigo.setBold(true);
            codigo.setPixelSize(21);
            p.setFont(codigo);
            p.setPen(Qt::white);
            // Pads with zeros to three digits: 1 becomes "001", 33 becomes "033" and 237 stays as
            // it is. The same text is drawn on the badge and names the file.
            const QString numero = QStringLiteral("%1").arg(b.codigo, 3, 10, QLatin1Char('0'));
            p.drawText(QRectF(2, 2, kAltura - 4, kAltura - 4), Qt::AlignCenter, numero);
            QFont nome(QStringLiteral("DejaVu Sans"));
            nome.setBold(true);
            nome.setPixelSize(22);
            p.setFont(nome);
            p.setPen(cor.darker(130));
            // The name's box starts at x = 64 and is 236 - 60 - 6 = 170 pixels wide, so it ends at
            // 234, 2 pixels short of the right edge. Word wrap lets a long name go on to a second
            // line.
            p.drawText(QRectF(kAltura + 4, 0, kLargura - kAltura - 6, kAltura),
                Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, QString::fromUtf8(b.nome));
            // The painter lets go of the image here, before the image is encoded below.
            p.end();
            QByteArray bmp;
            QBuffer buffer(&bmp);
            buffer.open(QIODevice::WriteOnly);
            // One bitmap that cannot be encoded ends the whole run with exit code 1, so the build
            // does not go on with a logo missing.
            if (!img.save(&buffer, "BMP")) {
                std::fprintf(stderr, "quilvane_logosbancos: o logotipo %s não foi desenhado\n", qPrintable(numero));
                return 1;
            }
            zip.addData(QStringLiteral("LogosBancos/") + numero + QStringLiteral(".bmp"), bmp);
        }
        // Closed by hand within the try, so that an Error raised while the archive is being
        // finished is reported like the others.
        zip.close();
    } catch (const qv::sys::Error& e) {
        std::fprintf(stderr, "quilvane_logosbancos: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
