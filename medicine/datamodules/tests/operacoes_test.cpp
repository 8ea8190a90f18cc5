// The clinical module's attendance operations against the stand-in with its
// demo employee João (two clinical exams, three complementary exams, an acuity
// and an audiometry), the day's schedulings and queue, under the demo day's
// clock: the clinical exam's choice and template, acuity and audiometry per
// day and professional, the evaluations, the ASO links, the triage, the
// release queue with its steps, and the earlier exams with their recovery.
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/session/sessao.h"
#include "core/testing/modal.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "medicine/audiograma/audiograma.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/recuperar/ExameRecuperar.h"
#include "medicine/testing/clinico.h"
#include "platform/sys/clock.h"
#include "platform/ui/dbgrid.h"
#include "registry/testing/servidor.h"

#include <QDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using qv::data::DataSetState;
using qv::data::TClientDataSet;

namespace {

const QDate kDia(2026, 12, 16);

class Operacoes : public medicinetest::Clinico {
protected:
    Operacoes() : Clinico(QDateTime(kDia, QTime(10, 0))) { }
    void SetUp() override
    {
        medicinetest::Clinico::SetUp();
        if (HasFatalFailure())
            return;
        telas = std::make_unique<registrotest::TelasAbertas>();
        // The demo administrator attends as Ana Paula Ribeiro; Ana Beatriz
        // Souza coordinates the metalworks' PCMSO.
        sql("UPDATE USUARIO SET PROCODIGO = 2 WHERE USUCODIGO = 1");
        sql("UPDATE PROFISSIONAL SET PROCOORDENADOR = 1 WHERE PROCODIGO = 901");
    }
    void TearDown() override
    {
        telas.reset();
        medicinetest::Clinico::TearDown();
    }
    void sql(const char* texto, const QVariantList& v = {}) { server->db().exec(QString::fromUtf8(texto), v); }
    QVariant banco(const char* texto, const QVariantList& v = {})
    {
        return server->db().scalar(QString::fromUtf8(texto), v);
    }
    static void reabre(TClientDataSet* ds, std::initializer_list<std::pair<const char*, QVariant>> parametros)
    {
        ds->Close();
        for (const auto& [nome, valor] : parametros)
            ds->Params().ParamByName(QLatin1String(nome)).SetValue(valor);
        ds->Open();
    }
    static QString valor(TClientDataSet* ds, const char* campo)
    {
        return ds->FieldByName(QLatin1String(campo))->AsString();
    }
    void abreFuncionario(int codigo)
    {
        reabre(clinico->cdsFuncionario, {{"FUNCODIGO", codigo}, {"FEADATA", qv::sys::Clock::now()}});
    }
    // The professional Ana Paula Ribeiro's queue: João (attendance 1), then Beatriz (2),
    // moved to the server's day (the queue is of the day the server picks).
    void abreFila()
    {
        server->db().exec(QStringLiteral("UPDATE FILAATENDIMENTO SET FILDATAHORA = date('now', 'localtime') || "
                                         "substr(FILDATAHORA, 11) WHERE PROCODIGO = 2 AND EXACODIGO = 503"));
        reabre(clinico->cdsAteFuncionario, {{"FILATENDIDO", 0}, {"PROCODIGO", 2}, {"PATCODIGO", 1}, {"NUCCODIGO", 1}});
        ASSERT_EQ(coluna(clinico->cdsAteFuncionario, "ATECODIGO"), QStringList({"1", "2"}));
        clinico->cdsAteFuncionario->First();
    }

    // The screens the module believes open (over what the subsystem answers).
    std::unique_ptr<registrotest::TelasAbertas> telas;
    QWidget telaGuia;
};

QString hojeTexto()
{
    return QDateTime(kDia, QTime()).toString(Qt::ISODate);
}

} // namespace

