#pragma once
// The program's registrations against the stand-in application server with its
// demo database, logged in as the demo administrator, every data module of
// start-up created; and a helper that acts on a modal dialog once it shows.
#include "app/subsistemas.h"
#include "core/registro/telas.h"
#include "core/testing/nivelacesso.h"
#include "core/testing/servidordemo.h"
#include "platform/testing/testing.h"
#include "registry/testing/modal.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace registrytest {

class ServidorDemo : public qvtest::ProgramaDemo {
public:
    void SetUp() override
    {
        using namespace qv::core;
        qvtest::ProgramaDemo::SetUp();
        if (HasFatalFailure())
            return;
        qv::app::RegistraSubsistemas();
        // Record stamps by the stand-in's clock, as start-up installs them.
        ContextoAssinatura ctx = qvtest::AssinaturaDoServidor(modulo.get());
        TdmArqMain* dm = modulo.get();
        ctx.retornaAssina = [dm](const QString& a) {
            TsmPrincipalClient proxy(dm->sqlDataSnap.DBXConnection());
            return proxy.RetornaAssina(a);
        };
        DefineContextoAssinatura(ctx);
        ASSERT_TRUE(entraComo(QStringLiteral("demo"), QStringLiteral("demo123"))) << falhas().toStdString();
        criaModulos();
        // Every button enabled, as for a support login; screens' own rules aside.
        acesso.Suporte = true;
        acesso.Instala();
        caixas.clear();
        erros.clear();
    }

    QStringList textos() const { return caixas.texts(); }

    TTabelaNivelAcesso acesso;
};

using registrotest::QuandoModal;

// Types a text into an edit as the user would (a bound edit then writes its field).
inline void Digita(QLineEdit* e, const QString& texto)
{
    e->setText(texto);
    emit e->textEdited(texto);
}

using registrotest::Como;

// Where the registry's tests write their screenshots and PDFs.
inline QString ArquivoSaida(const QString& nome)
{
    return qv::testing::outputDir(QStringLiteral("registry")) + QLatin1Char('/') + nome;
}

// The screen registered under `classe` created by that name, as the menu does
// (`tela` owns it), and shown; null, failing the test, when the class is not
// registered or its form is no T.
template <class T> T* MostraTelaRegistrada(std::unique_ptr<QDialog>& tela, const QString& classe)
{
    EXPECT_TRUE(qv::core::TelaRegistrada(classe)) << classe.toStdString();
    tela = qv::core::CriaTela(classe, nullptr);
    T* t = qobject_cast<T*>(tela.get());
    EXPECT_NE(t, nullptr) << classe.toStdString();
    if (t) {
        t->show();
        QApplication::processEvents();
    }
    return t;
}

} // namespace registrytest
