#pragma once
// The walk of the pending exams, referral, annual and audiometry reports: the
// report dialogs' walk with occupational medicine registered too (the outside
// exam preparation, the audiometry printing and the conduct search it offers,
// and the referral form's provider row as a report dataset).
#include "core/catalog/ArqConsulta.h"
#include "documents/tests/passeiorelatorios.h"
#include "medicine/subsistema.h"
#include "platform/ui/dbgrid.h"

#include <QApplication>
#include <QFile>
#include <QRadioButton>
#include <QTest>

namespace qvtest {

class PasseioPendentes : public Relatorios {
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
        }
        feito = true;
    }
    // The rows of a grid: a field's value per row.
    static QStringList coluna(qv::ui::TDBGrid* g, const QString& campo)
    {
        QStringList out;
        for (int r = 0; r < g->model()->rowCount(); ++r)
            out << g->Valor(r, campo).toString();
        return out;
    }
    // Space on the tick cell of the row whose field holds that value.
    static void alterna(qv::ui::TDBGrid* g, const QString& campo, const QString& valor)
    {
        const int r = static_cast<int>(coluna(g, campo).indexOf(valor));
        ASSERT_GE(r, 0) << valor.toStdString();
        g->setFocus();
        g->setCurrentIndex(g->model()->index(r, 0));
        QTest::keyClick(g, Qt::Key_Space);
        QApplication::processEvents();
    }
    static bool marcado(qv::ui::TDBGrid* g, const QString& campo, const QString& valor)
    {
        const int r = static_cast<int>(coluna(g, campo).indexOf(valor));
        return r >= 0 && g->model()->index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    // A search form: the text typed, Enter, the row whose field holds the value
    // clicked (the first row when none is given), OK.
    void pesquisa(const char* form, const QString& texto, const QString& campo = {}, const QString& valor = {})
    {
        QuandoModal(QString::fromLatin1(form), [=](QWidget* p) {
            if (!texto.isNull()) {
                digita(acha<QLineEdit>(p, "edtPesquisa"), texto);
                tecla(Qt::Key_Return);
            }
            if (!campo.isEmpty()) {
                auto* g = acha<qv::ui::TDBGrid>(p, "grdDados");
                const int r = static_cast<int>(coluna(g, campo).indexOf(valor));
                EXPECT_GE(r, 0) << valor.toStdString() << " in " << coluna(g, campo).join('|').toStdString();
                if (r >= 0)
                    QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                        g->visualRect(g->model()->index(r, g->model()->columnCount() > 1 ? 1 : 0)).center());
            }
            clica(acha<QAbstractButton>(p, "btnOK"));
        });
    }
    // The last preview's PDF kept under a name of its own (to be looked at).
    void guarda(const QString& nome) const
    {
        const QString destino = qv::testing::outputFile(QStringLiteral("documents"), nome + QStringLiteral(".pdf"));
        QFile::remove(destino);
        QFile::copy(ultimoPdf, destino);
    }
    void sql(const QString& comando, const QVariantList& valores = {})
    {
        std::lock_guard<std::recursive_mutex> trava(app->dbMutex());
        app->db().exec(comando, valores);
    }
};

} // namespace qvtest
