// The whole program's registrations against the stand-in application server,
// logged in as the demo administrator: every menu entry whose screen some
// subsystem registered opens and closes without an error, and every data module
// that start-up creates opens all its datasets. Both walks grow as screens and
// modules land.
#include "app/subsistemas.h"
#include "core/config/configuracao.h"
#include "core/datamodules/ArqMain.h"
#include "core/datamodules/modulodados.h"
#include "core/login/loginacesso.h"
#include "core/login/servidordatasnap.h"
#include "core/main/menu.h"
#include "core/registro/modulos.h"
#include "core/registro/telas.h"
#include "core/session/aplicacao.h"
#include "core/session/sessao.h"
#include "core/testing/servidordemo.h"
#include "core/util/excecao.h"
#include "core/util/mensagens.h"
#include "platform/catalog/builtin.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/vcl.h"
#include "server/appserver/appserver.h"

#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::core;

namespace {

class ProgramaTest : public qvtest::ProgramaDemo {
public:
    void SetUp() override
    {
        qvtest::ProgramaDemo::SetUp();
        if (HasFatalFailure())
            return;
        qv::app::RegistraSubsistemas();
        entra();
        criaModulos();
    }
    void entra()
    {
        ASSERT_TRUE(entraComo(QStringLiteral("demo"), QStringLiteral("demo123"))) << falhas().toStdString();
    }
};

} // namespace

TEST_F(ProgramaTest, EveryRegisteredScreenOfTheMenuOpensAndCloses)
{
    ASSERT_EQ(Sessao.UsuCodigo, 1);
    int abertas = 0;
    for (const EntradaMenu& e : EntradasMenu()) {
        const QString classe = QString::fromUtf8(e.abre);
        if (e.abertura == Abertura::Rotina || !TelaRegistrada(classe))
            continue;
        SCOPED_TRACE(e.componente);
        erros.clear();
        caixas.clear();
        Protegido([&] {
            std::unique_ptr<QDialog> tela = CriaTela(classe);
            ASSERT_NE(tela, nullptr);
            if (e.campo)
                tela->setProperty(e.campo, e.valor);
            tela->show();
            QApplication::processEvents();
            tela->reject();
            QApplication::processEvents();
        });
        // The NFS-e screen tells at every show which environment the notes go to.
        QStringList f = falhas().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        f.removeIf([](const QString& x) { return x.contains(QStringLiteral("Você está em Ambiente de")); });
        EXPECT_TRUE(f.isEmpty()) << classe.toStdString() << ": " << f.join(QLatin1Char('\n')).toStdString();
        ++abertas;
    }
    // Each entry of a registered class was walked; none is left out silently.
    int registradas = 0;
    for (const EntradaMenu& e : EntradasMenu())
        registradas += e.abertura != Abertura::Rotina && TelaRegistrada(QString::fromUtf8(e.abre)) ? 1 : 0;
    EXPECT_EQ(abertas, registradas);
}

TEST_F(ProgramaTest, EveryDataModuleOpensAllItsDatasets)
{
    QVector<TModuloDados*> modulos = ModulosDadosCriados();
    modulos.prepend(modulo.get());
    for (TModuloDados* m : modulos) {
        for (qv::data::TClientDataSet* ds : m->DataSets()) {
            if (ds->DataSetField())
                continue; // a nested detail opens with its master
            if (ds->ProviderName().isEmpty() && ds->FieldDefs().Count() == 0 && ds->FieldCount() == 0)
                continue; // a copy of another dataset's rows (cdsClone): nothing until it is filled
            SCOPED_TRACE((m->objectName() + QLatin1Char('.') + ds->objectName()).toStdString());
            erros.clear();
            caixas.clear();
            try {
                ds->Close();
                if (ds->ProviderName().isEmpty())
                    ds->CreateDataSet();
                else
                    ds->Open();
                EXPECT_TRUE(ds->Active());
            } catch (const std::exception& ex) {
                ADD_FAILURE() << ex.what();
            }
            EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
        }
    }
    EXPECT_TRUE(modulo->cdsUsuPAtendimento->Active());
}

// The access rule greys every button tagged 0 (tag 1 leaves it enabled, a
// screen code gives it the user's rights): a button built with tag 0 that no
// code enables is never usable. Every registered screen is created and each of
// its buttons tagged 0 (and not hidden from the start) is looked for in the
// program's code, on a line that enables or disables it; none is left without one.
TEST_F(ProgramaTest, NoButtonOfAScreenIsTaggedZeroWithoutCodeThatEnablesIt)
{
    // The program's code, file by file: the lines that enable or disable something.
    struct Fonte {
        QString texto;
        QStringList linhas;
    };
    std::vector<Fonte> fontes;
    for (const char* pasta :
        {"core", "registry", "risk", "medicine", "esocial", "documents", "finance", "updater", "platform", "app"}) {
        QDirIterator it(qv::testing::sourceDir() + QLatin1Char('/') + QLatin1String(pasta),
            {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (f.contains(QLatin1String("/tests/")))
                continue;
            QFile arquivo(f);
            if (!arquivo.open(QIODevice::ReadOnly))
                continue;
            Fonte fonte;
            fonte.texto = QString::fromUtf8(arquivo.readAll());
            for (const QString& l : fonte.texto.split(QLatin1Char('\n')))
                if (l.contains(QLatin1String("nabled")) || l.contains(QLatin1String("Habilita")))
                    fonte.linhas << l;
            fontes.push_back(std::move(fonte));
        }
    }
    ASSERT_FALSE(fontes.empty());
    // Enabled (or disabled) on a line of the code of the classes that hold the
    // button: the screen, the tab objects and panels it sits in, their bases (a
    // button of the base registry form is the base's).
    const auto habilitado = [&](const QObject* botao, const QString& nome) {
        const QRegularExpression palavra(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(nome)));
        QSet<QString> classes;
        for (const QObject* o = botao->parent(); o; o = o->parent())
            for (const QMetaObject* m = o->metaObject(); m; m = m->superClass()) {
                const QString c = QString::fromLatin1(m->className()).section(QLatin1String("::"), -1);
                if (!c.startsWith(QLatin1Char('Q')))
                    classes.insert(c + QStringLiteral("::"));
            }
        for (const Fonte& f : fontes) {
            bool dela = false;
            for (const QString& c : classes)
                dela = dela || f.texto.contains(c);
            if (dela)
                for (const QString& l : f.linhas)
                    if (l.contains(palavra))
                        return true;
        }
        return false;
    };
    QStringList semCaminho;
    int telas = 0;
    for (const QString& classe : TelasRegistradas()) {
        erros.clear();
        caixas.clear();
        std::unique_ptr<QDialog> tela;
        Protegido([&] { tela = CriaTela(classe); });
        if (!tela)
            continue;
        ++telas;
        qv::ui::ForEachComponent(tela.get(), [&](QObject* o) {
            // A button the screen hides from the start (the searches' "Novo") is not offered.
            if (qv::ui::IsAccessButton(o) && qv::ui::Tag(o) == 0 && !o->objectName().isEmpty()
                && !static_cast<QWidget*>(o)->isHidden() && !habilitado(o, o->objectName()))
                semCaminho << classe + QLatin1Char('.') + o->objectName();
        });
    }
    EXPECT_GT(telas, 20);
    semCaminho.removeDuplicates();
    EXPECT_TRUE(semCaminho.isEmpty()) << semCaminho.join(QLatin1Char('\n')).toStdString();
}
