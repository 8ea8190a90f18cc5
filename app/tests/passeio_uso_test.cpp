// Walks of what a user meets on every screen rather than on one: Enter in the
// search boxes, the program in Portuguese whatever the machine's language, the
// question before typed work is thrown away answered by Enter, features not in
// this version named in words, text typed right after a click, and titles and
// document numbers shown whole.
#include "app/subsistemas.h"
#include "core/forms/padraopesquisa.h"
#include "core/main/menu.h"
#include "core/registro/telas.h"
#include "core/session/sessao.h"
#include "core/testing/passeio.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/idioma.h"
#include "platform/ui/pagecontrol.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qvtest;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

class PasseioUso : public PasseioPrograma {
public:
    void Registra() override { qv::app::RegistraSubsistemas(); }
    static void foto(QWidget* w, const QString& nome)
    {
        w->grab().save(qv::testing::outputDir(QStringLiteral("passeio")) + QLatin1Char('/') + nome);
    }
    QString textos() const { return caixas.texts().join(QLatin1Char('|')); }

    // Until stopped, every modal window other than the screen walked is closed
    // as Esc would (a search that opens its own dialog).
    struct FechaOutrasJanelas {
        explicit FechaOutrasJanelas(QWidget* tela) : tela_(tela)
        {
            QObject::connect(&timer, &QTimer::timeout, [this] {
                QWidget* m = QApplication::activeModalWidget();
                if (m && m != tela_)
                    if (auto* d = qobject_cast<QDialog*>(m))
                        d->reject();
            });
            timer.start(20);
        }
        QWidget* tela_;
        QTimer timer;
    };
};

// The search boxes of a screen: the text, the kind and the button they search with.
struct CaixasPesquisa {
    QLineEdit* texto = nullptr;
    QComboBox* tipo = nullptr;
    QAbstractButton* pesquisar = nullptr;
};

CaixasPesquisa caixasPesquisa(QWidget* tela)
{
    CaixasPesquisa c;
    for (const char* n : {"edtPesquisa", "edtPesqAnalise"})
        if (!c.texto)
            c.texto = tela->findChild<QLineEdit*>(QLatin1String(n));
    for (const char* n : {"cbxTipoPesquisa", "cbxPesquisa"})
        if (!c.tipo)
            c.tipo = tela->findChild<QComboBox*>(QLatin1String(n));
    c.pesquisar = tela->findChild<QAbstractButton*>(QStringLiteral("btnPesquisar"));
    return c;
}

} // namespace

// Every screen of the menu and every search dialog registered: Enter in a
// search dialog's text or kind clicks "Pesquisar"; in a registry screen, Enter
// in the search kind does; in a screen of its own search bar (the delivery
// protocol), Enter in its text or kind does. Each screen is shown on its own,
// as the menu would, and typed into with key events.
TEST_F(PasseioUso, EnterNasCaixasDePesquisaPesquisa)
{
    QStringList classes;
    for (const qv::core::EntradaMenu& e : qv::core::EntradasMenu()) {
        const QString classe = QString::fromUtf8(e.abre);
        if (e.abertura != qv::core::Abertura::Rotina && qv::core::TelaRegistrada(classe) && !classes.contains(classe))
            classes << classe;
    }
    for (const QString& classe : qv::core::TelasRegistradas())
        if (!classes.contains(classe))
            classes << classe;
    int verificadas = 0;
    QStringList semPesquisa;
    for (const QString& classe : classes) {
        SCOPED_TRACE(classe.toStdString());
        std::unique_ptr<QDialog> tela;
        qv::core::Protegido([&] {
            tela = qv::core::CriaTela(classe);
            if (const qv::core::EntradaMenu* e = [&]() -> const qv::core::EntradaMenu* {
                    for (const qv::core::EntradaMenu& m : qv::core::EntradasMenu())
                        if (classe == QLatin1String(m.abre))
                            return &m;
                    return nullptr;
                }();
                tela && e && e->campo)
                tela->setProperty(e->campo, e->valor);
            if (tela)
                tela->show();
        });
        if (!tela)
            continue;
        QApplication::processEvents();
        const CaixasPesquisa c = caixasPesquisa(tela.get());
        if (!c.pesquisar || !c.pesquisar->isVisible() || !c.pesquisar->isEnabled()
            || ((!c.texto || !c.texto->isVisible()) && (!c.tipo || !c.tipo->isVisible()))) {
            tela->reject();
            continue;
        }
        const bool dialogo = qobject_cast<TfrmPadraoPesquisa*>(tela.get()) != nullptr;
        // Enter in the text searches in a search dialog and in the protocol's bar;
        // elsewhere it moves on to the search kind.
        const bool textoPesquisa = dialogo || classe == QLatin1String("TfrmExaProtocolo");
        FechaOutrasJanelas fecha(tela.get());
        QSignalSpy cliques(c.pesquisar, &QAbstractButton::clicked);
        auto enter = [&](QWidget* caixa) {
            cliques.clear();
            caixas.clear();
            foca(caixa);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QApplication::processEvents();
            return int(cliques.count());
        };
        bool algum = false;
        if (c.tipo && c.tipo->isVisible() && c.tipo->isEnabled()) {
            EXPECT_EQ(enter(c.tipo), 1) << "Enter in the search kind of " << classe.toStdString();
            algum = true;
        }
        if (c.texto && c.texto->isVisible() && c.texto->isEnabled() && !c.texto->isReadOnly() && textoPesquisa) {
            EXPECT_EQ(enter(c.texto), 1) << "Enter in the search text of " << classe.toStdString();
            if (dialogo) {
                EXPECT_EQ(QApplication::focusWidget(), c.texto) << "the focus back in the search text";
            }
            algum = true;
        }
        if (algum)
            ++verificadas;
        else
            semPesquisa << classe;
        if (tela->isVisible())
            tela->reject();
        QApplication::processEvents();
    }
    // The registers and dialogs of risk and medicine among them.
    EXPECT_GE(verificadas, 20) << semPesquisa.join('|').toStdString();
    EXPECT_TRUE(erros.isEmpty()) << erros.join('|').toStdString();
}