TEST_F(Operacoes, ClinicalExamChoosesExpectantGuideQueueTodayOrNewInThatOrder)
{
    // An expectant exam left by another doctor wins over everything else, with
    // the message naming him and the date.
    sql("UPDATE FUNEXAMECLINICO SET FEARESULTADO = 4, PROCODIGO = 3, ATECODIGO = 1 WHERE FEACODIGO = 1");
    sql("UPDATE FUNEXAMECLINICO SET ATECODIGO = 1, FEADATAREALIZADO = ? WHERE FEACODIGO = 2", {hojeTexto()});
    abreFuncionario(1);
    abreFila();
    telas->nomes.insert(QStringLiteral("TfrmAtendimentoFuncionario"));
    {
        qv::ScopedMessageRecorder caixas;
        EXPECT_EQ(clinico->GerarExameClinico(2, 2, true, 1, 0), 1);
        ASSERT_EQ(caixas.count(), 1);
        EXPECT_EQ(caixas.last().caption, QString::fromUtf8("Informação"));
        EXPECT_EQ(caixas.last().text,
            QString::fromUtf8(
                "O Funcionário está com exame expectante deixado pelo Carlos Eduardo Lima no dia 03/06/2019"));
    }
    EXPECT_EQ(banco("SELECT PROCODIGO FROM FUNEXAMECLINICO WHERE FEACODIGO = 1").toInt(), 2);
    EXPECT_EQ(banco("SELECT substr(FEADATAREALIZADO, 1, 10) FROM FUNEXAMECLINICO WHERE FEACODIGO = 1").toString(),
        "2026-12-16");
    // The queue screen being open, the queue row's exam type and text are taken.
    EXPECT_EQ(banco("SELECT FEATIPOEXAME FROM FUNEXAMECLINICO WHERE FEACODIGO = 1").toInt(), 2);

    // No expectant exam: the guide's scheduling (with its coordinator) before the queue's.
    sql("UPDATE FUNEXAMECLINICO SET FEARESULTADO = 1, ATECODIGO = 3, FEAMEDICOCOORDENADOR = NULL, "
        "PROCODIGOMEDCOORDENADOR = NULL, FEADATAREALIZADO = '2019-06-03T00:00:00' WHERE FEACODIGO = 1");
    abreFuncionario(1);
    reabre(clinico->cdsAtendimento,
        {{"ATEDATA", kDia}, {"NUCCODIGO", 1}, {"PATCODIGO", 1}, {"CLICODIGO", 1}, {"USUCODIGO", 1}});
    ASSERT_TRUE(clinico->cdsAtendimento->Locate(QStringLiteral("ATECODIGO"), 3));
    telas->nomes.insert(QStringLiteral("TfrmDlgRelGuia"));
    {
        qv::ScopedMessageRecorder caixas;
        EXPECT_EQ(clinico->GerarExameClinico(2, 2, true, 3, 0), 1);
        EXPECT_EQ(caixas.count(), 0);
    }
    EXPECT_EQ(banco("SELECT PROCODIGOMEDCOORDENADOR FROM FUNEXAMECLINICO WHERE FEACODIGO = 1").toInt(), 901);
    EXPECT_EQ(
        banco("SELECT FEAMEDICOCOORDENADOR FROM FUNEXAMECLINICO WHERE FEACODIGO = 1").toString(), "Ana Beatriz Souza");
    // Without the guide: the queue row's attendance (exam 2 is attendance 1's).
    telas->nomes.remove(QStringLiteral("TfrmDlgRelGuia"));
    sql("UPDATE FUNEXAMECLINICO SET FEADATAREALIZADO = '2025-06-10T00:00:00' WHERE FEACODIGO = 2");
    abreFuncionario(1);
    abreFila();
    EXPECT_EQ(clinico->GerarExameClinico(2, 2, false, 1, 0), 2);
    EXPECT_EQ(clinico->cdsExaClinico->State(), DataSetState::Edit);
    EXPECT_EQ(valor(clinico->cdsExaClinico, "FEATPEXDESC"), QString::fromUtf8("Periódico"));
    EXPECT_EQ(valor(clinico->cdsExaClinico, "PRONOME"), "Ana Paula Ribeiro");
    clinico->cdsFuncionario->CancelUpdates();
    // Outside the queue and the guide: the exam performed today is reopened.
    telas->nomes.remove(QStringLiteral("TfrmAtendimentoFuncionario"));
    sql("UPDATE FUNEXAMECLINICO SET FEADATAREALIZADO = '2019-06-03T00:00:00' WHERE FEACODIGO = 1");
    sql("UPDATE FUNEXAMECLINICO SET FEADATAREALIZADO = ? WHERE FEACODIGO = 2", {hojeTexto()});
    abreFuncionario(1);
    EXPECT_EQ(clinico->GerarExameClinico(2, 2, true, 0, 0), 2);
    EXPECT_EQ(clinico->GerarExameClinico(2, 2, true, 0, 0), 2);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM FUNEXAMECLINICO WHERE FUNCODIGO = 1").toInt(), 2);
    // Nothing of the kind: a new exam.
    sql("UPDATE FUNEXAMECLINICO SET FEADATAREALIZADO = '2025-06-10T00:00:00' WHERE FEACODIGO = 2");
    abreFuncionario(1);
    const int novo = clinico->GerarExameClinico(2, 2, true, 0, 0);
    EXPECT_GT(novo, 3);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM FUNEXAMECLINICO WHERE FUNCODIGO = 1").toInt(), 3);
}

