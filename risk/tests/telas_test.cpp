// The risk subsystem's screens as a user meets them: logged in through the
// login form, each opened from its menu entry, keys typed into its boxes, its
// buttons, menus and legend clicked, and what the stand-in then holds read back
// from its database. The analysis editor and the screens of later issues are
// stood in for by name where a walk goes through them.
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/main/subsistema.h"
#include "core/registro/telas.h"
#include "core/testing/passeio.h"
#include "core/testing/textos.h"
#include "platform/data/dataset.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "registry/pesquisas/postopesquisa.h"
#include "registry/subsistema.h"
#include "risk/analise/analiseriscomanut.h"
#include "risk/analise/cabecalho.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "risk/datamodules/ArqPCMSO.h"
#include "risk/lista/analiseriscocadastro.h"
#include "risk/lista/vinculaordemservico.h"
#include "risk/pcmso/pcmsomanut.h"
#include "risk/programas/anacronograma.h"
#include "risk/programas/programa.h"
#include "risk/programas/recomendacao.h"
#include "risk/tests/subsistema.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSet>

#include <gtest/gtest.h>

using namespace qvtest;
using qv::data::TClientDataSet;

namespace {

class TelasRisco : public PasseioPrograma {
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
    // What the walks stand in for (or find missing): none registered before a
    // walk, none left after it.
    static void esqueceSubstitutos()
    {
        for (const char* n : {"TfrmAnaliseRiscoManut", "AbreAnaliseRisco", "ImportaS1060"})
            qv::core::EsqueceRegistro(QLatin1String(n));
    }
    void SetUp() override
    {
        PasseioPrograma::SetUp();
        esqueceSubstitutos();
    }
    void TearDown() override
    {
        esqueceSubstitutos();
        PasseioPrograma::TearDown();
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
    // The list opened from "Técnico > Análise de Risco", walked by fn.
    void naLista(const std::function<void(TfrmAnaliseRiscoCadastro*)>& fn)
    {
        abreTela("dxbtnAnaliseRisco", "frmAnaliseRiscoCadastro", [&](QWidget* w) {
            auto* tela = qobject_cast<TfrmAnaliseRiscoCadastro*>(w);
            ASSERT_NE(tela, nullptr);
            fn(tela);
            clica(tela->btnSair);
        });
    }
    // A company search as typed: the kind chosen, the text typed, Enter in the combo.
    static void pesquisa(TfrmAnaliseRiscoCadastro* t, int tipo, const QString& texto)
    {
        digita(t->edtPesquisa, texto);
        t->cbxTipoPesquisa->setCurrentIndex(tipo);
        foca(t->cbxTipoPesquisa);
        QTest::keyClick(t->cbxTipoPesquisa, Qt::Key_Return);
    }
    static TClientDataSet* empresas() { return dmArqAnaliseRisco->cdsEmpresa; }
    static TClientDataSet* analises() { return dmArqAnaliseRisco->cdsAnaliseRisco; }
    // The company of that code made current by a click on its row.
    static void escolheEmpresa(TfrmAnaliseRiscoCadastro* t, int codigo)
    {
        auto* g = t->dbgEmpresas;
        for (int r = 0; r < g->model()->rowCount(); ++r) {
            if (g->Valor(r, QStringLiteral("EMPCODIGO")).toInt() == codigo) {
                g->scrollTo(g->model()->index(r, 1));
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(r, 1)).center());
                break;
            }
        }
        ASSERT_EQ(empresas()->FieldByName(QStringLiteral("EMPCODIGO"))->AsInteger(), codigo);
    }
    static void escolheAnalise(TfrmAnaliseRiscoCadastro* t, int codigo)
    {
        auto* g = t->dbgAnaliseRisco;
        for (int r = 0; r < g->model()->rowCount(); ++r) {
            if (g->Valor(r, QStringLiteral("ANACODIGO")).toInt() == codigo) {
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(r, 1)).center());
                break;
            }
        }
        ASSERT_EQ(analises()->FieldByName(QStringLiteral("ANACODIGO"))->AsInteger(), codigo);
    }
    static QList<int> codigosAnalise()
    {
        QList<int> c;
        TClientDataSet* ds = analises();
        for (ds->First(); !ds->Eof(); ds->Next())
            c << ds->FieldByName(QStringLiteral("ANACODIGO"))->AsInteger();
        ds->First();
        return c;
    }
};

// The colour painted in the middle of a grid cell.
QColor corDaCelula(qv::ui::TDBGrid* g, const QImage& imagem, int row, int col)
{
    const QRect r = g->visualRect(g->model()->index(row, col));
    const QPoint p = g->viewport()->mapTo(g, QPoint(r.right() - 3, r.center().y()));
    return imagem.pixelColor(p);
}

} // namespace

