#pragma once
// The risk-analysis editor for its tests: the stand-in with the demo analyses,
// the registry's and the risk module's data modules, the access levels of the
// editor's screens (the override of "04004001" on or off), the SMTP stand-in for
// the notices and the editor opened as the program opens it, through
// AbreAnaliseRisco, with the walk of each case run once it shows.
#include "core/testing/ambiente.h"
#include "core/testing/modal.h"
#include "core/testing/nivelacesso.h"
#include "core/testing/passeio.h"
#include "core/util/excecao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/screenshot.h"
#include "registry/cliente/tests/cadastro.h" // the test printer of QString
#include "registry/testing/servidor.h"
#include "risk/analise/analiseriscomanut.h"
#include "risk/analise/anastatuscomentario.h"
#include "risk/analise/cabecalho.h"
#include "risk/analise/comentarios.h"
#include "risk/analise/dadosanalise.h"
#include "risk/analise/documentos.h"
#include "risk/analise/ghe.h"
#include "risk/analise/setor.h"
#include "risk/comum/ghecopiado.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "risk/tests/subsistema.h"
#include "server/smtp-standin/eml.h"
#include "server/smtp-standin/smtp_standin.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace risktest {

using qvtest::Ambiente;

// Once the active modal window is the named one, runs fn on it; the watch ends
// when the flag it gives is cleared (a window that never comes is no failure).
inline std::shared_ptr<bool> Quando(const QString& nome, std::function<void(QWidget*)> fn)
{
    auto ativo = std::make_shared<bool>(true);
    auto passo = std::make_shared<std::function<void()>>();
    *passo = [nome, fn, ativo, passo] {
        if (!*ativo) {
            *passo = nullptr;
            return;
        }
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->objectName() == nome && w->isVisible()) {
            *ativo = false;
            fn(w);
            *passo = nullptr;
            return;
        }
        QTimer::singleShot(10, *passo);
    };
    QTimer::singleShot(0, *passo);
    return ativo;
}

// Key by key into a control over what it held, its window active (the walks' own).
using qvtest::digita;
using qvtest::foca;

inline const QString kContaSmtp = QStringLiteral("avisos@clinica.example");
inline const QString kSenhaSmtp = QStringLiteral("s3nha-dos-avisos");

class Editor : public registrotest::Servidor {
protected:
    void SetUp() override
    {
        registrotest::Servidor::SetUp();
        if (HasFatalFailure())
            return;
        risktest::RegistraSubsistemaUmaVez();
        for (const char* c : {"04001001", "04001002", "04001003", "04001004", "04001005", "04001006", "04001007",
                 "04001008", "04001009", "04001010", "04001011", "04001012", "04001014", "05001004"})
            acesso.Linhas[QString::fromLatin1(c)] = TNivelAcesso{1, 1, 1, 1, 1, 1};
        Override(true);
        ar = std::make_unique<TdmArqAnaliseRisco>();
        dmArqAnaliseRisco = ar.get();
        Sessao.UsuNome = QStringLiteral("Usuário Demonstração");
        Sessao.ModuloM = QStringLiteral("S");
        qv::core::DefineTratadorExcecao([this](const QString& m) { erros << m; });
        // Both services for the metal works and the carrier; the new analysis of
        // the metal works on a registered CNAE; the professionals' users with
        // their addresses.
        sql("UPDATE EMPRESA SET EMPMEDICINA = 1, EMPSEGURANCA = 1 WHERE EMPCODIGO IN (1, 2)");
        sql("UPDATE ANALISERISCO SET CNACODIGO = '2539001' WHERE ANACODIGO IN (1, 5, 6)");
        sql("INSERT INTO USUARIO (USUCODIGO, CLICODIGO, USULOGIN, USUNOME, USUEMAIL, PROCODIGO, USUATIVO) VALUES "
            "(601, 1, 'ana.ribeiro', 'Ana Paula Ribeiro', 'ana.ribeiro@clinica.example', 2, 1), "
            "(602, 1, 'carlos.lima', 'Carlos Eduardo Lima', 'carlos.lima@clinica.example', 3, 1)");
        ambiente.define("QUILVANE_SMTP_HOST", QStringLiteral("localhost"));
        ambiente.define("QUILVANE_SMTP_USUARIO", kContaSmtp);
        ambiente.define("QUILVANE_SMTP_SENHA", kSenhaSmtp);
        ambiente.define("QUILVANE_SMTP_REMETENTE", kContaSmtp);
        ambiente.define("QUILVANE_SMTP_PORTA", QStringLiteral("1"));
        ambiente.define("QUILVANE_CA_BUNDLE", testca("ca.pem"));
    }
    void TearDown() override
    {
        smtp.reset();
        qv::core::DefineTratadorExcecao(nullptr);
        dmArqAnaliseRisco = nullptr;
        ar.reset();
        SetAcessoTelas({});
        Sessao.ModuloM.clear();
        registrotest::Servidor::TearDown();
    }

    static QString testca(const char* arquivo)
    {
        return qv::testing::sourceDir() + QStringLiteral("/server/testca/") + QLatin1String(arquivo);
    }

    // The override of the locked analyses (operate permission of 04004001).
    void Override(bool concede)
    {
        acesso.Linhas[QStringLiteral("04004001")] = TNivelAcesso{1, 1, 1, 1, 1, concede ? 1 : 0};
        acesso.Instala();
    }