TEST_F(Operacoes, NewClinicalExamCopiesTheFindingsWithItsOwnCodeStampResultAndDates)
{
    // The first exam the server sends is the template: its findings are copied,
    // its keys, access code, stamp and the server's validation are not.
    sql("UPDATE FUNEXAMECLINICO SET FEACONDUTA = 'Manter protetor auricular', FEATRONCO = 'Sem alterações', "
        "ATESENHACODIGO = '1-1-ANTIGO', VALIDACAO = 1, FEAENCESPECIALISTA = 1, FEARECEITAMED = 1, FEAHD = 'HD antiga', "
        "FEADISPNEIA = NULL WHERE FEACODIGO IN (1, 2)");
    abreFuncionario(1);
    abreFila(); // the queue is read but its screen is not open
    const int codigo = clinico->GerarExameClinico(2, 1, true, 1, 1);
    ASSERT_GT(codigo, 3);
    auto coluna = [&](const char* campo) {
        return server->db()
            .scalar(QStringLiteral("SELECT %1 FROM FUNEXAMECLINICO WHERE FEACODIGO = ?").arg(QLatin1String(campo)),
                {codigo})
            .toString();
    };
    EXPECT_EQ(coluna("FEACONDUTA"), "Manter protetor auricular");
    EXPECT_EQ(coluna("FEATRONCO"), QString::fromUtf8("Sem alterações"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^1-1-[0-9A-Z]{6}$")).match(coluna("ATESENHACODIGO")).hasMatch())
        << coluna("ATESENHACODIGO").toStdString();
    // A fresh stamp: revision 0 of the session's user, not the template's counter.
    int usuario = -1, revisao = -1;
    ASSERT_TRUE(LeAssinatura(coluna("ASSINA"), usuario, revisao)) << coluna("ASSINA").toStdString();
    EXPECT_EQ(revisao, 0);
    EXPECT_EQ(usuario, 1);
    EXPECT_EQ(coluna("VALIDACAO"), "");
    EXPECT_EQ(coluna("FEARESULTADO"), "2");
    EXPECT_EQ(coluna("FEATIPOEXAME"), "1");
    EXPECT_EQ(coluna("FEAEXAREFERENCIA"), "1");
    EXPECT_EQ(coluna("ATECODIGO"), "1");
    EXPECT_EQ(coluna("FEADATA").left(10), "2026-12-16");
    EXPECT_EQ(coluna("FEADATAREALIZADO").left(10), "2026-12-16");
    EXPECT_EQ(coluna("FEAENCESPECIALISTA"), "0");
    EXPECT_EQ(coluna("FEARECEITAMED"), "0");
    EXPECT_EQ(coluna("FEAHD"), "");
    EXPECT_EQ(coluna("FEADISPNEIA"), "0");
    EXPECT_EQ(coluna("FEAEXAMEANTERIOR"), "0");
    EXPECT_EQ(coluna("FEAREVISADO"), "1");
    EXPECT_EQ(coluna("PROCODIGO"), "2");
    EXPECT_EQ(coluna("PROCODIGOMEDCOORDENADOR"), "901");
    EXPECT_EQ(coluna("FEAANAMNESE"),
        QString::fromUtf8("ABDÔMEN SEM ALTERAÇÕES;\rHERNIAÇÕES AUSENTES;\rO PACIENTE NÃO APRESENTA QUEIXAS;"));
    // The triage of the queue row's attendance and the acuity of the acuity exam's day.
    EXPECT_EQ(coluna("FEAPA1"), "120");
    EXPECT_EQ(coluna("FEAPA2"), "80");
    EXPECT_EQ(coluna("FEAPESO"), "80.5");
    EXPECT_EQ(coluna("FEAACUIDADEVISUAL"), "OE /200 OD /200");
    // The template keeps its own.
    EXPECT_EQ(banco("SELECT ATESENHACODIGO FROM FUNEXAMECLINICO WHERE FEACODIGO = 2").toString(), "1-1-ANTIGO");
}

TEST_F(Operacoes, ClinicalExamUnsavedOrFailing)
{
    // Not saved: the row waits in its insert, unrevised, for the exam screen.
    abreFuncionario(8); // Beatriz: no clinical exam, no template
    EXPECT_EQ(clinico->GerarExameClinico(2, 1, false, 2, 0), 0);
    EXPECT_EQ(clinico->cdsExaClinico->State(), DataSetState::Insert);
    EXPECT_EQ(valor(clinico->cdsExaClinico, "FEAREVISADO"), "0");
    EXPECT_EQ(valor(clinico->cdsExaClinico, "FUNCODIGO"), "8");
    EXPECT_EQ(valor(clinico->cdsExaClinico, "FEARECOMENDACAOASO"),
        QString::fromUtf8("Apto para trabalho em altura;Uso obrigatório de EPI\r\n"));
    clinico->cdsExaClinico->Cancel();
    // A failure while saving: the message, and -1.
    clinico->cdsFuncionario->SetProviderName(QStringLiteral("dspQueNaoExiste"));
    qv::ScopedMessageRecorder caixas;
    EXPECT_EQ(clinico->GerarExameClinico(2, 1, true, 2, 0), -1);
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(
        caixas.last().text, QString::fromUtf8("Ocorreu um erro ao realizar a geração do Exame Clínico. Verifique!"));
    clinico->cdsFuncionario->SetProviderName(QStringLiteral("dspFuncionario"));
}

TEST_F(Operacoes, AcuityAndAudiometryFoundOrCreatedPerDayAndProfessional)
{
    abreFuncionario(1);
    clinico->GerarExameAcuidade(true, 2, 502, 0, 2);
    clinico->GerarExameAcuidade(true, 2, 502, 0, 2);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM FUNEXAACUVISUAL WHERE FUNCODIGO = 1").toInt(), 2);
    EXPECT_EQ(banco("SELECT FEAPOSOPTOOELIM || '/' || FEAPOSOPTOODLIM || '/' || FEATIPOEXAME FROM FUNEXAACUVISUAL "
                    "WHERE FUNCODIGO = 1 AND substr(FEADATA, 1, 10) = '2026-12-16'")
                  .toString(),
        "20/20/2");
    // Not saved: left in its edit.
    clinico->GerarExameAcuidade(false, 2, 502, 0, 3);
    EXPECT_EQ(clinico->cdsExaAcuVisual->State(), DataSetState::Edit);
    clinico->cdsFuncionario->CancelUpdates();

    // The audiometry of today by the logged professional, else a new one.
    abreFuncionario(1);
    clinico->GerarExameAudiometrico(true, 2, 501, 0, 2);
    clinico->GerarExameAudiometrico(true, 2, 501, 0, 2);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM FUNEXAAUDIOMETRICO WHERE FUNCODIGO = 1").toInt(), 2);
    // Another professional logged in: his own.
    sql("UPDATE USUARIO SET PROCODIGO = 3 WHERE USUCODIGO = 1");
    dmArqCadastroGeral->cdsUsuario->Close();
    abreFuncionario(1);
    clinico->GerarExameAudiometrico(true, 3, 501, 0, 2);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM FUNEXAAUDIOMETRICO WHERE FUNCODIGO = 1 AND substr(FEADATA, 1, 10) = "
                    "'2026-12-16'")
                  .toInt(),
        2);
}

