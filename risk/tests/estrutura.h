#pragma once
// The structure of an analysis for its tests: the stand-in with the demo
// analyses, the registry's, query and risk modules, the access levels of the
// risk screens, the message boxes recorded, and a dialog driven once it shows.
#include "core/testing/modal.h"
#include "core/testing/nivelacesso.h"
#include "core/testing/passeio.h"
#include "core/util/excecao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/screenshot.h"
#include "registry/cliente/tests/cadastro.h" // the test printer of QString
#include "registry/testing/servidor.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "risk/tests/subsistema.h"
#include "server/appserver/appserver.h"
#include "server/appserver/methods.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonObject>
#include <QMutex>
#include <QTest>

#include <functional>
#include <memory>

namespace risktest {

using qvtest::digita;
using qvtest::foca;

class Estrutura : public registrotest::Servidor {
protected:
    void SetUp() override
    {
        registrotest::Servidor::SetUp();
        if (HasFatalFailure())
            return;
        RegistraSubsistemaUmaVez();
        for (const char* c : {"04001001", "04001002", "04001003", "04001004", "04001005", "04001006", "04001007",
                 "04001008", "04001009", "04001010", "04001011", "04001012", "04001014", "04004001", "05001004"})
            acesso.Linhas[QString::fromLatin1(c)] = TNivelAcesso{1, 1, 1, 1, 1, 1};
        acesso.Instala();
        ar = std::make_unique<TdmArqAnaliseRisco>();
        dmArqAnaliseRisco = ar.get();
        qv::core::DefineTratadorExcecao([this](const QString& m) { erros << m; });
    }
    void TearDown() override
    {
        qv::core::DefineTratadorExcecao(nullptr);
        dmArqAnaliseRisco = nullptr;
        ar.reset();
        SetAcessoTelas({});
        registrotest::Servidor::TearDown();
    }

    void sql(const char* texto, const QVariantList& v = {}) { server->db().exec(QString::fromUtf8(texto), v); }
    QVariant banco(const char* texto, const QVariantList& v = {})
    {
        return server->db().scalar(QString::fromUtf8(texto), v);
    }

    // The analysis's sets as the editor holds them, its GHE those of the sector.
    void abreAnalise(int anaCodigo, int setCodigo)
    {
        const int empresa = banco("SELECT EMPCODIGO FROM ANALISERISCO WHERE ANACODIGO = ?", {anaCodigo}).toInt();
        qv::data::Reabre(
            ar->cdsEmpresa, {{"TIPOPARAMETRO", 3}, {"EMPCODIGO", empresa}, {"USUCODIGO", Sessao.UsuCodigo}});
        qv::data::Reabre(ar->cdsAnaliseRisco,
            {{"EMPCODIGO", empresa}, {"ANACODIGO", anaCodigo}, {"TP1", 1}, {"POSNOME", QString()}});
        AbreDadosAnaliseRisco(anaCodigo);
        ASSERT_TRUE(ar->cdsSetor->Locate(QStringLiteral("SETCODIGO"), setCodigo));
        qv::data::Reabre(ar->cdsGHE, {{"SETCODIGO", setCodigo}});
    }

    // A dialog the next step opens, driven by fn once it shows.
    static void quando(const char* nome, std::function<void(QWidget*)> fn)
    {
        qvtest::QuandoModal(QString::fromLatin1(nome), std::move(fn));
    }
    static void clica(QAbstractButton* b) { qvtest::clica(b); }
    // Enter on a control, its window active.
    static void enter(QWidget* w)
    {
        foca(w);
        QTest::keyClick(w, Qt::Key_Return);
    }
    // Makes a row of a grid current as a click does.
    static void linha(qv::ui::TDBGrid* g, int r)
    {
        g->selectionModel()->setCurrentIndex(
            g->model()->index(r, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QApplication::processEvents();
    }
    static void foto(QWidget* w, const QString& nome)
    {
        QApplication::processEvents();
        EXPECT_TRUE(qv::ui::SaveScreenshot(w, qv::testing::outputDir("risk") + "/" + nome)) << nome.toStdString();
    }
    QString ultimo() const { return caixas.count() ? caixas.last().text : QString(); }

    // The arguments of each call of a server method, recorded before the
    // stand-in's own implementation runs.
    void gravaArgumentos(const QString& classe, const QString& metodo, int argumento)
    {
        auto recebidos = std::make_shared<QList<QJsonValue>>();
        const qv::appserver::MethodImpl original = *server->methods().implementation(classe, metodo);
        server->methods().implement(
            classe, metodo, [recebidos, original, argumento, this](qv::appserver::MethodCall& c) {
                {
                    QMutexLocker trava(&travaArgumentos);
                    recebidos->append(c.arg(argumento));
                }
                original(c);
            });
        argumentos = recebidos;
    }
    QList<QJsonValue> argumentosRecebidos()
    {
        QMutexLocker trava(&travaArgumentos);
        return argumentos ? *argumentos : QList<QJsonValue>();
    }

    qv::ScopedMessageRecorder caixas;
    TTabelaNivelAcesso acesso;
    std::unique_ptr<TdmArqAnaliseRisco> ar;
    QStringList erros;
    QMutex travaArgumentos;
    std::shared_ptr<QList<QJsonValue>> argumentos;
};

} // namespace risktest
