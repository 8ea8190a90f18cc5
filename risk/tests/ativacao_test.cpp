// The activation of a new analysis and the import of an analysis, as a user
// meets them: the list opened from its menu entry, the dialogs driven through
// their own grids, combos and buttons, and what the stand-in then holds read
// back from its database (job history, active flags, the copies compared level
// by level with their sources).
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/main/subsistema.h"
#include "core/registro/telas.h"
#include "core/testing/passeio.h"
#include "core/testing/textos.h"
#include "platform/data/dataset.h"
#include "platform/data/xmlpacket.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/lightbox.h"
#include "platform/ui/pagecontrol.h"
#include "registry/subsistema.h"
#include "risk/ativacao/analiseriscoativacao.h"
#include "risk/ativacao/copiaanaliserisco.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "risk/lista/analiseriscocadastro.h"
#include "risk/tests/subsistema.h"

#include <QAction>
#include <QApplication>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace qvtest;
using qv::data::TClientDataSet;

namespace {

class AtivacaoRisco : public PasseioPrograma {
public:
    void Registra() override
    {
        static bool feito = false;
        if (!feito) {
            qv::core::RegistraSubsistema();
            qv::registry::RegistraSubsistema();
        }
        feito = true;
        risktest::RegistraSubsistemaUmaVez();
    }
    static void foto(QWidget* w, const QString& nome)
    {
        w->grab().save(qv::testing::outputDir(QStringLiteral("risco")) + QLatin1Char('/') + nome);
    }
    QString textos() const { return caixas.texts().join(QLatin1Char('|')); }
    void executa(const QString& sql, const QVariantList& valores = {})
    {
        std::lock_guard<std::recursive_mutex> trava(app->dbMutex());
        app->db().exec(sql, valores);
    }
    QVector<QVariantList> linhas(const QString& sql, const QVariantList& valores = {})
    {
        std::lock_guard<std::recursive_mutex> trava(app->dbMutex());
        return app->db().query(sql, valores);
    }
    void naLista(const std::function<void(TfrmAnaliseRiscoCadastro*)>& fn)
    {
        abreTela("dxbtnAnaliseRisco", "frmAnaliseRiscoCadastro", [&](QWidget* w) {
            auto* tela = qobject_cast<TfrmAnaliseRiscoCadastro*>(w);
            ASSERT_NE(tela, nullptr);
            fn(tela);
            clica(tela->btnSair);
        });
    }
    static void pesquisaCodigo(TfrmAnaliseRiscoCadastro* t, int empresa)
    {
        digita(t->edtPesquisa, QString::number(empresa));
        t->cbxTipoPesquisa->setCurrentIndex(TfrmAnaliseRiscoCadastro::Codigo);
        foca(t->cbxTipoPesquisa);
        QTest::keyClick(t->cbxTipoPesquisa, Qt::Key_Return);
    }
    // The grid row whose field holds that value, clicked.
    static void clicaLinha(qv::ui::TDBGrid* g, const char* campo, const QVariant& v)
    {
        for (int r = 0; r < g->model()->rowCount(); ++r) {
            if (g->Valor(r, QLatin1String(campo)) == v) {
                const QModelIndex i = g->model()->index(r, 0);
                g->scrollTo(i);
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
                ASSERT_EQ(g->DataSet()->FieldByName(QLatin1String(campo))->Value(), v) << campo;
                return;
            }
        }
        ADD_FAILURE() << "no row " << campo << " = " << v.toString().toStdString();
    }
    static void escolheAnalise(TfrmAnaliseRiscoCadastro* t, int codigo)
    {
        clicaLinha(t->dbgAnaliseRisco, "ANACODIGO", codigo);
    }
    // The old analysis picked in the combo by its code, as a click on its item does.
    static void escolheAtiva(TfrmAnaliseRiscoAtivacao* a, int codigo)
    {
        for (int i = 0; i < a->comboAnaliseAtiva->count(); ++i) {
            a->comboAnaliseAtiva->setCurrentIndex(i);
            if (a->comboAnaliseAtiva->KeyValue().toInt() == codigo)
                return;
        }
        ADD_FAILURE() << "no active analysis " << codigo;
    }
    // The activation dialog of analysis `nova` of company `empresa`, walked by fn.
    void naAtivacao(
        TfrmAnaliseRiscoCadastro* t, int empresa, int nova, const std::function<void(TfrmAnaliseRiscoAtivacao*)>& fn)
    {
        pesquisaCodigo(t, empresa);
        escolheAnalise(t, nova);
        bool andou = false;
        QuandoModal(QStringLiteral("frmAnaliseRiscoAtivacao"), [&](QWidget* w) {
            andou = true;
            auto* a = qobject_cast<TfrmAnaliseRiscoAtivacao*>(w);
            ASSERT_NE(a, nullptr);
            fn(a);
            if (a->isVisible())
                a->Close();
        });
        clica(t->btnOpeAtivaAnalise);
        EXPECT_TRUE(andou);
    }
    static int mapeadas(TfrmAnaliseRiscoAtivacao* a) { return a->cdsSincFuncao->RecordCount(); }
    // The colour the old functions grid paints a row of that function with.
    static QColor corFuncao(TfrmAnaliseRiscoAtivacao* a, int funcao)
    {
        qv::ui::TDBGrid* g = a->grdFuncaoAntiga;
        for (int r = 0; r < g->model()->rowCount(); ++r) {
            if (g->Valor(r, QStringLiteral("FCOCODIGO")).toInt() == funcao) {
                QColor fundo, frente;
                g->OnCustomDrawCell(g, r, 0, fundo, frente);
                return fundo;
            }
        }
        return QColor(Qt::magenta);
    }
    // The open job history of an employee: analysis, sector, GHE, function, start.
    QVariantList historicoAberto(int funcionario)
    {
        const auto l
            = linhas(QStringLiteral("SELECT ANACODIGO, SETCODIGO, GHECODIGO, FCOCODIGO, substr(FUNDTINICIO, 1, "
                                    "10) FROM FUNPROFISSIOGRAFIA WHERE FUNCODIGO = ? AND FUNDTFIM IS NULL AND "
                                    "COALESCE(FUNATIVO, 1) = 1"),
                {funcionario});
        return l.size() == 1 ? l.first() : QVariantList{l.size()};
    }