TEST_F(Operacoes, EvaluationsByExamCodeByRecordAndCurrentRow)
{
    abreFuncionario(1);
    const QDateTime realizado(QDate(2025, 6, 12), QTime());
    // By exam, professional and date: the acuity exam 3; a new evaluation with
    // the triage of attendance 1.
    EXPECT_EQ(clinico->GerarAvaliacaoClinica(4, 502, 1, 0, realizado), 3);
    EXPECT_EQ(banco("SELECT AVAPA1 || '/' || AVAPA2 || ' ' || PROCODIGO || ' ' || substr(AVADATA, 1, 10) FROM "
                    "AVALIACAOCLINICA WHERE FEACODIGOCOMP = 3")
                  .toString(),
        "120/80 4 2025-06-12");
    // By record: exam 2 already has one, edited with the triage.
    sql("UPDATE AVALIACAOCLINICA SET AVAPA1 = 140 WHERE FEACODIGOCOMP = 2");
    EXPECT_EQ(clinico->GerarAvaliacaoClinica(0, 0, 1, 2, QDateTime()), 2);
    EXPECT_EQ(banco("SELECT COUNT(*) || ' ' || MAX(AVAPA1) FROM AVALIACAOCLINICA WHERE FEACODIGOCOMP = 2").toString(),
        "1 120");
    // The current row: exam 1, a new evaluation without triage.
    ASSERT_TRUE(clinico->cdsExaComplementar->Locate(QStringLiteral("FEACODIGO"), 1));
    EXPECT_EQ(clinico->GerarAvaliacaoClinica(0, 0, 0, -1, realizado), 1);
    EXPECT_EQ(
        banco("SELECT COUNT(*) || ' ' || COALESCE(MAX(AVAPA1), '-') FROM AVALIACAOCLINICA WHERE FEACODIGOCOMP = 1")
            .toString(),
        "1 -");
    // Not found: 0, nothing written.
    EXPECT_EQ(clinico->GerarAvaliacaoClinica(4, 502, 0, 0, QDateTime(QDate(2020, 1, 1), QTime())), 0);
    EXPECT_EQ(clinico->GerarAvaliacaoClinica(0, 0, 0, 77, QDateTime()), 0);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM AVALIACAOCLINICA").toInt(), 3);

    // Psychological: an existing one is left as it is; the current row gets a new one.
    const QString assina
        = banco("SELECT COALESCE(ASSINA, '') FROM AVALIACAOPSICOLOGICA WHERE PSICODIGO = 1").toString();
    EXPECT_EQ(clinico->GerarAvaliacaoPsicologica(0, 0, 0, 2, QDateTime()), 2);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM AVALIACAOPSICOLOGICA WHERE FEACODIGOCOMP = 2").toInt(), 1);
    EXPECT_EQ(banco("SELECT COALESCE(ASSINA, '') FROM AVALIACAOPSICOLOGICA WHERE PSICODIGO = 1").toString(), assina);
    ASSERT_TRUE(clinico->cdsExaComplementar->Locate(QStringLiteral("FEACODIGO"), 1));
    EXPECT_EQ(clinico->GerarAvaliacaoPsicologica(0, 0, 0, -1, realizado), 1);
    EXPECT_EQ(banco("SELECT EXACODIGO || ' ' || PROCODIGO || ' ' || PSIFLFILHO || PSIFLMEDICAMENTO || PSIFLDEPENDENCIA "
                    "|| PSIFLPROBPISCOLOGICO FROM AVALIACAOPSICOLOGICA WHERE FEACODIGOCOMP = 1")
                  .toString(),
        "501 4 0000");
}