// Each search kind of both panels, typed and run with Enter in its combo; a
// code search with a text that is no number finds code 0 (nothing).
TEST_F(TelasRisco, PesquisasDeEmpresaEDeAnalisePorTipo)
{
    naLista([&](TfrmAnaliseRiscoCadastro* t) {
        using T = TfrmAnaliseRiscoCadastro;
        const struct {
            int tipo;
            const char* texto;
            QList<int> empresas;
        } casos[] = {
            {T::Codigo, "3", {3}},
            {T::Codigo, "três", {}},
            {T::RazaoSocial, "transportes", {2}},
            {T::PostoTrabalho, "Pão Dourado", {4}},
            {T::CNPJ, "4457", {}},
            {T::CNPJ, "55667788", {5}},
            {T::RazaoSocial, "", {3, 5, 1, 4, 2}},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(c.texto);
            pesquisa(t, c.tipo, QString::fromUtf8(c.texto));
            QList<int> achadas;
            // The default demo's own companies (codes below 40); the eSocial and
            // billing demo companies (40, 20000 on) are left out of the comparison.
            for (int r = 0; r < t->dbgEmpresas->model()->rowCount(); ++r) {
                const int codigo = t->dbgEmpresas->Valor(r, QStringLiteral("EMPCODIGO")).toInt();
                if (codigo < 40)
                    achadas << codigo;
            }
            EXPECT_EQ(achadas, c.empresas);
        }
        // The analyses follow the company chosen.
        escolheEmpresa(t, 3);
        EXPECT_EQ(codigosAnalise(), QList<int>({3, 4}));
        const struct {
            int tipo;
            const char* texto;
            QList<int> analises;
        } porAnalise[] = {
            {T::AnaCodigo, "4", {4}},
            {T::AnaCodigo, "quatro", {}},
            {T::AnaRazaoSocial, "horizonte", {3, 4}},
            {T::AnaPostoTrabalho, "jardins", {3, 4}},
            {T::AnaPostoTrabalho, "galpão", {}},
        };
        for (const auto& c : porAnalise) {
            SCOPED_TRACE(c.texto);
            digita(t->edtPesqAnalise, QString::fromUtf8(c.texto));
            t->cbxTipoPesquisaAnalise->setCurrentIndex(c.tipo);
            foca(t->cbxTipoPesquisaAnalise);
            QTest::keyClick(t->cbxTipoPesquisaAnalise, Qt::Key_Return);
            EXPECT_EQ(codigosAnalise(), c.analises);
        }
    });
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// The rows as painted: the active colour before the status, each status's
// colour and text, the legend in the same colours, and the company types.
TEST_F(TelasRisco, CoresDasLinhasPintadasPorStatusEPorTipoDeEmpresa)
{
    // Company 5 gets one analysis of each status and an active concluded one.
    for (int s = 1; s <= 5; ++s)
        executa(QStringLiteral("INSERT INTO ANALISERISCO (ANACODIGO, EMPCODIGO, NUCCODIGO, POSNOME, ANARAZAOSOCIAL, "
                               "ANASTATUS, ANAATIVA) VALUES (?, 5, 1, 'Ala Norte', 'Hospital Santa Clara S.A.', ?, 0)"),
            {100 + s, s});
    executa(QStringLiteral("INSERT INTO ANALISERISCO (ANACODIGO, EMPCODIGO, NUCCODIGO, POSNOME, ANARAZAOSOCIAL, "
                           "ANASTATUS, ANAATIVA) VALUES (106, 5, 1, 'Ala Sul', 'Hospital Santa Clara S.A.', 4, 1)"));
    executa(QStringLiteral("UPDATE EMPRESA SET TPEEMPRESA = 4 WHERE EMPCODIGO = 5"));
    naLista([&](TfrmAnaliseRiscoCadastro* t) {
        pesquisa(t, TfrmAnaliseRiscoCadastro::RazaoSocial, QString());
        escolheEmpresa(t, 5);
        QApplication::processEvents();
        foto(t, QStringLiteral("lista_analises.png"));
        const QImage analisesPintadas = t->dbgAnaliseRisco->grab().toImage();
        const struct {
            int analise;
            QColor fundo, texto;
        } linhas[] = {
            {101, QColor(0, 0x40, 0), Qt::white}, {102, QColor(0, 0x40, 0x80), Qt::white},
            {103, QColor(0xD4, 0xD4, 0xD4), Qt::black}, {104, QColor(0, 0, 0xFF), Qt::white},
            {105, QColor(0xCF, 0x30, 0x30), Qt::white},
            {106, QColor(0xFF, 0xFF, 0x95), Qt::black}, // concluded but active: the active colour
        };
        for (const auto& l : linhas) {
            SCOPED_TRACE(l.analise);
            int row = -1;
            for (int r = 0; r < t->dbgAnaliseRisco->model()->rowCount(); ++r)
                if (t->dbgAnaliseRisco->Valor(r, QStringLiteral("ANACODIGO")).toInt() == l.analise)
                    row = r;
            ASSERT_GE(row, 0);
            // The current row is drawn as selected; read the others.
            if (analises()->FieldByName(QStringLiteral("ANACODIGO"))->AsInteger() != l.analise) {
                EXPECT_EQ(corDaCelula(t->dbgAnaliseRisco, analisesPintadas, row, 1), l.fundo);
            }
            QColor fundo, texto;
            TfrmAnaliseRiscoCadastro::CoresAnalise(t->dbgAnaliseRisco->Valor(row, QStringLiteral("ANAATIVA")),
                t->dbgAnaliseRisco->Valor(row, QStringLiteral("ANASTATUS")), fundo, texto);
            EXPECT_EQ(fundo, l.fundo);
            EXPECT_EQ(texto, l.texto);
        }
        // The legend carries the same colours, in the same order.
        QLabel* legenda[] = {t->Panel4, t->Panel5, t->Panel6, t->Panel7, t->Panel8, t->Panel9};
        for (int i = 0; i < 6; ++i) {
            const QImage p = legenda[i]->grab().toImage();
            EXPECT_EQ(p.pixelColor(3, 3), linhas[i].fundo) << legenda[i]->text().toStdString();
        }
        // Company types: 1 silver, 2 blue, 3 green, 4 the tooltip colour.
        const QImage empresasPintadas = t->dbgEmpresas->grab().toImage();
        const QColor porTipo[] = {QColor(0xC0, 0xC0, 0xC0), QColor(0, 0, 0xE8), QColor(0, 0x80, 0),
            QApplication::palette().color(QPalette::ToolTipBase)};
        for (int r = 0; r < t->dbgEmpresas->model()->rowCount(); ++r) {
            const int codigo = t->dbgEmpresas->Valor(r, QStringLiteral("EMPCODIGO")).toInt();
            if (r == t->dbgEmpresas->currentIndex().row())
                continue; // the current row, drawn as selected
            if (!t->dbgEmpresas->viewport()->rect().contains(
                    t->dbgEmpresas->visualRect(t->dbgEmpresas->model()->index(r, 1))))
                continue; // not wholly in sight (below the others or under the scroll bar)
            const int tipo
                = banco(QStringLiteral("SELECT TPEEMPRESA FROM EMPRESA WHERE EMPCODIGO = ?"), {codigo}).toInt();
            EXPECT_EQ(corDaCelula(t->dbgEmpresas, empresasPintadas, r, 1), porTipo[tipo - 1]) << codigo;
        }
    });
}

// The legend filters the analyses loaded: a click before any search does
// nothing, "Análise Ativa" keeps the active ones whatever their status, a status
// keeps its own, "Limpar Filtros" shows all again.
TEST_F(TelasRisco, LegendaFiltraAsAnalisesELimparFiltrosMostraTodas)
{
    executa(QStringLiteral("INSERT INTO ANALISERISCO (ANACODIGO, EMPCODIGO, NUCCODIGO, POSNOME, ANASTATUS, ANAATIVA) "
                           "VALUES (110, 3, 1, 'Canteiro Leste', 5, 2)"));
    naLista([&](TfrmAnaliseRiscoCadastro* t) {
        analises()->Close();
        QTest::mouseClick(t->Panel9, Qt::LeftButton);
        EXPECT_FALSE(analises()->Active());
        pesquisa(t, TfrmAnaliseRiscoCadastro::Codigo, QStringLiteral("3"));
        EXPECT_EQ(codigosAnalise(), QList<int>({3, 4, 110}));
        const struct {
            QLabel* painel;
            QList<int> ficam;
        } casos[] = {
            {t->Panel9, {3, 110}}, // active: 3 concluded, 110 archived
            {t->Panel8, {4, 110}}, // archived
            {t->Panel7, {3}}, // concluded
            {t->Panel4, {}}, // in progress
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(c.painel->text().toStdString());
            QTest::mouseClick(c.painel, Qt::LeftButton);
            EXPECT_EQ(codigosAnalise(), c.ficam);
        }
        clica(t->btnLimparFiltros);
        EXPECT_EQ(codigosAnalise(), QList<int>({3, 4, 110}));
    });
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// "Novo": without a company it asks for one; a company without the medicine
// and safety modules gets no analysis; without the editor in this version it
// says so; with it, a new row copying the company's data is shown in the
// editor, in edit mode, under the company's núcleo and customer, and saved.
TEST_F(TelasRisco, NovaAnaliseCopiaAEmpresaSobOPortaoDosModulos)
{
    executa(QStringLiteral("UPDATE EMPRESA SET EMPMEDICINA = 0, EMPSEGURANCA = 0 WHERE EMPCODIGO = 2"));
    executa(QStringLiteral("UPDATE EMPRESA SET EMPMEDICINA = 0, EMPSEGURANCA = 1, EMPENDCOMPLOC = 'Galpão 2', "
                           "CNACODIGO = '2539001', EMPTIPOFONE = 'Comercial', EMPDDD = '11', EMPTELEFONE = '33334444' "
                           "WHERE EMPCODIGO = 1"));
    const qint64 antes = banco(QStringLiteral("SELECT COUNT(*) FROM ANALISERISCO")).toLongLong();
    naLista([&](TfrmAnaliseRiscoCadastro* t) {
        empresas()->Close();
        caixas.clear();
        clica(t->btnIncluir);
        EXPECT_EQ(textos(), QStringLiteral("Selecione um empresa!"));

        pesquisa(t, TfrmAnaliseRiscoCadastro::RazaoSocial, QString());
        escolheEmpresa(t, 2);
        caixas.clear();
        clica(t->btnIncluir);
        EXPECT_EQ(textos(), QStringLiteral("Empresa sem acesso a esse tipo de Serviço!"));
        EXPECT_EQ(caixas.last().caption, QStringLiteral("Atenção"));

        escolheEmpresa(t, 1);
        caixas.clear();
        clica(t->btnIncluir);
        EXPECT_EQ(textos(), qv::core::RecursoIndisponivel(QStringLiteral("TfrmAnaliseRiscoManut")));

        // The editor, standing in: it reads the row it was given and saves it.
        QVariantMap visto;
        qv::core::RegistraTela(QStringLiteral("TfrmAnaliseRiscoManut"), [](QWidget* dono) {
            auto* d = new QDialog(dono);
            d->setObjectName(QStringLiteral("frmAnaliseRiscoManut"));
            return d;
        });
        Sessao.NucCodigo = 1;
        executa(QStringLiteral("UPDATE EMPRESA SET NUCCODIGO = 1 WHERE EMPCODIGO = 1"));
        QuandoModal(QStringLiteral("frmAnaliseRiscoManut"), [&](QWidget* w) {
            TClientDataSet* ds = analises();
            visto[QStringLiteral("estado")] = int(ds->State());
            visto[QStringLiteral("modo")] = w->property("iTipoTela");
            visto[QStringLiteral("lista")] = qv::risk::GHECopiadoDaLista() == &t->GHECopiado;
            for (const char* c : {"EMPCODIGO", "NUCCODIGO", "ANACODIGO", "ANARAZAOSOCIAL", "ANAENDERECO",
                     "ANAENDNUMERO", "ANAENDCOMPLEMENTO", "ANAENDCIDADE", "ANAENDCEP", "ANAGRAURISCO", "CNACODIGO",
                     "ANATIPOFONE", "ANADDD", "ANATELEFONE", "ANAPCMSO", "ANALAUDO", "POSENDERECO"})
                visto[QLatin1String(c)] = ds->FieldByName(QLatin1String(c))->AsString();
            ds->FieldByName(QStringLiteral("POSNOME"))->SetAsString(QStringLiteral("Matriz - Ferramentaria"));
            ds->Post();
            ds->ApplyUpdates(0);
            static_cast<QDialog*>(w)->accept();
        });
        caixas.clear();
        clica(t->btnIncluir);
        EXPECT_EQ(caixas.count(), 0) << textos().toStdString();
        EXPECT_EQ(visto.value("estado").toInt(), int(qv::data::DataSetState::Insert));
        EXPECT_EQ(visto.value("modo").toInt(), 1);
        EXPECT_TRUE(visto.value("lista").toBool());
        const QVariantMap esperado{{"EMPCODIGO", "1"}, {"NUCCODIGO", "1"}, {"ANACODIGO", "0"},
            {"ANARAZAOSOCIAL", "Metalúrgica Exemplo Ltda"}, {"ANAENDERECO", "Direita"}, {"ANAENDNUMERO", "250"},
            {"ANAENDCOMPLEMENTO", "Galpão 2"}, {"ANAENDCIDADE", "São Paulo"}, {"ANAENDCEP", "01002000"},
            {"ANAGRAURISCO", "2"}, {"CNACODIGO", "2539001"}, {"ANATIPOFONE", "Comercial"}, {"ANADDD", "11"},
            {"ANATELEFONE", "33334444"}, {"ANAPCMSO", "0"}, {"ANALAUDO", "0"}, {"POSENDERECO", "0"}};
        for (auto it = esperado.cbegin(); it != esperado.cend(); ++it)
            EXPECT_EQ(visto.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
        // The list shows it after the editor closed.
        EXPECT_TRUE(analises()->Locate(QStringLiteral("POSNOME"), QStringLiteral("Matriz - Ferramentaria")));
    });
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM ANALISERISCO")).toLongLong(), antes + 1);
    EXPECT_EQ(banco(QStringLiteral("SELECT ANARAZAOSOCIAL || '|' || ANAENDCOMPLEMENTO || '|' || EMPCODIGO FROM "
                                   "ANALISERISCO WHERE POSNOME = 'Matriz - Ferramentaria'"))
                  .toString(),
        QStringLiteral("Metalúrgica Exemplo Ltda|Galpão 2|1"));
    EXPECT_EQ(Sessao.NucCodigo, 1);
    EXPECT_EQ(Sessao.CliCodigo, 1);
}

// "Novo" with the analysis editor itself: the company's CNAE comes with its
// description, so the new analysis saves once its dates and work post are
// typed; it is stored "Andamento", and the legend's "Andamento" lists it.
TEST_F(TelasRisco, NovaAnaliseNoEditorGuardaOCnaeComADescricaoEmAndamento)
{
    executa(QStringLiteral("UPDATE EMPRESA SET NUCCODIGO = 1, CNACODIGO = '2539001' WHERE EMPCODIGO = 1"));
    Sessao.NucCodigo = 1;
    qv::core::RegistraTela<TfrmAnaliseRiscoManut>();
    const int antes = banco(QStringLiteral("SELECT MAX(ANACODIGO) FROM ANALISERISCO")).toInt();
    naLista([&](TfrmAnaliseRiscoCadastro* t) {
        pesquisa(t, TfrmAnaliseRiscoCadastro::RazaoSocial, QString());
        escolheEmpresa(t, 1);
        bool viu = false;
        QuandoModal(QStringLiteral("frmAnaliseRiscoManut"), [&](QWidget* w) {
            viu = true;
            auto* f = static_cast<TfrmAnaliseRiscoManut*>(w);
            EXPECT_EQ(acha<QLineEdit>(f, "edtCNADESCRICAO")->text(),
                QStringLiteral("Serviços de usinagem, tornearia e solda"));
            EXPECT_EQ(analises()->FieldByName(QStringLiteral("ANASTATUS"))->AsInteger(), 1);
            digita(f->abaCabecalho->dteRealizacao, QStringLiteral("01122026"));
            tab();
            digita(f->abaCabecalho->dteValidade, QStringLiteral("01122027"));
            tab();
            QuandoModal(QStringLiteral("frmPostoPesquisa"), [](QWidget* p) {
                auto* posto = static_cast<TfrmPostoPesquisa*>(p);
                digita(posto->edtPesquisa, QStringLiteral("Depósito"));
                clica(posto->btnPesquisar);
                clica(posto->btnOK);
            });
            clica(f->abaCabecalho->btnPesqPosto);
            foto(f, QStringLiteral("nova_analise_editor.png"));
            caixas.clear();
            clica(f->btnGravar);
            EXPECT_FALSE(f->isVisible()) << textos().toStdString();
            if (f->isVisible())
                clica(f->btnCancelar);
        });
        clica(t->btnIncluir);
        EXPECT_TRUE(viu);
        EXPECT_EQ(textos(), QString());
        const int nova = banco(QStringLiteral("SELECT MAX(ANACODIGO) FROM ANALISERISCO")).toInt();
        ASSERT_GT(nova, antes);
        // The legend: "Andamento" keeps it, "Liberado" does not.
        QTest::mouseClick(t->Panel4, Qt::LeftButton);
        EXPECT_TRUE(codigosAnalise().contains(nova));
        QTest::mouseClick(t->Panel5, Qt::LeftButton);
        EXPECT_FALSE(codigosAnalise().contains(nova));
        clica(t->btnLimparFiltros);
        EXPECT_TRUE(codigosAnalise().contains(nova));
        foto(t, QStringLiteral("nova_analise_lista.png"));
    });
    EXPECT_EQ(banco(QStringLiteral("SELECT ANASTATUS || '|' || CNACODIGO || '|' || POSNOME || '|' || "
                                   "substr(ANADATAREALIZACAO, 1, 10) || '|' || substr(ANADATAVALIDADE, 1, 10) FROM "
                                   "ANALISERISCO WHERE ANACODIGO = (SELECT MAX(ANACODIGO) FROM ANALISERISCO)"))
                  .toString(),
        QStringLiteral("1|2539001|Filial - Depósito Leste|2026-12-01|2027-12-01"));
}

// "Editar" → "Analise de Risco" and "Visualizar" → "Analise de Risco" open the
// editor by name on the current analysis (modes 1 and 2), and the list is
// put back as the search left it when the editor read the company anew.
TEST_F(TelasRisco, EditarEVisualizarAbremOEditorNaAnaliseAtual)
{
    naLista([&](TfrmAnaliseRiscoCadastro* t) {
        // Without an analysis, nothing.
        analises()->Close();
        caixas.clear();
        clicaMenu(t->btnAlterar, QStringLiteral("Analise de Risco"));
        QApplication::processEvents();
        EXPECT_EQ(caixas.count(), 0);

        pesquisa(t, TfrmAnaliseRiscoCadastro::RazaoSocial, QString());
        const int daPesquisa = empresas()->RecordCount();
        ASSERT_GT(daPesquisa, 1);
        escolheEmpresa(t, 3);
        escolheAnalise(t, 4);
        caixas.clear();
        clicaMenu(t->btnAlterar, QStringLiteral("Analise de Risco"));
        QApplication::processEvents();
        EXPECT_EQ(textos(), qv::core::RecursoIndisponivel(QStringLiteral("AbreAnaliseRisco")));

        QList<QVariantMap> chamadas;
        qv::core::RegistraRotinaValores(QStringLiteral("AbreAnaliseRisco"), [&](QVariantMap& v) {
            chamadas << v;
            // An editor that reads the company by its code, as the registry opens it.
            TClientDataSet* emp = empresas();
            emp->Close();
            emp->Params().ParamByName(QStringLiteral("TIPOPARAMETRO")).SetValue(3);
            emp->Params().ParamByName(QStringLiteral("EMPCODIGO")).SetValue(v.value("EMPCODIGO"));
            emp->Open();
            return true;
        });
        clicaMenu(t->btnAlterar, QStringLiteral("Analise de Risco"));
        QApplication::processEvents();
        EXPECT_EQ(empresas()->RecordCount(), daPesquisa) << "the search's list put back";
        EXPECT_EQ(empresas()->FieldByName(QStringLiteral("EMPCODIGO"))->AsInteger(), 3);
        EXPECT_EQ(analises()->FieldByName(QStringLiteral("ANACODIGO"))->AsInteger(), 4);
        EXPECT_EQ(
            dmArqAnaliseRisco->cdsAnaProfissional->Params().ParamByName(QStringLiteral("ANACODIGO")).Value.toInt(), 4);
        t->Analise1->trigger();
        ASSERT_EQ(chamadas.size(), 2);
        for (const auto& [i, modo] : {std::pair{0, 1}, std::pair{1, 2}}) {
            EXPECT_EQ(chamadas[i].value("MODO").toInt(), modo);
            EXPECT_EQ(chamadas[i].value("ANACODIGO").toInt(), 4);
            EXPECT_EQ(chamadas[i].value("EMPCODIGO").toInt(), 3);
            EXPECT_EQ(chamadas[i].value("TP1").toInt(), 1);
        }
    });
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// "Excluir": the server's refusal with its reason, an analysis the list shows
// active refused even when the server would allow it, and a deletion that
// takes the analysis and its sectors from the stand-in.
TEST_F(TelasRisco, ExcluirRecusasDoServidorEDaAnaliseAtivaEExclusao)
{
    naLista([&](TfrmAnaliseRiscoCadastro* t) {
        pesquisa(t, TfrmAnaliseRiscoCadastro::Codigo, QStringLiteral("3"));
        escolheAnalise(t, 3);
        caixas.clear();
        clica(t->btnExcluir);
        EXPECT_EQ(textos(),
            QStringLiteral(
                "Não e possível excluir a Analise de Risco\r\nAnálise de Risco ativa. Exclusão não permitida!"));
        EXPECT_EQ(caixas.last().caption, QStringLiteral("Atenção"));

        // Shown active with a mark above 1, though the server no longer has it so.
        executa(QStringLiteral("UPDATE ANALISERISCO SET ANAATIVA = 2 WHERE ANACODIGO = 4"));
        pesquisa(t, TfrmAnaliseRiscoCadastro::Codigo, QStringLiteral("3"));
        escolheAnalise(t, 4);
        executa(QStringLiteral("UPDATE ANALISERISCO SET ANAATIVA = 0 WHERE ANACODIGO = 4"));
        caixas.clear();
        clica(t->btnExcluir);
        EXPECT_EQ(textos(), QStringLiteral("Não é possível excluir uma Análise Ativa. Verifique"));

        pesquisa(t, TfrmAnaliseRiscoCadastro::Codigo, QStringLiteral("1"));
        escolheAnalise(t, 6);
        caixas.clear();
        caixas.answer(qv::No);
        clica(t->btnExcluir);
        ASSERT_EQ(caixas.count(), 1);
        EXPECT_EQ(caixas.last().text,
            QStringLiteral("Ao confirmar a exclusão, irão ser apagados todos os dados \rligado a essa Análise. Ex. "
                           "Riscos, EPI, Setor, GHE, Etc.\rConfirma a exclusão da Analise de Risco"));
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM ANALISERISCO WHERE ANACODIGO = 6")).toInt(), 1);
        caixas.clear();
        caixas.answer(qv::Yes);
        clica(t->btnExcluir);
        EXPECT_EQ(codigosAnalise(), QList<int>({1}));
    });
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM ANALISERISCO WHERE ANACODIGO IN (3, 4)")).toInt(), 2);
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM ANALISERISCO WHERE ANACODIGO = 6")).toInt(), 0);
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM SETOR WHERE ANACODIGO = 6")).toInt(), 0);
}

// "Atualizar número de Funcionários": refused for a company with a
// restriction; after the warning and the question, the stand-in recounts the
// functions' employees from the job history at the analysis date.
TEST_F(TelasRisco, NumeroDeFuncionariosRecontadoPeloHistoricoNaDataDaAnalise)
{
    executa(QStringLiteral("UPDATE GHEFUNCAO SET FCOQTDHOMEM18A45 = 9, FCOQTDMULHER18A45 = 9 WHERE FCOCODIGO IN (1, 2, "
                           "3)"));
    naLista([&](TfrmAnaliseRiscoCadastro* t) {
        pesquisa(t, TfrmAnaliseRiscoCadastro::Codigo, QStringLiteral("4"));
        escolheAnalise(t, 5);
        caixas.clear();
        clicaMenu(t->btnAlterar, QStringLiteral("Atualizar número de Funcionários"));
        QApplication::processEvents();
        EXPECT_EQ(textos(), QStringLiteral("Empresa com Restrição no cadastro!"));

        pesquisa(t, TfrmAnaliseRiscoCadastro::Codigo, QStringLiteral("1"));
        escolheAnalise(t, 1);
        caixas.clear();
        caixas.answer(qv::Ok);
        caixas.answer(qv::No);
        clicaMenu(t->btnAlterar, QStringLiteral("Atualizar número de Funcionários"));
        QApplication::processEvents();
        EXPECT_EQ(caixas.count(), 2);
        EXPECT_EQ(banco(QStringLiteral("SELECT FCOQTDHOMEM18A45 FROM GHEFUNCAO WHERE FCOCODIGO = 1")).toInt(), 9);
        caixas.clear();
        clicaMenu(t->btnAlterar, QStringLiteral("Atualizar número de Funcionários"));
        QApplication::processEvents();
        EXPECT_EQ(textos(),
            QStringLiteral("Caso o cadastro de funcionários não esteja correto, a Atualização do número de funcionário "
                           "poderá ter resultados indesejáveis.|Confirma a atualização do número de funcionários nas "
                           "Funções?|Atualização realizada com sucesso!"));
    });
    // On 10/03/2026: a man of 40 welding, a man of 47 at the lathe, a woman of 35
    // in the office; the other office worker left in 2025.
    const auto contagem = [&](int fco) {
        return banco(QStringLiteral("SELECT FCOQTDHOMEMM18 || ',' || FCOQTDHOMEM18A45 || ',' || FCOQTDHOMEMM45 || ',' "
                                    "|| FCOQTDMULHERM18 || ',' || FCOQTDMULHER18A45 || ',' || FCOQTDMULHERM45 FROM "
                                    "GHEFUNCAO WHERE FCOCODIGO = ?"),
            {fco})
            .toString();
    };
    EXPECT_EQ(contagem(1), QStringLiteral("0,1,0,0,0,0"));
    EXPECT_EQ(contagem(2), QStringLiteral("0,0,1,0,0,0"));
    EXPECT_EQ(contagem(3), QStringLiteral("0,0,0,0,1,0"));
    EXPECT_EQ(contagem(6), QStringLiteral("0,4,1,0,1,0")) << "another analysis's function is left alone";
}

// "Vincular Ordem de Serviço": the company's orders with the documents each
// asks for; "Gravar" links the chosen one to the analysis; an order gone since
// the list was read is refused and no row is made in its place; the stand-in
// takes only the analysis of an order, and only one of the order's company.
TEST_F(TelasRisco, VinculoDaOrdemDeServicoComAAnalise)
{
    const qint64 ordens = banco(QStringLiteral("SELECT COUNT(*) FROM ORDEMSERVICO")).toLongLong();
    naLista([&](TfrmAnaliseRiscoCadastro* t) {
        pesquisa(t, TfrmAnaliseRiscoCadastro::Codigo, QStringLiteral("1"));
        escolheAnalise(t, 6);
        QuandoModal(QStringLiteral("frmVinculaOrdemServico"), [&](QWidget* w) {
            auto* d = qobject_cast<TfrmVinculaOrdemServico*>(w);
            ASSERT_EQ(d->dbgOrdemServico->model()->rowCount(), 2);
            EXPECT_EQ(d->dbgOrdemServico->Texto(1, QStringLiteral("OSORDEM")), QStringLiteral("16/26"));
            const QModelIndex linha = d->dbgOrdemServico->model()->index(1, 0);
            QTest::mouseClick(
                d->dbgOrdemServico->viewport(), Qt::LeftButton, {}, d->dbgOrdemServico->visualRect(linha).center());
            EXPECT_FALSE(d->chkPCMSO->isChecked());
            EXPECT_FALSE(d->chkPPRA->isChecked());
            EXPECT_TRUE(d->chkLaudoInsalubridade->isChecked());
            EXPECT_TRUE(d->chkLaudoPericulosidade->isChecked());
            EXPECT_FALSE(d->chkPCMSO->isEnabled()) << "read only";
            foto(d, QStringLiteral("vincula_ordem_servico.png"));
            caixas.clear();
            clica(d->btnGravar);
            EXPECT_FALSE(d->isVisible()) << textos().toStdString();
            if (d->isVisible())
                static_cast<QDialog*>(d)->reject();
        });
        clicaMenu(t->btnVisualizar, QStringLiteral("Vincular Ordem de Serviço"));
        QApplication::processEvents();
        EXPECT_EQ(banco(QStringLiteral("SELECT ANACODIGO FROM ORDEMSERVICO WHERE OSENUMERO = 16")).toInt(), 6);

        QuandoModal(QStringLiteral("frmVinculaOrdemServico"), [&](QWidget* w) {
            auto* d = qobject_cast<TfrmVinculaOrdemServico*>(w);
            executa(QStringLiteral("DELETE FROM ORDEMSERVICO WHERE OSENUMERO = 15"));
            caixas.clear();
            clica(d->btnGravar); // the first row: 15, gone
            EXPECT_EQ(textos(), QStringLiteral("Ordem de Serviço não encontrada. Verifique!"));
            EXPECT_TRUE(d->isVisible());
            clica(d->btnCancelar);
        });
        clicaMenu(t->btnVisualizar, QStringLiteral("Vincular Ordem de Serviço"));
        QApplication::processEvents();
    });
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM ORDEMSERVICO")).toLongLong(), ordens - 1);

    // The stand-in's rule, for a client that skips the dialog.
    TClientDataSet* os = dmArqCadastroGeral->DataSet(QStringLiteral("cdsOrdemServico"));
    for (const auto& [campo, valor, recusa] : {std::tuple{"OSEDESCRICAO", QVariant(QStringLiteral("outra")),
                                                   "A Ordem de Serviço só pode ser vinculada a uma Análise de Risco."},
             std::tuple{"ANACODIGO", QVariant(3), "A Análise de Risco não é da empresa da Ordem de Serviço."}}) {
        os->Close();
        os->Params().ParamByName(QStringLiteral("NUCCODIGO")).SetValue(1);
        os->Params().ParamByName(QStringLiteral("OSNUMERO")).SetValue(16);
        os->Params().ParamByName(QStringLiteral("OSANO")).SetValue(QStringLiteral("26"));
        os->Open();
        ASSERT_EQ(os->RecordCount(), 1);
        os->Edit();
        os->FieldByName(QLatin1String(campo))->SetValue(valor);
        os->Post();
        caixas.clear();
        EXPECT_EQ(os->ApplyUpdates(0), 1) << campo;
        EXPECT_TRUE(textos().contains(QString::fromUtf8(recusa))) << textos().toStdString();
        os->CancelUpdates();
    }
    EXPECT_EQ(banco(QStringLiteral("SELECT ANACODIGO FROM ORDEMSERVICO WHERE OSENUMERO = 16")).toInt(), 6);
}

// The record stamp, and what says it is not in this version yet: the S-1060
// import; and what the list says with no company.
TEST_F(TelasRisco, AssinaturaEOQueAindaNaoEstaDisponivel)
{
    naLista([&](TfrmAnaliseRiscoCadastro* t) {
        empresas()->Close();
        analises()->Close();
        caixas.clear();
        clicaMenu(t->btnVisualizar, QStringLiteral("Importar Arquivos eSocial(S-1060)"));
        QApplication::processEvents();
        clica(t->btnExcluir);
        t->LerAssinatura1->trigger();
        EXPECT_EQ(textos(), QStringLiteral("Selecione uma empresa para realizar a importação"));

        executa(QStringLiteral("UPDATE ANALISERISCO SET ASSINA = '20260315102001000010011' WHERE "
                               "ANACODIGO = 6"));
        pesquisa(t, TfrmAnaliseRiscoCadastro::Codigo, QStringLiteral("1"));
        escolheAnalise(t, 6);
        caixas.clear();
        t->LerAssinatura1->trigger();
        ASSERT_EQ(caixas.count(), 1);
        EXPECT_TRUE(caixas.last().text.contains(QStringLiteral("15/03/2026"))) << textos().toStdString();

        const struct {
            QAction* item;
            const char* recurso;
        } itens[] = {
            {t->ImportarArquivoseSocialS10601, "ImportaS1060"},
        };
        for (const auto& i : itens) {
            caixas.clear();
            i.item->trigger();
            EXPECT_EQ(textos(), qv::core::RecursoIndisponivel(QString::fromUtf8(i.recurso)));
        }

        // The S-1060 import gets the company's code; the activation is refused
        // for the active analysis and, first, for a company with a restriction.
        QVariantMap importacao;
        qv::core::RegistraRotinaValores(QStringLiteral("ImportaS1060"), [&](QVariantMap& v) {
            importacao = v;
            return true;
        });
        t->ImportarArquivoseSocialS10601->trigger();
        EXPECT_EQ(importacao.value("EMPCODIGO").toInt(), 1);
        escolheAnalise(t, 1);
        caixas.clear();
        clica(t->btnOpeAtivaAnalise);
        EXPECT_EQ(textos(), QStringLiteral("A Análise selecionada já está ativa!"));
        pesquisa(t, TfrmAnaliseRiscoCadastro::Codigo, QStringLiteral("4"));
        caixas.clear();
        clica(t->btnOpeAtivaAnalise);
        t->CopiarAnalisedeRisco1->trigger();
        EXPECT_EQ(textos(), QStringLiteral("Empresa com Restrição no cadastro!|Empresa com Restrição no cadastro!"));
    });
}

// The company list in packets of 30: the first packet at the search, the next
// ones as the grid is scrolled to its end (each row once), Ctrl+End and a
// locate reaching rows not fetched yet.
TEST_F(TelasRisco, EmpresasEmPacotesAoRolarAGradeCtrlEndELocalizar)
{
    for (int i = 0; i < 95; ++i)
        executa(QStringLiteral("INSERT INTO EMPRESA (EMPCODIGO, NUCCODIGO, TPEEMPRESA, EMPRAZAOSOCIAL, EMPFANTASIA) "
                               "VALUES (?, 1, 1, ?, ?)"),
            {1000 + i, QStringLiteral("Comércio Pacote %1 Ltda").arg(i, 3, 10, QLatin1Char('0')),
                QStringLiteral("Pacote %1").arg(i)});
    naLista([&](TfrmAnaliseRiscoCadastro* t) {
        pesquisa(t, TfrmAnaliseRiscoCadastro::RazaoSocial, QStringLiteral("pacote"));
        EXPECT_EQ(empresas()->RecordCount(), 30);
        EXPECT_TRUE(empresas()->CanFetchMore());
        QScrollBar* barra = t->dbgEmpresas->verticalScrollBar();
        QList<int> vistas;
        for (int i = 0; i < 10 && empresas()->CanFetchMore(); ++i) {
            barra->setValue(barra->maximum());
            QApplication::processEvents();
            vistas << empresas()->RecordCount();
        }
        EXPECT_EQ(vistas, QList<int>({60, 90, 95}));
        barra->setValue(barra->maximum());
        QApplication::processEvents();
        QSet<int> codigos;
        for (int r = 0; r < t->dbgEmpresas->model()->rowCount(); ++r)
            codigos.insert(t->dbgEmpresas->Valor(r, QStringLiteral("EMPCODIGO")).toInt());
        EXPECT_EQ(codigos.size(), 95);
        EXPECT_EQ(t->dbgEmpresas->model()->rowCount(), 95);

        // Ctrl+End: the last company, every packet left at once.
        pesquisa(t, TfrmAnaliseRiscoCadastro::RazaoSocial, QStringLiteral("pacote"));
        foca(t->dbgEmpresas);
        QTest::keyClick(t->dbgEmpresas, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(empresas()->RecordCount(), 95);
        EXPECT_EQ(empresas()->FieldByName(QStringLiteral("EMPCODIGO"))->AsInteger(), 1094);
        EXPECT_EQ(t->dbgEmpresas->currentIndex().row(), 94);

        // A locate finds a company of a packet not fetched yet.
        pesquisa(t, TfrmAnaliseRiscoCadastro::RazaoSocial, QStringLiteral("pacote"));
        EXPECT_TRUE(empresas()->Locate(QStringLiteral("EMPCODIGO"), 1077));
        EXPECT_EQ(empresas()->FieldByName(QStringLiteral("EMPRAZAOSOCIAL"))->AsString(),
            QStringLiteral("Comércio Pacote 077 Ltda"));
        EXPECT_EQ(analises()->Params().ParamByName(QStringLiteral("EMPCODIGO")).Value.toInt(), 1077);
    });
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// "Geral > Programas": a programme typed in and saved for the customer.
// "Cadastro de Programas" of an analysis: by code (an unknown one refused and
// its name left empty, so "Gravar" refuses), and by the search's ticks, which
// add only the programmes the analysis lacks; "Cancelar" after a pick takes
// the picked rows back; "Novo" of the search creates one and shows it.
TEST_F(TelasRisco, ProgramasCadastroPesquisaEProgramasDaAnalise)
{
    abreTela("btnVisPrograma", "frmProgramaCadastro", [&](QWidget* tela) {
        clica(acha<QAbstractButton>(tela, "btnIncluir"));
        digita(acha<QLineEdit>(tela, "edtPRONOME"), QStringLiteral("Palestra de ergonomia no escritório"));
        tab();
        foto(tela, QStringLiteral("programa_novo.png"));
        caixas.clear();
        clica(acha<QAbstractButton>(tela, "btnGravar"));
        EXPECT_EQ(caixas.count(), 0) << textos().toStdString();
        clica(acha<QAbstractButton>(tela, "btnFechar"));
    });
    EXPECT_EQ(banco(QStringLiteral("SELECT CLICODIGO FROM PROGRAMA WHERE UPPER(PRONOME) = UPPER(?)"),
                  {QStringLiteral("Palestra de ergonomia no escritório")})
                  .toInt(),
        1);

    TClientDataSet* programas = dmArqPCMSO->cdsPrograma;
    const auto abrePrograma = [&](int analise) {
        programas->Close();
        programas->Params().ParamByName(QStringLiteral("ANACODIGO")).SetValue(analise);
        programas->Open();
        programas->Append();
        programas->FieldByName(QStringLiteral("ANACODIGO"))->SetAsInteger(analise);
    };
    // By code: unknown, then known.
    abrePrograma(1);
    {
        TfrmAnaliseRiscoProgramaCadastro d(nullptr);
        QTimer::singleShot(0, &d, [&] {
            caixas.clear();
            digita(d.edtProCodigo, QStringLiteral("99"));
            tecla(Qt::Key_Return);
            EXPECT_EQ(textos(), QStringLiteral("Código de Programa inválido!"));
            EXPECT_TRUE(d.edtProNome->text().isEmpty());
            caixas.clear();
            clica(d.btnGravar);
            EXPECT_EQ(textos(), QStringLiteral("Programa selecionado inválido. Verifique!"));
            EXPECT_TRUE(d.edtProCodigo->hasFocus());
            digita(d.edtProCodigo, QStringLiteral("2"));
            tecla(Qt::Key_Return);
            EXPECT_EQ(d.edtProNome->text(), QStringLiteral("Programa de Proteção Respiratória"));
            foto(&d, QStringLiteral("programa_da_analise.png"));
            clica(d.btnGravar);
        });
        EXPECT_EQ(d.ShowModal(), qv::ui::mrOk);
    }
    EXPECT_EQ(
        banco(QStringLiteral("SELECT COUNT(*) FROM ANAPROGRAMA WHERE ANACODIGO = 1 AND PROCODIGO = 2")).toInt(), 1);

    // By the search's ticks: analysis 6 has 1 and 2; 2 and 3 ticked add 3 only.
    const auto escolhe = [&](TfrmAnaliseRiscoProgramaCadastro& d, QList<int> marcados, bool gravar) {
        QuandoModal(QStringLiteral("frmPesqPrograma"), [&, marcados](QWidget* w) {
            auto* p = qobject_cast<TfrmPesqPrograma*>(w);
            for (int r = 0; r < p->grdDados->model()->rowCount(); ++r) {
                if (!marcados.contains(p->grdDados->Valor(r, QStringLiteral("PROCODIGO")).toInt()))
                    continue;
                const QRect caixa = p->grdDados->visualRect(p->grdDados->model()->index(r, 0));
                QTest::mouseClick(
                    p->grdDados->viewport(), Qt::LeftButton, {}, QPoint(caixa.left() + 10, caixa.center().y()));
                EXPECT_EQ(p->grdDados->Valor(r, QStringLiteral("SELECIONADO")).toString(), QStringLiteral("S"));
            }
            foto(p, QStringLiteral("pesquisa_programas.png"));
            clica(p->btnOK);
        });
        clica(d.btnPesquisar);
        clica(gravar ? d.btnGravar : d.btnCancelar);
    };
    for (bool gravar : {false, true}) {
        SCOPED_TRACE(gravar);
        abrePrograma(6);
        TfrmAnaliseRiscoProgramaCadastro d(nullptr);
        QTimer::singleShot(0, &d, [&] { escolhe(d, {2, 3}, gravar); });
        d.ShowModal();
        EXPECT_EQ(programas->ChangeCount(), 0);
        EXPECT_EQ(banco(QStringLiteral("SELECT GROUP_CONCAT(PROCODIGO) FROM (SELECT PROCODIGO FROM ANAPROGRAMA WHERE "
                                       "ANACODIGO = 6 ORDER BY PROCODIGO)"))
                      .toString(),
            gravar ? QStringLiteral("1,2,3") : QStringLiteral("1,2"));
    }

    // "Novo" of the search: the register for one programme, then found in the list.
    {
        TfrmPesqPrograma p(nullptr);
        QTimer::singleShot(0, &p, [&] {
            QuandoModal(QStringLiteral("frmProgramaCadastro"), [&](QWidget* tela) {
                digita(acha<QLineEdit>(tela, "edtPRONOME"), QStringLiteral("Programa de Vacinação"));
                tab();
                clica(acha<QAbstractButton>(tela, "btnGravar"));
            });
            clica(p.btnIncluir);
            EXPECT_EQ(p.cdsPrograma->FieldByName(QStringLiteral("PRONOME"))->AsString(),
                QStringLiteral("Programa de Vacinação"));
            clica(p.btnCancelar);
        });
        p.ShowModal();
    }
    EXPECT_EQ(
        banco(QStringLiteral("SELECT COUNT(*) FROM PROGRAMA WHERE PRONOME = 'Programa de Vacinação'")).toInt(), 1);
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// "Configurações > Modelos > Recomendação": a recommendation typed in and saved
// for the núcleo, found by each search kind (a code that is no number finds
// code 0); the schedule item filled from one through "Consulta - Recomendações
// PCMSO" and its checks; "Novo" of the search creates one and lists it.
TEST_F(TelasRisco, RecomendacoesEItemDoCronograma)
{
    const QString nome = QStringLiteral("Ginástica laboral nas linhas de produção");
    abreTela("dxbtnModeloRecomendacao", "frmRecomendacaoCadastro", [&](QWidget* tela) {
        clica(acha<QAbstractButton>(tela, "btnIncluir"));
        digita(acha<QLineEdit>(tela, "edtRECNOME"), nome);
        tab();
        digita(acha<QPlainTextEdit>(tela, "mmoRECMEDIDAPROPOSTA"), QStringLiteral("Pausas de alongamento diárias."));
        tab();
        digita(acha<QPlainTextEdit>(tela, "mmoRECMOTIVO"), QStringLiteral("Orientação por fisioterapeuta."));
        tab();
        digita(acha<QPlainTextEdit>(tela, "mmoRECREFERENCIA"), QStringLiteral("NR-17, item 17.6"));
        tab();
        foto(tela, QStringLiteral("recomendacao_novo.png"));
        caixas.clear();
        clica(acha<QAbstractButton>(tela, "btnGravar"));
        EXPECT_EQ(caixas.count(), 0) << textos().toStdString();
        const struct {
            int tipo;
            const char* texto;
            int linhas;
        } buscas[] = {{1, "laboral", 1}, {1, "", 3}, {0, "2", 1}, {0, "dois", 0}};
        auto* grade = acha<qv::ui::TDBGrid>(tela, "cxGridDados");
        for (const auto& b : buscas) {
            SCOPED_TRACE(b.texto);
            acha<QComboBox>(tela, "cbxTipoPesquisa")->setCurrentIndex(b.tipo);
            digita(acha<QLineEdit>(tela, "edtPesquisa"), QString::fromUtf8(b.texto));
            clica(acha<QAbstractButton>(tela, "btnPesquisar"));
            EXPECT_EQ(grade->model()->rowCount(), b.linhas);
        }
        clica(acha<QAbstractButton>(tela, "btnFechar"));
    });
    EXPECT_EQ(banco(QStringLiteral(
                        "SELECT NUCCODIGO || '|' || RECREFERENCIA FROM RECOMENDACAO WHERE UPPER(RECNOME) = UPPER(?)"),
                  {nome})
                  .toString(),
        QStringLiteral("1|NR-17, item 17.6"));

    TClientDataSet* cro = dmArqAnaliseRisco->cdsAnaCronograma;
    cro->Close();
    cro->Params().ParamByName(QStringLiteral("ANACODIGO")).SetValue(6);
    cro->Open();
    cro->Append();
    cro->FieldByName(QStringLiteral("CROCODIGO"))->SetAsInteger(0);
    cro->FieldByName(QStringLiteral("ANACODIGO"))->SetAsInteger(6);
    cro->FieldByName(QStringLiteral("CROPPRA"))->SetAsInteger(0);
    cro->FieldByName(QStringLiteral("CROPCMSO"))->SetAsInteger(1);
    {
        TfrmAnaliseRiscoAnaCronograma d(nullptr);
        QTimer::singleShot(0, &d, [&] {
            caixas.clear();
            clica(d.btnGravar);
            digita(d.edtCroPrioridade, QStringLiteral("Alta"));
            tab();
            clica(d.btnGravar);
            EXPECT_EQ(
                textos(), QStringLiteral("Prioridade inválida. Verifique!|Medidas Propostas inválidas. Verifique!"));
            EXPECT_TRUE(d.mmoCroRecomendacao->hasFocus());
            QuandoModal(QStringLiteral("frmRecomendacaoPesquisa"), [&](QWidget* w) {
                auto* p = qobject_cast<TfrmRecomendacaoPesquisa*>(w);
                // "Novo" of the search: one made and listed by its code.
                QuandoModal(QStringLiteral("frmRecomendacaoCadastro"), [&](QWidget* tela) {
                    digita(acha<QLineEdit>(tela, "edtRECNOME"), QStringLiteral("Rodízio de tarefas"));
                    tab();
                    clica(acha<QAbstractButton>(tela, "btnGravar"));
                });
                clica(p->btnIncluir);
                EXPECT_EQ(p->grdDados->model()->rowCount(), 1);
                // The name as the box tidies it.
                EXPECT_EQ(p->grdDados->Texto(0, QStringLiteral("RECNOME")), QStringLiteral("Rodízio de Tarefas"));
                p->cbxPesquisa->setCurrentIndex(TfrmRecomendacaoPesquisa::Recomendacao);
                digita(p->edtPesquisa, QStringLiteral("laboral"));
                tecla(Qt::Key_Return);
                EXPECT_EQ(p->grdDados->model()->rowCount(), 1);
                foto(p, QStringLiteral("consulta_recomendacoes.png"));
                clica(p->btnOK);
            });
            clica(d.btnPesquisar);
            EXPECT_EQ(d.mmoCroRecomendacao->toPlainText(), QStringLiteral("Pausas de alongamento diárias."));
            EXPECT_EQ(d.mmoCroEstrategia->toPlainText(), QStringLiteral("Orientação por fisioterapeuta."));
            foto(&d, QStringLiteral("item_cronograma.png"));
            // Enter in the strategy saves.
            foca(d.mmoCroEstrategia);
            QTest::keyClick(d.mmoCroEstrategia, Qt::Key_Return);
        });
        EXPECT_EQ(d.ShowModal(), qv::ui::mrOk);
    }
    EXPECT_EQ(banco(QStringLiteral("SELECT CROPRIORIDADE || '|' || CRORECOMENDACAO || '|' || CROREFERENCIA || '|' || "
                                   "COALESCE(CRODESCRICAO, '') FROM ANACRONOGRAMA WHERE ANACODIGO = 6 AND CROPCMSO = 1 "
                                   "AND CROPRIORIDADE = 'Alta' AND CRORECOMENDACAO LIKE 'Pausas de along%'"))
                  .toString(),
        QStringLiteral("Alta|Pausas de alongamento diárias.|NR-17, item 17.6|"));
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// "Editar" -> "PCMSO" opens the PCMSO editor on the chosen analysis, with its
// sets read for it; a company with a restriction gets it in view mode.
TEST_F(TelasRisco, EditarPCMSOAbreOEditorDoPCMSO)
{
    naLista([&](TfrmAnaliseRiscoCadastro* t) {
        pesquisa(t, TfrmAnaliseRiscoCadastro::Codigo, QStringLiteral("1"));
        escolheAnalise(t, 6);
        for (const int restricao : {0, 1}) {
            executa(QStringLiteral("UPDATE EMPRESA SET EMPBLOQGERAL = ? WHERE EMPCODIGO = 1"), {restricao});
            empresas()->Refresh();
            int modo = 0;
            QString titulo;
            QuandoModal(QStringLiteral("frmAnaliseRiscoPCMSOManut"), [&](QWidget* w) {
                auto* f = qobject_cast<TfrmAnaliseRiscoPCMSOManut*>(w);
                ASSERT_NE(f, nullptr);
                modo = f->iTipoTela;
                titulo = f->windowTitle();
                EXPECT_EQ(dmArqPCMSO->cdsSetor->Params().ParamByName(QStringLiteral("ANACODIGO")).Value.toInt(), 6);
                EXPECT_EQ(dmArqPCMSO->cdsSetor->RecordCount(), 2);
                foto(f, QStringLiteral("pcmso-editor.png"));
                clica(f->btnCancelar);
            });
            caixas.clear();
            clicaMenu(t->btnAlterar, QStringLiteral("PCMSO"));
            QApplication::processEvents();
            EXPECT_EQ(titulo, QStringLiteral("Manutenção - PCMSO"));
            EXPECT_EQ(modo, restricao ? 2 : 1);
            EXPECT_EQ(textos(), restricao ? QStringLiteral("Empresa com Restrição no cadastro!") : QString());
        }
    });
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}
