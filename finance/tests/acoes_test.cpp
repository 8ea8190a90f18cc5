// The sales-action record and the stand-in's action methods: the record's JSON
// for a first and a finalising action against files written by hand, the chain
// the stand-in keeps (a first action scheduled, the pending one realised, a close
// with success or a loss), what it refuses, the facts of a finalising action,
// and the seller attached to the pre-client's companies of the returned núcleos.
#include "core/datamodules/ArqMain.h"
#include "core/main/subsistema.h"
#include "core/registro/modulos.h"
#include "core/remote/proxies/TsmComercialClient.h"
#include "core/session/sessao.h"
#include "finance/comercial/acoes/acaocrm.h"
#include "finance/comercial/acoes/fechamento.h"
#include "finance/datamodules/ArqComercial.h"
#include "finance/subsistema.h"
#include "finance/tests/acoes_empresas.h"
#include "platform/remote/proxybase.h"
#include "platform/remote/wire.h"
#include "platform/testing/testing.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"
#include "registry/testing/servidor.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QScopeGuard>

#include <functional>
#include <mutex>

namespace {

// The server's clock for these tests. The other dates are chosen around it: an agenda on the 11th
// is accepted, one on the 9th is refused as past, and 2026-12-10T09:00:00 in an expected value
// means the server stamped its own time.
const QDateTime kAgora(QDate(2026, 12, 10), QTime(9, 0));

// The expected JSON, read from the source tree so that the working directory does not matter. A
// missing or unreadable file fails here and yields an empty object, so the caller's comparison
// fails as well.
QJsonObject arquivo(const char* nome)
{
    QFile f(qv::testing::sourceDir() + QStringLiteral("/finance/tests/dados/") + QLatin1String(nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    return QJsonDocument::fromJson(f.readAll()).object();
}

// A first action that the server accepts as it stands. The history code stays unset, which is what
// makes lanca() choose InserirAcao; tests change single fields to reach the other cases. The
// caller owns the record until it is launched.
TAcaoCRM* primeira()
{
    auto* a = new TAcaoCRM;
    a->SetCodigoOrcamento(32506);
    a->SetAno(26);
    a->SetNucCodigo(1);
    a->SetCodigoAcao(32501);
    a->SetUsuario(1);
    a->SetObservacoes(QStringLiteral("Apresentar a proposta ao comprador."));
    a->SetPercentualFechamento(40);
    a->SetDataAgendamento(QDateTime(QDate(2026, 12, 11), QTime(0, 0)));
    return a;
}

// A successful close: the history code names the pending row 32502, so lanca() goes to
// EncerrarAcao, and a realisation date takes the place of the agenda.
TAcaoCRM* finalizadora()
{
    auto* a = new TAcaoCRM;
    a->SetCodigoOrcamento(32501);
    a->SetAno(26);
    a->SetNucCodigo(1);
    a->SetCodigoHistorico(32502);
    a->SetCodigoAcao(32502);
    a->SetUsuario(1);
    a->SetObservacoes(QStringLiteral("Contrato assinado na visita."));
    a->SetPercentualFechamento(100);
    // Fifteen minutes past the server's clock but on the same day, which the close accepts; it
    // also keeps this time apart from the 09:00 the server stamps itself.
    a->SetDataRealizacao(QDateTime(QDate(2026, 12, 10), QTime(9, 15)));
    return a;
}

// Adds to the base server a fixed clock, the companies of EmpresasDasAcoes() and a live
// dmArqComercial. Launches go through the proxy while checks read the server's database directly,
// so a test sees what was stored and not what the client believes.
class AcoesCRM : public registrotest::Servidor {
protected:
    void SetUp() override
    {
        // A fatal failure inside the base SetUp only leaves that function, so it has to be asked
        // for before the server is used.
        registrotest::Servidor::SetUp();
        if (HasFatalFailure())
            return;
        server->control().setNow(kAgora);
        {
            // Direct work on the server's database takes its mutex, here as in banco(). The braces
            // release it before the modules are created below.
            std::lock_guard<std::recursive_mutex> trava(server->dbMutex());
            for (const QString& sql : EmpresasDasAcoes())
                server->db().exec(sql);
        }
        // SetUp runs once per test but the registration outlives the test, so the static flag
        // keeps it to a single time per process.
        static bool registrado = false;
        if (!registrado) {
            // The report datasets the quote document binds are the subsystems'.
            qv::core::RegistraSubsistema();
            qv::finance::RegistraSubsistema();
            RegistraModuloDados<TdmArqComercial>(QStringLiteral("Teste Ações"), QStringLiteral("TdmArqComercial"),
                QStringLiteral("dmArqComercial"), &dmArqComercial, false);
            registrado = true;
        }
        Sessao.NucCodigo = 1;
        qv::core::CriaModulos(QStringLiteral("Teste Ações"));
        ASSERT_NE(dmArqComercial, nullptr);
    }
    void TearDown() override
    {
        // The module goes while the server is still up, before the base TearDown. Clearing the
        // pointer lets the next SetUp prove that CriaModulos made a new one; after a failed SetUp
        // the pointer is null and the delete does nothing.
        delete dmArqComercial;
        dmArqComercial = nullptr;
        registrotest::Servidor::TearDown();
    }
    // One value straight from the server's database. Several columns are joined into one string
    // with ||, where a single NULL makes the whole result NULL; nullable columns are therefore
    // wrapped in COALESCE or tested with IS NULL.
    QVariant banco(const QString& sql, const QVariantList& v = {})
    {
        std::lock_guard<std::recursive_mutex> trava(server->dbMutex());
        return server->db().scalar(sql, v);
    }
    // A launch through the proxy: InserirAcao for a first action, else EncerrarAcao.
    bool lanca(TAcaoCRM* a, QString& nucleos, QString& retorno)
    {
        // A history code of 0 means there is no pending row to close. The call consumes the
        // record, so the caller must neither delete it nor read it afterwards; on a refusal the
        // result is false and retorno holds the message.
        const bool primeiraAcao = a->CodigoHistorico() == 0;
        TsmComercialClient p(main->sqlDataSnap.DBXConnection());
        return primeiraAcao ? p.InserirAcao(a, nucleos, retorno) : p.EncerrarAcao(a, nucleos, retorno);
    }
};

} // namespace

TEST_F(AcoesCRM, TheRecordIsTheProtocolsObjectWithNullDatesAndTheServerReadsIt)
{
    struct {
        const char* arquivo;
        std::function<TAcaoCRM*()> monta;
    } casos[] = {{"acao_primeira.json", primeira}, {"acao_finalizadora.json", finalizadora}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        // Marshalling only reads the record, so this one still needs an owner, unlike those handed
        // to lanca().
        std::unique_ptr<TAcaoCRM> a(c.monta());
        // Objects are compared by key and value: the order of the keys is free, but a missing or
        // an extra key fails.
        EXPECT_EQ(qv::remote::wire::marshalObject(a.get()).toObject(), arquivo(c.arquivo));
    }
    // The proxy consumes the record; the server stores what it carried.
    QPointer<TAcaoCRM> a = primeira();
    // Starts with a text so that the empty result below proves the call wrote the parameter.
    QString nucleos = QStringLiteral("antes"), retorno;
    ASSERT_TRUE(lanca(a, nucleos, retorno)) << retorno.toStdString();
    // QPointer turns null when its object is destroyed, which shows that the proxy deleted the
    // record.
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(nucleos.isEmpty());
    // The dash stands for a NULL realisation date: the new row is scheduled but still pending.
    EXPECT_EQ(banco(QStringLiteral("SELECT CEACODIGO || '/' || COHDTAGENDAMENTO || '/' || COALESCE(COHDTREALIZACAO, "
                                   "'-') || '/' || COHOBSERVACAO || '/' || COHUSUARIOINCLUSAO FROM "
                                   "COMORCAMENTOHISTORICO WHERE CDONUMERO = 32506 AND CDOANO = '26'"))
                  .toString(),
        QStringLiteral("32501/2026-12-11T00:00:00/-/Apresentar a proposta ao comprador./1"));
    EXPECT_EQ(banco(QStringLiteral("SELECT CDOPCFECHAMENTO FROM COMORCAMENTO WHERE CDONUMERO = 32506")).toInt(), 40);
}

TEST_F(AcoesCRM, TheStandInRefusesWhatBreaksTheChainAndChangesNothing)
{
    // Every case alters an otherwise acceptable primeira(), and the exact message tells which rule
    // refused it.
    struct Caso {
        const char* nome;
        std::function<void(TAcaoCRM*)> muda;
        const char* recusa;
    };
    // The first seven cases leave the history code at 0 and go through InserirAcao; the last four
    // set one and go through EncerrarAcao.
    const Caso casos[] = {
        {"a second first action", [](TAcaoCRM* a) { a->SetCodigoOrcamento(32501); },
            "O orçamento 32501/26 já possui ações: lance a próxima pelo encerramento da ação pendente."},
        {"a finalising first action", [](TAcaoCRM* a) { a->SetCodigoAcao(32502); },
            "Para a primeira ação do orçamento não é permitido Ações Finalizadoras!"},
        {"a first action without agenda", [](TAcaoCRM* a) { a->SetDataAgendamento(QDateTime()); },
            "É necessário informar uma Data Válida para a Ação que será agendada!"},
        {"an agenda before today",
            [](TAcaoCRM* a) { a->SetDataAgendamento(QDateTime(QDate(2026, 12, 9), QTime(23, 0))); },
            "Não é possível Agendar uma ação com data retroativa!"},
        {"an inactive type", [](TAcaoCRM* a) { a->SetCodigoAcao(32504); },
            "A ação 32504 - Visita cancelada está inativa."},
        {"another customer's or no type", [](TAcaoCRM* a) { a->SetCodigoAcao(99999); }, "Ação 99999 não encontrada."},
        {"a quote that does not exist", [](TAcaoCRM* a) { a->SetCodigoOrcamento(32599); },
            "Orçamento 32599/26 não encontrado."},
        {"a pending row of another quote",
            [](TAcaoCRM* a) {
                a->SetCodigoHistorico(32503); // quote 32502's
                a->SetCodigoOrcamento(32501);
            },
            "A ação pendente 32503 não é do orçamento 32501/26."},
        {"a realised row",
            [](TAcaoCRM* a) {
                a->SetCodigoHistorico(32501);
                a->SetCodigoOrcamento(32501);
            },
            "A ação 32501 já foi realizada."},
        {"a finalised quote",
            [](TAcaoCRM* a) {
                a->SetCodigoHistorico(5); // pending row of quote 2/25, finalised
                a->SetCodigoOrcamento(2);
                a->SetAno(25);
            },
            "O orçamento 2/25 já está finalizado."},
        {"a realisation after today",
            [](TAcaoCRM* a) {
                // Row and quote belong together here, so only the date is at fault. It lies 23
                // hours after the clock but on the next day, while 09:15 on the 10th is accepted
                // in the close test: the day decides, not the hour.
                a->SetCodigoHistorico(32503);
                a->SetCodigoOrcamento(32502);
                a->SetDataRealizacao(QDateTime(QDate(2026, 12, 11), QTime(8, 0)));
            },
            "Não é possível realizar uma Ação com data futura à atual!"},
    };
    // COUNT(*) counts the rows and COUNT(column) only those with a realisation date. An inserted
    // action would move the first number, a pending one wrongly realised the second.
    const QString antes = banco(QStringLiteral("SELECT COUNT(*) || '/' || COUNT(COHDTREALIZACAO) FROM "
                                               "COMORCAMENTOHISTORICO"))
                              .toString();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TAcaoCRM* a = primeira();
        c.muda(a);
        // New strings per case, so a message left by the case before cannot satisfy the check.
        QString nucleos, retorno;
        EXPECT_FALSE(lanca(a, nucleos, retorno));
        EXPECT_EQ(retorno, QString::fromUtf8(c.recusa));
        EXPECT_TRUE(nucleos.isEmpty());
    }
    EXPECT_EQ(
        banco(QStringLiteral("SELECT COUNT(*) || '/' || COUNT(COHDTREALIZACAO) FROM COMORCAMENTOHISTORICO")).toString(),
        antes);
    // Not the protocol's object: an error of the call.
    TsmComercialClient p(main->sqlDataSnap.DBXConnection());
    QString nucleos, retorno;
    // A broken rule comes back as false with a message, but a null record has to throw.
    EXPECT_ANY_THROW(p.EncerrarAcao(nullptr, nucleos, retorno));
}

TEST_F(AcoesCRM, ACloseRealisesThePendingActionSchedulesOrEndsTheQuote)
{
    // The next action: the pending one realised (no date: the server's now), the next scheduled.
    QString nucleos, retorno;
    // primeira() carries no realisation date; given a history code it becomes a close that also
    // schedules the next action.
    TAcaoCRM* a = primeira();
    a->SetCodigoOrcamento(32508);
    a->SetCodigoHistorico(32509);
    a->SetCodigoAcao(2);
    ASSERT_TRUE(lanca(a, nucleos, retorno)) << retorno.toStdString();
    EXPECT_TRUE(nucleos.isEmpty());
    EXPECT_EQ(banco(QStringLiteral("SELECT COHDTREALIZACAO || ' ' || COHHORAREALIZACAO FROM COMORCAMENTOHISTORICO "
                                   "WHERE COHCODIGO = 32509"))
                  .toString(),
        QStringLiteral("2026-12-10T09:00:00 09:00:00"));
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM COMORCAMENTOHISTORICO WHERE CDONUMERO = 32508 AND "
                                   "COHDTREALIZACAO IS NULL AND COHDTAGENDAMENTO = '2026-12-11T00:00:00' AND "
                                   "CEACODIGO = 2"))
                  .toInt(),
        1);
    // The record carries 40, yet the quote stands at 30 after this close, whereas the first action
    // of the earlier test left its own 40 there.
    EXPECT_EQ(banco(QStringLiteral("SELECT CDOPCFECHAMENTO FROM COMORCAMENTO WHERE CDONUMERO = 32508")).toInt(), 30);

    // A close with success: finalised, its lines' núcleos returned.
    ASSERT_TRUE(lanca(finalizadora(), nucleos, retorno)) << retorno.toStdString();
    EXPECT_EQ(nucleos, QStringLiteral("1,32501,32502"));
    // The finalisation date is the server's 09:00, not the 09:15 of the record.
    EXPECT_EQ(banco(QStringLiteral("SELECT CDOPCFECHAMENTO || '/' || CDOFECHOUCONTRATO || '/' || CDODATAFINALIZACAO "
                                   "FROM COMORCAMENTO WHERE CDONUMERO = 32501"))
                  .toString(),
        QStringLiteral("100/1/2026-12-10T09:00:00"));
    // The inner SELECT fixes the order of the rows. The pending action, of type 3, takes the
    // record's 09:15, and the finalising action adds a row of its own, already realised at the
    // same time, so nothing stays pending.
    EXPECT_EQ(banco(QStringLiteral("SELECT group_concat(CEACODIGO || ':' || COALESCE(COHDTREALIZACAO, '-'), ' ') FROM "
                                   "(SELECT * FROM COMORCAMENTOHISTORICO WHERE CDONUMERO = 32501 ORDER BY COHCODIGO)"))
                  .toString(),
        QStringLiteral("1:2026-11-04T09:30:00 3:2026-12-10T09:15:00 32502:2026-12-10T09:15:00"));

    // A loss: finalised without success, nothing to file, whatever the remaining value.
    a = finalizadora();
    a->SetCodigoOrcamento(32502);
    a->SetCodigoHistorico(32503);
    a->SetCodigoAcao(32503);
    a->SetPercentualFechamento(0);
    ASSERT_TRUE(lanca(a, nucleos, retorno)) << retorno.toStdString();
    // The string still held "1,32501,32502" from the successful close, so being empty shows that
    // the loss cleared it.
    EXPECT_TRUE(nucleos.isEmpty());
    EXPECT_EQ(banco(QStringLiteral("SELECT CDOPCFECHAMENTO || '/' || CDOFECHOUCONTRATO || '/' || "
                                   "(CDODATAFINALIZACAO IS NOT NULL) FROM COMORCAMENTO WHERE CDONUMERO = 32502"))
                  .toString(),
        QStringLiteral("0/0/1"));
}