TEST_F(Operacoes, AsoLinksTriageAndTheirDuplicates)
{
    abreFuncionario(1);
    // The link exists (ASO 2 with exam 1): nothing happens.
    clinico->GerarFunAso(2, 1, 1);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM FUNASO WHERE FUNCODIGO = 1").toInt(), 2);
    clinico->GerarFunAso(1, 3, 1);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM FUNASO WHERE FEACODIGOCLINICO = 1 AND FEACODIGOCOMPL = 3").toInt(), 1);
    clinico->GerarFunAso(1, 3, 1);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM FUNASO WHERE FEACODIGOCLINICO = 1 AND FEACODIGOCOMPL = 3").toInt(), 1);
    // Both codes 0: a link with only the employee.
    clinico->GerarFunAso(0, 0, 1);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM FUNASO WHERE FUNCODIGO = 1 AND FEACODIGOCLINICO IS NULL "
                    "AND FEACODIGOCOMPL IS NULL")
                  .toInt(),
        1);

    // The triage of the queue row: edited when there is one, inserted otherwise; not sent.
    abreFila();
    clinico->GerarTriagem();
    EXPECT_EQ(clinico->cdsTriagem->State(), DataSetState::Edit);
    EXPECT_EQ(valor(clinico->cdsTriagem, "TRIPA1"), "120");
    clinico->cdsTriagem->Cancel();
    clinico->cdsAteFuncionario->Next();
    clinico->GerarTriagem();
    EXPECT_EQ(clinico->cdsTriagem->State(), DataSetState::Insert);
    EXPECT_EQ(valor(clinico->cdsTriagem, "ATECODIGO"), "2");
    EXPECT_EQ(valor(clinico->cdsTriagem, "FUNCODIGO"), "8");
    EXPECT_EQ(valor(clinico->cdsTriagem, "NUCCODIGO"), "1");
    clinico->cdsTriagem->Cancel();
    EXPECT_EQ(banco("SELECT COUNT(*) FROM ATETRIAGEM WHERE ATECODIGO = 2").toInt(), 0);
}

