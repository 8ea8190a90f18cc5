// Walks of the registry screens as a user makes them: logged in through the
// login form, each screen opened from its menu entry, a record created by
// typing into its boxes and clicking its buttons, saved, read back from the
// stand-in's database, opened again and compared, and deleted; with the inputs
// that went wrong before (masked boxes losing digits, empty lookups filling a
// CNAE, an address type nobody chose, Esc losing typed work, drop-down menus
// that never opened).
#include "app/subsistemas.h"
#include "core/main/menu.h"
#include "core/registro/telas.h"
#include "core/session/sessao.h"
#include "core/testing/passeio.h"
#include "core/util/excecao.h"
#include "platform/data/dataset.h"
#include "platform/report/preview.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/pagecontrol.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include <vector>

#include <gtest/gtest.h>

using namespace qvtest;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

class Passeio : public PasseioPrograma {
public:
    void Registra() override { qv::app::RegistraSubsistemas(); }

    // A screenshot of a window for a person to look at.
    static void foto(QWidget* w, const QString& nome)
    {
        w->grab().save(qv::testing::outputDir(QStringLiteral("passeio")) + QLatin1Char('/') + nome);
    }
    // The page of a page control shown by a click on its tab.
    static void abreAba(QWidget* tela, const char* pagina)
    {
        auto* aba = acha<QWidget>(tela, pagina);
        ASSERT_NE(aba, nullptr);
        for (QWidget* p = aba->parentWidget(); p; p = p->parentWidget()) {
            if (auto* pc = qobject_cast<qv::ui::TPageControl*>(p)) {
                pc->SetActivePage(qobject_cast<qv::ui::TTabSheet*>(aba));
                break;
            }
        }
        QApplication::processEvents();
    }
    QString textos() const { return caixas.texts().join(QLatin1Char('|')); }
    // A statement on the stand-in's database: data a walk starts from.
    void executa(const QString& sql)
    {
        std::lock_guard<std::recursive_mutex> trava(app->dbMutex());
        app->db().exec(sql);
    }
    // A click on a grid's row (on its column c).
    static void clicaLinha(qv::ui::TDBGrid* grade, int linha, int c = 1)
    {
        const QModelIndex i = grade->model()->index(linha, c);
        grade->scrollTo(i);
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(i).center());
    }
    // The text and the pick button of a code filter (a read-only box with "...").
    static QLineEdit* textoFiltro(QWidget* tela, const char* filtro)
    {
        return acha<QLineEdit>(acha<QWidget>(tela, filtro), "edtTexto");
    }
    static QAbstractButton* botaoFiltro(QWidget* tela, const char* filtro, const char* botao = "btnPesquisa")
    {
        return acha<QAbstractButton>(acha<QWidget>(tela, filtro), botao);
    }
    // The record in maintenance left with "Cancelar", deleted with "Excluir"
    // (the question answered Yes) and the screen closed.
    void cancelaExcluiFecha(QWidget* tela)
    {
        clica(acha<QAbstractButton>(tela, "btnCancelar"));
        caixas.clear();
        caixas.answer(qv::Yes);
        clica(acha<QAbstractButton>(tela, "btnExcluir"));
        EXPECT_TRUE(caixas.texts().contains(QStringLiteral("Deseja excluir o registro ?"))) << textos().toStdString();
        clica(acha<QAbstractButton>(tela, "btnFechar"));
    }
    // "Novo" of a registry whose "Novo" starts with the CNPJ lookup: its arrow
    // opens the menu with "Importar"; its button part, the CNPJ dialog left with Esc.
    static void novoSemCnpj(QWidget* tela)
    {
        auto* novo = acha<qv::ui::TcxButton>(tela, "btnIncluir");
        ASSERT_NE(novo->DropDownMenu(), nullptr);
        QTest::mouseClick(novo, Qt::LeftButton, {}, novo->DropDownArrowRect().center());
        EXPECT_TRUE(espera([&] { return novo->DropDownMenu()->isVisible(); }));
        QStringList itens;
        for (QAction* a : novo->DropDownMenu()->actions())
            itens << a->text();
        EXPECT_TRUE(itens.contains(QStringLiteral("Importar"))) << itens.join('|').toStdString();
        novo->DropDownMenu()->hide();
        QuandoModal(QStringLiteral("frmClienteInputCNPJ"), [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
        clica(novo);
    }
};

} // namespace

