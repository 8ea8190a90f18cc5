#pragma once
// The administration screens against the stand-in application server: a demo
// database, the client's main data module on it, the core's registrations and
// data modules, and a login through the real login form.
#include "core/main/inicio.h"
#include "core/main/subsistema.h"
#include "core/testing/servidordemo.h"
#include "platform/testing/testing.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace admintest {

class AdminTest : public qvtest::ProgramaDemo {
public:
    void SetUp() override
    {
        qvtest::ProgramaDemo::SetUp();
        if (HasFatalFailure())
            return;
        qv::core::RegistraSubsistema();
        qv::core::InstalaContextosModuloPrincipal(modulo.get());
    }
    // Logs in through the login form and creates the data modules of start-up.
    bool entra(const QString& login = QStringLiteral("demo"), const QString& senha = QStringLiteral("demo123"))
    {
        if (!entraComo(login, senha))
            return false;
        qv::core::LiberaModulos();
        criaModulos();
        return true;
    }
    // A value of the stand-in's database.
    QVariant valor(const QString& sql, const QVariantList& v = {}) { return app->db().scalar(sql, v); }
    // Runs fn once the next modal dialog of type T shows (fails the test when none does).
    template <class T> void quandoAbrir(std::function<void(T*)> fn)
    {
        auto tentativas = std::make_shared<int>(0);
        auto passo = std::make_shared<std::function<void()>>();
        *passo = [fn, tentativas, passo] {
            if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
                QPointer<T> guarda(d);
                fn(d);
                // A dialog the steps left open is closed, so that a failure never hangs the test.
                if (guarda && guarda->isVisible()) {
                    ADD_FAILURE() << "o diálogo ficou aberto";
                    static_cast<QDialog*>(guarda.data())->done(QDialog::Rejected);
                }
                return;
            }
            if (++*tentativas < 200)
                QTimer::singleShot(10, *passo);
            else
                ADD_FAILURE() << "o diálogo não apareceu";
        };
        QTimer::singleShot(0, *passo);
    }
    QStringList textos() const { return caixas.texts(); }
};

} // namespace admintest