TEST_F(Operacoes, ReleaseQueueWithTheStepsOfTheCompanyType)
{
    // Rules of núcleo 1: one for every type, one for administered companies
    // only, one for walk-in (Balcão) companies.
    sql("INSERT INTO LIBVALIDACAO (VALCODIGO, NUCCODIGO, VALDESCRICAO, VALPARAMETRO, VALADMINISTRADA, VARLAVULSA, "
        "VALBALCAO, VALTERCEIRA) VALUES (1, 1, 'Imprimir guias', 'GUIA', 1, 1, 1, 1), "
        "(2, 1, 'Emitir recibo', 'RECIBO', 1, 0, 0, 0), (3, 1, 'Conferir documentos', 'DOC', 0, 0, 1, 0)");
    const int tipo = banco("SELECT e.TPEEMPRESA FROM FUNCIONARIO f JOIN EMPRESA e ON e.EMPCODIGO = f.EMPCODIGO "
                           "WHERE f.FUNCODIGO = 2")
                         .toInt();
    sql("UPDATE EMPRESA SET TPEEMPRESA = 3 WHERE EMPCODIGO = (SELECT EMPCODIGO FROM FUNCIONARIO WHERE FUNCODIGO = 2)");
    reabre(clinico->cdsFilaAtendimento,
        {{"NUCCODIGO", 1}, {"PATCODIGO", 1}, {"PROCODIGO", 1}, {"EXACODIGO", -2}, {"FILDATAHORA", kDia}});
    // The queue row takes the server's time, not the program clock's demo day:
    // its date is the server's, asked before and after (a call across midnight).
    const auto diaDoServidor = [] {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        return proxy.AcertaDataHora().date().toString(Qt::ISODate);
    };
    const QString antes = diaDoServidor();
    QString retorno;
    EXPECT_TRUE(clinico->GerarFilaLiberacao(3, 2, QStringLiteral("Maria"), retorno)) << retorno.toStdString();
    const QString depois = diaDoServidor();
    EXPECT_EQ(banco("SELECT COUNT(*) FROM FILAATENDIMENTO WHERE ATECODIGO = 3 AND EXACODIGO = -2 AND PROCODIGO = 1 "
                    "AND NUCCODIGO = 1 AND PATCODIGO = 1 AND FUNCODIGO = 2 AND FILATENDIDO = 0 AND length(ASSINA) = 23 "
                    "AND substr(FILDATAHORA, 1, 10) IN (?, ?)",
                  {antes, depois})
                  .toInt(),
        1);
    EXPECT_EQ(banco("SELECT group_concat(VALPARAMETRO || ':' || VALVALIDADO, ',') FROM (SELECT * FROM ATELIBVALIDACAO "
                    "WHERE ATECODIGO = 3 ORDER BY VALCODIGO)")
                  .toString(),
        "GUIA:0,DOC:0");
    // The new row shows in the queue the dataset holds.
    EXPECT_TRUE(clinico->cdsFilaAtendimento->Locate(QStringLiteral("ATECODIGO"), 3));

    // Queued again: the server keeps the steps (none repeated, a confirmed one
    // stays confirmed) and refuses the second row; the queue's box shows why and
    // the caller is told.
    sql("UPDATE ATELIBVALIDACAO SET VALVALIDADO = 1 WHERE ATECODIGO = 3 AND VALPARAMETRO = 'GUIA'");
    {
        qv::ScopedMessageRecorder caixas;
        retorno.clear();
        EXPECT_FALSE(clinico->GerarFilaLiberacao(3, 2, QStringLiteral("Maria"), retorno));
        ASSERT_EQ(caixas.count(), 1);
        EXPECT_EQ(caixas.last().caption, QString::fromUtf8("Atenção -"));
        EXPECT_TRUE(retorno.contains(QStringLiteral("KEY VIOLATION"))) << retorno.toStdString();
        EXPECT_EQ(caixas.last().text, retorno);
        EXPECT_EQ(clinico->cdsFilaAtendimento->ChangeCount(), 0);
    }
    EXPECT_EQ(banco("SELECT group_concat(VALPARAMETRO || ':' || VALVALIDADO, ',') FROM (SELECT * FROM ATELIBVALIDACAO "
                    "WHERE ATECODIGO = 3 ORDER BY VALCODIGO)")
                  .toString(),
        "GUIA:1,DOC:0");

    // An unknown scheduling is refused before any row is written.
    retorno.clear();
    EXPECT_FALSE(clinico->GerarFilaLiberacao(999, 2, QStringLiteral("Maria"), retorno));
    EXPECT_TRUE(retorno.contains(QString::fromUtf8("Agendamento 999 não encontrado"))) << retorno.toStdString();
    EXPECT_EQ(banco("SELECT COUNT(*) FROM FILAATENDIMENTO WHERE ATECODIGO = 999").toInt(), 0);
    // ... and so is an employee of another scheduling.
    retorno.clear();
    EXPECT_FALSE(clinico->GerarFilaLiberacao(1, 2, QStringLiteral("Maria"), retorno));
    EXPECT_FALSE(retorno.isEmpty());
    EXPECT_EQ(banco("SELECT COUNT(*) FROM ATELIBVALIDACAO WHERE ATECODIGO = 1").toInt(), 0);
    // Another customer's scheduling is out of reach.
    sql("INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO) VALUES (77, 99)");
    sql("UPDATE ATENDIMENTO SET NUCCODIGO = 77 WHERE ATECODIGO = 3");
    retorno.clear();
    EXPECT_FALSE(clinico->GerarFilaLiberacao(3, 2, QStringLiteral("Maria"), retorno));
    EXPECT_TRUE(retorno.contains(QString::fromUtf8("Agendamento 3 não encontrado"))) << retorno.toStdString();
    Q_UNUSED(tipo);
}

