// One error model: every error has a category, an abort of any origin is
// silent in every guard, the others reach the application's handler with their
// own text.
#include "core/forms/padrao.h"
#include "core/util/excecao.h"
#include "core/util/mensagens.h"
#include "platform/remote/errors.h"
#include "platform/report/error.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qv::core;
using qv::sys::ErrorCategory;

TEST(Excecao, CategoriesOfTheErrorsOfEachLayer)
{
    // Pairs a function that throws with the category its error must report.
    struct Caso {
        std::function<void()> lanca;
        ErrorCategory categoria;
    };
    // The type alone does not decide the category. EServerError with the same code 500 is Server
    // or SessionExpired depending on its text, and EInvalidOperation is Transport here because it
    // carries the nil-connection text.
    const Caso casos[] = {
        {[] { throw EAbortar(); }, ErrorCategory::Abort},
        {[] { throw qv::report::ReportCancelled(); }, ErrorCategory::Abort},
        {[] { throw qv::remote::ETransportError(QStringLiteral("Connection refused")); }, ErrorCategory::Transport},
        {[] { throw qv::remote::EInvalidOperation(QString::fromLatin1(qv::remote::kConnectionNil)); },
            ErrorCategory::Transport},
        {[] { throw qv::remote::EServerError(QStringLiteral("Núcleo não encontrado"), 500); }, ErrorCategory::Server},
        {[] { throw qv::remote::EServerError(QString::fromLatin1(qv::remote::kSessionExpired), 500); },
            ErrorCategory::SessionExpired},
        {[] { throw qv::data::EDatabaseError(QStringLiteral("Campo obrigatório")); }, ErrorCategory::Validation},
        {[] { throw qv::report::ReportError(QStringLiteral("Modelo ilegível")); }, ErrorCategory::General},
    };
    for (const Caso& c : casos) {
        try {
            c.lanca();
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "nothing thrown";
        } catch (const qv::sys::Error& e) {
            EXPECT_EQ(e.category(), c.categoria) << e.what();
            // Has to be called inside the catch block, since std::current_exception is null
            // outside it.
            EXPECT_EQ(EhAbortar(std::current_exception()), c.categoria == ErrorCategory::Abort) << e.what();
        }
    }
}

TEST(Excecao, EveryGuardSwallowsAnAbortAndReportsTheRest)
{
    QStringList tratados;
    // The handler keeps a reference to the local list, so it must be removed before the test ends,
    // as is done after the loop.
    DefineTratadorExcecao([&](const QString& m) { tratados << m; });
    using Guarda = std::function<void(const std::function<void()>&)>;
    // The lambdas give both guards one signature, so the same sequence of errors can be run
    // through each.
    const Guarda guardas[] = {
        [](const std::function<void()>& f) { Protegido(f); },
        [](const std::function<void()>& f) { TfrmPadrao::Protegido(f); },
    };
    for (const Guarda& guarda : guardas) {
        // Emptied for each guard, or the second comparison would also see the messages of the
        // first.
        tratados.clear();
        guarda([] { throw EAbortar(); });
        guarda([] { throw qv::data::EAbort(); });
        guarda([] { throw qv::report::ReportCancelled(); });
        EXPECT_TRUE(tratados.isEmpty()) << tratados.join('|').toStdString();
        guarda([] { throw qv::remote::ETransportError(QStringLiteral("Connection Closed Gracefully.")); });
        // A standard exception is reported with its what() text; a thrown value that is no
        // exception at all gets a fixed message.
        guarda([] { throw std::runtime_error("falha interna"); });
        guarda([] { throw 42; });
        EXPECT_EQ(tratados,
            (QStringList{QStringLiteral("Connection Closed Gracefully."), QStringLiteral("falha interna"),
                QStringLiteral("Erro desconhecido")}));
    }
    DefineTratadorExcecao(nullptr);

    // Without the main window's handler: an error box "Atenção".
    qv::ScopedMessageRecorder caixas;
    // Only the database error opens a box; the abort after it must not, hence the count of 1.
    Protegido([] { throw qv::data::EDatabaseError(QStringLiteral("Registro em uso")); });
    Protegido([] { throw EAbortar(); });
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().caption, QStringLiteral("Atenção"));
    EXPECT_EQ(caixas.last().text, QStringLiteral("Registro em uso"));
}