    // The company 1 of the demo with what the walks need: an old function without
    // employees, an old one with an employee whose name matches no new one, a new
    // function named in capitals beyond the old name, and a new sector named
    // in capitals.
    void preparaEmpresa1()
    {
        executa(QStringLiteral("INSERT INTO GHEFUNCAO (FCOCODIGO, GHECODIGO, SETCODIGO, FCONOME) VALUES (20, 1, 1, "
                               "'Ajudante Geral'), (21, 1, 1, 'Torneiro Mecânico')"));
        executa(QStringLiteral("INSERT INTO FUNCIONARIO (FUNCODIGO, EMPCODIGO, NUCCODIGO, FUNNOME, FUNSEXO, "
                               "FUNSTATUS) VALUES (90, 1, 1, 'Rui Torneiro', 1, 1)"));
        executa(QStringLiteral("INSERT INTO FUNPROFISSIOGRAFIA (FUNCODIGO, EMPCODIGO, ANACODIGO, SETCODIGO, FCOCODIGO, "
                               "GHECODIGO, FUNATIVO, FUNDTINICIO) VALUES (90, 1, 1, 1, 21, 1, 1, "
                               "'2026-12-01T00:00:00')"));
        executa(QStringLiteral("UPDATE GHEFUNCAO SET FCONOME = 'OPERADOR DE TORNO CNC' WHERE FCOCODIGO = 7"));
        executa(QStringLiteral("UPDATE SETOR SET SETNOME = 'ADMINISTRATIVO' WHERE SETCODIGO = 6"));
    }
};

// The whole road of an activation: loading with and without a chosen analysis,
// one function mapped (no employees, already mapped, two old onto one new), the
// similar-function searches, the colours, removing a mapping, the completeness
// refusal, a server refusal that keeps the mapping, the packet read back and a
// successful activation with the job history moved and the list reloaded.
TEST_F(AtivacaoRisco, MapeamentoDasFuncoesEAtivacao)
{
    preparaEmpresa1();
    naLista([&](TfrmAnaliseRiscoCadastro* t) {
        naAtivacao(t, 1, 6, [&](TfrmAnaliseRiscoAtivacao* a) {
            EXPECT_EQ(a->windowTitle(), QStringLiteral("Ativação de nova Análise de Risco"));
            EXPECT_EQ(dmArqAnaliseRisco->cdsConsAnaliseAtiva->RecordCount(), 1);
            // Nothing chosen: told, nothing loaded.
            caixas.clear();
            clica(a->btnPesqAnalise);
            EXPECT_EQ(textos(), QStringLiteral("Selecione uma Análise para desativar antes de carregar !"));
            EXPECT_EQ(a->grdSetorAntigo->model()->rowCount(), 0);
            EXPECT_EQ(a->AnaliseCarregada(), 0);

            escolheAtiva(a, 1);
            clica(a->btnPesqAnalise);
            EXPECT_EQ(a->AnaliseCarregada(), 1);
            ASSERT_EQ(a->grdSetorAntigo->model()->rowCount(), 2);
            ASSERT_EQ(a->grdSetorNovo->model()->rowCount(), 2);

            // Nothing mapped: the first function with employees in sector, then
            // function order is named, and nothing is sent.
            caixas.clear();
            clica(a->btnOpeAplicaAR);
            EXPECT_EQ(caixas.last().text,
                QStringLiteral("A Função Auxiliar Administrativo do GHE 02 - Escritório do Setor Administrativo não "
                               "foi pode ser importada para a Análise de Risco, por favor selecione a função nova "
                               "correspondente!"));
            EXPECT_EQ(banco(QStringLiteral("SELECT ANAATIVA FROM ANALISERISCO WHERE ANACODIGO = 6")).toInt(), 0);
            EXPECT_FALSE(a->aiAtivacao->Active());

            // One function by hand, then the same again.
            clicaLinha(a->grdSetorAntigo, "SETNOME", QStringLiteral("Administrativo"));
            clicaLinha(a->grdFuncaoAntiga, "FCOCODIGO", 3);
            clicaLinha(a->grdSetorNovo, "SETNOME", QStringLiteral("ADMINISTRATIVO"));
            clicaLinha(a->grdFuncaoNova, "FCOCODIGO", 8);
            caixas.clear();
            clica(a->btnOpeSincroniza);
            EXPECT_EQ(textos(), QString());
            EXPECT_EQ(mapeadas(a), 1);
            clica(a->btnOpeSincroniza);
            EXPECT_EQ(textos(), QStringLiteral("Essa função já está vinculada a um uma Função Nova!"));
            EXPECT_EQ(mapeadas(a), 1);

            // A function without employees is not mapped.
            clicaLinha(a->grdSetorAntigo, "SETNOME", QStringLiteral("Produção"));
            clicaLinha(a->grdFuncaoAntiga, "FCOCODIGO", 20);
            clicaLinha(a->grdSetorNovo, "SETNOME", QStringLiteral("Produção"));
            caixas.clear();
            clica(a->btnOpeSincroniza);
            EXPECT_EQ(textos(), QStringLiteral("Função sem Funcionários Ativos!"));

            // Similar functions of the current sectors: by prefix, whatever the case.
            caixas.clear();
            caixas.answer(qv::Yes); // Operador de Torno ~ OPERADOR DE TORNO CNC
            caixas.answer(qv::No); // Soldador ~ Soldador
            clica(a->btnPesqSimilar);
            EXPECT_EQ(textos(),
                QStringLiteral("A função Operador de Torno da análise antiga é a mesma que OPERADOR DE TORNO CNC da "
                               "análise nova ?|A função Soldador da análise antiga é a mesma que Soldador da análise "
                               "nova ?"));
            EXPECT_EQ(mapeadas(a), 2);
            EXPECT_TRUE(a->FuncaoMapeada(1, 1, 2));
            EXPECT_FALSE(a->FuncaoMapeada(1, 1, 1));

            // Two old functions onto one new.
            clicaLinha(a->grdFuncaoAntiga, "FCOCODIGO", 21);
            clicaLinha(a->grdFuncaoNova, "FCOCODIGO", 7);
            clica(a->btnOpeSincroniza);
            EXPECT_EQ(mapeadas(a), 3);

            // The colours of the old functions.
            EXPECT_EQ(corFuncao(a, 20), QColor(0xF4, 0x42, 0x42));
            EXPECT_EQ(corFuncao(a, 2), QColor(0xFF, 0xFF, 0x80));
            EXPECT_FALSE(corFuncao(a, 1).isValid());
            foto(a, QStringLiteral("ativacao-mapeamento.png"));

            // A mapping removed from the second tab (No keeps it).
            a->pcAtivacao->SetActivePageIndex(1);
            clicaLinha(a->grdSincFuncao, "FCOCODIGO", 2);
            caixas.clear();
            caixas.answer(qv::No);
            clica(a->btnOpeApagaFuncaoSetor);
            EXPECT_EQ(mapeadas(a), 3);
            clica(a->btnOpeApagaFuncaoSetor);
            EXPECT_EQ(textos(),
                QStringLiteral("Confirma a exclusão do Setor/Função da sincronização?|Confirma a "
                               "exclusão do Setor/Função da sincronização?"));
            EXPECT_EQ(mapeadas(a), 2);
            EXPECT_FALSE(a->FuncaoMapeada(1, 1, 2));
            foto(a, QStringLiteral("ativacao-sincronizacao.png"));
            a->pcAtivacao->SetActivePageIndex(0);

            // The whole company: sectors equal apart from case, the one already
            // mapped told, then the closing message.
            caixas.clear();
            clica(a->btnPesqSimilarTodaempresa);
            EXPECT_EQ(textos(),
                QStringLiteral("Essa função já está vinculada a um uma Função Nova!|Processo "
                               "finalizado!"));
            EXPECT_EQ(mapeadas(a), 4);
            EXPECT_TRUE(a->FuncaoMapeada(1, 1, 1));
            EXPECT_TRUE(a->FuncaoMapeada(1, 1, 2));

            // The packet as sent: the mapping's fields in order, a row each.
            const qv::data::DataPacket p = qv::data::parseXmlPacket(a->XMLDePara());
            QStringList nomes;
            for (const auto& f : p.fields)
                nomes << f.name;
            EXPECT_EQ(nomes.join(QLatin1Char(',')),
                QStringLiteral("EMPCODIGO,ANACODIGO,SETCODIGO,SETNOME,FCOCODIGO,FCONOME,GHECODIGO,GHENOME,CGOCODIGO,"
                               "CGONOME,SETCODIGONOVO,SETNOMENOVO,FCOCODIGONOVO,FCONOMENOVO,GHECODIGONOVO,GHENOMENOVO,"
                               "CGOCODIGONOVO,CGONOMENOVO"));
            ASSERT_EQ(p.rows.size(), 4u);
            QStringList vistas;
            for (const auto& r : p.rows)
                vistas << QStringLiteral("%1/%2/%3:%4>%5/%6/%7:%8 %9 %10")
                              .arg(r.values[2].toInt())
                              .arg(r.values[6].toInt())
                              .arg(r.values[4].toInt())
                              .arg(r.values[5].toString())
                              .arg(r.values[10].toInt())
                              .arg(r.values[14].toInt())
                              .arg(r.values[12].toInt())
                              .arg(r.values[13].toString())
                              .arg(r.values[0].toInt())
                              .arg(r.values[1].toInt());
            vistas.sort();
            EXPECT_EQ(vistas.join(QLatin1Char('|')),
                QStringLiteral(
                    "1/1/1:Soldador>5/5/6:Soldador 1 6|1/1/21:Torneiro Mecânico>5/5/7:OPERADOR DE TORNO CNC 1 "
                    "6|1/1/2:Operador de Torno>5/5/7:OPERADOR DE TORNO CNC 1 6|2/2/3:Auxiliar "
                    "Administrativo>6/6/8:Auxiliar Administrativo 1 6"));
            const auto& r0 = p.rows.front();
            EXPECT_GT(r0.values[8].toInt(), 0); // the job titles the server gave the names
            EXPECT_GT(r0.values[16].toInt(), 0);
            EXPECT_EQ(r0.values[9].toString(), r0.values[5].toString());
            EXPECT_EQ(r0.values[17].toString(), r0.values[13].toString());

            // A refusal of the server keeps the dialog and its mapping.
            executa(QStringLiteral("UPDATE ANALISERISCO SET ANAATIVA = 1 WHERE ANACODIGO = 6"));
            caixas.clear();
            clica(a->btnOpeAplicaAR);
            EXPECT_EQ(caixas.last().text,
                QStringLiteral("Problemas na Ativação da Análise de Risco\r\nA Análise selecionada já está ativa!"));
            EXPECT_TRUE(a->isVisible());
            EXPECT_EQ(mapeadas(a), 4);
            executa(QStringLiteral("UPDATE ANALISERISCO SET ANAATIVA = 0 WHERE ANACODIGO = 6"));

            caixas.clear();
            clica(a->btnOpeAplicaAR);
            EXPECT_EQ(textos(),
                QStringLiteral("Ao aplicar a Análise de Risco, mudará todo o histórico mudará o histórico e funções de "
                               "todos os funcionários da empresa|Confirma a aplicação na análise de risco na "
                               "empresa?|Ativação da Análise realizada com sucesso!"));
            EXPECT_FALSE(a->isVisible());
        });
        // The stand-in: the active flags, the registry's list and the history.
        EXPECT_EQ(banco(QStringLiteral("SELECT ANAATIVA FROM ANALISERISCO WHERE ANACODIGO = 6")).toInt(), 1);
        EXPECT_EQ(banco(QStringLiteral("SELECT ANAATIVA FROM ANALISERISCO WHERE ANACODIGO = 1")).toInt(), 0);
        EXPECT_EQ(
            banco(QStringLiteral("SELECT group_concat(ANACODIGO) FROM EMPANALISEATIVA WHERE EMPCODIGO = 1")).toString(),
            QStringLiteral("6"));
        EXPECT_EQ(historicoAberto(1), (QVariantList{6, 5, 5, 6, QStringLiteral("2026-11-20")}));
        EXPECT_EQ(historicoAberto(2), (QVariantList{6, 6, 6, 8, QStringLiteral("2026-11-20")}));
        EXPECT_EQ(historicoAberto(3), (QVariantList{6, 5, 5, 7, QStringLiteral("2026-11-20")}));
        // A period begun after the new analysis's date moves whole.
        EXPECT_EQ(historicoAberto(90), (QVariantList{6, 5, 5, 7, QStringLiteral("2026-12-01")}));
        // The old periods are closed the day before, and a closed one stays as it was.
        EXPECT_EQ(banco(QStringLiteral("SELECT substr(FUNDTFIM, 1, 10) || ' ' || FUNATIVO FROM FUNPROFISSIOGRAFIA "
                                       "WHERE FUNCODIGO = 1 AND FCOCODIGO = 1"))
                      .toString(),
            QStringLiteral("2026-11-19 0"));
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA WHERE FUNCODIGO = 90")).toInt(), 1);
        EXPECT_EQ(banco(QStringLiteral("SELECT substr(FUNDTFIM, 1, 10) FROM FUNPROFISSIOGRAFIA WHERE FUNCODIGO = 4"))
                      .toString(),
            QStringLiteral("2025-08-29"));
        // The list read again: its gates see the new active analysis.
        EXPECT_EQ(dmArqAnaliseRisco->cdsAnaliseRisco->FieldByName(QStringLiteral("ANACODIGO"))->AsInteger(), 6);
        EXPECT_EQ(dmArqAnaliseRisco->cdsAnaliseRisco->FieldByName(QStringLiteral("ANAATIVA"))->AsInteger(), 1);
        caixas.clear();
        clica(t->btnOpeAtivaAnalise);
        EXPECT_EQ(textos(), QStringLiteral("A Análise selecionada já está ativa!"));
        escolheAnalise(t, 1);
        caixas.clear();
        caixas.answer(qv::No);
        clica(t->btnExcluir);
        EXPECT_FALSE(textos().contains(QStringLiteral("Não é possível excluir uma Análise Ativa")))
            << textos().toStdString();
    });
}

// The mapping belongs to the analysis loaded: a combo changed afterwards does
// not change what is sent; loading another analysis asks first and starts the
// mapping anew; an old analysis without employees is replaced with an empty
// mapping.
TEST_F(AtivacaoRisco, ComboMudadoDepoisDeCarregarEAnaliseSemFuncionarios)
{
    // A second active analysis of company 1, with one sector and no employees.
    executa(QStringLiteral("INSERT INTO ANALISERISCO (ANACODIGO, EMPCODIGO, NUCCODIGO, POSNOME, ANARAZAOSOCIAL, "
                           "ANADATAREALIZACAO, ANAATIVA, ANASTATUS) VALUES (7, 1, 1, 'Filial - Depósito', "
                           "'Metalúrgica Exemplo Ltda', '2025-01-10T00:00:00', 1, 4)"));
    executa(QStringLiteral("INSERT INTO SETOR (SETCODIGO, ANACODIGO, EMPCODIGO, SETNOME) VALUES (70, 7, 1, "
                           "'Depósito')"));
    executa(QStringLiteral("INSERT INTO GHE (GHECODIGO, SETCODIGO, GHENOME) VALUES (70, 70, 'GHE Depósito')"));
    executa(QStringLiteral("INSERT INTO GHEFUNCAO (FCOCODIGO, GHECODIGO, SETCODIGO, FCONOME) VALUES (70, 70, 70, "
                           "'Conferente')"));
    executa(QStringLiteral("INSERT INTO EMPANALISEATIVA (EMPCODIGO, ANACODIGO) VALUES (1, 7)"));
    naLista([&](TfrmAnaliseRiscoCadastro* t) {
        naAtivacao(t, 1, 6, [&](TfrmAnaliseRiscoAtivacao* a) {
            EXPECT_EQ(dmArqAnaliseRisco->cdsConsAnaliseAtiva->RecordCount(), 2);
            escolheAtiva(a, 1);
            clica(a->btnPesqAnalise);
            clicaLinha(a->grdSetorAntigo, "SETNOME", QStringLiteral("Administrativo"));
            clicaLinha(a->grdSetorNovo, "SETNOME", QStringLiteral("Administrativo"));
            clica(a->btnOpeSincroniza);
            ASSERT_EQ(mapeadas(a), 1);
            // Another analysis chosen but not loaded: the completeness check and
            // the code sent stay those of the loaded one.
            escolheAtiva(a, 7);
            caixas.clear();
            clica(a->btnOpeAplicaAR);
            EXPECT_TRUE(caixas.last().text.startsWith(QStringLiteral("A Função Operador de Torno do GHE 01 - Solda")))
                << textos().toStdString();
            // Loading it asks first; No keeps the mapping and the loaded analysis.
            caixas.clear();
            caixas.answer(qv::No);
            clica(a->btnPesqAnalise);
            EXPECT_EQ(caixas.count(), 1);
            EXPECT_EQ(a->AnaliseCarregada(), 1);
            EXPECT_EQ(mapeadas(a), 1);
            // Yes starts it anew on the analysis without employees.
            clica(a->btnPesqAnalise);
            EXPECT_EQ(a->AnaliseCarregada(), 7);
            EXPECT_EQ(mapeadas(a), 0);
            ASSERT_EQ(a->grdFuncaoAntiga->model()->rowCount(), 1);
            EXPECT_EQ(corFuncao(a, 70), QColor(0xF4, 0x42, 0x42));
            caixas.clear();
            clica(a->btnOpeAplicaAR);
            EXPECT_EQ(caixas.last().text, QStringLiteral("Ativação da Análise realizada com sucesso!"));
        });
        EXPECT_EQ(banco(QStringLiteral("SELECT group_concat(ANACODIGO || ':' || ANAATIVA) FROM (SELECT * FROM "
                                       "ANALISERISCO WHERE EMPCODIGO = 1 ORDER BY ANACODIGO)"))
                      .toString(),
            QStringLiteral("1:1,6:1,7:0"));
        EXPECT_EQ(historicoAberto(1), (QVariantList{1, 1, 1, 1, QStringLiteral("2019-06-03")}));
    });
}

// The tree of an analysis below its row, level by level, without the keys and
// the stamps (which a copy takes anew), for comparing a copy with its source.
class ArvoreAnalise {
public:
    explicit ArvoreAnalise(AtivacaoRisco* t) : t_(t) { }
    QStringList operator()(int analise, bool outraEmpresa)
    {
        QStringList r;
        QStringList semAnalise{QStringLiteral("ANACODIGO"), QStringLiteral("EMPCODIGO"), QStringLiteral("NUCCODIGO"),
            QStringLiteral("ANAATIVA"), QStringLiteral("ANASTATUS"), QStringLiteral("ASSINA")};
        if (outraEmpresa)
            semAnalise << QStringLiteral("ANARAZAOSOCIAL") << QStringLiteral("ANAENDCEP")
                       << QStringLiteral("ANAENDTIPO") << QStringLiteral("ANAENDERECO")
                       << QStringLiteral("ANAENDNUMERO") << QStringLiteral("ANAENDCOMPLEMENTO")
                       << QStringLiteral("ANAENDBAIRRO") << QStringLiteral("ANAENDCIDADE")
                       << QStringLiteral("ANAENDESTADO") << QStringLiteral("ANAGRAURISCO")
                       << QStringLiteral("CNACODIGO") << QStringLiteral("ANATIPOFONE") << QStringLiteral("ANADDD")
                       << QStringLiteral("ANATELEFONE") << QStringLiteral("POSCODIGO");
        nivel(r, QStringLiteral("ANALISERISCO"), QStringLiteral("ANACODIGO"), analise, semAnalise);
        for (const char* tabela :
            {"ANAEQUIPAMENTO", "ANACRONOGRAMA", "ANAPROFISSIONAL", "ANAMEDPCMSO", "ANAPROGRAMA"}) {
            QStringList fora{QStringLiteral("ANACODIGO"), QStringLiteral("CROCODIGO"), QStringLiteral("ASSINA")};
            if (QLatin1String(tabela) == QLatin1String("ANAMEDPCMSO"))
                fora << QStringLiteral("PROCODIGO"); // a row key of its own there
            nivel(r, QLatin1String(tabela), QStringLiteral("ANACODIGO"), analise, fora);
        }
        for (const QVariantList& s :
            t_->linhas(QStringLiteral("SELECT SETCODIGO FROM SETOR WHERE ANACODIGO = ? ORDER BY rowid"), {analise})) {
            nivel(r, QStringLiteral("SETOR"), QStringLiteral("SETCODIGO"), s[0],
                {QStringLiteral("SETCODIGO"), QStringLiteral("ANACODIGO"), QStringLiteral("EMPCODIGO"),
                    QStringLiteral("ASSINA")});
            for (const char* tabela : {"SETCONDCONFORTO", "SETCARACTERISTICA", "SETEPC", "SETCRONOGRAMA", "SETFOTO"})
                nivel(r, QLatin1String(tabela), QStringLiteral("SETCODIGO"), s[0],
                    {QStringLiteral("SETCODIGO"), QStringLiteral("CROCODIGO"), QStringLiteral("FOTCODIGO"),
                        QStringLiteral("ASSINA")});
            for (const QVariantList& g :
                t_->linhas(QStringLiteral("SELECT GHECODIGO FROM GHE WHERE SETCODIGO = ? ORDER BY rowid"), {s[0]})) {
                nivel(r, QStringLiteral("GHE"), QStringLiteral("GHECODIGO"), g[0],
                    {QStringLiteral("GHECODIGO"), QStringLiteral("SETCODIGO"), QStringLiteral("ASSINA")});
                for (const char* tabela : {"GHEEPI", "GHECRONOGRAMA", "GHECARACTERISTICA", "GHEFOTO",
                         "GHEPERICULOSIDADE", "GHERISCO", "GHEEXAME", "GHERISEXAME"})
                    nivel(r, QLatin1String(tabela), QStringLiteral("GHECODIGO"), g[0],
                        {QStringLiteral("GHECODIGO"), QStringLiteral("EPINUMERO"), QStringLiteral("CROCODIGO"),
                            QStringLiteral("FOTCODIGO"), QStringLiteral("ASSINA")});
                QStringList semFuncao{QStringLiteral("FCOCODIGO"), QStringLiteral("GHECODIGO"),
                    QStringLiteral("SETCODIGO"), QStringLiteral("ASSINA")};
                if (outraEmpresa)
                    semFuncao << QStringLiteral("CGOCODIGO");
                nivel(r, QStringLiteral("GHEFUNCAO"), QStringLiteral("GHECODIGO"), g[0], semFuncao);
            }
        }
        return r;
    }

private:
    void nivel(
        QStringList& r, const QString& tabela, const QString& coluna, const QVariant& valor, const QStringList& fora)
    {
        QStringList cols;
        {
            std::lock_guard<std::recursive_mutex> trava(t_->app->dbMutex());
            for (const QString& c : t_->app->db().columns(tabela))
                if (!fora.contains(c, Qt::CaseInsensitive))
                    cols << c;
        }
        for (const QVariantList& l : t_->linhas(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY rowid")
                                                    .arg(cols.join(QStringLiteral(", ")), tabela, coluna),
                 {valor})) {
            QStringList v;
            for (const QVariant& x : l)
                v << (x.isNull() ? QStringLiteral("<null>") : x.toString());
            r << tabela + QLatin1Char(':') + v.join(QLatin1Char('|'));
        }
    }
    AtivacaoRisco* t_;
};

// The analyses of a company, by code.
QList<int> analisesDe(AtivacaoRisco* t, int empresa)
{
    QList<int> r;
    for (const QVariantList& l : t->linhas(
             QStringLiteral("SELECT ANACODIGO FROM ANALISERISCO WHERE EMPCODIGO = ? ORDER BY ANACODIGO"), {empresa}))
        r << l[0].toInt();
    return r;
}

// The import dialog: the list's current analysis into its own company, another
// company's analysis of the same núcleo, an analysis of another núcleo (the
// companies listed for the session's customer and user), the failed search,
// "Sair" of the núcleo picker, and each copy compared with its source.
TEST_F(AtivacaoRisco, ImportacaoDaAnaliseAtualDeOutraEmpresaEDeOutroNucleo)
{
    // A second núcleo of the customer, the user's, with a company and an
    // analysis; and a third núcleo of another customer's.
    executa(QStringLiteral("INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO, NUCRAZAOSOCIAL, NUCATIVO) VALUES (2, 1, 'Núcleo "
                           "Sul - Demonstração', 1), (3, 2, 'Núcleo de Outro Cliente', 1)"));
    executa(QStringLiteral("INSERT INTO USUNUCLEO (USUCODIGO, NUCCODIGO, USNMASTER) VALUES (1, 2, 0)"));
    executa(
        QStringLiteral("INSERT INTO EMPRESA (EMPCODIGO, NUCCODIGO, TPEEMPRESA, EMPRAZAOSOCIAL, EMPFANTASIA) VALUES "
                       "(50, 2, 1, 'Metalúrgica Sul Ltda', 'Sul'), (60, 3, 1, 'Metalúrgica Alheia Ltda', 'Alheia')"));
    executa(QStringLiteral("INSERT INTO ANALISERISCO (ANACODIGO, EMPCODIGO, NUCCODIGO, POSNOME, ANARAZAOSOCIAL, "
                           "ANADATAREALIZACAO, ANAATIVA, ANASTATUS) VALUES (50, 50, 2, 'Sul', 'Metalúrgica Sul Ltda', "
                           "'2026-02-01T00:00:00', 1, 4)"));
    executa(QStringLiteral("INSERT INTO SETOR (SETCODIGO, ANACODIGO, EMPCODIGO, SETNOME) VALUES (50, 50, 50, "
                           "'Fundição')"));
    executa(QStringLiteral("INSERT INTO GHE (GHECODIGO, SETCODIGO, GHENOME) VALUES (50, 50, 'GHE Fundição')"));
    executa(
        QStringLiteral("INSERT INTO GHEFUNCAO (FCOCODIGO, GHECODIGO, SETCODIGO, FCONOME, CGOCODIGO) VALUES (50, 50, "
                       "50, 'Fundidor', NULL)"));
    dmArqMain->cdsUsuNucleo->Refresh();
    ASSERT_EQ(dmArqMain->cdsUsuNucleo->RecordCount(), 2);
    ArvoreAnalise arvore(this);

    naLista([&](TfrmAnaliseRiscoCadastro* t) {
        pesquisaCodigo(t, 1);
        escolheAnalise(t, 6);
        auto importa = [&](const std::function<void(TfrmCopiaAnaliseRisco*)>& fn) {
            bool andou = false;
            QuandoModal(QStringLiteral("frmCopiaAnaliseRisco"), [&](QWidget* w) {
                andou = true;
                auto* c = qobject_cast<TfrmCopiaAnaliseRisco*>(w);
                ASSERT_NE(c, nullptr);
                fn(c);
                if (c->isVisible())
                    clica(c->btnFechar);
            });
            clicaMenu(t->btnVisualizar, QStringLiteral("Importar Analise de Risco"));
            EXPECT_TRUE(espera([&] { return andou; }));
        };
        // The searches of the second mode, driven in the search dialog.
        auto busca = [&](TfrmCopiaAnaliseRisco* c, qv::ui::TcxButton* botao, const QString& texto, int empresa,
                         int analise, QStringList* listadas) {
            QuandoModal(QStringLiteral("frmPesquisaAnaliseRisco"), [&, texto, empresa, analise, listadas](QWidget* w) {
                auto* p = qobject_cast<TfrmPesquisaAnaliseRisco*>(w);
                digita(p->edtPesquisa, texto);
                QTest::keyClick(p->edtPesquisa, Qt::Key_Return);
                EXPECT_EQ(QApplication::focusWidget(), p->edtPesquisa);
                if (listadas)
                    for (int r = 0; r < p->dbgEmpresa->model()->rowCount(); ++r)
                        *listadas << p->dbgEmpresa->Valor(r, QStringLiteral("EMPRAZAOSOCIAL")).toString();
                if (empresa > 0) {
                    clicaLinha(p->dbgEmpresa, "EMPCODIGO", empresa);
                    clicaLinha(p->dbgAnaliseRisco, "ANACODIGO", analise);
                    foto(p, QStringLiteral("importacao-pesquisa.png"));
                }
                p->Close();
            });
            clica(botao);
            Q_UNUSED(c);
        };

        // 1. The current analysis into its own company: a second analysis.
        const QStringList fonte6 = arvore(6, false);
        ASSERT_GT(fonte6.size(), 10);
        importa([&](TfrmCopiaAnaliseRisco* c) {
            EXPECT_EQ(c->lblEmpresa->text(), QStringLiteral("Metalúrgica Exemplo Ltda"));
            EXPECT_TRUE(c->rbCopiaAnaliseRisco->isChecked());
            EXPECT_TRUE(c->pnlAnalise->isEnabled());
            EXPECT_FALSE(c->pnlAnaliseExterna->isEnabled());
            EXPECT_EQ(c->iAnaCodigo, 6);
            foto(c, QStringLiteral("importacao.png"));
            caixas.clear();
            clica(c->btnOpeOK);
            EXPECT_EQ(textos(),
                QStringLiteral("Confirma a importação da Analise de Risco?|Analise de Risco importada com Sucesso!"));
        });
        QList<int> de1 = analisesDe(this, 1);
        ASSERT_EQ(de1.size(), 3);
        const int copia6 = de1.last();
        EXPECT_EQ(arvore(copia6, false), fonte6);
        EXPECT_EQ(banco(QStringLiteral("SELECT ANAATIVA || ANASTATUS FROM ANALISERISCO WHERE ANACODIGO = ?"), {copia6})
                      .toString(),
            QStringLiteral("01"));
        // The list shows the copy (read again after the import).
        EXPECT_TRUE(dmArqAnaliseRisco->cdsAnaliseRisco->Locate(QStringLiteral("ANACODIGO"), copia6));

        // 2. "Importar outra Analise de Risco" with a search that finds nothing:
        // told, and nothing is imported in that mode.
        escolheAnalise(t, 6);
        importa([&](TfrmCopiaAnaliseRisco* c) {
            QTest::mouseClick(c->rbCopiaAnaliseRiscoExtena, Qt::LeftButton, {}, QPoint(6, 6));
            EXPECT_FALSE(c->pnlAnalise->isEnabled());
            EXPECT_TRUE(c->pnlAnaliseExterna->isEnabled());
            caixas.clear();
            busca(c, c->btnOpeAnaliseNucleo, QStringLiteral("inexistente"), 0, 0, nullptr);
            EXPECT_EQ(textos(), QStringLiteral("Selecione um Analise de Risco Válida!"));
            caixas.clear();
            clica(c->btnOpeOK);
            EXPECT_EQ(textos(), QStringLiteral("Selecione um Analise de Risco Válida!"));
        });
        EXPECT_EQ(analisesDe(this, 1).size(), 3);

        // 3. Another company's analysis of the same núcleo, into company 1.
        const QStringList fonte2 = arvore(2, true);
        importa([&](TfrmCopiaAnaliseRisco* c) {
            QTest::mouseClick(c->rbCopiaAnaliseRiscoExtena, Qt::LeftButton, {}, QPoint(6, 6));
            QStringList listadas;
            busca(c, c->btnOpeAnaliseNucleo, QStringLiteral("ltda"), 3, 3, &listadas);
            EXPECT_FALSE(listadas.contains(QStringLiteral("Metalúrgica Sul Ltda"))) << listadas.join(',').toStdString();
            EXPECT_FALSE(listadas.contains(QStringLiteral("Metalúrgica Alheia Ltda")));
            busca(c, c->btnOpeAnaliseNucleo, QStringLiteral("transportes"), 2, 2, nullptr);
            EXPECT_EQ(c->iAnaCodigo, 2);
            caixas.clear();
            clica(c->btnOpeOK);
            EXPECT_EQ(caixas.last().text, QStringLiteral("Analise de Risco importada com Sucesso!"));
        });
        de1 = analisesDe(this, 1);
        ASSERT_EQ(de1.size(), 4);
        const int copia2 = de1.last();
        EXPECT_EQ(arvore(copia2, true), fonte2);
        EXPECT_EQ(analisesDe(this, 2), QList<int>({2, 8}));
        EXPECT_EQ(
            banco(QStringLiteral("SELECT ANARAZAOSOCIAL FROM ANALISERISCO WHERE ANACODIGO = ?"), {copia2}).toString(),
            QStringLiteral("Metalúrgica Exemplo Ltda"));
        // The functions take company 1's job titles of the same names.
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM GHEFUNCAO f JOIN SETOR s ON s.SETCODIGO = f.SETCODIGO "
                                       "LEFT JOIN CARGO c ON c.CGOCODIGO = f.CGOCODIGO WHERE s.ANACODIGO = ? AND "
                                       "f.CGOCODIGO IS NOT NULL AND COALESCE(c.EMPCODIGO, 0) <> 1"),
                      {copia2})
                      .toInt(),
            0);