TEST_F(Operacoes, EarlierExamsStillValidAndTheirRecovery)
{
    abreFuncionario(1);
    const QDateTime base(QDate(2026, 1, 5), QTime());
    // Kind 1: complementary exams for an ASO, newest first.
    EXPECT_TRUE(clinico->ExamesDisponiveis(1, -1, base));
    EXPECT_EQ(coluna(clinico->cdsExamesDisponiveis, "FEACODIGO"), QStringList({"3", "1"}));
    EXPECT_EQ(coluna(clinico->cdsExamesDisponiveis, "EXANOMECOMERCIAL"),
        QStringList({"Acuidade Visual", "Audiometria Tonal"}));
    // Those already linked to the ASO given as key are left out.
    EXPECT_FALSE(clinico->ExamesDisponiveis(1, 2, base));
    // Past their periodicity: none.
    EXPECT_FALSE(clinico->ExamesDisponiveis(1, -1, QDateTime(QDate(2026, 7, 1), QTime())));
    // Kind 2: clinical exams to link new complementary exams to.
    EXPECT_TRUE(clinico->ExamesDisponiveis(2, -1, base));
    EXPECT_EQ(coluna(clinico->cdsExamesDisponiveis, "FEACODIGO"), QStringList({"2"}));
    EXPECT_EQ(coluna(clinico->cdsExamesDisponiveis, "DATAVALIDADE").value(0).left(10), "10/06/2026");

    // The recovery dialog: the audiometry ticked, OK.
    ASSERT_TRUE(clinico->ExamesDisponiveis(1, -1, base));
    auto marca = [](QWidget* w, int linha) {
        auto* grade = w->findChild<qv::ui::TDBGrid*>(QStringLiteral("grdExames"));
        ASSERT_NE(grade, nullptr);
        const QRect celula = grade->visualRect(grade->model()->index(linha, 0));
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, celula.center());
    };
    auto ok = [](QWidget* w) {
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text() == QLatin1String("OK"))
                QTest::mouseClick(b, Qt::LeftButton);
    };
    qvtest::QuandoModal(QStringLiteral("frmExameRecuperar"), [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Exames Complementares - Recuperar Exames Anteriores");
        marca(w, 1);
        ok(w);
    });
    EXPECT_FALSE(qv::medicine::RecuperarExamesRetroativos());
    EXPECT_EQ(clinico->cdsExamesDisponiveis->ChangeCount(), 0); // the tick was taken by the server
    EXPECT_FALSE(clinico->cdsExamesDisponiveis->Filtered());
    ASSERT_EQ(coluna(clinico->cdsRecExameComplementar, "FEACODIGO"), QStringList({"1"}));
    EXPECT_EQ(valor(clinico->cdsRecExameComplementar, "EXACODIGO"), "501");
    EXPECT_EQ(valor(clinico->cdsRecExameComplementar, "EXAME"), "Audiometria Tonal");
    EXPECT_EQ(valor(clinico->cdsRecExameComplementar, "PRONOME"), "Recuperado");
    EXPECT_EQ(valor(clinico->cdsRecExameComplementar, "RECUPERADO"), "S");

    // The server takes a tick and nothing else of the list.
    clinico->cdsExamesDisponiveis->First();
    clinico->cdsExamesDisponiveis->Delete();
    {
        qv::ScopedMessageRecorder caixas;
        EXPECT_EQ(clinico->cdsExamesDisponiveis->ApplyUpdates(0), 1);
    }
    ASSERT_TRUE(clinico->ExamesDisponiveis(1, -1, base));

    // Cancelled: nothing changes.
    qvtest::QuandoModal(QStringLiteral("frmExameRecuperar"), [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    qv::medicine::RecuperarExamesRetroativos();
    EXPECT_EQ(coluna(clinico->cdsRecExameComplementar, "FEACODIGO"), QStringList({"1"}));

    // While the guide is open, its own list takes them: an exam it lists is
    // marked recovered in place, another appended.
    auto* lista = new TClientDataSet(&telaGuia);
    lista->setObjectName(QStringLiteral("cdsExameComplementar"));
    lista->FieldDefs().Add(qv::data::fieldDef(QStringLiteral("EXACODIGO"), qv::data::FieldType::Integer));
    lista->FieldDefs().Add(qv::data::fieldDef(QStringLiteral("EXAME"), qv::data::FieldType::String, 250));
    lista->FieldDefs().Add(qv::data::fieldDef(QStringLiteral("PRONOME"), qv::data::FieldType::String, 60));
    lista->FieldDefs().Add(qv::data::fieldDef(QStringLiteral("RECUPERADO"), qv::data::FieldType::String, 1));
    lista->FieldDefs().Add(qv::data::fieldDef(QStringLiteral("FEACODIGO"), qv::data::FieldType::Integer));
    lista->CreateDataSet();
    lista->AppendRecord({502, QStringLiteral("Acuidade Visual"), QStringLiteral("Clínica"), QStringLiteral("N"), 0});
    telas->nomes.insert(QStringLiteral("TfrmDlgRelGuia"));
    ASSERT_TRUE(clinico->ExamesDisponiveis(1, -1, base));
    qvtest::QuandoModal(QStringLiteral("frmExameRecuperar"), [&](QWidget* w) {
        marca(w, 0);
        marca(w, 1);
        ok(w);
    });
    qv::medicine::RecuperarExamesRetroativos(lista);
    EXPECT_EQ(coluna(lista, "EXACODIGO"), QStringList({"502", "501"}));
    EXPECT_EQ(coluna(lista, "PRONOME"), QStringList({"Recuperado", "Recuperado"}));
    EXPECT_EQ(coluna(lista, "FEACODIGO"), QStringList({"3", "1"}));
    EXPECT_TRUE(clinico->cdsRecExameComplementar->IsEmpty());
}

TEST_F(Operacoes, ReportGridOfTheModule)
{
    QImage imagem(324, 308, QImage::Format_RGB32);
    qv::medicine::GeraGraficoRelatorio(imagem, QStringLiteral("OD"));
    EXPECT_EQ(imagem.size(), QSize(324, 308));
    EXPECT_EQ(imagem.pixelColor(31, 100), QColor(Qt::black)); // the dB axis
    EXPECT_EQ(imagem.pixelColor(200, 100), QColor(Qt::white));
}
