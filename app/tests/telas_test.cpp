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
#include "server/appserver/appserver.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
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
        EXPECT_TRUE(falhas().isEmpty()) << classe.toStdString() << ": " << falhas().toStdString();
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
