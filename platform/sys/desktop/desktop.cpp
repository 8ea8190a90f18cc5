/*
 * Routes requests to the user's desktop through one replaceable object, with a shared QtDesktop
 * standing in while none is installed. The pointer is a plain global without a lock and is not
 * owned: whoever installs a Desktop keeps it alive until it is replaced.
 */
#include "platform/sys/desktop/desktop.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QProcess>
#include <QUrl>

namespace qv::sys {

namespace {
Desktop* g_desktop = nullptr;

QtDesktop& qtDesktop()
{
    static QtDesktop instance;
    return instance;
}
} // namespace

bool QtDesktop::openDocument(const QString& pathOrUrl)
{
    if (pathOrUrl.trimmed().isEmpty())
        return false;
    QUrl url(pathOrUrl);
    // A drive letter reads as a URL scheme ("C:"); anything that exists on disk is a file.
    if (url.scheme().size() <= 1 || QFileInfo::exists(pathOrUrl))
        url = QUrl::fromLocalFile(pathOrUrl);
    return QDesktopServices::openUrl(url);
}

bool QtDesktop::startProgram(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    return QProcess::startDetached(program, arguments, workingFolder);
}

QString QtDesktop::defaultPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}

QString QtDesktop::pickFolder(const QString& caption, QWidget* parent)
{
    return QFileDialog::getExistingDirectory(parent, caption, QString(), QFileDialog::ShowDirsOnly);
}

Desktop& desktop()
{
    return g_desktop ? *g_desktop : qtDesktop();
}
void setDesktop(Desktop* d)
{
    g_desktop = d;
}

// Remembers what was installed, possibly null, for the destructor to put back; nested scopes
// therefore have to end in reverse order.
ScopedDesktop::ScopedDesktop(Desktop& d) : m_previous(g_desktop)
{
    g_desktop = &d;
}
ScopedDesktop::~ScopedDesktop()
{
    g_desktop = m_previous;
}

} // namespace qv::sys
