// Every Tab stop of every screen the registry registers shows where the focus
// is. The screen is opened as the menu opens it (each of its tabs in front in
// turn) and walked with real Tab key events, as a user goes through it. At each
// stop the focused control must be one the user can see and use (visible, not
// clipped away, enabled, in the screen's window), and it must look different
// with the focus than without it: it is drawn once while focused and once after
// the next Tab took the focus away, and the two pictures must differ (a focus
// frame, a tint, a highlighted cell). A box the user types into shows its text
// cursor, which blinks and so cannot be compared frame by frame: for those the
// caret is the mark. A grid with rows takes Tab from cell to cell; after its
// last cell Tab goes on to the next control, and a control Tab never leaves is
// a fault of its own.
#include "registry/tests/fixture.h"

#include "app/subsistemas.h"
#include "core/registro/telas.h"
#include "platform/ui/pagecontrol.h"
#include "registry/subsistema.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

using namespace registrytest;

namespace {

// A box the user types into: the focus shows as its text cursor.
bool mostraCursor(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return !e->isReadOnly();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        return !s->isReadOnly();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(w))
        return !p->isReadOnly();
    if (auto* t = qobject_cast<const QTextEdit*>(w))
        return !t->isReadOnly();
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->isEditable();
    return false;
}

QString nome(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

class FocoTelas : public ServidorDemo {
protected:
    // The screens the registry's entry point registers, and nothing else's.
    static QStringList telasDoCadastro()
    {
        for (const QString& c : qv::core::TelasRegistradas())
            qv::core::EsqueceRegistro(c);
        qv::registry::RegistraSubsistema();
        const QStringList classes = qv::core::TelasRegistradas();
        qv::app::RegistraSubsistemas(); // every subsystem back, as the screens expect
        return classes;
    }

    // Walks the Tab stops of the window from its focused control until the walk
    // comes back; the faults found, one per stop.
    static QStringList percorre(QDialog* tela, const QString& onde, int& paradas)
    {
        QStringList falhas;
        // The first stop is the one a Tab reaches from where the screen put the focus.
        QWidget* inicio = QApplication::focusWidget();
        QTest::keyClick(inicio && inicio->window() == tela ? inicio : tela, Qt::Key_Tab);
        QApplication::processEvents();
        QWidget* atual = QApplication::focusWidget();
        QList<QWidget*> vistos;
        for (int passo = 0; passo < 400 && atual; ++passo) {
            const QString aqui = onde + QLatin1Char('/') + nome(atual);
            if (atual->window() != tela)
                falhas << aqui + QStringLiteral(": the focus left the screen");
            else if (!atual->isVisible() || atual->visibleRegion().isEmpty())
                falhas << aqui + QStringLiteral(": a Tab stop that cannot be seen");
            else if (!atual->isEnabled())
                falhas << aqui + QStringLiteral(": a Tab stop that is disabled");
            const QImage comFoco = atual->grab().toImage();
            vistos << atual;
            // A grid with rows takes Tab from cell to cell and gives it on after its last.
            QWidget* proximo = atual;
            for (int vezes = 0; proximo == atual && vezes < 2000; ++vezes) {
                QTest::keyClick(atual, Qt::Key_Tab);
                QApplication::processEvents();
                proximo = QApplication::focusWidget();
            }
            // A box that types the Tab into its text gives the focus on with Ctrl+Tab.
            if (proximo == atual && mostraCursor(atual)) {
                QTest::keyClick(atual, Qt::Key_Tab, Qt::ControlModifier);
                QApplication::processEvents();
                proximo = QApplication::focusWidget();
            }
            if (proximo == atual) {
                falhas << aqui + QStringLiteral(": Tab does not leave it");
                break;
            }
            if (!mostraCursor(atual) && atual->grab().toImage() == comFoco)
                falhas << aqui + QStringLiteral(": looks the same with and without the focus");
            ++paradas;
            if (!proximo || vistos.contains(proximo))
                break;
            atual = proximo;
        }
        return falhas;
    }
};

TEST_F(FocoTelas, EveryTabStopOfEveryRegistryScreenShowsItsFocus)
{
    const QStringList classes = telasDoCadastro();
    ASSERT_GE(classes.size(), 15) << classes.join('|').toStdString();
    QStringList falhas;
    int paradas = 0;
    for (const QString& classe : classes) {
        std::unique_ptr<QDialog> tela;
        qv::core::Protegido([&] {
            tela = qv::core::CriaTela(classe, nullptr);
            if (tela)
                tela->show();
        });
        if (!tela) {
            falhas << classe + QStringLiteral(": not created");
            continue;
        }
        tela->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(tela.get())) << classe.toStdString();
        QApplication::processEvents();
        // The screen as it opens, then each of its other tabs in front.
        QList<qv::ui::TTabSheet*> paginas{nullptr};
        for (auto* pc : tela->findChildren<qv::ui::TPageControl*>())
            for (int i = 0; i < pc->PageCount(); ++i)
                if (pc->Pages(i)->TabVisible() && pc->Pages(i)->isEnabled() && pc->Pages(i) != pc->ActivePage())
                    paginas << pc->Pages(i);
        for (qv::ui::TTabSheet* pagina : paginas) {
            QString onde = classe;
            if (pagina) {
                for (QWidget* p = pagina->parentWidget(); p; p = p->parentWidget())
                    if (auto* pc = qobject_cast<qv::ui::TPageControl*>(p)) {
                        pc->SetActivePage(pagina);
                        break;
                    }
                QApplication::processEvents();
                if (!pagina->isVisible())
                    continue;
                onde += QLatin1Char('/') + nome(pagina);
            }
            falhas << percorre(tela.get(), onde, paradas);
        }
        tela->reject();
        QApplication::processEvents();
    }
    EXPECT_GE(paradas, 100);
    EXPECT_TRUE(falhas.isEmpty()) << falhas.join(QLatin1Char('\n')).toStdString();
}

} // namespace