// The delivery protocol and the audiometric report as a receptionist searches
// them: the text typed, Enter, the rows of the search in the grid.
TEST_F(PasseioUso, ProtocoloELaudoPesquisamComEnter)
{
    abreTela("dxbtnProtocoloEntrega", "frmExaProtocolo", [&](QWidget* tela) {
        auto* grade = acha<qv::ui::TDBGrid>(tela, "dbgProtocolo");
        qv::data::TClientDataSet* ds = grade->DataSource()->DataSet();
        EXPECT_FALSE(ds->Active());
        digita(acha<QLineEdit>(tela, "edtPesquisa"), QStringLiteral("Silva"));
        tecla(Qt::Key_Return);
        EXPECT_TRUE(ds->Active());
        EXPECT_EQ(ds->Params().ParamByName(QStringLiteral("FUNNOME")).AsString(), QStringLiteral("Silva"));
        foto(tela, QStringLiteral("protocolo_enter.png"));
        qobject_cast<qv::ui::TForm*>(tela)->Close();
    });
    abreTela("dxbtnGerenciarLaudoAudio", "frmLaudoAudiometricoCadastro", [&](QWidget* tela) {
        auto* empresas = acha<qv::ui::TDBGrid>(tela, "grdEmpresa");
        digita(acha<QLineEdit>(tela, "edtPesquisa"), QStringLiteral("Metal"));
        tecla(Qt::Key_Return); // to the search kind
        EXPECT_EQ(QApplication::focusWidget(), acha<QComboBox>(tela, "cbxTipoPesquisa"));
        tecla(Qt::Key_Return);
        ASSERT_TRUE(empresas->DataSource()->DataSet()->Active());
        EXPECT_GE(empresas->DataSource()->DataSet()->RecordCount(), 1);
        foto(tela, QStringLiteral("laudo_enter.png"));
        qobject_cast<qv::ui::TForm*>(tela)->Close();
    });
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// A machine whose language is English: the program's step at start-up gives
// the calendars Portuguese months and days and Qt's own file dialog its
// Portuguese buttons.
TEST_F(PasseioUso, CalendarioEDialogoDeArquivoEmPortugues)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const bool traduzido = qv::ui::InstalaIdiomaPortugues();
    EXPECT_TRUE(traduzido) << "Qt's translation not found in " << qv::ui::PastaTraducoesQt().toStdString();
    EXPECT_EQ(QLocale().name(), QStringLiteral("pt_BR"));

    abreTela("btnAgendamento", "frmGerenciamentoAtendimento", [&](QWidget* tela) {
        auto* calendario = acha<QCalendarWidget>(tela, "mcData");
        ASSERT_NE(calendario, nullptr);
        calendario->setCurrentPage(2026, 12);
        QApplication::processEvents();
        auto* mes = calendario->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        ASSERT_NE(mes, nullptr);
        EXPECT_EQ(mes->text(), QStringLiteral("dezembro"));
        auto* dias = calendario->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
        ASSERT_NE(dias, nullptr);
        QStringList cabecalho;
        for (int c = 0; c < dias->model()->columnCount(); ++c)
            cabecalho << dias->model()->data(dias->model()->index(0, c)).toString();
        EXPECT_TRUE(cabecalho.contains(QStringLiteral("seg."))) << cabecalho.join('|').toStdString();
        EXPECT_FALSE(cabecalho.contains(QStringLiteral("Mon"))) << cabecalho.join('|').toStdString();
        foto(calendario, QStringLiteral("calendario_portugues.png"));
        qobject_cast<qv::ui::TForm*>(tela)->Close();
    });

    abreTela("dxbtnClientes", "frmClienteCadastro", [&](QWidget* tela) {
        auto* novo = acha<qv::ui::TcxButton>(tela, "btnIncluir");
        QuandoModal(QStringLiteral("frmClienteInputCNPJ"), [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
        clica(novo);
        QStringList botoes;
        QString titulo;
        bool viu = false;
        QTimer espera;
        QObject::connect(&espera, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            espera.stop();
            viu = true;
            titulo = d->windowTitle();
            for (auto* b : d->findChildren<QPushButton*>())
                if (b->isVisible())
                    botoes << b->text().remove(QLatin1Char('&'));
            foto(d, QStringLiteral("dialogo_arquivo_portugues.png"));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        espera.start(20);
        clica(acha<QAbstractButton>(tela, "btnPesquisarLogo"));
        espera.stop();
        ASSERT_TRUE(viu);
        EXPECT_EQ(titulo, QStringLiteral("Logo da Empresa"));
        EXPECT_TRUE(botoes.contains(QStringLiteral("Abrir"))) << botoes.join('|').toStdString();
        EXPECT_TRUE(botoes.contains(QStringLiteral("Cancelar"))) << botoes.join('|').toStdString();
        EXPECT_FALSE(botoes.contains(QStringLiteral("Open"))) << botoes.join('|').toStdString();
        clica(acha<QAbstractButton>(tela, "btnCancelar"));
        clica(acha<QAbstractButton>(tela, "btnFechar"));
    });
}

// Typed work and Esc: the real question box, whose default button is "Não",
// answered with Enter: the screen stays with what was typed.
TEST_F(PasseioUso, EnterNaPerguntaDeDescartarMantemOTrabalho)
{
    qv::QtMessageSink caixaReal;
    const auto volta = qScopeGuard([&] { qv::setMessageSink(&caixas); });
    abreTela("btnVisEpc", "frmEpcCadastro", [&](QWidget* tela) {
        clica(acha<QAbstractButton>(tela, "btnIncluir"));
        auto* descricao = acha<QLineEdit>(tela, "edtEPCDESCRICAO");
        digita(descricao, QStringLiteral("Guarda-corpo"));
        QString pergunta, padrao;
        int vistas = 0;
        QTimer espera;
        QObject::connect(&espera, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            ++vistas;
            pergunta = box->text();
            padrao = box->defaultButton() ? box->defaultButton()->text() : QString();
            foto(box, QStringLiteral("pergunta_descartar.png"));
            QTest::keyClick(box, Qt::Key_Return);
        });
        espera.start(20);
        qv::setMessageSink(&caixaReal);
        tecla(Qt::Key_Escape);
        qv::setMessageSink(&caixas);
        espera.stop();
        EXPECT_EQ(vistas, 1);
        EXPECT_EQ(pergunta, QStringLiteral("Existem alterações que não foram gravadas. Deseja sair e descartá-las?"));
        EXPECT_EQ(padrao, QStringLiteral("Não"));
        ASSERT_TRUE(tela->isVisible()) << "Enter threw the typed work away";
        EXPECT_EQ(descricao->text(), QStringLiteral("Guarda-corpo"));
        clica(acha<QAbstractButton>(tela, "btnCancelar"));
        clica(acha<QAbstractButton>(tela, "btnFechar"));
    });
}

// Every feature the program calls by name while it is not in this version is
// named in words: never a class or routine name.
TEST(RecursosIndisponiveis, NomeadosEmPalavras)
{
    const struct {
        const char* nome;
        const char* texto;
    } casos[] = {
        {"TfrmReciboEmissao", "Recurso ainda não disponível nesta versão: Emissão de Recibos."},
        {"TfrmReciboEmissao.btnEmiteReciboClick", "Recurso ainda não disponível nesta versão: Emissão de Recibos."},
        {"ManterCAT", "Recurso ainda não disponível nesta versão: Comunicação de Acidente de Trabalho (CAT)."},
        {"TfrmAnaliseRiscoCadRisco.IncluirRisco",
            "Recurso ainda não disponível nesta versão: Inclusão de Risco no GHE."},
        {"TdmArqFinanceiro", "Recurso ainda não disponível nesta versão: Módulo Financeiro."},
        {"TfrmQualquerOutra", "Recurso ainda não disponível nesta versão."},
    };
    for (const auto& c : casos)
        EXPECT_EQ(qv::core::RecursoIndisponivel(QString::fromLatin1(c.nome)), QString::fromUtf8(c.texto)) << c.nome;
    // The routines one subsystem asks of another, and the screens called by name.
    for (const char* nome : {"AutenticaUsuarioMaster", "TfrmEmpMovMotivo", "PesquisaEmpresa", "PesquisaProfissionais",
             "TfrmFuncionarioCadastro.ExecutarImportacao", "TfrmFuncionarioCadastro.ImportarLocacao",
             "TImportacaoFuncionario.ImportarPlanilha.Exames", "TImportacaoCliente.ImportarPlanilha",
             "TImportacaoPrestador.ImportarPlanilha", "ConsultaCNPJ", "TfrmCnaeCadastro.CriarCNAE",
             "TfrmPostoTrabalhoManut.CriarPostoTrabalho", "PesquisaExame", "RelacionarProfissionalAssinatura",
             "TRichEditor.EditarTexto", "ImportaS1060", "TfrmVendedorClienteModal.ModalVendedorCliente",
             "TfrmPesqExame.PesquisarExame", "TfrmAtendimentoExterno", "ImprimirGuiaEncaminhamento", "GerarSenhaCodigo",
             "TfrmGeraASORapido.EmitirASOAtendimento", "ImprimirASO", "ImprimirASOGrafica", "PrepararImpressaoClinico",
             "ImprimirASOAgendamento", "ManterAfastamento", "TfrmAvaliacaoClinicaCadastro.Editar",
             "TfrmAvaliacaoPsicologicaCadastro.Editar", "TfrmAvaliacaoClinicaCadastro.Imprimir",
             "TfrmAvaliacaoPsicologicaCadastro.Imprimir", "TfrmFunExaDinamometrico", "ImprimirAudiometriaBranco",
             "AbreAnaliseRisco", "ConfEmpresa", "TfrmAnaliseRiscoCadRisco.EditarRisco", "TfrmAnaliseRiscoManut",
             "TfrmAnaliseRiscoAtivacao", "TfrmCopiaAnaliseRisco", "TfrmDlgRelGuia", "TfrmAteOrdemFila",
             "TfrmFunExaAudiometria", "TfrmFunExaAcuidade", "TfrmSetorPesquisa", "TfrmCargoPesquisa",
             "TfrmEmpExameManut", "TfrmEmpFaturamento", "TfrmEmpFaturamentoFixo", "TfrmAjusteFatFixo",
             "TfrmGrupoFaturamentoManut", "dmArqComercial.cdsCadClienteContato"}) {
        const QString texto = qv::core::RecursoIndisponivel(QString::fromLatin1(nome));
        EXPECT_FALSE(qv::core::NomeRecurso(QString::fromLatin1(nome)).isEmpty()) << nome;
        EXPECT_FALSE(texto.contains(QRegularExpression(QStringLiteral("\\b(Tfrm|Tdm|dmArq|cds)")))) << nome;
    }
}

// The company list as a receptionist reads it: every column's title whole and
// the CNPJ with its mask, the company found by its digits.
TEST_F(PasseioUso, ListaDeClientesComTitulosInteirosECnpjComMascara)
{
    abreTela("dxbtnClientes", "frmClienteCadastro", [&](QWidget* tela) {
        auto* tipo = acha<QComboBox>(tela, "cbxTipoPesquisa");
        tipo->setCurrentIndex(1);
        digita(acha<QLineEdit>(tela, "edtPesquisa"), QString());
        foca(tipo);
        tecla(Qt::Key_Return);
        auto* grade = acha<qv::ui::TDBGrid>(tela, "cxGridDados");
        qv::data::TClientDataSet* ds = grade->DataSource()->DataSet();
        ASSERT_TRUE(ds->Active());
        ASSERT_GE(ds->RecordCount(), 1);
        int linha = -1;
        for (int r = 0; r < grade->model()->rowCount(); ++r)
            if (grade->Valor(r, QStringLiteral("EMPCNPJ")).toString() == QLatin1String("11444777000161"))
                linha = r;
        ASSERT_GE(linha, 0);
        EXPECT_EQ(grade->Texto(linha, QStringLiteral("EMPCNPJ")), QStringLiteral("11.444.777/0001-61"));
        QHeaderView* h = grade->horizontalHeader();
        const QFontMetrics fm = h->fontMetrics();
        for (int c = 0; c < grade->ColumnCount(); ++c) {
            if (grade->isColumnHidden(c))
                continue;
            const QString titulo = grade->model()->headerData(c, Qt::Horizontal).toString();
            EXPECT_GE(grade->columnWidth(c), fm.horizontalAdvance(titulo) + 13) << titulo.toStdString();
        }
        for (int c = 0; c < grade->ColumnCount(); ++c) {
            if (grade->Column(c).FieldName == QLatin1String("EMPCNPJ")) {
                EXPECT_GE(grade->columnWidth(c),
                    grade->fontMetrics().horizontalAdvance(QStringLiteral("11.444.777/0001-61")));
            }
        }
        foto(tela, QStringLiteral("clientes_cnpj.png"));
        clica(acha<QAbstractButton>(tela, "btnFechar"));
    });
}