TEST_F(AcoesCRM, TheFactsOfAFinalisingActionAndTheirFailure)
{
    // Rows one and four share the pre-client but not the quote: the type stays and only the
    // monthly flag changes. The last row asks for quote 32503, which exists for pre-client 32502,
    // under 32501, and is refused.
    struct {
        int cliente, orcamento;
        bool ok;
        const char* tipo;
        bool mensal;
        const char* retorno;
    } casos[] = {{32501, 32501, true, "ADMINISTRADA", true, ""}, {32502, 32503, true, "AVULSA", true, ""},
        {32503, 32504, true, "NÃO ATRIBUIDO", false, ""}, {32501, 32502, true, "ADMINISTRADA", false, ""},
        {32599, 32505, false, "", false, "Pré-Cliente 32599 não encontrado."},
        {32501, 32503, false, "", false, "Orçamento 32503/26 do Pré-Cliente 32501 não encontrado."}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.orcamento);
        TsmComercialClient p(main->sqlDataSnap.DBXConnection());
        QString retorno, tipo;
        // Starts as true so that the cases expecting false prove the call set it.
        bool mensal = true;
        EXPECT_EQ(p.RetornaDadosValidacaoAcao(c.cliente, c.orcamento, 1, 26, retorno, tipo, mensal), c.ok);
        EXPECT_EQ(tipo, QString::fromUtf8(c.tipo));
        EXPECT_EQ(mensal, c.mensal);
        EXPECT_EQ(retorno, QString::fromUtf8(c.retorno));
    }
}

