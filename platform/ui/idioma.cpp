#include "platform/ui/idioma.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qv::ui {

QString PastaTraducoesQt()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool InstalaIdiomaPortugues()
{
    static const bool instalado = [] {
        const QLocale br(QLocale::Portuguese, QLocale::Brazil);
        QLocale::setDefault(br);
        // Owned by the application; the component texts' translator of the main
        // window, installed later, is asked first.
        auto* qt = new QTranslator(QCoreApplication::instance());
        if (!qt->load(br, QStringLiteral("qtbase"), QStringLiteral("_"), PastaTraducoesQt())) {
            delete qt;
            return false;
        }
        QCoreApplication::installTranslator(qt);
        return true;
    }();
    return instalado;
}

} // namespace qv::ui
