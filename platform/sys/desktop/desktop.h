#pragma once
// Desktop facilities that the program reaches through the window system: opening
// a document or address with the program the user associated with it, starting a
// program, the default printer and the folder picker. One seam, so that tests
// and other deployments can put their own in place (ScopedDesktop).
#include <QString>
#include <QStringList>

class QWidget;

namespace qv::sys {

class Desktop {
public:
    virtual ~Desktop() = default;
    // Opens a file, folder or web address with its associated program. False
    // when the window system refused it.
    virtual bool openDocument(const QString& pathOrUrl) = 0;
    // Starts a program detached; empty working folder means the current one.
    virtual bool startProgram(const QString& program, const QStringList& arguments, const QString& workingFolder) = 0;
    // The device name of the default printer; empty when there is none.
    virtual QString defaultPrinterName() = 0;
    // Shows the folder picker; an empty text when cancelled.
    virtual QString pickFolder(const QString& caption, QWidget* parent) = 0;
};

// The Qt implementation (QDesktopServices, QProcess, QPrinterInfo, QFileDialog).
class QtDesktop final : public Desktop {
public:
    bool openDocument(const QString& pathOrUrl) override;
    bool startProgram(const QString& program, const QStringList& arguments, const QString& workingFolder) override;
    QString defaultPrinterName() override;
    QString pickFolder(const QString& caption, QWidget* parent) override;
};

// The seam in use; the Qt implementation unless another is installed.
Desktop& desktop();
void setDesktop(Desktop* desktop); // nullptr restores the Qt implementation

class ScopedDesktop {
public:
    explicit ScopedDesktop(Desktop& desktop);
    ~ScopedDesktop();
    ScopedDesktop(const ScopedDesktop&) = delete;
    ScopedDesktop& operator=(const ScopedDesktop&) = delete;

private:
    Desktop* m_previous;
};

} // namespace qv::sys