        // 4. Another núcleo: "Sair" of the picker closes it only; "Entrar" on
        // núcleo 2 searches that núcleo's companies.
        const QStringList fonte50 = arvore(50, true);
        importa([&](TfrmCopiaAnaliseRisco* c) {
            QTest::mouseClick(c->rbCopiaAnaliseRiscoExtena, Qt::LeftButton, {}, QPoint(6, 6));
            QuandoModal(QStringLiteral("frmLoginNucleo"), [&](QWidget* w) {
                auto* n = qobject_cast<TfrmLoginNucleo*>(w);
                EXPECT_EQ(n->windowTitle(), QStringLiteral("Nucleo de Serviços"));
                clica(n->btnCancelar);
            });
            caixas.clear();
            clica(c->btnOpeOutraEmpresa);
            EXPECT_TRUE(c->isVisible());
            EXPECT_EQ(textos(), QString());
            EXPECT_EQ(c->iAnaCodigo, 0);

            QuandoModal(QStringLiteral("frmLoginNucleo"), [&](QWidget* w) {
                auto* n = qobject_cast<TfrmLoginNucleo*>(w);
                clicaLinha(n->dbgOK, "NUCCODIGO", 2);
                foto(n, QStringLiteral("importacao-nucleo.png"));
                // The search follows once the picker closed.
                QuandoModal(QStringLiteral("frmPesquisaAnaliseRisco"), [&](QWidget* p0) {
                    auto* p = qobject_cast<TfrmPesquisaAnaliseRisco*>(p0);
                    EXPECT_EQ(p->iNucleo, 2);
                    digita(p->edtPesquisa, QStringLiteral("metal"));
                    clica(p->btnPesquisar);
                    QStringList nomes;
                    for (int r = 0; r < p->dbgEmpresa->model()->rowCount(); ++r)
                        nomes << p->dbgEmpresa->Valor(r, QStringLiteral("EMPRAZAOSOCIAL")).toString();
                    EXPECT_EQ(nomes, QStringList{QStringLiteral("Metalúrgica Sul Ltda")});
                    clicaLinha(p->dbgAnaliseRisco, "ANACODIGO", 50);
                    p->Close();
                });
                clica(n->btnOK);
            });
            clica(c->btnOpeOutraEmpresa);
            EXPECT_EQ(c->iAnaCodigo, 50);
            EXPECT_TRUE(c->lblAnaliseExterna->text().contains(QStringLiteral("Metalúrgica Sul Ltda")));
            // Back to the first mode, the list's analysis; and again the chosen one.
            QTest::mouseClick(c->rbCopiaAnaliseRisco, Qt::LeftButton, {}, QPoint(6, 6));
            EXPECT_EQ(c->iAnaCodigo, 6);
            QTest::mouseClick(c->rbCopiaAnaliseRiscoExtena, Qt::LeftButton, {}, QPoint(6, 6));
            EXPECT_EQ(c->iAnaCodigo, 50);
            caixas.clear();
            clica(c->btnOpeOK);
            EXPECT_EQ(caixas.last().text, QStringLiteral("Analise de Risco importada com Sucesso!"));
        });
        // The session's núcleo row is current again.
        EXPECT_EQ(dmArqMain->cdsUsuNucleo->FieldByName(QStringLiteral("NUCCODIGO"))->AsInteger(), 1);
        de1 = analisesDe(this, 1);
        ASSERT_EQ(de1.size(), 5);
        EXPECT_EQ(arvore(de1.last(), true), fonte50);
        EXPECT_EQ(
            banco(QStringLiteral("SELECT NUCCODIGO FROM ANALISERISCO WHERE ANACODIGO = ?"), {de1.last()}).toInt(), 1);
        EXPECT_EQ(analisesDe(this, 50), QList<int>({50}));
    });
}

} // namespace