    // The SMTP stand-in in this process, which the port setting then names.
    void iniciaSmtp(bool startTls = true, const QStringList& recusa = {}, const QString& senha = kSenhaSmtp)
    {
        qv::standin::SmtpStandin::Opcoes o;
        o.certFile = testca("server.pem");
        o.keyFile = testca("server.key");
        o.ofereceStartTls = startTls;
        o.usuario = kContaSmtp;
        o.senha = senha;
        o.recusaDestinatarios = recusa;
        smtp = std::make_unique<qv::standin::SmtpStandin>(o);
        const int porta = smtp->start();
        ASSERT_GT(porta, 0);
        ambiente.define("QUILVANE_SMTP_PORTA", QString::number(porta));
    }
    QList<qv::standin::Eml> mensagens() const
    {
        QList<qv::standin::Eml> out;
        if (smtp)
            for (const auto& m : smtp->mensagens())
                out << qv::standin::lerEml(m.dados);
        return out;
    }

    void sql(const char* texto, const QVariantList& v = {}) { server->db().exec(QString::fromUtf8(texto), v); }
    QVariant banco(const char* texto, const QVariantList& v = {})
    {
        return server->db().scalar(QString::fromUtf8(texto), v);
    }

    // The company of the analysis and the analysis itself opened in the module,
    // as the list and the registry leave them.
    void prepara(int anaCodigo)
    {
        const int empresa = banco("SELECT EMPCODIGO FROM ANALISERISCO WHERE ANACODIGO = ?", {anaCodigo}).toInt();
        qv::data::Reabre(
            ar->cdsEmpresa, {{"TIPOPARAMETRO", 3}, {"EMPCODIGO", empresa}, {"USUCODIGO", Sessao.UsuCodigo}});
        qv::data::Reabre(ar->cdsAnaliseRisco,
            {{"EMPCODIGO", empresa}, {"ANACODIGO", anaCodigo}, {"TP1", 1}, {"POSNOME", QString()}});
        ASSERT_EQ(ar->cdsAnaliseRisco->RecordCount(), 1);
    }

    // AbreAnaliseRisco on the analysis; `fn` walks the editor once it shows and
    // closes it. Whether the editor showed.
    bool abre(int anaCodigo, int modo, std::function<void(TfrmAnaliseRiscoManut*)> fn,
        qv::risk::TGHECopiado* copiado = nullptr)
    {
        prepara(anaCodigo);
        bool mostrou = false;
        vigias << Quando(QStringLiteral("frmAnaliseRiscoManut"), [&](QWidget* w) {
            mostrou = true;
            auto* f = static_cast<TfrmAnaliseRiscoManut*>(w);
            QApplication::processEvents();
            fn(f);
            if (f->isVisible()) {
                ADD_FAILURE() << "the case left the editor open";
                static_cast<QDialog*>(f)->done(qv::ui::mrCancel);
            }
        });
        AbreAnaliseRisco(modo, copiado);
        for (const auto& v : vigias)
            *v = false;
        vigias.clear();
        return mostrou;
    }

    // The comment dialog, once it shows, driven by `fn`.
    void quandoComentario(std::function<void(TfrmAnaStatusCometario*)> fn)
    {
        vigias << Quando(
            QStringLiteral("frmAnaStatusCometario"), [fn](QWidget* w) { fn(static_cast<TfrmAnaStatusCometario*>(w)); });
    }
    // A search or dialog the click opens, driven by fn.
    void quando(const char* nome, std::function<void(QWidget*)> fn) { vigias << Quando(QString::fromLatin1(nome), fn); }
    // Types the comment after what the phrases wrote and saves it (the
    // confirmation answered Yes).
    static void comenta(TfrmAnaStatusCometario* d, const QString& texto)
    {
        foca(d->mmComentario);
        d->mmComentario->moveCursor(QTextCursor::End);
        for (const QChar c : texto)
            QTest::sendKeyEvent(QTest::Click, d->mmComentario, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::mouseClick(d->btnGravar, Qt::LeftButton);
    }

    // Every tab of the editor built (each brought to the front once, as a user
    // going through them would), then the editor back on its first tabs.
    static void montaTodas(TfrmAnaliseRiscoManut* f)
    {
        for (qv::ui::TTabSheet* t : {f->tsAnaEquipamento, f->tsAnaCronograma, f->tsProfissional, f->tsSetFoto,
                 f->tsDadosSetEmpresa, f->tsSetor, f->tsSetCaracteristica, f->tsEPC, f->tsSetCronograma,
                 f->tsSetMedidaConforto, f->tsGHE, f->tsRicos, f->tsDadosCompGHE, f->tsEPI, f->tsCronograma,
                 f->tsGHECaracterisca, f->tsFotos, f->tsFuncao, f->tsDocumento, f->tsComentario, f->tsEmpresa}) {
            t->PageControl()->SetActivePage(t);
            QApplication::processEvents();
        }
    }

    static void clica(QAbstractButton* b)
    {
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << b->objectName().toStdString();
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(std::min(8, b->width() / 2), b->height() / 2));
    }

    static void foto(QWidget* w, const QString& nome)
    {
        QApplication::processEvents();
        EXPECT_TRUE(qv::ui::SaveScreenshot(w, qv::testing::outputDir("risk") + "/" + nome)) << nome.toStdString();
    }

    qv::ScopedMessageRecorder caixas;
    TTabelaNivelAcesso acesso;
    Ambiente ambiente;
    std::unique_ptr<TdmArqAnaliseRisco> ar;
    std::unique_ptr<qv::standin::SmtpStandin> smtp;
    QStringList erros;
    QList<std::shared_ptr<bool>> vigias;
};

} // namespace risktest
