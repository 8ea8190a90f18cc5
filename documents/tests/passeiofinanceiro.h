#pragma once
// The walk of the report dialogs on finance and commercial data, the labels, the
// expired documents and the report templates' register: the report dialogs'
// walk with occupational medicine and finance registered too (the finance and
// commercial modules, the company-or-professional search).
#include "documents/tests/passeiopendentes.h"
#include "finance/subsistema.h"

#include <QDir>

namespace qvtest {

class PasseioFinanceiro : public PasseioPendentes {
public:
    void Registra() override
    {
        static bool feito = false;
        if (!feito) {
            qv::core::RegistraSubsistema();
            qv::registry::RegistraSubsistema();
            qv::risk::RegistraSubsistema();
            qv::medicine::RegistraSubsistema();
            qv::documents::RegistraSubsistema();
            qv::finance::RegistraSubsistema();
        }
        feito = true;
    }
    // A date of the program's calendar as typed ("DD/MM/YYYY").
    static QString dia(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }
    static QString iso(const QDate& d) { return d.toString(Qt::ISODate) + QStringLiteral("T00:00:00"); }
    // Each page of the last PDF as a PNG beside it (to be looked at).
    void paginasPng(const QString& nome) const
    {
        guarda(nome);
        const QString pdf = qv::testing::outputFile(QStringLiteral("documents"), nome + QStringLiteral(".pdf"));
        QProcess p;
        p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"), pdf,
                qv::testing::outputDir(QStringLiteral("documents")) + QLatin1Char('/') + nome});
        p.waitForFinished(30000);
    }
    // The option of a radio group chosen with a click.
    static void escolhe(QWidget* tela, const char* grupo, int i)
    {
        auto* g = acha<qv::ui::TRadioGroup>(tela, grupo);
        ASSERT_NE(g, nullptr);
        QRadioButton* rb = g->Button(i);
        QTest::mouseClick(rb, Qt::LeftButton, {}, QPoint(6, rb->height() / 2));
    }
    // The item of a combo chosen by its text (blank: the empty item), as the keyboard does.
    static void item(QWidget* tela, const char* combo, const QString& texto)
    {
        auto* c = acha<QComboBox>(tela, combo);
        ASSERT_NE(c, nullptr);
        const int i = c->findText(texto);
        ASSERT_GE(i, 0) << texto.toStdString();
        foca(c);
        QTest::keyClick(c, Qt::Key_Home);
        for (int k = 0; k < i; ++k)
            QTest::keyClick(c, Qt::Key_Down);
        EXPECT_EQ(c->currentIndex(), i);
    }
};

} // namespace qvtest