// "Cadastro - Clientes": the "Novo" menu, a company typed in without a CNPJ
// lookup, its CEP filling the address, its CNAE looked up by code, saved,
// stored with the digits of the CEP and no CNAE or address type nobody chose,
// opened again showing what was typed, Esc asking before typed work is lost,
// and deleted.
TEST_F(Passeio, ClientesNovoGravarReabrirExcluir)
{
    const QString razao = QStringLiteral("Padaria São João da Conceição Indústria e Comércio Ltda");
    abreTela("dxbtnClientes", "frmClienteCadastro", [&](QWidget* tela) {
        // The drop-down part opens the import entries; the button part is "Novo",
        // whose CNPJ dialog is left with Esc: nothing looked up.
        novoSemCnpj(tela);
        foto(tela, QStringLiteral("clientes_novo.png"));
        EXPECT_TRUE(acha<QLineEdit>(tela, "edtCNACODIGO")->text().isEmpty()) << "a CNAE found by no code";

        digita(acha<QLineEdit>(tela, "edtEMPRAZAOSOCIAL"), razao);
        tab();
        digita(acha<QLineEdit>(tela, "edtEMPGRAURISCO"), QStringLiteral("2"));
        tab();
        digita(acha<QLineEdit>(tela, "edtCNACODIGO"), QStringLiteral("2539001"));
        tecla(Qt::Key_Return);
        EXPECT_EQ(acha<QPlainTextEdit>(tela, "mmoCNADESCRICAO")->toPlainText(),
            QStringLiteral("Serviços de usinagem, tornearia e solda"));
        auto* tipo = acha<qv::ui::TRadioGroup>(tela, "rgTipoEmpresa");
        ASSERT_TRUE(tipo->isEnabled());
        QTest::mouseClick(tipo->Button(0), Qt::LeftButton, {}, QPoint(6, tipo->Button(0)->height() / 2));

        // The location CEP typed as digits: the box shows the mask, Enter asks
        // the server for the address.
        abreAba(tela, "tsEnderecos");
        auto* cep = acha<QLineEdit>(tela, "edtEMPENDCEPLOC");
        digita(cep, QStringLiteral("57020000"));
        EXPECT_EQ(cep->displayText(), QStringLiteral("57020-000"));
        tecla(Qt::Key_Return);
        EXPECT_EQ(acha<QLineEdit>(tela, "edtEMPENDCIDADELOC")->text(), QStringLiteral("Maceió"));
        EXPECT_EQ(cep->displayText(), QStringLiteral("57020-000"));
        digita(acha<QLineEdit>(tela, "edtEMPENDNUMEROLOC"), QStringLiteral("1500"));
        tab();
        foto(tela, QStringLiteral("clientes_enderecos.png"));

        caixas.clear();
        clica(acha<QAbstractButton>(tela, "btnGravar"));
        EXPECT_EQ(caixas.count(), 0) << textos().toStdString();
        EXPECT_EQ(acha<qv::ui::TPageControl>(tela, "pcDadosGerais")->ActivePage(), acha<QWidget>(tela, "tsCadastro"));
        clica(acha<QAbstractButton>(tela, "btnFechar"));
    });
    ASSERT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM EMPRESA WHERE EMPRAZAOSOCIAL = ?"), {razao}).toInt(), 1)
        << banco(QStringLiteral("SELECT EMPRAZAOSOCIAL FROM EMPRESA WHERE EMPENDCEPLOC = '57020000'"))
               .toString()
               .toStdString();
    const QVariantList chave{razao};
    EXPECT_EQ(banco(QStringLiteral("SELECT EMPENDCEPLOC FROM EMPRESA WHERE EMPRAZAOSOCIAL = ?"), chave).toString(),
        QStringLiteral("57020000"));
    EXPECT_EQ(banco(QStringLiteral("SELECT EMPENDNUMEROLOC FROM EMPRESA WHERE EMPRAZAOSOCIAL = ?"), chave).toString(),
        QStringLiteral("1500"));
    EXPECT_EQ(banco(QStringLiteral("SELECT CNACODIGO FROM EMPRESA WHERE EMPRAZAOSOCIAL = ?"), chave).toString(),
        QStringLiteral("2539001"));
    for (const char* s : {"LOC", "COR", "COB"})
        EXPECT_TRUE(banco(QStringLiteral("SELECT COALESCE(EMPENDTIPO%1, '') FROM EMPRESA WHERE EMPRAZAOSOCIAL = ?")
                              .arg(QLatin1String(s)),
            chave)
                        .toString()
                        .isEmpty())
            << "an address type nobody chose, " << s;

    abreTela("dxbtnClientes", "frmClienteCadastro", [&](QWidget* tela) {
        // Found again by its razão social (Enter in the search kind searches).
        digita(acha<QLineEdit>(tela, "edtPesquisa"), QStringLiteral("São João da Conceição"));
        auto* tipo = acha<QComboBox>(tela, "cbxTipoPesquisa");
        tipo->setCurrentIndex(1);
        foca(tipo);
        tecla(Qt::Key_Return);
        auto* grade = acha<qv::ui::TDBGrid>(tela, "cxGridDados");
        EXPECT_EQ(grade->DataSource()->DataSet()->RecordCount(), 1);
        clica(acha<QAbstractButton>(tela, "btnAlterar"));
        EXPECT_EQ(acha<QLineEdit>(tela, "edtEMPRAZAOSOCIAL")->text(), razao);
        abreAba(tela, "tsEnderecos");
        EXPECT_EQ(acha<QLineEdit>(tela, "edtEMPENDCEPLOC")->displayText(), QStringLiteral("57020-000"));

        // Typed work and Esc: asked first; No keeps it, the record still in edit.
        digita(acha<QLineEdit>(tela, "edtEMPENDNUMEROLOC"), QStringLiteral("1600"));
        caixas.clear();
        caixas.answer(qv::No);
        tecla(Qt::Key_Escape);
        ASSERT_EQ(caixas.count(), 1);
        EXPECT_EQ(caixas.last().icon, qv::MessageIcon::Question);
        EXPECT_TRUE(tela->isVisible());
        EXPECT_EQ(acha<QLineEdit>(tela, "edtEMPENDNUMEROLOC")->text(), QStringLiteral("1600"));
        cancelaExcluiFecha(tela);
    });
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM EMPRESA WHERE EMPRAZAOSOCIAL = ?"), {razao}).toInt(), 0);
    EXPECT_EQ(
        banco(QStringLiteral("SELECT EMPENDNUMEROLOC FROM EMPRESA WHERE EMPRAZAOSOCIAL = ?"), {razao}), QVariant());
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// "Cadastro - Profissionais": the "Importar" entry of "Novo" reachable from its
// arrow, a provider typed in (a CPF in the CPF/CNPJ box of fourteen places),
// saved with the CPF's eleven digits and no blanks, opened again and deleted.
TEST_F(Passeio, ProfissionaisNovoGravarReabrirExcluir)
{
    const QString nome = QStringLiteral("Clínica Ocupacional Araújo & Filhos");
    abreTela("dxbtnProfissionais", "frmProfissionalCadastro", [&](QWidget* tela) {
        novoSemCnpj(tela);
        auto* cnpj = acha<QLineEdit>(tela, "edtPROCNPJ");
        digita(cnpj, QStringLiteral("52998224725"));
        tab();
        EXPECT_EQ(cnpj->displayText().trimmed(), QStringLiteral("52998224725"));
        const struct {
            const char* caixa;
            const char* texto;
        } campos[] = {{"edtPRONOME", nullptr}, {"edtPROEMAIL", "contato@araujo.com.br"}, {"edtPROCEP", "01001000"},
            {"edtPROENDERECO", "Praça da Sé"}, {"edtPROENDERECONUMERO", "100"}, {"edtPROBAIRRO", "Sé"},
            {"edtPROCIDADE", "São Paulo"}};
        for (const auto& c : campos) {
            digita(acha<QLineEdit>(tela, c.caixa), c.texto ? QString::fromUtf8(c.texto) : nome);
            tab();
        }
        for (const auto& [caixa, texto] : {std::pair{"cbxPROTIPOENDERECO", "Praça"}, std::pair{"cbxPROESTADO", "SP"}}) {
            auto* combo = acha<QComboBox>(tela, caixa);
            ASSERT_NE(combo, nullptr);
            foca(combo);
            if (combo->isEditable())
                digita(combo->lineEdit(), QString::fromUtf8(texto));
            else
                QTest::keyClicks(combo, QString::fromUtf8(texto));
            tab();
        }
        foto(tela, QStringLiteral("profissionais_novo.png"));
        caixas.clear();
        clica(acha<QAbstractButton>(tela, "btnGravar"));
        EXPECT_EQ(caixas.count(), 0) << textos().toStdString();
        EXPECT_EQ(acha<qv::ui::TPageControl>(tela, "pcDadosGerais")->ActivePage(), acha<QWidget>(tela, "tsCadastro"));
        clica(acha<QAbstractButton>(tela, "btnFechar"));
    });
    const QVariantList chave{nome};
    ASSERT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM PROFISSIONAL WHERE PRONOME = ?"), chave).toInt(), 1);
    EXPECT_EQ(banco(QStringLiteral("SELECT PROCNPJ FROM PROFISSIONAL WHERE PRONOME = ?"), chave).toString(),
        QStringLiteral("52998224725"));
    EXPECT_EQ(banco(QStringLiteral("SELECT PROTIPOENDERECO FROM PROFISSIONAL WHERE PRONOME = ?"), chave).toString(),
        QStringLiteral("Praça"));
    EXPECT_EQ(banco(QStringLiteral("SELECT PROCIDADE FROM PROFISSIONAL WHERE PRONOME = ?"), chave).toString(),
        QStringLiteral("São Paulo"));

    abreTela("dxbtnProfissionais", "frmProfissionalCadastro", [&](QWidget* tela) {
        digita(acha<QLineEdit>(tela, "edtPesquisa"), QStringLiteral("Araújo"));
        auto* tipo = acha<QComboBox>(tela, "cbxTipoPesquisa");
        tipo->setCurrentIndex(1);
        foca(tipo);
        tecla(Qt::Key_Return);
        EXPECT_EQ(acha<qv::ui::TDBGrid>(tela, "cxGridDados")->DataSource()->DataSet()->RecordCount(), 1);
        clica(acha<QAbstractButton>(tela, "btnAlterar"));
        EXPECT_EQ(acha<QLineEdit>(tela, "edtPRONOME")->text(), nome);
        EXPECT_EQ(acha<QLineEdit>(tela, "edtPROCNPJ")->displayText().trimmed(), QStringLiteral("52998224725"));
        clica(acha<QAbstractButton>(tela, "btnCancelar"));
        caixas.clear();
        caixas.answer(qv::Yes);
        clica(acha<QAbstractButton>(tela, "btnExcluir"));
        clica(acha<QAbstractButton>(tela, "btnFechar"));
    });
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM PROFISSIONAL WHERE PRONOME = ?"), chave).toInt(), 0);
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// "Cadastro de Funcionários": a new employee through the RG prompt and the edit
// dialog, the company looked up from a code typed into its box (a code of no
// company is refused and clears the name), the CPF typed as digits kept whole
// after Tab, saved with its eleven digits, opened again showing what was typed,
// and deleted.
TEST_F(Passeio, FuncionariosNovoComCodigoDaEmpresaECpf)
{
    const QString nome = QStringLiteral("José Antônio da Conceição Araújo");
    abreTela("btnCadFuncionario", "frmFuncionarioCadastro", [&](QWidget* tela) {
        QuandoModal(QStringLiteral("frmFuncionarioInputRG"), [](QWidget* d) {
            digita(acha<QLineEdit>(d, "edtRG"), QStringLiteral("MG1234567"));
            tecla(Qt::Key_Return);
        });
        bool dialogo = false;
        QuandoModal(QStringLiteral("frmFuncionarioManut"), [&](QWidget* d) {
            dialogo = true;
            auto* empresa = acha<QLineEdit>(d, "edtEMPCODIGO");
            auto* razao = acha<QLineEdit>(d, "edtEMPRAZAOSOCIAL");
            caixas.clear();
            digita(empresa, QStringLiteral("99999"));
            tab();
            EXPECT_EQ(caixas.texts(), QStringList{QStringLiteral("Empresa não encontrada!")});
            EXPECT_TRUE(razao->text().isEmpty());
            digita(empresa, QStringLiteral("1"));
            tab();
            EXPECT_EQ(razao->text(), QStringLiteral("Metalúrgica Exemplo Ltda"));
            digita(acha<QLineEdit>(d, "edtFUNNOME"), nome);
            tab();
            auto* cpf = acha<QLineEdit>(d, "edtFUNCPF");
            digita(cpf, QStringLiteral("52998224725"));
            tab();
            EXPECT_EQ(cpf->displayText(), QStringLiteral("529.982.247-25"));
            for (const auto& [caixa, data] :
                {std::pair{"dteFUNNASCIMENTO", "15031985"}, std::pair{"dteFUNADMISSAO", "01022024"}}) {
                digita(acha<QLineEdit>(d, caixa), QString::fromLatin1(data));
                tab();
            }
            foto(d, QStringLiteral("funcionarios_manut.png"));
            QuandoModal(QStringLiteral("frmManutProfissiografia"),
                [](QWidget* h) { clica(acha<QAbstractButton>(h, "btnCancelar")); });
            caixas.clear();
            clica(acha<QAbstractButton>(d, "btnGravar"));
            EXPECT_FALSE(caixas.texts().contains(QStringLiteral("CPF inválido!"))) << textos().toStdString();
            if (d->isVisible())
                clica(acha<QAbstractButton>(d, "btnCancelar"));
        });
        clica(acha<QAbstractButton>(tela, "btnIncFuncionario"));
        EXPECT_TRUE(dialogo);
        foto(tela, QStringLiteral("funcionarios.png"));

        // What the stand-in stored, before the same employee is opened again.
        const QVariantList chave{nome};
        ASSERT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FUNCIONARIO WHERE FUNNOME = ?"), chave).toInt(), 1)
            << textos().toStdString();
        EXPECT_EQ(banco(QStringLiteral("SELECT FUNCPF FROM FUNCIONARIO WHERE FUNNOME = ?"), chave).toString(),
            QStringLiteral("52998224725"));
        EXPECT_EQ(banco(QStringLiteral("SELECT EMPCODIGO FROM FUNCIONARIO WHERE FUNNOME = ?"), chave).toInt(), 1);
        EXPECT_EQ(banco(QStringLiteral("SELECT FUNRG FROM FUNCIONARIO WHERE FUNNOME = ?"), chave).toString(),
            QStringLiteral("MG1234567"));

        // "Editar" shows what was typed; "Cancelar" leaves it as stored.
        bool reaberto = false;
        QuandoModal(QStringLiteral("frmFuncionarioManut"), [&](QWidget* d) {
            reaberto = true;
            EXPECT_EQ(acha<QLineEdit>(d, "edtFUNNOME")->text(), nome);
            EXPECT_EQ(acha<QLineEdit>(d, "edtFUNCPF")->displayText(), QStringLiteral("529.982.247-25"));
            EXPECT_EQ(acha<QLineEdit>(d, "edtEMPCODIGO")->text().trimmed(), QStringLiteral("1"));
            EXPECT_EQ(acha<QLineEdit>(d, "edtEMPRAZAOSOCIAL")->text(), QStringLiteral("Metalúrgica Exemplo Ltda"));
            clica(acha<QAbstractButton>(d, "btnCancelar"));
        });
        clica(acha<QAbstractButton>(tela, "btnAltFuncionario"));
        EXPECT_TRUE(reaberto);

        // "Excluir", confirmed.
        caixas.clear();
        caixas.answer(qv::Yes);
        clica(acha<QAbstractButton>(tela, "btnExcFuncionario"));
        EXPECT_TRUE(caixas.texts().contains(QStringLiteral("Confirma a Exclusão do Funcionário?")))
            << textos().toStdString();
        tecla(Qt::Key_Escape);
    });
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FUNCIONARIO WHERE FUNNOME = ?"), {nome}).toInt(), 0)
        << textos().toStdString();
}

// Every screen of the registry's and the core's menu entries, each of its tabs
// in front in turn: every drop-down button's arrow opens its menu, and every
// button that shows only a picture says what it does when the mouse rests on it.
TEST_F(Passeio, MenusDosBotoesAbremEBotoesDeFiguraDizemOQueFazem)
{
    int menus = 0;
    for (const qv::core::EntradaMenu& e : qv::core::EntradasMenu()) {
        const QString classe = QString::fromUtf8(e.abre);
        if (e.abertura == qv::core::Abertura::Rotina || !qv::core::TelaRegistrada(classe))
            continue;
        SCOPED_TRACE(classe.toStdString());
        std::unique_ptr<QDialog> tela;
        qv::core::Protegido([&] {
            tela = qv::core::CriaTela(classe);
            if (tela && e.campo)
                tela->setProperty(e.campo, e.valor);
            if (tela)
                tela->show();
        });
        if (!tela)
            continue;
        QApplication::processEvents();
        QList<qv::ui::TTabSheet*> paginas{nullptr};
        for (auto* pc : tela->findChildren<qv::ui::TPageControl*>())
            for (int i = 0; i < pc->PageCount(); ++i)
                if (pc->Pages(i)->TabVisible() && pc->Pages(i)->isEnabled())
                    paginas << pc->Pages(i);
        QSet<QObject*> vistos;
        for (qv::ui::TTabSheet* pagina : paginas) {
            if (pagina) {
                for (QWidget* p = pagina->parentWidget(); p; p = p->parentWidget())
                    if (auto* pc = qobject_cast<qv::ui::TPageControl*>(p)) {
                        pc->SetActivePage(pagina);
                        break;
                    }
                QApplication::processEvents();
            }
            for (auto* b : tela->findChildren<qv::ui::TcxButton*>()) {
                if (!b->isVisible() || vistos.contains(b))
                    continue;
                vistos.insert(b);
                if (b->text().isEmpty()) {
                    EXPECT_FALSE(b->toolTip().isEmpty())
                        << b->objectName().toStdString() << " shows no caption nor hint";
                }
                if (!b->DropDownMenu() || !b->isEnabled())
                    continue;
                QTest::mouseClick(b, Qt::LeftButton, {}, b->DropDownArrowRect().center());
                EXPECT_TRUE(espera([&] { return b->DropDownMenu()->isVisible(); })) << b->objectName().toStdString();
                EXPECT_FALSE(b->DropDownMenu()->actions().isEmpty()) << b->objectName().toStdString();
                b->DropDownMenu()->hide();
                ++menus;
            }
        }
        tela->reject();
        QApplication::processEvents();
    }
    EXPECT_GE(menus, 4);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('|').toStdString();
}

// The registers of one table and a few boxes ("Cadastro - Classificação Nacional
// de Atividades Econômicas", "Cadastro - Ocupações", "Cadastro - Terceiros",
// "Cadastro -Tipo de Profissional", the finance categories and movement types,
// the last three found by their description):
// "Novo", every box typed
// into (long texts with accents in the memos), saved, each column read back from
// the stand-in, found again by its code, each box showing what was typed,
// deleted, and nothing of it left behind.
TEST_F(Passeio, CadastrosSimplesNovoGravarReabrirExcluir)
{
    struct Caixa {
        const char* nome;
        const char* texto;
        const char* consulta; // the stored value, by the record's code
        const char* mostrado = nullptr; // what the box shows when it is left, when not the text typed
    };
    const struct {
        const char* entrada;
        const char* tela;
        const char* codigo; // what the search box finds it by, and the key of the queries
        int tipoPesquisa; // the search kind chosen first; -1, none to choose
        std::vector<Caixa> caixas;
        std::vector<const char*> radios; // the first choice of each clicked
        std::vector<const char*> restos; // what must be gone after the delete
    } casos[] = {
        {"btnVisCNAE", "frmCnaeCadastro", "8630503", -1,
            {{"edtCNACODIGO", "8630503", "SELECT CNACODIGO FROM CNAE WHERE CNACODIGO = ?"},
                {"edtCNAGRAURISCO", "3", "SELECT CNAGRAURISCO FROM CNAE WHERE CNACODIGO = ?"},
                {"mmoCNADESCRICAO",
                    "Atividade médica ambulatorial restrita a consultas, com exames "
                    "complementares de audiometria, espirometria e acuidade visual — "
                    "saúde ocupacional em São Paulo e Maceió",
                    "SELECT CNADESCRICAO FROM CNAE WHERE CNACODIGO = ?"}},
            {}, {"SELECT COUNT(*) FROM CNAE WHERE CNACODIGO = ?"}},
        {"btnVisOcupacao", "frmOcupacaoCadastro", "514320", 0,
            {{"edtOCUCBO", "514320", "SELECT OCUCBO FROM OCUPACAO WHERE OCUCBO = ?"},
                {"mmoOCUTITULO", "Faxineiro de manutenção e conservação predial",
                    "SELECT OCUTITULO FROM OCUPACAO WHERE OCUCBO = ?"},
                {"mmoPOCDESCRICAO",
                    "Executa serviços de limpeza e conservação em áreas internas e externas, "
                    "higieniza banheiros, recolhe resíduos e repõe materiais de higiene; "
                    "trabalha com produtos químicos de limpeza, em pé, por longos períodos",
                    "SELECT POCDESCRICAO FROM PERFILOCUPACIONAL WHERE POCCBO = ?"}},
            {},
            {"SELECT COUNT(*) FROM OCUPACAO WHERE OCUCBO = ?",
                "SELECT COUNT(*) FROM PERFILOCUPACIONAL WHERE POCCBO = ?"}},
        {"dxbtnTerceiros", "frmTerceiroCadastro", "11222333000181", 2,
            {{"edtTERNOME", "Serviços Técnicos de Segurança do Trabalho Araújo & Filhos",
                 "SELECT TERNOME FROM TERCEIRO WHERE TERCNPJ = ?"},
                {"edtTERCNPJ", "11222333000181", "SELECT TERCNPJ FROM TERCEIRO WHERE TERCNPJ = ?",
                    "11.222.333/0001-81"},
                {"edtTERABREVIACAO", "SÉTÃO", "SELECT TERABREVIACAO FROM TERCEIRO WHERE TERCNPJ = ?"},
                {"edtTERENDERECO", "Avenida Presidente Getúlio Vargas, Praça da Sé",
                    "SELECT TERENDERECO FROM TERCEIRO WHERE TERCNPJ = ?"},
                {"edtTERBAIRRO", "São Cristóvão", "SELECT TERBAIRRO FROM TERCEIRO WHERE TERCNPJ = ?"},
                {"edtTERCIDADE", "Maceió", "SELECT TERCIDADE FROM TERCEIRO WHERE TERCNPJ = ?"}},
            {"rgTERTIPOFATURAMENTO"}, {"SELECT COUNT(*) FROM TERCEIRO WHERE TERCNPJ = ?"}},
        {"btnVisTipoProfissional", "frmTipoProfissionalCadastro", "Fonoaudióloga Ocupacional — São João", 1,
            {{"edtTPPDESCRICAO", "Fonoaudióloga Ocupacional — São João",
                "SELECT TPPDESCRICAO FROM TIPOPROFISSIONAL WHERE TPPDESCRICAO = ?"}},
            {}, {"SELECT COUNT(*) FROM TIPOPROFISSIONAL WHERE TPPDESCRICAO = ?"}},
        {"btnVisFinCategoria", "frmCadFinCategoria", "Receitas de Convênios — Saúde Ocupacional", 0,
            {{"edtCATDESCRICAO", "Receitas de Convênios — Saúde Ocupacional",
                "SELECT CATDESCRICAO FROM FINCATEGORIA WHERE CATDESCRICAO = ?"}},
            {}, {"SELECT COUNT(*) FROM FINCATEGORIA WHERE CATDESCRICAO = ?"}},
        {"btnVisTpMovimento", "frmCadFinTipoMovimento", "Tarifa Bancária de Cobrança — Título Avulso", 0,
            {{"edtTMVDESCRICAO", "Tarifa Bancária de Cobrança — Título Avulso",
                "SELECT TMVDESCRICAO FROM FINTIPOMOVIMENTO WHERE TMVDESCRICAO = ?"}},
            {"rgSinal", "rgAcao"}, {"SELECT COUNT(*) FROM FINTIPOMOVIMENTO WHERE TMVDESCRICAO = ?"}},
    };
    const auto texto = [](QWidget* w) {
        if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            return m->toPlainText();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return e->text();
        return QString();
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.tela);
        const QVariantList chave{QString::fromUtf8(caso.codigo)};
        abreTela(caso.entrada, caso.tela, [&](QWidget* tela) {
            clica(acha<QAbstractButton>(tela, "btnIncluir"));
            for (const Caixa& c : caso.caixas) {
                digita(acha<QWidget>(tela, c.nome), QString::fromUtf8(c.texto));
                tab();
            }
            for (const char* nome : caso.radios) {
                auto* grupo = acha<qv::ui::TRadioGroup>(tela, nome);
                ASSERT_NE(grupo, nullptr);
                QTest::mouseClick(grupo->Button(0), Qt::LeftButton, {}, QPoint(6, grupo->Button(0)->height() / 2));
            }
            foto(tela, QString::fromLatin1(caso.tela) + QStringLiteral("_novo.png"));
            caixas.clear();
            clica(acha<QAbstractButton>(tela, "btnGravar"));
            EXPECT_EQ(caixas.count(), 0) << textos().toStdString();
            clica(acha<QAbstractButton>(tela, "btnFechar"));
        });
        for (const Caixa& c : caso.caixas)
            EXPECT_EQ(banco(QString::fromLatin1(c.consulta), chave).toString(), QString::fromUtf8(c.texto)) << c.nome;

        abreTela(caso.entrada, caso.tela, [&](QWidget* tela) {
            if (caso.tipoPesquisa >= 0)
                acha<QComboBox>(tela, "cbxTipoPesquisa")->setCurrentIndex(caso.tipoPesquisa);
            digita(acha<QLineEdit>(tela, "edtPesquisa"), QString::fromUtf8(caso.codigo));
            clica(acha<QAbstractButton>(tela, "btnPesquisar"));
            EXPECT_EQ(acha<qv::ui::TDBGrid>(tela, "cxGridDados")->DataSource()->DataSet()->RecordCount(), 1);
            clica(acha<QAbstractButton>(tela, "btnAlterar"));
            for (const Caixa& c : caso.caixas)
                EXPECT_EQ(texto(acha<QWidget>(tela, c.nome)), QString::fromUtf8(c.mostrado ? c.mostrado : c.texto))
                    << c.nome;
            cancelaExcluiFecha(tela);
        });
        for (const char* resto : caso.restos)
            EXPECT_EQ(banco(QString::fromLatin1(resto), chave).toInt(), 0) << resto;
    }
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// The work-post dialog of "Cadastro - Clientes": a company found by its name and
// opened with "Editar", "Novo" of its work posts (no state shown before one is chosen), the dialog's boxes typed into,
// saved, stored under the company, "Editar" showing what was typed, and the post deleted.
TEST_F(Passeio, ClientesPostoDeTrabalhoNovoGravarReabrirExcluir)
{
    const QString posto = QStringLiteral("Galpão de Usinagem e Soldagem — Linha de Produção Nº 2");
    const struct {
        const char* caixa;
        const char* texto;
    } campos[] = {{"edtPOSENDERECO", "Rua da Conceição"}, {"edtPOSENDNUMERO", "250"}, {"edtPOSBAIRRO", "Jaraguá"},
        {"edtPOSCIDADE", "Maceió"}};
    const QString consulta = QStringLiteral("SELECT %1 FROM POSTOTRABALHO WHERE POSNOME = ? AND EMPCODIGO = 1");
    abreTela("dxbtnClientes", "frmClienteCadastro", [&](QWidget* tela) {
        digita(acha<QLineEdit>(tela, "edtPesquisa"), QStringLiteral("Metalúrgica Exemplo"));
        auto* tipo = acha<QComboBox>(tela, "cbxTipoPesquisa");
        tipo->setCurrentIndex(1);
        foca(tipo);
        tecla(Qt::Key_Return);
        ASSERT_GE(acha<qv::ui::TDBGrid>(tela, "cxGridDados")->DataSource()->DataSet()->RecordCount(), 1);
        clica(acha<QAbstractButton>(tela, "btnAlterar"));
        abreAba(tela, "tsPostoTrabalho");

        bool novo = false;
        QuandoModal(QStringLiteral("frmPostoTrabalhoManut"), [&](QWidget* d) {
            novo = true;
            // No state chosen yet: the box shows none.
            EXPECT_EQ(acha<QComboBox>(d, "cbxPOSESTADO")->currentText(), QString());
            digita(acha<QLineEdit>(d, "edtPOSNOME"), posto);
            tab();
            for (const auto& c : campos) {
                digita(acha<QLineEdit>(d, c.caixa), QString::fromUtf8(c.texto));
                tab();
            }
            foto(d, QStringLiteral("clientes_posto.png"));
            caixas.clear();
            clica(acha<QAbstractButton>(d, "btnGravar"));
            EXPECT_EQ(caixas.count(), 0) << textos().toStdString();
            if (d->isVisible())
                clica(acha<QAbstractButton>(d, "btnCancelar"));
        });
        clica(acha<QAbstractButton>(tela, "btnIncPostoTrabalho"));
        ASSERT_TRUE(novo);
        ASSERT_EQ(banco(consulta.arg(QStringLiteral("COUNT(*)")), {posto}).toInt(), 1) << textos().toStdString();
        for (const auto& c : campos)
            EXPECT_EQ(banco(consulta.arg(QLatin1String(c.caixa + 3)), {posto}).toString(), QString::fromUtf8(c.texto))
                << c.caixa;

        bool reaberto = false;
        QuandoModal(QStringLiteral("frmPostoTrabalhoManut"), [&](QWidget* d) {
            reaberto = true;
            EXPECT_EQ(acha<QLineEdit>(d, "edtPOSNOME")->text(), posto);
            for (const auto& c : campos)
                EXPECT_EQ(acha<QLineEdit>(d, c.caixa)->text(), QString::fromUtf8(c.texto)) << c.caixa;
            clica(acha<QAbstractButton>(d, "btnCancelar"));
        });
        clica(acha<QAbstractButton>(tela, "btnAltPostoTrabalho"));
        EXPECT_TRUE(reaberto);

        caixas.clear();
        caixas.answer(qv::Yes);
        clica(acha<QAbstractButton>(tela, "btnExcPostoTrabalho"));
        EXPECT_EQ(caixas.count(), 1) << textos().toStdString();
        clica(acha<QAbstractButton>(tela, "btnCancelar"));
        clica(acha<QAbstractButton>(tela, "btnFechar"));
    });
    EXPECT_EQ(banco(consulta.arg(QStringLiteral("COUNT(*)")), {posto}).toInt(), 0);
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// "Cadastro - Núcleo de Serviços": a new núcleo typed in with long accented
// texts, its state chosen in its list, saved, every box read back from the
// stand-in, found again by its name in the list (which shows every núcleo and has
// no search), opened showing what was typed, and deleted.
TEST_F(Passeio, NucleoNovoGravarReabrirExcluir)
{
    const QString razao = QStringLiteral("Núcleo de Saúde Ocupacional São João Batista & Associados");
    const struct {
        const char* caixa;
        const char* texto;
    } campos[] = {{"edtNUCRAZAOSOCIAL", nullptr}, {"edtNUCFANTASIA", "Saúde São João — Unidade Jaraguá"},
        {"edtNUCENDERECO", "Avenida Comendador Gustavo Paiva, Conceição"}, {"edtNUCENDERECONUMERO", "2789"},
        {"edtNUCCOMPLEMENTO", "Sala 1203, Torre Açaí"}, {"edtNUCBAIRRO", "Mangabeiras"}, {"edtNUCCIDADE", "Maceió"},
        {"edtNUCCONTATO", "Antônia Conceição Araújo"}, {"edtNUCEMAIL", "atendimento@saudesaojoao.com.br"}};
    const auto texto = [&](const char* t) { return t ? QString::fromUtf8(t) : razao; };
    const QString consulta = QStringLiteral("SELECT %1 FROM NUCLEO WHERE NUCRAZAOSOCIAL = ?");
    abreTela("btnCadNucleoServico", "frmNucleoCadastro", [&](QWidget* tela) {
        clica(acha<QAbstractButton>(tela, "btnIncluir"));
        for (const auto& c : campos) {
            digita(acha<QLineEdit>(tela, c.caixa), texto(c.texto));
            tab();
        }
        auto* estado = acha<QComboBox>(tela, "cbxNUCESTADO");
        ASSERT_NE(estado, nullptr);
        EXPECT_EQ(estado->currentText(), QString()); // no state before one is chosen
        foca(estado);
        QTest::keyClicks(estado, QStringLiteral("AL"));
        tab();
        foto(tela, QStringLiteral("nucleo_novo.png"));
        caixas.clear();
        clica(acha<QAbstractButton>(tela, "btnGravar"));
        EXPECT_EQ(caixas.count(), 0) << textos().toStdString();
        clica(acha<QAbstractButton>(tela, "btnFechar"));
    });
    ASSERT_EQ(banco(consulta.arg(QStringLiteral("COUNT(*)")), {razao}).toInt(), 1) << textos().toStdString();
    for (const auto& c : campos)
        EXPECT_EQ(banco(consulta.arg(QLatin1String(c.caixa + 3)), {razao}).toString(), texto(c.texto)) << c.caixa;
    EXPECT_EQ(banco(consulta.arg(QStringLiteral("NUCESTADO")), {razao}).toString(), QStringLiteral("AL"));

    abreTela("btnCadNucleoServico", "frmNucleoCadastro", [&](QWidget* tela) {
        // Every núcleo is listed: the new one is found by its name in the grid.
        auto* grade = acha<qv::ui::TDBGrid>(tela, "cxGridDados");
        ASSERT_NE(grade, nullptr);
        QAbstractItemModel* modelo = grade->model();
        int linha = -1;
        for (int r = 0; r < modelo->rowCount() && linha < 0; ++r)
            for (int c = 0; c < modelo->columnCount(); ++c)
                if (modelo->index(r, c).data().toString() == razao)
                    linha = r;
        ASSERT_GE(linha, 0) << "the new núcleo is not in the list";
        EXPECT_GT(modelo->rowCount(), 1);
        const QModelIndex indice = modelo->index(linha, 1);
        grade->scrollTo(indice);
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(indice).center());
        EXPECT_EQ(grade->DataSource()->DataSet()->FieldByName(QStringLiteral("NUCRAZAOSOCIAL"))->AsString(), razao);
        clica(acha<QAbstractButton>(tela, "btnAlterar"));
        for (const auto& c : campos)
            EXPECT_EQ(acha<QLineEdit>(tela, c.caixa)->text(), texto(c.texto)) << c.caixa;
        EXPECT_EQ(acha<QComboBox>(tela, "cbxNUCESTADO")->currentText(), QStringLiteral("AL"));
        cancelaExcluiFecha(tela);
    });
    EXPECT_EQ(banco(consulta.arg(QStringLiteral("COUNT(*)")), {razao}).toInt(), 0);
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// "Integrar Prestadores": the destination picked in the professional search of
// integrated providers, "Novo" refusing a save without a company, two companies
// ticked in the company search's selection column and saved as one integration
// row each (one apply per company: nothing stored twice), the rows listed again,
// one opened with "Editar" showing its company and destination with the company
// pick disabled and made inactive (that row changes, none is added), opened again
// showing it, and the filters cleared. The screen has no delete: an integration
// is kept and made inactive.
TEST_F(Passeio, IntegracaoPrestadoresNovoGravarReabrirDesativar)
{
    // The provider runs the system as customer 101 (what the provider register's
    // "Integração" check stores).
    executa(QStringLiteral("UPDATE PROFISSIONAL SET CLICODIGOINTEGRA = 101 WHERE PROCODIGO = 1"));
    const QString prestador = banco(QStringLiteral("SELECT PRONOME FROM PROFISSIONAL WHERE PROCODIGO = 1")).toString();
    const QString razao = QStringLiteral("SELECT EMPRAZAOSOCIAL FROM EMPRESA WHERE EMPCODIGO = ?");
    const QStringList marcadas{banco(razao, {1}).toString(), banco(razao, {2}).toString()};
    const QString consulta = QStringLiteral("SELECT %1 FROM INTEGRACLIENTE WHERE CLICODIGO = 1 AND INTCLICODIGO = 101");
    ASSERT_EQ(banco(consulta.arg(QStringLiteral("COUNT(*)"))).toInt(), 0);

    abreTela("btnOpeIntegraCred", "frmIntegracaoGerenciar", [&](QWidget* tela) {
        auto* grade = acha<qv::ui::TDBGrid>(tela, "grdIntegracoes");
        ASSERT_NE(grade, nullptr);

        // The destination filter: the professional search lists integrated providers.
        bool escolheu = false;
        QuandoModal(QStringLiteral("frmProfPesquisa"), [&](QWidget* p) {
            escolheu = true;
            digita(acha<QLineEdit>(p, "edtPesquisa"), prestador.left(7));
            tecla(Qt::Key_Return);
            auto* g = acha<qv::ui::TDBGrid>(p, "grdDados");
            ASSERT_EQ(g->model()->rowCount(), 1);
            EXPECT_EQ(g->Valor(0, QStringLiteral("PRONOME")).toString(), prestador);
            clicaLinha(g, 0);
            clica(acha<QAbstractButton>(p, "btnOK"));
        });
        clica(botaoFiltro(tela, "edtDestino"));
        ASSERT_TRUE(escolheu);
        EXPECT_EQ(textoFiltro(tela, "edtDestino")->text(), prestador);

        bool novo = false;
        QuandoModal(QStringLiteral("frmIntegracaoManut"), [&](QWidget* d) {
            novo = true;
            EXPECT_EQ(textoFiltro(d, "edtDestino")->text(), prestador); // the filter's destination
            EXPECT_TRUE(acha<QCheckBox>(d, "chkAtivo")->isChecked());
            caixas.clear();
            clica(acha<QAbstractButton>(d, "btnGravar"));
            EXPECT_EQ(textos(), QStringLiteral("Selecione a Empresa que deseja integrar."));
            ASSERT_TRUE(d->isVisible());

            // The company search with its selection column: two rows ticked.
            bool marcou = false;
            QuandoModal(QStringLiteral("frmEmpresaPesquisa"), [&](QWidget* p) {
                marcou = true;
                digita(acha<QLineEdit>(p, "edtPesquisa"), QString());
                tecla(Qt::Key_Return);
                auto* g = acha<qv::ui::TDBGrid>(p, "grdDados");
                int ticadas = 0;
                for (int r = 0; r < g->model()->rowCount(); ++r) {
                    if (!marcadas.contains(g->Valor(r, QStringLiteral("EMPRAZAOSOCIAL")).toString()))
                        continue;
                    const QRect caixa = g->visualRect(g->model()->index(r, 0));
                    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(caixa.left() + 10, caixa.center().y()));
                    EXPECT_EQ(g->Valor(r, QStringLiteral("SELECIONA")).toString(), QStringLiteral("S"));
                    ++ticadas;
                }
                EXPECT_EQ(ticadas, 2);
                foto(p, QStringLiteral("integracao_empresas.png"));
                clica(acha<QAbstractButton>(p, "btnOK"));
            });
            clica(botaoFiltro(d, "edtEmpresa"));
            ASSERT_TRUE(marcou);
            for (const QString& m : marcadas)
                EXPECT_TRUE(textoFiltro(d, "edtEmpresa")->text().contains(m)) << m.toStdString();
            foto(d, QStringLiteral("integracao_novo.png"));
            caixas.clear();
            clica(acha<QAbstractButton>(d, "btnGravar"));
            EXPECT_EQ(caixas.count(), 0) << textos().toStdString();
            if (d->isVisible())
                clica(acha<QAbstractButton>(d, "btnCancelar"));
        });
        clica(acha<QAbstractButton>(tela, "btnNovo"));
        ASSERT_TRUE(novo);
        // One row per ticked company, active, once each.
        EXPECT_EQ(banco(consulta.arg(QStringLiteral("COUNT(*)"))).toInt(), 2);
        EXPECT_EQ(banco(consulta.arg(QStringLiteral("COUNT(DISTINCT EMPCODIGO)")) + QStringLiteral(" AND INTSTATUS = 1")
                      + QStringLiteral(" AND EMPCODIGO IN (1, 2)"))
                      .toInt(),
            2);
        // Searched again after "Novo": the grid lists them.
        ASSERT_EQ(grade->model()->rowCount(), 2);
        foto(tela, QStringLiteral("integracao_lista.png"));

        clicaLinha(grade, 1);
        const QString empresa = grade->Valor(1, QStringLiteral("EMPRAZAOSOCIAL")).toString();
        const QString destino = grade->Valor(1, QStringLiteral("DESTRAZAOSOCIAL")).toString();
        ASSERT_TRUE(marcadas.contains(empresa)) << empresa.toStdString();
        bool editou = false;
        QuandoModal(QStringLiteral("frmIntegracaoManut"), [&](QWidget* d) {
            editou = true;
            EXPECT_EQ(textoFiltro(d, "edtEmpresa")->text(), empresa);
            EXPECT_EQ(textoFiltro(d, "edtDestino")->text(), destino);
            EXPECT_FALSE(botaoFiltro(d, "edtEmpresa")->isEnabled()); // a stored integration keeps its company
            auto* ativo = acha<QCheckBox>(d, "chkAtivo");
            EXPECT_TRUE(ativo->isChecked());
            clica(ativo);
            EXPECT_FALSE(ativo->isChecked());
            caixas.clear();
            clica(acha<QAbstractButton>(d, "btnGravar"));
            EXPECT_EQ(caixas.count(), 0) << textos().toStdString();
            if (d->isVisible())
                clica(acha<QAbstractButton>(d, "btnCancelar"));
        });
        clica(acha<QAbstractButton>(tela, "btnEditar"));
        ASSERT_TRUE(editou);
        EXPECT_EQ(banco(consulta.arg(QStringLiteral("COUNT(*)"))).toInt(), 2);
        EXPECT_EQ(banco(consulta.arg(QStringLiteral("COUNT(*)")) + QStringLiteral(" AND INTSTATUS = 0")).toInt(), 1);
        EXPECT_EQ(banco(consulta.arg(QStringLiteral("INTSTATUS"))
                          + QStringLiteral(" AND EMPCODIGO = (SELECT EMPCODIGO FROM EMPRESA WHERE EMPRAZAOSOCIAL = ?)"),
                      {empresa})
                      .toInt(),
            0);

        // Opened again: inactive; left with "Cancelar", nothing changes.
        const int linha = grade->Valor(0, QStringLiteral("EMPRAZAOSOCIAL")).toString() == empresa ? 0 : 1;
        clicaLinha(grade, linha);
        bool reabriu = false;
        QuandoModal(QStringLiteral("frmIntegracaoManut"), [&](QWidget* d) {
            reabriu = true;
            EXPECT_EQ(textoFiltro(d, "edtEmpresa")->text(), empresa);
            EXPECT_FALSE(acha<QCheckBox>(d, "chkAtivo")->isChecked());
            clica(acha<QAbstractButton>(d, "btnCancelar"));
        });
        clica(acha<QAbstractButton>(tela, "btnEditar"));
        EXPECT_TRUE(reabriu);
        EXPECT_EQ(banco(consulta.arg(QStringLiteral("COUNT(*)"))).toInt(), 2);

        // Both filters cleared: "Pesquisar" lists every integration of the customer.
        clica(botaoFiltro(tela, "edtDestino", "btnLimpar"));
        EXPECT_TRUE(textoFiltro(tela, "edtDestino")->text().isEmpty());
        clica(acha<QAbstractButton>(tela, "btnPesquisar"));
        EXPECT_EQ(grade->model()->rowCount(),
            banco(QStringLiteral("SELECT COUNT(*) FROM INTEGRACLIENTE WHERE CLICODIGO = 1")).toInt());
        clica(acha<QAbstractButton>(tela, "btnSair"));
    });
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// "Cadastro - Clientes" with a company of 120 contacts more: the contact grid
// shows the first packet and gets the others as it is scrolled to its end; a
// contact of a later packet is opened from the grid, its e-mail typed and saved,
// and the stand-in holds the change beside every other contact.
TEST_F(Passeio, ClientesContatosChegamEmPacotesAoRolarAGrade)
{
    executa(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120) "
                           "INSERT INTO EMPCONTATO (EMPCODIGO, CTONOME, CTOEMAIL) "
                           "SELECT 3, printf('Contato em Pacote %03d', i), printf('c%d@exemplo.com.br', i) FROM n"));
    const int total = banco(QStringLiteral("SELECT COUNT(*) FROM EMPCONTATO WHERE EMPCODIGO = 3")).toInt();
    ASSERT_GT(total, 120);
    const QString alvo = QStringLiteral("Contato em Pacote 110");
    const QString email = QStringLiteral("contato.cento.e.dez@exemplo.com.br");
    abreTela("dxbtnClientes", "frmClienteCadastro", [&](QWidget* tela) {
        digita(acha<QLineEdit>(tela, "edtPesquisa"),
            banco(QStringLiteral("SELECT EMPRAZAOSOCIAL FROM EMPRESA WHERE EMPCODIGO = 3")).toString());
        auto* tipo = acha<QComboBox>(tela, "cbxTipoPesquisa");
        tipo->setCurrentIndex(1);
        foca(tipo);
        tecla(Qt::Key_Return);
        ASSERT_EQ(acha<qv::ui::TDBGrid>(tela, "cxGridDados")->DataSource()->DataSet()->RecordCount(), 1);
        clica(acha<QAbstractButton>(tela, "btnAlterar"));
        abreAba(tela, "tsContatos");
        auto* grade = acha<qv::ui::TDBGrid>(tela, "grdContatos");
        ASSERT_NE(grade, nullptr);
        qv::data::TClientDataSet* contatos = grade->DataSource()->DataSet();
        EXPECT_EQ(grade->model()->rowCount(), 50);
        EXPECT_TRUE(contatos->CanFetchMore());
        for (int i = 0; i < 20 && contatos->CanFetchMore(); ++i) {
            grade->verticalScrollBar()->setValue(grade->verticalScrollBar()->maximum());
            QApplication::processEvents();
        }
        EXPECT_FALSE(contatos->CanFetchMore());
        ASSERT_EQ(grade->model()->rowCount(), total);
        foto(tela, QStringLiteral("clientes_contatos_fim.png"));

        int linha = -1;
        for (int r = 0; r < grade->model()->rowCount() && linha < 0; ++r)
            if (grade->Valor(r, QStringLiteral("CTONOME")).toString() == alvo)
                linha = r;
        ASSERT_GE(linha, 50) << "the contact is not among the later rows";
        clicaLinha(grade, linha, 0);
        EXPECT_EQ(contatos->FieldByName(QStringLiteral("CTONOME"))->AsString(), alvo);
        bool editou = false;
        QuandoModal(QStringLiteral("frmClienteContatoCadastro"), [&](QWidget* d) {
            editou = true;
            EXPECT_EQ(acha<QLineEdit>(d, "edtConNome")->text(), alvo);
            digita(acha<QLineEdit>(d, "edtConEmail"), email);
            tab();
            caixas.clear();
            clica(acha<QAbstractButton>(d, "btnGravar"));
            EXPECT_EQ(caixas.count(), 0) << textos().toStdString();
            if (d->isVisible())
                clica(acha<QAbstractButton>(d, "btnCancelar"));
        });
        clica(acha<QAbstractButton>(tela, "btnAltContato"));
        ASSERT_TRUE(editou);
        caixas.clear();
        clica(acha<QAbstractButton>(tela, "btnGravar"));
        EXPECT_EQ(caixas.count(), 0) << textos().toStdString();
        clica(acha<QAbstractButton>(tela, "btnFechar"));
    });
    EXPECT_EQ(
        banco(QStringLiteral("SELECT CTOEMAIL FROM EMPCONTATO WHERE EMPCODIGO = 3 AND CTONOME = ?"), {alvo}).toString(),
        email);
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM EMPCONTATO WHERE EMPCODIGO = 3")).toInt(), total);
    EXPECT_EQ(
        banco(QStringLiteral("SELECT COUNT(*) FROM EMPCONTATO WHERE EMPCODIGO = 3 AND CTOEMAIL = ?"), {email}).toInt(),
        1);
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// The release desk of 16/12/2026 with the whole program: Beatriz's step
// "RECIBO" opens the receipt screen on her exam of the day, which issues the
// receipt itself (the dialog confirmed), the step turns confirmed and she is
// released.
TEST_F(Passeio, LiberacaoEmiteORecibo)
{
    executa(QStringLiteral("INSERT INTO EMPEXAME (EMPCODIGO, EXACODIGO, EXAVALORCLIENTE) VALUES (4, 503, 90.0)"));
    executa(QStringLiteral("INSERT INTO FUNEXAMECLINICO (FEACODIGO, FUNCODIGO, EXACODIGO, FEADATA, FEADATAREALIZADO, "
                           "FEATIPOEXAME) VALUES (29510, 8, 503, '2026-12-16T00:00:00', '2026-12-16T00:00:00', 1)"));
    if (Sessao.PatCodigo <= 0)
        Sessao.PatCodigo = 1;
    // The receipt's preview closed once prepared.
    int previas = 0;
    qv::report::setPreviewHook([&](qv::report::PreviewWindow& w) {
        if (w.preparing())
            return;
        ++previas;
        w.accept();
    });
    const auto semGancho = qScopeGuard([] { qv::report::setPreviewHook(nullptr); });
    abreTela("btnVisLiberacao", "frmLiberacao", [&](QWidget* tela) {
        auto* calendario = acha<QCalendarWidget>(tela, "mcData");
        ASSERT_NE(calendario, nullptr);
        calendario->setSelectedDate(QDate(2026, 12, 16));
        emit calendario->clicked(QDate(2026, 12, 16));
        clica(acha<QAbstractButton>(tela, "btnLiberar"));
        auto* recibo = acha<QLabel>(tela, "lblPasso2");
        ASSERT_NE(recibo, nullptr);
        bool dialogo = false;
        QuandoModal(QStringLiteral("frmReciboCadastro"), [&](QWidget* d) {
            dialogo = true;
            EXPECT_EQ(acha<QLineEdit>(d, "edtValor")->text(), QStringLiteral("R$90,00"));
            EXPECT_EQ(acha<QLineEdit>(d, "edtEmpresa")->text(), QStringLiteral("Padaria Pão Dourado Ltda ME"));
            caixas.clear();
            caixas.answer(qv::Yes);
            clica(acha<QAbstractButton>(d, "btnImprimir"));
            EXPECT_EQ(textos(), QStringLiteral("Confirma a emissão do Recibo?"));
        });
        caixas.clear();
        QTest::mouseClick(recibo, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(dialogo);
        EXPECT_EQ(previas, 1);
        caixas.clear();
        clica(acha<QAbstractButton>(tela, "btnConfirmar"));
        EXPECT_EQ(textos(), QString());
        qobject_cast<qv::ui::TForm*>(tela)->Close();
    });
    const int numero = banco(QStringLiteral("SELECT FEARECIBO FROM FUNEXAMECLINICO WHERE FEACODIGO = 29510")).toInt();
    EXPECT_GT(numero, 0);
    EXPECT_EQ(banco(QStringLiteral("SELECT RECVALOR || '|' || EMPCODIGO FROM RECIBO WHERE NUCCODIGO = 1 AND "
                                   "RECNUMERO = ?"),
                  {numero})
                  .toString(),
        QStringLiteral("90.0|4"));
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FATFINANCEIRO WHERE EMPCODIGO = 4 AND FATDOCUMENTO = ?"),
                  {QStringLiteral("REC:%1").arg(numero)})
                  .toInt(),
        1);
    EXPECT_EQ(
        banco(QStringLiteral("SELECT VALVALIDADO FROM ATELIBVALIDACAO WHERE ATECODIGO = 2 AND VALCODIGO = 2")).toInt(),
        1);
    EXPECT_EQ(
        banco(QStringLiteral("SELECT FILATENDIDO FROM FILAATENDIMENTO WHERE ATECODIGO = 2 AND EXACODIGO = -2")).toInt(),
        1);
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}
