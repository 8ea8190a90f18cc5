#pragma once
// The walk of the report dialogs: logged in through the login form, the
// subsystems registered, every preview written as PDF with its template's
// variables, visible pages and (for the performed exams) the parameters its
// dataset sent kept for the checks.
#include "core/main/subsistema.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/session/sessao.h"
#include "core/testing/passeio.h"
#include "core/testing/previas.h"
#include "documents/subsistema.h"
#include "platform/data/dataset.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "registry/subsistema.h"
#include "risk/subsistema.h"

#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QVariantMap>

namespace qvtest {

class Relatorios : public PasseioPrograma, public CapturaPrevias {
public:
    void Registra() override
    {
        static bool feito = false;
        if (!feito) {
            qv::core::RegistraSubsistema();
            qv::registry::RegistraSubsistema();
            qv::risk::RegistraSubsistema();
            qv::documents::RegistraSubsistema();
        }
        feito = true;
    }
    void SetUp() override
    {
        PasseioPrograma::SetUp();
        if (HasFatalFailure())
            return;
        // Every preview goes to a PDF and its variables are kept.
        CapturaDoModulo(
            [](int) { return qv::testing::outputFile(QStringLiteral("documents"), QStringLiteral("relatorio.pdf")); },
            [this](qv::report::Report&) {
                parametros.clear();
                if (qv::data::TClientDataSet* ds = dmArqRelatorioFast->cdsRelExaRealizado; ds->Active())
                    for (int i = 0; i < ds->Params().Count(); ++i)
                        parametros.insert(ds->Params()[i].Name, ds->Params()[i].Value);
            });
    }
    void TearDown() override
    {
        LiberaPrevias();
        PasseioPrograma::TearDown();
    }
    static void foto(QWidget* w, const QString& nome)
    {
        w->grab().save(
            qv::testing::outputDir(QStringLiteral("documents")) + QLatin1Char('/') + nome + QStringLiteral(".png"));
    }
    QString textos() const { return caixas.texts().join(QLatin1Char('|')); }

    // A date typed digit by digit into a period edit.
    static void data(QWidget* tela, const char* edit, const QString& ddmmaaaa)
    {
        digita(acha<QLineEdit>(tela, edit), QString(ddmmaaaa).remove(QLatin1Char('/')));
        tab();
    }
    static void periodo(QWidget* tela, const QString& de, const QString& ate)
    {
        data(tela, "edtDataInicial", de);
        data(tela, "edtDataFinal", ate);
    }
    // The company search: the razão social typed, Enter, the first row taken.
    void empresaPelaPesquisa(QWidget* tela, const QString& razao, const char* botao = "btnPesqEmpresa")
    {
        bool abriu = false;
        QuandoModal(QStringLiteral("frmEmpresaPesquisa"), [&](QWidget* p) {
            abriu = true;
            digita(acha<QLineEdit>(p, "edtPesquisa"), razao);
            tecla(Qt::Key_Return);
            clica(acha<QAbstractButton>(p, "btnOK"));
        });
        clica(acha<QAbstractButton>(tela, botao));
        EXPECT_TRUE(abriu);
    }
    void prestadorPelaPesquisa(QWidget* tela, const QString& nome)
    {
        bool abriu = false;
        QuandoModal(QStringLiteral("frmProfPesquisa"), [&](QWidget* p) {
            abriu = true;
            digita(acha<QLineEdit>(p, "edtPesquisa"), nome);
            tecla(Qt::Key_Return);
            clica(acha<QAbstractButton>(p, "btnOK"));
        });
        clica(acha<QAbstractButton>(tela, "btnPesqPrestador"));
        EXPECT_TRUE(abriu);
    }
    // "Imprimir": whether a preview was shown.
    bool imprime(QWidget* tela)
    {
        const int antes = previas;
        caixas.clear();
        clica(acha<QAbstractButton>(tela, "btnImprimir"));
        return previas > antes;
    }
    static void fecha(QWidget* tela) { clica(acha<QAbstractButton>(tela, "btnSair")); }

    QVariantMap parametros; // what the performed exams' dataset sent
};

} // namespace qvtest