TEST_F(AcoesCRM, TheSellerIsAttachedToEachCompanyOfTheReturnedNucleosOnce)
{
    // Queries afresh at each call, as company:seller:núcleo. The codes overlap: company 32501 is
    // in núcleo 1, and company 32502 is in núcleo 32501.
    auto vinculos = [&] {
        return banco(QStringLiteral("SELECT group_concat(EMPCODIGO || ':' || USUVENDCODIGO || ':' || NUCCODIGO, ' ') "
                                    "FROM (SELECT * FROM VENDEDORCLIENTE WHERE EMPCODIGO IN (32501, 32502) "
                                    "ORDER BY EMPCODIGO, USUVENDCODIGO)"))
            .toString();
    };
    EXPECT_EQ(vinculos(), QStringLiteral("32502:24001:32501"));
    QString retorno;
    // The quote's own seller (24001): attached in núcleo 1, already there in 32501; 32502 has no company.
    ASSERT_TRUE(dmArqComercial->IncluiVendedorCliente(32501, 1, 0, 26, 0, QStringLiteral("1,32501,32502"), retorno))
        << retorno.toStdString();
    EXPECT_EQ(vinculos(), QStringLiteral("32501:24001:1 32502:24001:32501"));
    // Another seller given: attached to both; again: nothing more.
    for (int vez = 0; vez < 2; ++vez) {
        // A seller code other than 0 replaces the quote's own seller. The second pass must give
        // the same string, since a duplicate row would show up as a repeated entry.
        ASSERT_TRUE(dmArqComercial->IncluiVendedorCliente(32501, 1, 0, 26, 24002, QStringLiteral("1,32501"), retorno));
        EXPECT_EQ(vinculos(), QStringLiteral("32501:24001:1 32501:24002:1 32502:24001:32501 32502:24002:32501"));
    }
    // New attachments carry no commission. A NULL would not be counted here, because NULL <> 0 is
    // not true in SQL.
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM VENDEDORCLIENTE WHERE AEVCOMISSAO <> 0 AND EMPCODIGO IN "
                                   "(32501, 32502)"))
                  .toInt(),
        0);
    // A quote that does not exist.
    EXPECT_FALSE(dmArqComercial->IncluiVendedorCliente(32599, 1, 0, 26, 0, QStringLiteral("1"), retorno));
    EXPECT_EQ(retorno, QStringLiteral("Orçamento 32599/26 não encontrado."));
}

