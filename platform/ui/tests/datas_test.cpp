// Dates typed as a user types them, one key at a time, into every kind of date
// edit: the plain one, the bound one that writes its field when it is left,
// and the bound one whose screen writes each new date at once. No partial
// date is ever refused while it is typed; a date left half typed is refused
// once, and the focus stays.
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "ui_test_support.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace qv::ui;
using namespace qv::data;
using qv::ui::test::DialogRecorder;
using qv::ui::test::showActive;

namespace {

enum class TipoData { Simples, Vinculada, GravaJa };

struct TelaData {
    TClientDataSet cds;
    TDataSource ds{&cds};
    QWidget w;
    TDateEdit* data = nullptr;
    TEdit* depois = new TEdit;
    int avisos = 0; // dateChanged received

    explicit TelaData(TipoData tipo)
    {
        cds.FieldDefs().Add(fieldDef(QStringLiteral("DATA"), FieldType::DateTime));
        cds.CreateDataSet();
        cds.Append();
        auto* lay = new QVBoxLayout(&w);
        if (tipo == TipoData::Simples) {
            data = new TDateEdit;
        } else {
            auto* d = new TDBDateEdit;
            d->SetDataSource(&ds);
            d->SetDataField(QStringLiteral("DATA"));
            if (tipo == TipoData::GravaJa)
                QObject::connect(d, &TDateEdit::dateChanged, d, [d] { d->DataLink().UpdateRecord(); });
            data = d;
        }
        QObject::connect(data, &TDateEdit::dateChanged, data, [this] { ++avisos; });
        lay->addWidget(data);
        lay->addWidget(depois);
    }
    QDate guardada() const
    {
        TField* f = cds.FieldByName(QStringLiteral("DATA"));
        return f->IsNull() ? QDate() : f->AsDateTime().date();
    }
};

void digitaTeclaData(QWidget* w, QChar c)
{
    QTest::keyClick(w, char(c.unicode()));
}

} // namespace

TEST(DatasDigitadas, EachKeyOfADateIsTakenInEveryKindOfDateEdit)
{
    const struct {
        TipoData tipo;
        const char* nome;
        bool gravaAoDigitar; // the field holds the date before the box is left
        bool gravaAoSair;
    } casos[] = {
        {TipoData::Simples, "plain date edit", false, false},
        {TipoData::Vinculada, "bound, written when left", false, true},
        {TipoData::GravaJa, "bound, written at once", true, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        DialogRecorder boxes;
        TelaData t(c.tipo);
        ASSERT_TRUE(showActive(&t.w));
        t.data->setFocus(Qt::TabFocusReason);
        QTest::keyClick(t.data, Qt::Key_A, Qt::ControlModifier);
        const QString digitos = QStringLiteral("10032026");
        for (int i = 0; i < digitos.size(); ++i) {
            digitaTeclaData(t.data, digitos[i]);
            QApplication::processEvents();
            ASSERT_TRUE(boxes.requests.empty())
                << "after key " << i + 1 << ": " << boxes.texts().join('|').toStdString();
            ASSERT_TRUE(t.data->hasFocus()) << "after key " << i + 1;
            if (i + 1 < digitos.size()) {
                EXPECT_EQ(t.avisos, 0) << "a partial date is no change, key " << i + 1;
                EXPECT_FALSE(t.guardada().isValid()) << "key " << i + 1;
            }
        }
        EXPECT_EQ(t.data->Text(), QStringLiteral("10/03/2026"));
        EXPECT_EQ(t.data->Date(), QDate(2026, 3, 10));
        EXPECT_EQ(t.avisos, 1);
        EXPECT_EQ(t.guardada(), c.gravaAoDigitar ? QDate(2026, 3, 10) : QDate());
        // What is typed next goes where the user went.
        QTest::keyClick(t.data, Qt::Key_Tab);
        QApplication::processEvents();
        ASSERT_TRUE(t.depois->hasFocus());
        QTest::keyClicks(t.depois, QStringLiteral("Joana"));
        EXPECT_EQ(t.depois->text(), QStringLiteral("Joana"));
        EXPECT_TRUE(boxes.requests.empty()) << boxes.texts().join('|').toStdString();
        EXPECT_EQ(t.guardada(), c.gravaAoSair ? QDate(2026, 3, 10) : QDate());

        // Half a date typed over it: nothing said while typing, refused once on
        // leaving, the focus kept for the rest of it; the field keeps the last
        // whole date.
        t.data->setFocus(Qt::TabFocusReason);
        QTest::keyClick(t.data, Qt::Key_A, Qt::ControlModifier);
        for (QChar d : QStringLiteral("2504"))
            digitaTeclaData(t.data, d);
        QApplication::processEvents();
        EXPECT_TRUE(boxes.requests.empty()) << boxes.texts().join('|').toStdString();
        QTest::keyClick(t.data, Qt::Key_Tab);
        QTRY_COMPARE(int(boxes.requests.size()), 1);
        QTest::qWait(5);
        EXPECT_EQ(boxes.requests[0].text, QStringLiteral("Data inválida!"));
        EXPECT_EQ(int(boxes.requests.size()), 1);
        EXPECT_TRUE(t.data->hasFocus());
        EXPECT_EQ(t.guardada(), c.gravaAoSair ? QDate(2026, 3, 10) : QDate());
        for (QChar d : QStringLiteral("2027"))
            digitaTeclaData(t.data, d);
        EXPECT_EQ(t.data->Date(), QDate(2027, 4, 25));
        QTest::keyClick(t.data, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_TRUE(t.depois->hasFocus());
        EXPECT_EQ(int(boxes.requests.size()), 1);
        EXPECT_EQ(t.guardada(), c.gravaAoSair ? QDate(2027, 4, 25) : QDate());
    }
}
