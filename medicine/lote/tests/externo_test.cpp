// The external-session preparation against the stand-in, opened as the
// pending-exams report opens it, with its pending datasets filled in the
// tables they read: the metalworks' quote (the clinical exam, the audiometry,
// a spirometry) and the pending exams of João and Maria at two work posts, one
// of them with a quote in its name.
#include "core/contratos/medicina.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/main/subsistema.h"
#include "core/registro/telas.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/session/sessao.h"
#include "core/testing/nivelacesso.h"
#include "core/util/mensagens.h"
#include "medicine/atendimento/agendamento.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/lote/externopreparacao.h"
#include "medicine/subsistema.h"
#include "medicine/testing/clinico.h"
#include "platform/data/dataset.h"
#include "platform/report/report.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxcontrols.h"
#include "platform/ui/dbgrid.h"
#include "registry/subsistema.h"
#include "registry/testing/modal.h"
#include "registry/testing/servidor.h"

#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPrinter>
#include <QRadioButton>

#include <memory>

using qv::data::TClientDataSet;

namespace {

const QDate kHoje(2026, 12, 16);
const QDate kExame(2027, 1, 20);

class Externo : public medicinetest::Clinico {
protected:
    Externo() : Clinico(QDateTime(kHoje, QTime(9, 30))) { }
    void SetUp() override
    {
        medicinetest::Clinico::SetUp();
        if (HasFatalFailure())
            return;
        Sessao.UsuLogin = QStringLiteral("demo");
        acesso.Linhas[QStringLiteral("05001003")] = TNivelAcesso{1, 1, 1, 1, 1, 1};
        acesso.Instala();
        main->cdsControleNivelAcesso->Close();
        {
            TsmPrincipalClient proxy(main->sqlDataSnap.DBXConnection());
            clinicoNucleo = proxy.ExaClinicoPadrao(1);
        }
        sql("INSERT INTO RELEXAPENDORCAMENTO (EMPCODIGO, EXACODIGO, EXANOMECOMERCIAL, EXAQUANTIDADE, EXAATETIPO) "
            "VALUES (1, ?, 'Exame Clínico', 2, 3), (1, 501, 'Audiometria Tonal', 2, 2), "
            "(1, 504, 'Espirometria', 1, 4)",
            {clinicoNucleo});
        sql("INSERT INTO FILTROPENDENCIA (POSNOME) VALUES ('Galpão D''Ávila'), ('Escritório')");
        pendente(1, "João Carlos da Silva", "Galpão D'Ávila", clinicoNucleo, 3);
        pendente(1, "João Carlos da Silva", "Galpão D'Ávila", 501, 2);
        pendente(2, "Maria Aparecida Souza", "Escritório", clinicoNucleo, 3);
        pendente(2, "Maria Aparecida Souza", "Escritório", 501, 2);
        pendente(2, "Maria Aparecida Souza", "Escritório", 504, 4);
        for (const char* nome : {"cdsRelExaPendOrcamento", "cdsRelExaPendente"}) {
            TClientDataSet* ds = dmArqConsulta->DataSet(QLatin1String(nome));
            ds->Close();
            ds->Params().ParamByName(QStringLiteral("EMPCODIGO")).SetValue(1);
            ds->Open();
        }
        // The blank audiometry sheets, counted per employee.
        qv::contratos::Registra<qv::contratos::medicina::ImprimirAudiometriaBranco>(
            [this](qv::contratos::medicina::ImprimirAudiometriaBranco& a) {
                audiometrias << clinico->cdsFuncionario->FieldByName(QStringLiteral("FUNNOME"))->AsString() + " "
                        + a.DATA.toString(QStringLiteral("dd/MM/yyyy")) + (a.DIRETO ? " D" : " V");
                return true;
            });
    }
    void TearDown() override
    {
        qv::core::EsqueceRegistro(qv::contratos::medicina::ImprimirAudiometriaBranco::Rotina());
        qv::report::setPrintDialogHook(nullptr);
        qv::report::setPrinterSetupHook(nullptr);
        medicinetest::Clinico::TearDown();
    }
    void sql(const char* texto, const QVariantList& v = {}) { server->db().exec(QString::fromUtf8(texto), v); }
    QVariant um(const char* texto, const QVariantList& v = {})
    {
        const auto r = server->db().query(QString::fromUtf8(texto), v);
        return r.isEmpty() ? QVariant() : r[0][0];
    }
    void pendente(int funcionario, const char* nome, const char* posto, int exame, int tipo)
    {
        sql("INSERT INTO RELEXAPENDENTE (EMPCODIGO, FUNCODIGO, FUNNOME, POSNOME, EXACODIGO, EXAATETIPO, "
            "EXAPERIODICIDADE) VALUES (1, ?, ?, ?, ?, ?, 12)",
            {funcionario, QString::fromUtf8(nome), QString::fromUtf8(posto), exame, tipo});
    }
    // The values the pending-exams report hands over.
    QVariantMap valores() const
    {
        return {{"EMPCODIGO", 1}, {"DATAEXAME", kExame}, {"DATAREALIZACAO", "20/01/2027"}, {"FILTRO", ""},
            {"EMPRAZAOSOCIAL", "Metalúrgica Exemplo Ltda"}};
    }
    // The screen as the report opens it; `passo` runs while it is shown, then
    // "Sair" closes it.
    void abre(const std::function<void(TfrmExternoPreparacao*)>& passo)
    {
        registrotest::QuandoModal(QStringLiteral("frmExternoPreparacao"), [passo](QWidget* w) {
            auto* f = registrotest::Como<TfrmExternoPreparacao>(w);
            passo(f);
            f->btnSair->click();
        });
        QVariantMap v = valores();
        ASSERT_TRUE(qv::core::ChamaRotina(QStringLiteral("TfrmExternoPreparacao"), v));
    }
    // Selects the quote rows of these exam codes, in that order.
    static void seleciona(TfrmExternoPreparacao* f, const QList<int>& exames)
    {
        TClientDataSet* orc = dmArqConsulta->DataSet(QStringLiteral("cdsRelExaPendOrcamento"));
        f->grdOrcamento->clearSelection();
        for (int exame : exames) {
            int linha = 0;
            for (orc->First(); !orc->Eof(); orc->Next(), ++linha)
                if (orc->FieldByName(QStringLiteral("EXACODIGO"))->AsInteger() == exame)
                    break;
            f->grdOrcamento->selectionModel()->select(
                f->grdOrcamento->model()->index(linha, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // A professional put on an exam of the quote, as the add button does.
    static void profissional(TfrmExternoPreparacao* f, int exame, const char* nome, int tipo)
    {
        f->cdsExaPro->Append();
        f->cdsExaPro->FieldByName(QStringLiteral("EXACODIGO"))->SetAsInteger(exame);
        f->cdsExaPro->FieldByName(QStringLiteral("EXANOME"))->SetAsString(QStringLiteral("exame"));
        f->cdsExaPro->FieldByName(QStringLiteral("PROCODIGO"))->SetAsInteger(3);
        f->cdsExaPro->FieldByName(QStringLiteral("PRONOME"))->SetAsString(QString::fromUtf8(nome));
        f->cdsExaPro->FieldByName(QStringLiteral("EXAATETIPO"))->SetAsInteger(tipo);
        f->cdsExaPro->Post();
    }
    static void medico(TfrmExternoPreparacao* f)
    {
        f->edtMedCodigo->setText(QStringLiteral("2"));
        qv::ui::SetTag(f->edtMedCodigo, 2);
        f->edtMedNome->setText(QStringLiteral("Dr. Carlos Menezes"));
    }
    QStringList textos() const { return caixas.texts(); }
    qlonglong complementares(int funcionario, int exame)
    {
        return um("SELECT COUNT(*) FROM FUNEXAMECOMPLEMENTAR WHERE FUNCODIGO = ? AND EXACODIGO = ? AND "
                  "substr(FEADTENCAMINHADO, 1, 10) = '2027-01-20'",
            {funcionario, exame})
            .toLongLong();
    }

    qv::ScopedMessageRecorder caixas;
    TTabelaNivelAcesso acesso;
    QStringList audiometrias;
    int clinicoNucleo = 0;
};

} // namespace

TEST_F(Externo, BillingAndFolderChecksAndClosingWithoutPrinting)
{
    const auto movimentos = [&] { return um("SELECT COUNT(*) FROM MOVIMENTACAO WHERE EMPCODIGO = 1").toLongLong(); };
    const qlonglong antes = movimentos();
    sql("INSERT INTO EMPCONTFATURAMENTO (EMPCODIGO, FATDATAINICIAL, FATDATAFINAL) VALUES (1, '2027-01-01T00:00:00', "
        "'2027-01-31T00:00:00')");
    caixas.setDefaultAnswer(qv::No); // no external session at the end
    abre([&](TfrmExternoPreparacao* f) {
        EXPECT_EQ(f->deDataExame->Date(), kExame);
        EXPECT_EQ(f->lblDataRealizacao->text(), "20/01/2027");
        EXPECT_EQ(f->cbxFiltro->Items(), (QStringList{"", "Postos de Trabalho", ">> Galpão D'Ávila", ">> Escritório"}));
        EXPECT_FALSE(f->edtCaminho->isEnabled());
        seleciona(f, {501});
        f->grab().save(QStringLiteral("/tmp/h66-externo.png"));
        f->btnImprimir->click();
        EXPECT_EQ(textos(), QStringList{"Data de Geração do Externo incompatível com o último faturamento!"});
        sql("DELETE FROM EMPCONTFATURAMENTO");
        caixas.clear();
        // PDF: a folder must be chosen, and exist.
        f->rdgDestino->Button(TfrmExternoPreparacao::PDF)->click();
        EXPECT_TRUE(f->edtCaminho->isEnabled());
        for (const QString& pasta : {QString(), temp.filePath(QStringLiteral("nao-existe"))}) {
            caixas.clear();
            f->edtCaminho->setText(pasta);
            f->btnImprimir->click();
            EXPECT_EQ(textos(), QStringList{"Caminho inválido"});
        }
        EXPECT_FALSE(f->bMovimenta);
        caixas.clear();
    });
    // Nothing printed: no entry, the question still asked.
    EXPECT_EQ(textos(), QStringList{"Deseja inserir o atendimento externo no cadastro da empresa?"});
    EXPECT_EQ(movimentos(), antes);
}

TEST_F(Externo, AsoCaseCreatesTheExamsWithThePhysicianAndWritesOnePdfEach)
{
    const QString pasta = temp.filePath(QStringLiteral("asos"));
    QDir().mkpath(pasta);
    caixas.setDefaultAnswer(qv::No); // the external session at the end
    abre([&](TfrmExternoPreparacao* f) {
        // Declining the ASO question skips the later rows too.
        seleciona(f, {clinicoNucleo, 504});
        profissional(f, 504, "Fisioterapeuta", 4);
        caixas.answer(qv::No);
        f->btnImprimir->click();
        EXPECT_EQ(complementares(2, 504), 0);
        EXPECT_TRUE(f->mmoLog->Text().isEmpty());
        // Without a physician.
        caixas.clear();
        caixas.answer(qv::Yes);
        f->btnImprimir->click();
        EXPECT_EQ(textos().value(1), "Selecione um médico para fazer o exame clínico!");
        EXPECT_EQ(um("SELECT COUNT(*) FROM FUNEXAMECLINICO WHERE substr(FEADATA, 1, 10) = '2027-01-20'").toInt(), 0);
        // With one, to PDF files.
        medico(f);
        f->chkExameRealizado->setChecked(true);
        f->rdgDestino->Button(TfrmExternoPreparacao::PDF)->click();
        f->edtCaminho->setText(pasta);
        caixas.clear();
        caixas.answer(qv::Yes);
        f->btnImprimir->click();
        EXPECT_EQ(textos().size(), 1) << textos().join('\n').toStdString();
    });
    const auto exames
        = server->db().query(QStringLiteral("SELECT FUNCODIGO, PROCODIGO, FEATIPOEXAME, FEAMEDICOCOORDENADOR, "
                                            "substr(FEADATAREALIZADO, 1, 10) FROM FUNEXAMECLINICO "
                                            "WHERE substr(FEADATA, 1, 10) = '2027-01-20' ORDER BY FUNCODIGO"));
    ASSERT_EQ(exames.size(), 2);
    EXPECT_EQ(exames[0][0].toInt(), 1);
    EXPECT_EQ(exames[1][0].toInt(), 2);
    EXPECT_EQ(exames[0][1].toInt(), 2);
    EXPECT_EQ(exames[0][2].toInt(), 2);
    EXPECT_EQ(exames[0][4].toString(), "2027-01-20");
    // The other rows ran after the ASO: the spirometry registered for Maria only.
    EXPECT_EQ(complementares(2, 504), 1);
    EXPECT_EQ(complementares(1, 504), 0);
    const QStringList pdfs = QDir(pasta).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 2) << pdfs.join(',').toStdString();
    EXPECT_TRUE(pdfs[0].startsWith("João Carlos da Silva_")) << pdfs[0].toStdString();
    EXPECT_TRUE(pdfs[1].startsWith("Maria Aparecida Souza_")) << pdfs[1].toStdString();
    const auto mov = server->db().query(QStringLiteral(
        "SELECT MOVDESCRICAO, MOVMOTIVO, MOVTITULO, EMPRAZAOSOCIAL FROM MOVIMENTACAO WHERE EMPCODIGO = 1 AND "
        "MOVTITULO = 'Preparação para Externo'"));
    ASSERT_EQ(mov.size(), 1);
    const QString descricao = mov[0][0].toString();
    EXPECT_TRUE(descricao.startsWith("Os exames serão Realizados em 20/01/2027   16/12/2026 09:30:00 - Emissão dos "
                                     "ASO's (Exames Clínicos)"))
        << descricao.toStdString();
    EXPECT_TRUE(descricao.contains("Cadastro dos Exames Complementares - Espirometria - Fisioterapeuta"));
    EXPECT_TRUE(descricao.endsWith("Data de Vencimento dos Exames é 20/01/2027")) << descricao.toStdString();
    EXPECT_EQ(mov[0][1].toString(), "Geração de Externo para o dia 20/01/2027");
    EXPECT_EQ(mov[0][3].toString(), "Metalúrgica Exemplo Ltda");
}

TEST_F(Externo, AudiometryRegistersOneExamPerEmployeeAndDateAndThePostFilterTakesQuotes)
{
    caixas.setDefaultAnswer(qv::No); // the external session
    abre([&](TfrmExternoPreparacao* f) {
        seleciona(f, {501});
        f->btnImprimir->click();
        EXPECT_EQ(textos(), QStringList{"Selecione um prestador para fazer Audiometria!"});
        profissional(f, 501, "Fonoaudióloga Ana", 2);
        // Only the post with the quote in its name.
        f->cbxFiltro->SetItemIndex(2);
        caixas.clear();
        f->btnImprimir->click();
        EXPECT_TRUE(caixas.texts().isEmpty()) << caixas.texts().join('\n').toStdString();
        EXPECT_EQ(audiometrias, QStringList{"João Carlos da Silva 20/01/2027 D"});
        // Every post, twice: the sheets again, the exams once.
        f->cbxFiltro->SetItemIndex(0);
        f->btnImprimir->click();
        f->btnImprimir->click();
        EXPECT_EQ(audiometrias.size(), 5);
        EXPECT_TRUE(f->mmoLog->Text().contains(" - Emissão das Audiometrias - Fonoaudióloga Ana"));
    });
    EXPECT_EQ(complementares(1, 501), 1);
    EXPECT_EQ(complementares(2, 501), 1);
    EXPECT_EQ(um("SELECT FEAPERIODICIDADE FROM FUNEXAMECOMPLEMENTAR WHERE FUNCODIGO = 2 AND EXACODIGO = 501 AND "
                 "substr(FEADTENCAMINHADO, 1, 10) = '2027-01-20'")
                  .toInt(),
        12);
}

TEST(ExternoFiltro, ThePostNameIsQuotedAndTheTriageCodeIsASetting)
{
    EXPECT_EQ(TfrmExternoPreparacao::FiltroPosto(QString()), "");
    EXPECT_EQ(TfrmExternoPreparacao::FiltroPosto("Galpão D'Ávila"), "(POSNOME='Galpão D''Ávila') AND ");
    EXPECT_EQ(TfrmExternoPreparacao::ExaCodigoTriagem(), 351);
}

TEST_F(Externo, YesToTheClosingQuestionOpensTheExternalSessionForAYear)
{
    QDate realizacao, validade;
    int empresa = 0;
    abre([&](TfrmExternoPreparacao*) {
        registrotest::QuandoModal(QStringLiteral("frmAtendimentoExterno"), [&](QWidget* w) {
            auto* d = registrotest::Como<TfrmAtendimentoExterno>(w);
            realizacao = d->edtDataRealizacao->Date();
            validade = d->edtDataValidade->Date();
            empresa = d->EmpCodigo;
            static_cast<QDialog*>(d)->reject();
        });
    });
    EXPECT_EQ(textos(), QStringList{"Deseja inserir o atendimento externo no cadastro da empresa?"});
    EXPECT_EQ(empresa, 1);
    EXPECT_EQ(realizacao, kHoje);
    EXPECT_EQ(validade, kHoje.addMonths(12));
    EXPECT_EQ(dmArqConsulta->DataSet(QStringLiteral("cdsAtendimentoExterno"))
                  ->Params()
                  .ParamByName(QStringLiteral("EMPCODIGO"))
                  .Value.toInt(),
        1);
}
