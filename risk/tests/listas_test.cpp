// The analysis editor's lists at work, opened as the program opens them: the
// boxes of empty lists and preconditions, the deletes with their questions and
// the server's word, the defaults of new rows read back from the stand-in, the
// professionals' order, a GHE with and without a template, the risks and the
// stamps.
#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies.h"
#include "core/util/assinatura.h"
#include "platform/ui/dbgrid.h"
#include "risk/detalhes/ghe.h"
#include "risk/detalhes/setor.h"
#include "risk/estrutura/analiseriscocadrisco.h"
#include "risk/estrutura/analiseriscofuncao.h"
#include "risk/programas/anacronograma.h"
#include "risk/tests/editor.h"

#include <QListWidget>
#include <QRadioButton>
#include <QScopeGuard>

#include <gtest/gtest.h>

using qv::data::TClientDataSet;
using qv::ui::TTabSheet;
using qvtest::digita;

namespace {

class Listas : public risktest::Editor {
protected:
    // The pages shown in order, outermost first.
    static void mostra(std::initializer_list<TTabSheet*> paginas)
    {
        for (TTabSheet* t : paginas) {
            t->PageControl()->SetActivePage(t);
            QApplication::processEvents();
        }
    }
    static QAbstractButton* botao(TfrmAnaliseRiscoManut* f, const char* nome)
    {
        auto* b = f->findChild<QAbstractButton*>(QLatin1String(nome));
        EXPECT_NE(b, nullptr) << nome;
        return b;
    }
    // The sector of that name chosen in the selector.
    static void setor(TfrmAnaliseRiscoManut* f, const QString& nome)
    {
        const int i = f->abaSetor->cbxSetor->findText(nome);
        ASSERT_GE(i, 0) << nome.toStdString();
        f->abaSetor->cbxSetor->setCurrentIndex(i);
        f->abaSetor->cbxSetor->activated(i);
        QApplication::processEvents();
    }
    int empresa6() { return banco("SELECT EMPCODIGO FROM ANALISERISCO WHERE ANACODIGO = 6").toInt(); }
    // The server's calls of a method, counted.
    std::shared_ptr<int> conta(const QString& classe, const QString& metodo)
    {
        auto n = std::make_shared<int>(0);
        const qv::appserver::MethodImpl original = *server->methods().implementation(classe, metodo);
        server->methods().implement(classe, metodo, [n, original](qv::appserver::MethodCall& c) {
            ++*n;
            original(c);
        });
        return n;
    }
};

// Every list by operation: the empty-list and precondition boxes and what they
// leave (no dialog, nothing sent).
TEST_F(Listas, EmptyListsAndPreconditionsTellWhyAndOpenNothing)
{
    sql("DELETE FROM ANAEQUIPAMENTO WHERE ANACODIGO = 6");
    sql("DELETE FROM ANACRONOGRAMA WHERE ANACODIGO = 6");
    sql("DELETE FROM SETEPC WHERE SETCODIGO = 6");
    sql("DELETE FROM SETCRONOGRAMA WHERE SETCODIGO = 6");
    sql("DELETE FROM GHECRONOGRAMA WHERE GHECODIGO = 6");
    sql("DELETE FROM GHERISCO WHERE GHECODIGO = 6");
    sql("INSERT INTO SETOR (SETCODIGO, ANACODIGO, SETNOME, EMPCODIGO, TECACAOESOCIAL) VALUES (60, 6, 'Almoxarifado', "
        "?, 2)",
        {empresa6()});
    abre(6, 1, [&](TfrmAnaliseRiscoManut* f) {
        struct Caso {
            std::function<void()> pagina;
            const char* botao;
            const char* texto;
            qv::MessageIcon icone;
        };
        const auto analise = [f] { mostra({f->tsEmpresa}); };
        const auto erro = qv::MessageIcon::Error;
        const Caso casos[] = {
            {[f] {
                 mostra({f->tsEmpresa, f->tsAnaEquipamento});
             },
                "btnAltEquipamento", "Não existe Registro para Editar", erro},
            {[f] {
                 mostra({f->tsEmpresa, f->tsAnaCronograma});
             },
                "btnAltAnaCronograma", "Não existe Registro para Editar", erro},
            // The sector's and GHE's lists of "Administrativo", chosen below.
            {[f] { mostra({f->tsEPC}); }, "btnAltEPC", "Não existe Registro para Editar!", erro},
            {[f] { mostra({f->tsSetCronograma}); }, "btnAltSetCronograma", "Não existe Registro para Editar!", erro},
            {[f] {
                 mostra({f->tsGHE, f->tsDadosCompGHE, f->tsCronograma});
             },
                "btnAltGHECronograma", "Não existe Registro para Editar", erro},
            {[f] {
                 mostra({f->tsGHE, f->tsRicos});
             },
                "btnExcRiscos", "Não existe risco para excluir!", erro},
            {[f] {
                 mostra({f->tsGHE, f->tsDadosCompGHE, f->tsGHECaracterisca});
             },
                "btnIncGHECaracteristica", "Este GHE não está marcado para ter excessões nas caracteristica!", erro},
        };
        int i = 0;
        for (const Caso& c : casos) {
            if (i++ == 2) {
                mostra({f->tsSetor});
                setor(f, QStringLiteral("Administrativo"));
            }
            c.pagina();
            caixas.clear();
            clica(botao(f, c.botao));
            ASSERT_EQ(caixas.count(), 1) << c.botao;
            EXPECT_EQ(caixas.last().text, QString::fromUtf8(c.texto)) << c.botao;
            EXPECT_EQ(caixas.last().caption, "Atenção") << c.botao;
            EXPECT_EQ(caixas.last().icon, c.icone) << c.botao;
        }
        // "Excluir" on an empty list does nothing.
        caixas.clear();
        mostra({f->tsSetCronograma});
        clica(botao(f, "btnExcSetCronograma"));
        EXPECT_EQ(caixas.count(), 0);
        // A sector without GHE: the GHE precondition of its lists.
        setor(f, QStringLiteral("Almoxarifado"));
        for (auto [pagina, nome] : {std::pair{f->tsFuncao, "btnIncFuncao"}, {f->tsEPI, "btnIncEPI"}}) {
            mostra({f->tsGHE, f->tsDadosCompGHE, pagina});
            caixas.clear();
            clica(botao(f, nome));
            EXPECT_EQ(caixas.texts(), QStringList({"Não Existe GHE Cadastrado!"})) << nome;
        }
        caixas.clear();
        mostra({f->tsGHE, f->tsRicos});
        clica(botao(f, "btnIncRiscos"));
        EXPECT_EQ(caixas.texts(), QStringList({"Selecione um GHE para incluir o Risco!"}));
        caixas.clear();
        mostra({f->tsGHE});
        clica(botao(f, "btnAltGHE"));
        EXPECT_EQ(caixas.texts(), QStringList({"Selecione  um GHE para Editar!"}));
        // The "saved" precondition: a header the save rules refuse.
        analise();
        risktest::digita(f->abaCabecalho->edtRazaoSocial, QString());
        mostra({f->tsEmpresa, f->tsAnaCronograma});
        caixas.clear();
        clica(botao(f, "btnIncAnaCronograma"));
        EXPECT_EQ(caixas.texts(), QStringList({"Razão Social inválida. Verifique!"}));
        EXPECT_EQ(ar->cdsAnaCronograma->RecordCount(), 0);
        foto(f, QStringLiteral("listas_setor_sem_ghe.png"));
        f->btnCancelar->click();
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('|').toStdString();
}

// The deletes of sectors, GHE and functions ask the server first: a refusal
// shows its reason under the fixed line and asks nothing; an allowed one asks,
// and Yes removes the row on the server.
TEST_F(Listas, DeletesAskTheServerThenTheUser)
{
    sql("INSERT INTO FUNPROFISSIOGRAFIA (FUNCODIGO, EMPCODIGO, ANACODIGO, SETCODIGO, FCOCODIGO, GHECODIGO, FUNATIVO) "
        "VALUES (1, ?, 6, 6, 8, 6, 1)",
        {empresa6()});
    abre(6, 1, [&](TfrmAnaliseRiscoManut* f) {
        mostra({f->tsSetor});
        setor(f, QStringLiteral("Administrativo"));
        const struct {
            std::function<void()> pagina;
            const char* botao;
            const char* linha;
            const char* sobre;
        } recusas[] = {
            {[f] {
                 mostra({f->tsGHE, f->tsDadosCompGHE, f->tsFuncao});
             },
                "btnExcFuncao", "Não e possível excluir a função", "esta função"},
            {[f] { mostra({f->tsGHE}); }, "btnExcGHE", "Não e possível excluir o GHE", "este GHE"},
            {[f] {
                 mostra({f->tsEmpresa, f->tsDadosSetEmpresa});
             },
                "btnExcSetor", "Não e possível excluir o Setor", "este setor"},
        };
        for (const auto& r : recusas) {
            if (QString::fromLatin1(r.botao) == QLatin1String("btnExcSetor")) {
                ASSERT_TRUE(ar->cdsSetor->Locate(QStringLiteral("SETCODIGO"), 6));
            }
            r.pagina();
            caixas.clear();
            clica(botao(f, r.botao));
            ASSERT_EQ(caixas.count(), 1) << r.botao;
            EXPECT_EQ(caixas.last().text,
                QString::fromUtf8(r.linha)
                    + QStringLiteral("\r\nExistem funcionários com histórico profissional vinculado a %1. Exclusão "
                                     "não permitida!")
                          .arg(QString::fromUtf8(r.sobre)))
                << r.botao;
            EXPECT_EQ(caixas.last().caption, "Atenção");
        }
        EXPECT_EQ(banco("SELECT COUNT(*) FROM GHEFUNCAO WHERE FCOCODIGO = 8").toInt(), 1);

        // Sector 5's function 7: asked, "No" keeps it, "Yes" removes it.
        mostra({f->tsSetor});
        setor(f, QStringLiteral("Produção"));
        mostra({f->tsGHE, f->tsDadosCompGHE, f->tsFuncao});
        ASSERT_TRUE(ar->cdsGHEFuncao->Locate(QStringLiteral("FCOCODIGO"), 7));
        caixas.clear();
        caixas.answer(qv::No);
        clica(botao(f, "btnExcFuncao"));
        EXPECT_EQ(caixas.texts(), QStringList({"Confima a Exclusão da Função?"}));
        EXPECT_EQ(banco("SELECT COUNT(*) FROM GHEFUNCAO WHERE FCOCODIGO = 7").toInt(), 1);
        ASSERT_TRUE(ar->cdsGHEFuncao->Locate(QStringLiteral("FCOCODIGO"), 7));
        caixas.answer(qv::Yes);
        clica(botao(f, "btnExcFuncao"));
        EXPECT_EQ(banco("SELECT COUNT(*) FROM GHEFUNCAO WHERE FCOCODIGO = 7").toInt(), 0);
        EXPECT_EQ(ar->cdsGHEFuncao->ChangeCount(), 0);
        // An EPI of the GHE: its question, and the GHE applied.
        mostra({f->tsEPI});
        ASSERT_TRUE(ar->cdsGHEEPI->Locate(QStringLiteral("EPINUMERO"), 4));
        caixas.clear();
        caixas.answer(qv::Yes);
        clica(botao(f, "btnExcEPI"));
        EXPECT_EQ(caixas.texts(), QStringList({"Confirma a Exclusão do EPI?"}));
        EXPECT_EQ(banco("SELECT COUNT(*) FROM GHEEPI WHERE EPINUMERO = 4").toInt(), 0);
        EXPECT_EQ(ar->cdsGHE->ChangeCount(), 0);
        f->btnCancelar->click();
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('|').toStdString();
}

// The analysis schedule: a row the PCMSO also uses only leaves the PPRA; a new
// row carries its defaults to the server.
TEST_F(Listas, AnalysisScheduleDeleteKeepsThePcmsoRowAndANewRowHasItsDefaults)
{
    abre(6, 1, [&](TfrmAnaliseRiscoManut* f) {
        mostra({f->tsEmpresa, f->tsAnaCronograma});
        // The tab shows the safety rows; both are.
        ASSERT_EQ(ar->cdsAnaCronograma->RecordCount(), 2);
        caixas.setDefaultAnswer(qv::Yes);
        ASSERT_TRUE(ar->cdsAnaCronograma->Locate(QStringLiteral("CROCODIGO"), 4));
        caixas.clear();
        clica(botao(f, "btnExcAnaCronograma"));
        EXPECT_EQ(caixas.texts(), QStringList({"Confirma a Exclusão do Cronograma?"}));
        EXPECT_EQ(banco("SELECT CROPPRA || '/' || CROPCMSO FROM ANACRONOGRAMA WHERE CROCODIGO = 4").toString(), "0/1");
        ASSERT_TRUE(ar->cdsAnaCronograma->Locate(QStringLiteral("CROCODIGO"), 3));
        clica(botao(f, "btnExcAnaCronograma"));
        EXPECT_EQ(banco("SELECT COUNT(*) FROM ANACRONOGRAMA WHERE CROCODIGO = 3").toInt(), 0);

        // A new row: the dialog over it, then the values it reached the server with.
        quando("frmAnaliseRiscoAnaCronograma", [&](QWidget* w) {
            auto* d = static_cast<TfrmAnaliseRiscoAnaCronograma*>(w);
            digita(d->edtCroPrioridade, QStringLiteral("Média"));
            digita(d->mmoCroRecomendacao, QStringLiteral("Sinalizar a área de carga"));
            digita(d->mmoCroEstrategia, QStringLiteral("Placas e faixas no piso"));
            foto(d, QStringLiteral("listas_cronograma_novo.png"));
            clica(d->btnGravar);
        });
        clica(botao(f, "btnIncAnaCronograma"));
        f->btnCancelar->click();
    });
    EXPECT_EQ(banco("SELECT CROPPRA || '/' || CROPCMSO FROM ANACRONOGRAMA WHERE ANACODIGO = 6 AND CROPRIORIDADE = "
                    "'Média'")
                  .toString(),
        "1/0");
    EXPECT_TRUE(erros.isEmpty()) << erros.join('|').toStdString();
}

// The professionals: the row selected in the list is the one acted on; a
// PCMSO signer keeps its row; a PCMSO evaluator (origin "A") is refused; the
// arrows swap orders, take a free order, and reach 0 from the first.
TEST_F(Listas, ProfessionalsDeleteMoveAndTheirRefusals)
{
    sql("INSERT INTO ANAMEDPCMSO (ANACODIGO, PROCODIGO, PRONOME, TPPDESCRICAO, PRRNUMERO, APRPCMSO) VALUES (6, 950, "
        "'Dra. Avaliadora Externa', 'Médico', '5566', 1)");
    auto ordens = [this] {
        return banco("SELECT GROUP_CONCAT(PROCODIGO || ':' || APRORDEM, ' ') FROM (SELECT * FROM ANAPROFISSIONAL "
                     "WHERE ANACODIGO = 6 ORDER BY PROCODIGO)")
            .toString();
    };
    ASSERT_EQ(ordens(), "2:2 3:1");
    abre(6, 1, [&](TfrmAnaliseRiscoManut* f) {
        // Another tab, "Todos", and back: the tab shows the safety professionals again.
        mostra({f->tsEmpresa, f->tsProfissional});
        auto* todos = f->findChild<QAbstractButton*>(QStringLiteral("rbProfissionalTodos"));
        ASSERT_NE(todos, nullptr);
        clica(todos);
        mostra({f->tsAnaCronograma, f->tsProfissional});
        EXPECT_TRUE(f->findChild<QAbstractButton*>(QStringLiteral("rbProfissionalSeguranca"))->isChecked());
        EXPECT_EQ(ar->cdsAnaProfInf->RecordCount(), 1); // Carlos, of the PPRA and the Laudo
        clica(todos);
        TClientDataSet* inf = ar->cdsAnaProfInf;
        ASSERT_EQ(inf->RecordCount(),
            banco("SELECT (SELECT COUNT(*) FROM ANAPROFISSIONAL WHERE ANACODIGO = 6) + (SELECT COUNT(*) FROM "
                  "ANAMEDPCMSO WHERE ANACODIGO = 6)")
                .toInt());
        // The list on Carlos (3); cdsAnaProfissional is left elsewhere on purpose.
        ASSERT_TRUE(ar->cdsAnaProfissional->Locate(QStringLiteral("PROCODIGO"), 2));
        ASSERT_TRUE(inf->Locate(QStringLiteral("PROCODIGO"), 3));
        clica(f->abaProfissionais->btnSobeProfissional);
        EXPECT_EQ(ordens(), "2:2 3:0"); // the first one up: order 0
        ASSERT_TRUE(inf->Locate(QStringLiteral("PROCODIGO"), 3));
        clica(f->abaProfissionais->btnDesceProfissional);
        clica(f->abaProfissionais->btnDesceProfissional); // onto Ana's order: they swap
        EXPECT_EQ(ordens(), "2:1 3:2");
        ASSERT_TRUE(inf->Locate(QStringLiteral("PROCODIGO"), 3));
        clica(f->abaProfissionais->btnDesceProfissional); // past the last: the free order taken
        EXPECT_EQ(ordens(), "2:1 3:3");

        // The evaluator kept by the PCMSO screen.
        ASSERT_TRUE(inf->Locate(QStringLiteral("PROCODIGO"), 950));
        for (const char* nome : {"btnAltProfissional", "btnExcProfissional", "btnSobeProfissional"}) {
            caixas.clear();
            clica(botao(f, nome));
            ASSERT_EQ(caixas.count(), 1) << nome;
            EXPECT_TRUE(caixas.last().text.contains(QStringLiteral("Necessário"))) << nome;
            EXPECT_TRUE(caixas.last().text.contains(QStringLiteral("pela tela do PCMSO"))) << nome;
        }
        EXPECT_EQ(caixas.last().caption, "Atenção");
        EXPECT_EQ(ordens(), "2:1 3:3");

        // Ana signs the PCMSO: she stays, out of the PPRA and the Laudo.
        caixas.setDefaultAnswer(qv::Yes);
        ASSERT_TRUE(ar->cdsAnaProfissional->Locate(QStringLiteral("PROCODIGO"), 3));
        ASSERT_TRUE(inf->Locate(QStringLiteral("PROCODIGO"), 2));
        caixas.clear();
        clica(botao(f, "btnExcProfissional"));
        EXPECT_EQ(caixas.texts(), QStringList({"Confirma a Exclusão do Profissional?"}));
        EXPECT_EQ(banco("SELECT APRPPRA || APRLAUDO || APRPCMSO FROM ANAPROFISSIONAL WHERE ANACODIGO = 6 AND "
                        "PROCODIGO = 2")
                      .toString(),
            "001");
        EXPECT_EQ(banco("SELECT COUNT(*) FROM ANAPROFISSIONAL WHERE ANACODIGO = 6 AND PROCODIGO = 3").toInt(), 1);
        // Carlos does not: his link goes.
        ASSERT_TRUE(inf->Locate(QStringLiteral("PROCODIGO"), 3));
        clica(botao(f, "btnExcProfissional"));
        EXPECT_EQ(banco("SELECT COUNT(*) FROM ANAPROFISSIONAL WHERE ANACODIGO = 6 AND PROCODIGO = 3").toInt(), 0);
        foto(f, QStringLiteral("listas_profissionais.png"));
        f->btnCancelar->click();
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('|').toStdString();
}

// A new GHE without a template (its defaults and the tabs of the reports the
// analysis makes) and from one (the server fills it); an edit with the tabs
// disabled by the analysis's flags.
TEST_F(Listas, NewGheWithAndWithoutATemplateAndTheTabsOfTheReports)
{
    sql("UPDATE ANALISERISCO SET ANALAUDO = 1, ANALAUDOPER = 1, ANALAUDOINS = 0 WHERE ANACODIGO = 6");
    abre(6, 1, [&](TfrmAnaliseRiscoManut* f) {
        mostra({f->tsSetor});
        setor(f, QStringLiteral("Administrativo"));
        mostra({f->tsGHE});
        caixas.clear();
        caixas.answer(qv::No);
        quando("frmAnaliseRiscoGHE", [&](QWidget* w) {
            auto* d = static_cast<TfrmAnaliseRiscoGHE*>(w);
            EXPECT_TRUE(d->tsPericulosidade->isEnabled());
            EXPECT_FALSE(d->tsInsalubridade->isEnabled());
            digita(d->edtGHENome, QStringLiteral("GHE 09 - Arquivo"));
            foto(d, QStringLiteral("listas_ghe_novo.png"));
            clica(d->btnGravar);
        });
        clica(botao(f, "btnIncGHE"));
        EXPECT_EQ(caixas.shown().first().text, "Deseja incluir um GHE baseado em modelo?");
        EXPECT_EQ(banco("SELECT GHEEXACLINICOPERIODO18 || '/' || GHEEXACLINICOPERIODO18A45 || '/' || "
                        "GHEEXACLINICOPERIODO45 || '/' || GHECAREXCESSAO || '/' || GHEPERICULOSIDADE FROM GHE WHERE "
                        "SETCODIGO = 6 AND GHENOME = 'GHE 09 - Arquivo'")
                      .toString(),
            "12/12/12/0/1");

        // From the template "Escritório".
        caixas.clear();
        caixas.answer(qv::Yes);
        quando("frmModeloGHEsel", [&](QWidget* w) {
            auto* m = static_cast<TfrmModeloGHEsel*>(w);
            m->lcbModeloGHE->setCurrentIndex(m->lcbModeloGHE->findText(QStringLiteral("Escritório")));
            clica(m->btnSelecionar);
        });
        clica(botao(f, "btnIncGHE"));
        const int ghe = banco("SELECT MAX(GHECODIGO) FROM GHE WHERE SETCODIGO = 6 AND GHENOME = 'Escritório'").toInt();
        ASSERT_GT(ghe, 6);
        EXPECT_EQ(
            banco("SELECT FCONOME FROM GHEFUNCAO WHERE GHECODIGO = ?", {ghe}).toString(), "Auxiliar Administrativo");
        EXPECT_EQ(banco("SELECT COUNT(*) FROM GHEEXAME WHERE GHECODIGO = ? AND EXACODIGO = 502", {ghe}).toInt(), 1);
        EXPECT_EQ(ar->cdsGHE->ChangeCount(), 0);
        EXPECT_EQ(ar->cdsGHE->FieldByName("GHECODIGO")->AsInteger(), ghe);

        // Editing GHE 6: the insalubrity tab off and its flag cleared, as the analysis says.
        ASSERT_TRUE(ar->cdsGHE->Locate(QStringLiteral("GHECODIGO"), 6));
        quando("frmAnaliseRiscoGHE", [&](QWidget* w) {
            auto* d = static_cast<TfrmAnaliseRiscoGHE*>(w);
            EXPECT_TRUE(d->tsPericulosidade->isEnabled());
            EXPECT_FALSE(d->tsInsalubridade->isEnabled());
            EXPECT_EQ(ar->cdsGHE->FieldByName("GHEINSALUBRIDADE")->AsInteger(), 0);
            clica(d->btnCancelar);
        });
        clica(botao(f, "btnAltGHE"));
        EXPECT_EQ(ar->cdsGHE->ChangeCount(), 0);
        f->btnCancelar->click();
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('|').toStdString();
}

// The risks of the GHE through the risk dialog and ExcluirGHERisco, with the
// texts of their failures; the stamps of the GHE and the function.
TEST_F(Listas, RisksNewEditDeleteAndTheStamps)
{
    sql("UPDATE GHE SET ASSINA = ? WHERE GHECODIGO = 5",
        {GeraAssinatura(QString(), QDateTime(QDate(2026, 11, 20), QTime(9, 30)), 1, 1)});
    const auto exclusoes = conta(QStringLiteral("TsmAnaliseRisco"), QStringLiteral("ExcluirGHERisco"));
    // The stamps read by the server, as the program installs it at start-up.
    const ContextoAssinatura antes = ContextoAssinaturaAtual();
    const auto volta = qScopeGuard([antes] { DefineContextoAssinatura(antes); });
    ContextoAssinatura leitura = antes;
    leitura.retornaAssina = [](const QString& assinatura) {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        return proxy.RetornaAssina(assinatura);
    };
    DefineContextoAssinatura(leitura);
    abre(6, 1, [&](TfrmAnaliseRiscoManut* f) {
        mostra({f->tsSetor});
        setor(f, QStringLiteral("Produção"));
        mostra({f->tsGHE, f->tsRicos});
        TClientDataSet* riscos = ar->cdsGHERiscos;
        ASSERT_EQ(riscos->RecordCount(), 3);
        // "Novo": the dialog of a new risk of GHE 5, closed without saving.
        bool viu = false;
        quando("frmAnaliseRiscoCadRisco", [&](QWidget* w) {
            viu = true;
            clica(static_cast<TfrmAnaliseRiscoCadRisco*>(w)->btnCancelar);
        });
        caixas.clear();
        clica(botao(f, "btnIncRiscos"));
        EXPECT_TRUE(viu);
        EXPECT_EQ(caixas.count(), 0);
        // "Editar" of a risk another user removed: the server's text.
        ASSERT_TRUE(riscos->Locate(QStringLiteral("RISCODIGO"), 5));
        sql("DELETE FROM GHERISCO WHERE GHECODIGO = 5 AND RISCODIGO = 5");
        caixas.clear();
        clica(botao(f, "btnAltRiscos"));
        ASSERT_EQ(caixas.count(), 1);
        EXPECT_TRUE(caixas.last().text.startsWith(QStringLiteral("Problemas para editar o risco\r\n")))
            << caixas.last().text.toStdString();
        EXPECT_EQ(caixas.last().caption, "Atenção");
        // "Excluir": "No" sends nothing; the same gone risk gives the server's text.
        caixas.clear();
        caixas.answer(qv::No);
        clica(botao(f, "btnExcRiscos"));
        EXPECT_EQ(caixas.texts(), QStringList({"Deseja excluir o risco?"}));
        EXPECT_EQ(*exclusoes, 0);
        caixas.clear();
        caixas.answer(qv::Yes);
        clica(botao(f, "btnExcRiscos"));
        EXPECT_EQ(caixas.texts(),
            QStringList(
                {"Deseja excluir o risco?", "Problemas para Exlcuir o Risco\r\nRisco não encontrado para esse GHE."}));
        // One that is there goes, and the list is read again.
        riscos->Refresh();
        ASSERT_TRUE(riscos->Locate(QStringLiteral("RISCODIGO"), 2));
        caixas.answer(qv::Yes);
        clica(botao(f, "btnExcRiscos"));
        EXPECT_EQ(banco("SELECT COUNT(*) FROM GHERISCO WHERE GHECODIGO = 5").toInt(), 1);
        EXPECT_EQ(riscos->RecordCount(), 1);
        EXPECT_EQ(*exclusoes, 2);

        // "Assinatura" of the GHE: the server's reading of its stamp.
        mostra({f->tsSetor, f->tsGHE});
        caixas.clear();
        clica(botao(f, "btnVisAssinaGHE"));
        ASSERT_EQ(caixas.count(), 1);
        EXPECT_EQ(caixas.last().icon, qv::MessageIcon::Information);
        EXPECT_TRUE(caixas.last().text.contains(QStringLiteral("2026"))) << caixas.last().text.toStdString();
        f->btnCancelar->click();
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('|').toStdString();
}

// The risks grid shows a risk as soon as its dialog saved it: on a GHE that has
// none yet, and on a GHE just created (its risks read for the key the server
// gave it), with no reopening of the analysis.
TEST_F(Listas, TheRisksGridShowsTheRiskItsDialogSaved)
{
    sql("DELETE FROM GHERISCO WHERE GHECODIGO = 6");
    sql("UPDATE ANALISERISCO SET ANALAUDO = 0, ANALAUDOPER = 0, ANALAUDOINS = 0 WHERE ANACODIGO = 6");
    abre(6, 1, [&](TfrmAnaliseRiscoManut* f) {
        mostra({f->tsSetor});
        setor(f, QStringLiteral("Administrativo"));
        // An absent risk, saved by its dialog.
        const auto salvaRiscoAusente = [&] {
            quando("frmAnaliseRiscoCadRisco", [&](QWidget* w) {
                auto* d = static_cast<TfrmAnaliseRiscoCadRisco*>(w);
                QTest::mouseClick(d->rgRisco->Button(int(TTipoRisco::trAusente)), Qt::LeftButton, {},
                    QPoint(6, d->rgRisco->Button(int(TTipoRisco::trAusente))->height() / 2));
                QApplication::processEvents();
                clica(d->btnGravar);
                if (d->isVisible()) {
                    ADD_FAILURE() << "risk not saved: " << caixas.texts().join('|').toStdString();
                    clica(d->btnCancelar);
                }
            });
            caixas.clear();
            mostra({f->tsGHE, f->tsRicos});
            clica(botao(f, "btnIncRiscos"));
            EXPECT_EQ(caixas.count(), 0) << caixas.texts().join('|').toStdString();
        };
        const auto linhasDaGrade = [&] {
            QApplication::processEvents();
            return f->abaRiscos->grdRiscos->model()->rowCount();
        };
        mostra({f->tsGHE, f->tsRicos});
        ASSERT_EQ(ar->cdsGHE->FieldByName("GHECODIGO")->AsInteger(), 6);
        EXPECT_EQ(linhasDaGrade(), 0);
        salvaRiscoAusente();
        EXPECT_EQ(banco("SELECT COUNT(*) FROM GHERISCO WHERE GHECODIGO = 6").toInt(), 1);
        EXPECT_EQ(ar->cdsGHERiscos->RecordCount(), 1);
        EXPECT_EQ(linhasDaGrade(), 1);

        // A new GHE, then its first risk.
        mostra({f->tsGHE});
        caixas.answer(qv::No);
        quando("frmAnaliseRiscoGHE", [&](QWidget* w) {
            auto* d = static_cast<TfrmAnaliseRiscoGHE*>(w);
            digita(d->edtGHENome, QStringLiteral("GHE 10 - Recepção"));
            clica(d->btnGravar);
            if (d->isVisible()) {
                ADD_FAILURE() << "GHE not saved: " << caixas.texts().join('|').toStdString();
                clica(d->btnCancelar);
            }
        });
        clica(botao(f, "btnIncGHE"));
        const int ghe
            = banco("SELECT GHECODIGO FROM GHE WHERE SETCODIGO = 6 AND GHENOME = 'GHE 10 - Recepção'").toInt();
        ASSERT_GT(ghe, 6);
        ASSERT_EQ(ar->cdsGHE->FieldByName("GHECODIGO")->AsInteger(), ghe);
        EXPECT_EQ(linhasDaGrade(), 0);
        salvaRiscoAusente();
        EXPECT_EQ(banco("SELECT COUNT(*) FROM GHERISCO WHERE GHECODIGO = ?", {ghe}).toInt(), 1);
        EXPECT_EQ(ar->cdsGHERiscos->RecordCount(), 1);
        EXPECT_EQ(ar->cdsGHERiscos->FieldByName("GHECODIGO")->AsInteger(), ghe);
        EXPECT_EQ(linhasDaGrade(), 1);
        foto(f, QStringLiteral("listas_risco_novo_ghe.png"));
        f->btnCancelar->click();
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('|').toStdString();
}

// A new analysis, as the analysis list leaves it: its first "Novo" saves it
// and the new row belongs to the code the server gave it.
TEST_F(Listas, ANewAnalysisIsSavedByItsFirstNew)
{
    prepara(6);
    TClientDataSet* a = ar->cdsAnaliseRisco;
    QHash<QString, QVariant> copia;
    for (const char* c :
        {"EMPCODIGO", "NUCCODIGO", "POSCODIGO", "POSNOME", "CNACODIGO", "CNADESCRICAO", "ANAGRAURISCO", "ANAENDESTADO"})
        copia.insert(QLatin1String(c), a->FieldByName(QLatin1String(c))->Value());
    const int antes = banco("SELECT MAX(ANACODIGO) FROM ANALISERISCO").toInt();
    a->Append();
    for (auto it = copia.cbegin(); it != copia.cend(); ++it)
        a->FieldByName(it.key())->SetValue(it.value());
    a->FieldByName("ANACODIGO")->SetAsInteger(0);
    a->FieldByName("ANARAZAOSOCIAL")->SetAsString(QStringLiteral("Metalúrgica Nova Análise"));
    a->FieldByName("ANADATAREALIZACAO")->SetAsDateTime(QDateTime(QDate(2026, 12, 1), QTime()));
    a->FieldByName("ANADATAVALIDADE")->SetAsDateTime(QDateTime(QDate(2027, 12, 1), QTime()));
    for (const char* c : {"ANAPCMSO", "ANAPPRA", "ANALAUDO", "ANALAUDOINS", "ANALAUDOPER"})
        a->FieldByName(QLatin1String(c))->SetAsInteger(0);
    AbreDadosAnaliseRisco(0);
    int nova = 0;
    {
        TfrmAnaliseRiscoManut editor;
        editor.iTipoTela = 1;
        quando("frmAnaliseRiscoManut", [&](QWidget* w) {
            auto* f = static_cast<TfrmAnaliseRiscoManut*>(w);
            mostra({f->tsEmpresa, f->tsAnaCronograma});
            quando("frmAnaliseRiscoAnaCronograma", [&](QWidget* w2) {
                auto* d = static_cast<TfrmAnaliseRiscoAnaCronograma*>(w2);
                nova = banco("SELECT MAX(ANACODIGO) FROM ANALISERISCO").toInt();
                digita(d->edtCroPrioridade, QStringLiteral("Alta"));
                digita(d->mmoCroRecomendacao, QStringLiteral("Mapear os riscos"));
                digita(d->mmoCroEstrategia, QStringLiteral("Visita técnica"));
                clica(d->btnGravar);
            });
            clica(botao(f, "btnIncAnaCronograma"));
            EXPECT_EQ(a->FieldByName("ANACODIGO")->AsInteger(), nova);
            f->btnCancelar->click();
        });
        editor.exec();
    }
    ASSERT_GT(nova, antes);
    EXPECT_EQ(banco("SELECT ANARAZAOSOCIAL FROM ANALISERISCO WHERE ANACODIGO = ?", {nova}).toString(),
        "Metalúrgica Nova Análise");
    EXPECT_EQ(banco("SELECT CROPPRA || '/' || CROPCMSO || '/' || CROPRIORIDADE FROM ANACRONOGRAMA WHERE ANACODIGO = ?",
                  {nova})
                  .toString(),
        "1/0/Alta");
    EXPECT_TRUE(erros.isEmpty()) << erros.join('|').toStdString();
}

// New rows of the GHE's and the sector's lists with their defaults, read back
// from the stand-in once their dialogs saved them.
TEST_F(Listas, NewRowsOfTheGheAndSectorListsCarryTheirDefaults)
{
    abre(6, 1, [&](TfrmAnaliseRiscoManut* f) {
        mostra({f->tsSetor});
        setor(f, QStringLiteral("Produção"));
        // The GHE's schedule item.
        mostra({f->tsGHE, f->tsDadosCompGHE, f->tsCronograma});
        quando("frmAnaliseRiscoCronograma", [&](QWidget* w) {
            auto* d = static_cast<TfrmAnaliseRiscoCronograma*>(w);
            digita(d->edtCroPrioridade, QStringLiteral("Baixa"));
            digita(d->mmoCroRecomendacao, QStringLiteral("Exaustão local"));
            digita(d->mmoCroEstrategia, QStringLiteral("Projeto de ventilação"));
            clica(d->btnGravar);
        });
        clica(botao(f, "btnIncGHECronograma"));
        EXPECT_EQ(banco("SELECT CROPPRA || '/' || CROPCMSO FROM GHECRONOGRAMA WHERE GHECODIGO = 5 AND "
                        "CROPRIORIDADE = 'Baixa'")
                      .toString(),
            "1/1");
        // The EPI dialog's risk types carry the customer's risk codes.
        mostra({f->tsEPI});
        quando("frmAnaliseRiscoEPI", [&](QWidget* w) {
            auto* d = static_cast<TfrmAnaliseRiscoEPI*>(w);
            EXPECT_EQ(ar->cdsGHEEPI->FieldByName("EPIEXISTENTE")->AsString(), "0");
            EXPECT_EQ(ar->cdsGHEEPI->FieldByName("GHECODIGO")->AsInteger(), 5);
            clica(d->rgRisco->Button(1));
            EXPECT_EQ(ar->cdsGHEEPI->FieldByName("RISCODIGO")->AsString(),
                QString::number(dmArqConsulta->BuscaCodigoRisco(QStringLiteral("Químico"))));
            clica(d->btnCancelar);
        });
        clica(botao(f, "btnIncEPI"));
        EXPECT_EQ(ar->cdsGHE->ChangeCount(), 0);
        // The sector's schedule item.
        mostra({f->tsSetCronograma});
        const int antes = banco("SELECT COUNT(*) FROM SETCRONOGRAMA WHERE SETCODIGO = 5").toInt();
        quando("frmAnaliseRiscoSetCronograma", [&](QWidget* w) {
            auto* d = static_cast<TfrmAnaliseRiscoSetCronograma*>(w);
            digita(d->edtCroPrioridade, QStringLiteral("Média"));
            digita(d->mmoCroRecomendacao, QStringLiteral("Piso antiderrapante"));
            digita(d->mmoCroEstrategia, QStringLiteral("Troca do piso"));
            clica(d->btnGravar);
        });
        clica(botao(f, "btnIncSetCronograma"));
        EXPECT_EQ(banco("SELECT COUNT(*) FROM SETCRONOGRAMA WHERE SETCODIGO = 5").toInt(), antes + 1);
        f->btnCancelar->click();
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('|').toStdString();
}

// View mode: every button that writes stays off, the lists' ones included.
TEST_F(Listas, ViewModeKeepsEveryWritingButtonOff)
{
    abre(6, 2, [&](TfrmAnaliseRiscoManut* f) {
        montaTodas(f);
        for (qv::ui::TcxButton* b : f->BotoesListas)
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        for (qv::ui::TcxButton* b :
            {f->abaProfissionais->btnSobeProfissional, f->abaProfissionais->btnDesceProfissional,
                f->abaFotosSetor->btnIncSetFoto, f->abaFotosSetor->btnExcSetFoto})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        f->btnSair->click();
    });
}

} // namespace