TEST_F(AcoesCRM, AtACloseEachFailureIsShownAndTheOtherStepStillRuns)
{
    qv::ScopedMessageRecorder caixas;
    // Every upload refused: the companies are named, the seller is still attached.
    {
        // Returning false from the progress callback cancels the transfer, for as long as this
        // scope lives.
        qv::remote::TTransferProgressScope recusa([](qint64, qint64) { return false; });
        const int limite = qv::remote::StreamInlineLimit();
        // With the limit at 0 even a small document is streamed instead of sent inline, so the
        // upload meets the callback above. The setting is global: the guard puts it back at the
        // end of the block, before the later calls that need working uploads.
        qv::remote::SetStreamInlineLimit(0);
        const auto restaura = qScopeGuard([limite] { qv::remote::SetStreamInlineLimit(limite); });
        qv::finance::ArquivaOrcamentoFechado(32501, 1, 0, 26, 0, QStringLiteral("1,32501"));
    }
    // Fatal, because last() needs at least one recorded box.
    ASSERT_FALSE(caixas.shown().isEmpty());
    // Both companies have the same registered name, so it appears twice, once per company.
    EXPECT_EQ(caixas.last().text,
        QStringLiteral("O orçamento não foi anexado nas empresas: Metalúrgica Aço Forte Ltda, "
                       "Metalúrgica Aço Forte Ltda"));
    EXPECT_EQ(caixas.last().caption, QStringLiteral("Atenção"));
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM EMPARQUIVO WHERE EMPCODIGO IN (32501, 32502)")).toInt(), 0);
    // The row of 32502 was there from the start; that of 32501 is new and shows that the seller
    // step ran after the failed filing.
    EXPECT_EQ(banco(QStringLiteral("SELECT group_concat(EMPCODIGO || ':' || USUVENDCODIGO, ' ') FROM (SELECT * FROM "
                                   "VENDEDORCLIENTE WHERE EMPCODIGO IN (32501, 32502) ORDER BY EMPCODIGO)"))
                  .toString(),
        QStringLiteral("32501:24001 32502:24001"));
    // Both steps failing (a quote that does not exist): two boxes, in order.
    caixas.clear();
    qv::finance::ArquivaOrcamentoFechado(32599, 1, 0, 26, 0, QStringLiteral("1"));
    // The order shows that filing runs before the seller step, whose message is the one
    // IncluiVendedorCliente gives for the same quote.
    EXPECT_EQ(caixas.texts(),
        (QStringList{
            QStringLiteral("Orçamento não encontrado."), QStringLiteral("Orçamento 32599/26 não encontrado.")}));
    for (const auto& c : caixas.shown())
        EXPECT_EQ(c.caption, QStringLiteral("Atenção"));
    // Filed with success: one document row per company, nothing shown.
    caixas.clear();
    qv::finance::ArquivaOrcamentoFechado(32501, 1, 0, 26, 0, QStringLiteral("1,32501"));
    EXPECT_TRUE(caixas.texts().isEmpty()) << caixas.texts().join('|').toStdString();
    EXPECT_EQ(banco(QStringLiteral("SELECT group_concat(EMPCODIGO, ' ') FROM (SELECT * FROM EMPARQUIVO WHERE EMPCODIGO "
                                   "IN (32501, 32502) ORDER BY EMPCODIGO)"))
                  .toString(),
        QStringLiteral("32501 32502"));
}
