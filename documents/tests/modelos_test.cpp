// The document-model editors and the document board as a user meets them:
// logged in through the login form, each screen opened from its menu entry,
// keys typed and buttons clicked; what the stand-in stored is read back. The
// laudo, PPRA and PCMSO editors: a new model with the data module's defaults,
// the blank name refused in the editor's kind of box, sections edited in the
// rich-text editor and stored in the field of their page, a page without a
// section, the closing question answered Yes and No, the option flags; the
// form file chosen, reloaded, edited in the report designer with keys and put
// back into the model (the file it came from untouched), then printed by the
// risk list's "Laudo"; a model copied and pasted through the stand-in; the
// attachments with their refusals, a failed upload undone and the image viewed.
// The board: the colours of each status and of the active analysis, the
// legend's filters, the comments page and the double click into the analysis.
#include "core/main/subsistema.h"
#include "core/testing/passeio.h"
#include "core/testing/previas.h"
#include "documents/modelos/modelos.h"
#include "documents/quadro/visualizardocumento.h"
#include "documents/richeditor.h"
#include "documents/subsistema.h"
#include "platform/data/dataset.h"
#include "platform/report/preview.h"
#include "platform/sys/desktop/desktop.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/pagecontrol.h"
#include "registry/subsistema.h"
#include "risk/subsistema.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace qvtest;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// A desktop that opens nothing and says what it was asked to open.
class DesktopMudo : public qv::sys::Desktop {
public:
    bool openDocument(const QString& caminho) override
    {
        abertos << caminho;
        return true;
    }
    bool startProgram(const QString&, const QStringList&, const QString&) override { return true; }
    QString defaultPrinterName() override { return {}; }
    QString pickFolder(const QString&, QWidget*) override { return {}; }
    QStringList abertos;
};

const QByteArray kFormulario = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                               "<TfrxReport>\n"
                               "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\">\n"
                               "<TfrxMasterData Name=\"MasterData1\" Top=\"20\" Height=\"40\" RowCount=\"1\">\n"
                               "<TfrxMemoView Name=\"Memo1\" Left=\"20\" Top=\"4\" Width=\"300\" Height=\"20\" "
                               "Text=\"Formulario do modelo editado\"/>\n"
                               "</TfrxMasterData>\n"
                               "</TfrxReportPage>\n"
                               "</TfrxReport>\n";

class Modelos : public PasseioPrograma, public CapturaPrevias {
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
    void Configura(qv::appserver::Config& c) override
    {
        PasseioPrograma::Configura(c);
        c.fileStoreDir = armazenamento.path();
        // A picture above this size is refused by the storage: the failed upload.
        c.maxStoredFileBytes = 200 * 1024;
    }
    void SetUp() override
    {
        ASSERT_TRUE(armazenamento.isValid() && arquivos.isValid());
        PasseioPrograma::SetUp();
        if (HasFatalFailure())
            return;
        desktop = std::make_unique<qv::sys::ScopedDesktop>(mudo);
        // The rich-text editor's and the designer's "save the changes?": Yes.
        escolhaAnterior = qv::ui::SetChoiceHandler([this](const qv::ui::DialogRequest& r) {
            salvarPerguntas << r.text;
            return qv::ui::Choice::Yes;
        });
        TfrmModeloDocumento::EscolheArquivo() = [this](QWidget*, const QString&, const QString& filtro) {
            filtros << filtro;
            return escolhas.isEmpty() ? QString() : escolhas.takeFirst();
        };
        TfrmModeloDocumento::EscolheDestino() = [this](QWidget*, const QString& sugerido) {
            sugestoes << sugerido;
            return destino;
        };
        CapturaDaJanela([this](int n) { return arquivos.filePath(QStringLiteral("previa%1.pdf").arg(n)); },
            [](qv::report::PreviewWindow&, const QString& pdf) {
                QProcess::execute(QStringLiteral("pdftoppm"),
                    {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"),
                        QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf,
                        qv::testing::outputDir(QStringLiteral("documents")) + QStringLiteral("/laudo_impresso")});
            });
    }
    void TearDown() override
    {
        LiberaPrevias();
        qv::ui::SetChoiceHandler(escolhaAnterior);
        desktop.reset();
        PasseioPrograma::TearDown();
    }
    void sql(const QString& comando, const QVariantList& valores = {})
    {
        std::lock_guard<std::recursive_mutex> trava(app->dbMutex());
        app->db().exec(comando, valores);
    }
    QString textos() const { return caixas.texts().join(QLatin1Char('|')); }
    static void foto(QWidget* w, const QString& nome)
    {
        w->grab().save(
            qv::testing::outputDir(QStringLiteral("documents")) + QLatin1Char('/') + nome + QStringLiteral(".png"));
    }
    // The page of the editor's page control, chosen by a click on its tab.
    static void pagina(QWidget* tela, const char* pc, const char* nome)
    {
        auto* p = acha<qv::ui::TPageControl>(tela, pc);
        auto* ts = acha<qv::ui::TTabSheet>(tela, nome);
        ASSERT_TRUE(p && ts);
        QTabBar* bar = p->TabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(ts->PageIndex()).center());
        ASSERT_EQ(p->ActivePage(), ts) << nome;
    }
    // "Editar" on the active page: the rich-text editor gets the text typed and
    // is closed (its save question answered Yes by default).
    void editaSecao(QWidget* tela, const QString& texto, QString* havia = nullptr)
    {
        bool abriu = false;
        QuandoModal(QStringLiteral("frmRibbonRichEditMain"), [&](QWidget* w) {
            abriu = true;
            auto* e = static_cast<qv::documents::TfrmRibbonRichEditMain*>(w);
            if (havia)
                *havia = e->Editor()->toPlainText();
            if (!texto.isEmpty()) {
                QTextCursor c = e->Editor()->textCursor();
                c.movePosition(QTextCursor::End);
                e->Editor()->setTextCursor(c);
                foca(e->Editor());
                QTest::keyClicks(e->Editor(), texto);
            }
            e->close();
        });
        clica(acha<QAbstractButton>(tela, "btnAltTexto"));
        EXPECT_TRUE(abriu);
    }
    // A JPEG of that size, of noise (large) or flat (small).
    QString jpeg(const QString& nome, int lado, bool ruido)
    {
        QImage img(lado, lado, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        if (ruido)
            for (int y = 0; y < lado; ++y)
                for (int x = 0; x < lado; ++x)
                    img.setPixel(x, y, QRandomGenerator::global()->generate());
        const QString caminho = arquivos.filePath(nome);
        EXPECT_TRUE(img.save(caminho, "JPG", 95));
        return caminho;
    }
    QString arquivo(const QString& nome, const QByteArray& conteudo)
    {
        const QString caminho = arquivos.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return caminho;
    }
    static QByteArray le(const QString& caminho)
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool marcado(QWidget* tela, const QString& nome)
    {
        auto* c = acha<QCheckBox>(tela, nome);
        return c && c->isChecked();
    }

    QTemporaryDir armazenamento, arquivos;
    DesktopMudo mudo;
    std::unique_ptr<qv::sys::ScopedDesktop> desktop;
    QStringList escolhas, filtros, sugestoes, salvarPerguntas;
    qv::ui::ChoiceHandler escolhaAnterior;
    QString destino;
};

} // namespace

// A new laudo model: the defaults, the blank name told in an error box, a section
// edited and stored in its field, a page without a section, a flag; the closing
// question answered Yes (saved) and No (the change dropped).
TEST_F(Modelos, LaudoNovoSecoesOpcoesEFechamento)
{
    abreTela("dxbtnModeloLaudos", "frmModeloLaudo", [&](QWidget* tela) {
        EXPECT_EQ(tela->windowTitle(), QStringLiteral("Configuração de Modelo de Laudo"));
        EXPECT_FALSE(acha<QWidget>(tela, "btnGravar")->isVisible());
        EXPECT_EQ(acha<QLineEdit>(tela, "edtMODNOME")->text(), QStringLiteral("Laudo Padrão - Demonstração"));
        foto(tela, QStringLiteral("laudo_introducao"));
        clica(acha<QAbstractButton>(tela, "btnIncModelo"));
        EXPECT_TRUE(acha<QWidget>(tela, "btnGravar")->isVisible());
        EXPECT_FALSE(acha<QWidget>(tela, "btnSair")->isVisible());
        EXPECT_FALSE(acha<QWidget>(tela, "btnProximo")->isVisible());
        pagina(tela, "pcModelo", "tsOpcoes");
        for (const char* c : {"chkMODGERARRISFISICOAUSENTE", "chkMODGERARRISQUIMICOAUSENTE",
                 "chkMODGERARRISBIOLOGICOAUSENTE", "chkMODGERARRISERGONOMICOAUSENTE", "chkMODGERARRISACIDENTEAUSENTE"})
            EXPECT_TRUE(marcado(tela, c)) << c;
        EXPECT_FALSE(marcado(tela, "chkMODEXIBEASSINATURAPROFISSIONAL"));
        foto(tela, QStringLiteral("laudo_configuracoes"));

        // A blank name: the error box, the focus on the name.
        caixas.clear();
        digita(acha<QLineEdit>(tela, "edtMODNOME"), QStringLiteral("   "));
        clica(acha<QAbstractButton>(tela, "btnGravar"));
        ASSERT_EQ(caixas.count(), 1);
        EXPECT_EQ(caixas.last().text, QStringLiteral("Nome de Modelo Inválido"));
        EXPECT_EQ(caixas.last().caption, QStringLiteral("Atenção"));
        EXPECT_EQ(caixas.last().icon, qv::MessageIcon::Error);
        EXPECT_EQ(tela->focusWidget(), acha<QWidget>(tela, "edtMODNOME"));

        digita(acha<QLineEdit>(tela, "edtMODNOME"), QStringLiteral("Laudo da Caldeiraria"));
        tab();
        clica(acha<QCheckBox>(tela, "chkMODEPINOMECOMERCIAL"));
        pagina(tela, "pcModelo", "tsMODEQUIPAMENTO");
        editaSecao(tela, QStringLiteral("Decibelimetro calibrado"));
        clica(acha<QAbstractButton>(tela, "btnGravar"));
        EXPECT_FALSE(acha<QWidget>(tela, "btnGravar")->isVisible());
        EXPECT_TRUE(acha<QWidget>(tela, "btnSair")->isVisible());
        foto(tela, QStringLiteral("laudo_equipamentos"));
        clica(acha<QAbstractButton>(tela, "btnSair"));
    });
    const QString novo = QStringLiteral("SELECT %1 FROM MODELOLAUDO WHERE MODNOME = 'Laudo da Caldeiraria'");
    EXPECT_EQ(banco(novo.arg(QStringLiteral("COUNT(*)"))).toInt(), 1);
    EXPECT_GT(banco(novo.arg(QStringLiteral("MODCODIGO"))).toInt(), 1);
    EXPECT_EQ(banco(novo.arg(QStringLiteral("NUCCODIGO"))).toInt(), 1);
    EXPECT_TRUE(banco(novo.arg(QStringLiteral("MODEQUIPAMENTO"))).toString().contains(QStringLiteral("Decibelimetro")));
    EXPECT_TRUE(banco(novo.arg(QStringLiteral("MODINTRODUCAO"))).isNull());
    EXPECT_EQ(banco(novo.arg(QStringLiteral("MODGERARRISQUIMICOAUSENTE"))).toInt(), 1);
    EXPECT_EQ(banco(novo.arg(QStringLiteral("MODEPINOMECOMERCIAL"))).toInt(), 1);
    EXPECT_EQ(banco(novo.arg(QStringLiteral("MODEXIBEASSINATURAPROFISSIONAL"))).toInt(), 0);

    // The demo model: a page without a section opens the editor empty and
    // stores nothing; a section edited and the close answered Yes is saved.
    abreTela("dxbtnModeloLaudos", "frmModeloLaudo", [&](QWidget* tela) {
        pagina(tela, "pcModelo", "tsOpcoes");
        QString havia = QStringLiteral("?");
        editaSecao(tela, QString(), &havia);
        EXPECT_TRUE(havia.trimmed().isEmpty()) << havia.toStdString();
        pagina(tela, "pcModelo", "tsMODTERMOFECHAMENTO");
        editaSecao(tela, QStringLiteral("Encerramento do laudo"));
        caixas.clear();
        caixas.answer(qv::Yes);
        clica(acha<QAbstractButton>(tela, "btnSair"));
        EXPECT_EQ(textos(), QStringLiteral("Existem registros que não estão gravados, deseja grava-los?"));
    });
    EXPECT_TRUE(banco("SELECT MODTERMOFECHAMENTO FROM MODELOLAUDO WHERE MODCODIGO = 1")
                    .toString()
                    .contains(QStringLiteral("Encerramento do laudo")));

    // No: the change is dropped.
    abreTela("dxbtnModeloLaudos", "frmModeloLaudo", [&](QWidget* tela) {
        EXPECT_TRUE(acha<QTextEdit>(tela, "rchMODTERMOFECHAMENTO")->toPlainText().contains("Encerramento do laudo"));
        pagina(tela, "pcModelo", "tsMODDADOCOMPLEMENTAR");
        editaSecao(tela, QStringLiteral("Descartado"));
        caixas.clear();
        caixas.answer(qv::No);
        foca(acha<QWidget>(tela, "edtMODNOME"));
        tecla(Qt::Key_Escape);
        EXPECT_EQ(textos(), QStringLiteral("Existem registros que não estão gravados, deseja grava-los?"));
        EXPECT_FALSE(tela->isVisible());
    });
    EXPECT_TRUE(banco("SELECT MODDADOCOMPLEMENTAR FROM MODELOLAUDO WHERE MODCODIGO = 1").isNull());
}

// The form file: a missing file refused, the file chosen and reloaded, edited
// in the report designer with keys (one object moved, saved), put back into the
// model with a copy where the user picked it; the chosen file is left as it
// was; the risk list's "Laudo" then prints the edited form.
TEST_F(Modelos, LaudoFormularioEditadoNoDesignerEImpresso)
{
    const QString escolhido = arquivo(QStringLiteral("InsalubPericulo.fr3"), kFormulario);
    const QString copia = arquivos.filePath(QStringLiteral("copia/Laudo editado.fr3"));
    QDir().mkpath(QFileInfo(copia).path());
    abreTela("dxbtnModeloLaudos", "frmModeloLaudo", [&](QWidget* tela) {
        // The demo model names a file no machine here has.
        caixas.clear();
        clica(acha<QAbstractButton>(tela, "btnAltRecarregarArquivo"));
        EXPECT_EQ(textos(), QStringLiteral("Arquivo informado não existente. Selecione o arquivo novamente!"));

        escolhas << escolhido;
        clica(acha<QAbstractButton>(tela, "btnAltSelecionarArquivo"));
        EXPECT_EQ(filtros.value(0), QStringLiteral("Arquivo Fast Report (*.fr3);;Todos os Arquivos (*.*)"));
        EXPECT_EQ(acha<QLineEdit>(tela, "edtMODCAMINHO")->text(), escolhido);
        // Changed on disk and reloaded.
        QByteArray mudado = kFormulario;
        mudado.replace("Formulario do modelo editado", "Formulario do modelo recarregado");
        arquivo(QStringLiteral("InsalubPericulo.fr3"), mudado);
        caixas.clear();
        clica(acha<QAbstractButton>(tela, "btnAltRecarregarArquivo"));
        EXPECT_EQ(caixas.count(), 0) << textos().toStdString();

        // The designer: the first object selected with Tab, moved one grid step
        // right, saved with Ctrl+S, closed.
        bool desenhou = false;
        QuandoModal(QStringLiteral("frmDesignerRelatorio"), [&](QWidget* d) {
            desenhou = true;
            QWidget* folha = d->findChild<QWidget*>(QStringLiteral("pnlPagina"));
            ASSERT_NE(folha, nullptr);
            foca(folha);
            QTest::keyClick(folha, Qt::Key_Tab);
            QTest::keyClick(folha, Qt::Key_Right);
            QTest::keyClick(folha, Qt::Key_S, Qt::ControlModifier);
            foto(d, QStringLiteral("laudo_designer"));
            d->close();
        });
        destino = copia;
        caixas.clear();
        clica(acha<QAbstractButton>(tela, "btnAltEditarFormulario"));
        EXPECT_TRUE(desenhou);
        EXPECT_TRUE(textos().contains(QStringLiteral("Deseja substituir o formulário atual pelo alterado ?")))
            << textos().toStdString();
        EXPECT_EQ(sugestoes.value(0), QStringLiteral("InsalubPericulo.fr3"));
        EXPECT_EQ(QDir::fromNativeSeparators(acha<QLineEdit>(tela, "edtMODCAMINHO")->text()), copia);
        caixas.answer(qv::Yes);
        clica(acha<QAbstractButton>(tela, "btnSair"));
    });
    // The chosen file is as the user left it; the model and the copy hold the edit.
    QByteArray recarregado = kFormulario;
    recarregado.replace("Formulario do modelo editado", "Formulario do modelo recarregado");
    EXPECT_EQ(le(escolhido), recarregado);
    const QByteArray guardado = banco("SELECT MODFORMULARIO FROM MODELOLAUDO WHERE MODCODIGO = 1").toByteArray();
    EXPECT_TRUE(guardado.contains("Formulario do modelo recarregado")) << guardado.constData();
    EXPECT_TRUE(guardado.contains("Left=\"24\"")) << guardado.constData();
    EXPECT_EQ(le(copia), guardado);
    EXPECT_EQ(
        QDir::fromNativeSeparators(banco("SELECT MODCAMINHO FROM MODELOLAUDO WHERE MODCODIGO = 1").toString()), copia);

    // The risk list prints the analysis's laudo with the model's form.
    sql(QStringLiteral("UPDATE ANALISERISCO SET ANALAUDO = 1, MODCODIGOLAUDO = 1 WHERE ANACODIGO = 1"));
    abreTela("dxbtnAnaliseRisco", "frmAnaliseRiscoCadastro", [&](QWidget* t) {
        digita(acha<QLineEdit>(t, "edtPesquisa"), QStringLiteral("1"));
        auto* tipo = acha<QComboBox>(t, "cbxTipoPesquisa");
        tipo->setCurrentIndex(0);
        foca(tipo);
        QTest::keyClick(tipo, Qt::Key_Return);
        caixas.clear();
        auto* laudo = t->findChild<QAction*>(QStringLiteral("Laudo1"));
        ASSERT_NE(laudo, nullptr);
        laudo->trigger();
        QApplication::processEvents();
        clica(acha<QAbstractButton>(t, "btnSair"));
    });
    EXPECT_GE(previas, 1) << textos().toStdString();
    EXPECT_TRUE(textoPrevia.contains(QStringLiteral("Formulario do modelo recarregado"))) << textoPrevia.toStdString();
}

// Copy and paste: nothing copied, then the copy made by the stand-in and the
// list on it, then a copied model gone from the server: its message.
TEST_F(Modelos, LaudoCopiarEColar)
{
    abreTela("dxbtnModeloLaudos", "frmModeloLaudo", [&](QWidget* tela) {
        caixas.clear();
        clica(acha<QAbstractButton>(tela, "btnOpeColarModelo"));
        EXPECT_EQ(textos(), QStringLiteral("Copie um Modelo de Laudo antes de colar !"));
        clica(acha<QAbstractButton>(tela, "btnOpeCopiarModelo"));
        caixas.clear();
        clica(acha<QAbstractButton>(tela, "btnOpeColarModelo"));
        ASSERT_EQ(caixas.count(), 2) << textos().toStdString();
        EXPECT_TRUE(caixas.texts().value(0).startsWith(QStringLiteral("Confirme se todos os campos")));
        EXPECT_TRUE(caixas.texts().value(1).startsWith(QStringLiteral("Modelo copiado com sucesso!")))
            << textos().toStdString();
        EXPECT_EQ(acha<QLineEdit>(tela, "edtMODNOME")->text(), QStringLiteral("Laudo Padrão - Demonstração (Cópia)"));
        // A second paste copies the same model again.
        caixas.clear();
        clica(acha<QAbstractButton>(tela, "btnOpeColarModelo"));
        EXPECT_EQ(
            banco("SELECT COUNT(*) FROM MODELOLAUDO WHERE MODNOME = 'Laudo Padrão - Demonstração (Cópia)'").toInt(), 2);
        sql(QStringLiteral("DELETE FROM MODELOLAUDO WHERE MODCODIGO = 1"));
        caixas.clear();
        clica(acha<QAbstractButton>(tela, "btnOpeColarModelo"));
        EXPECT_EQ(caixas.texts().value(1), QStringLiteral("Modelo de Laudo não encontrado. Copie o modelo novamente."));
        clica(acha<QAbstractButton>(tela, "btnSair"));
    });
    EXPECT_EQ(banco("SELECT COUNT(*) FROM MODELOLAUDO WHERE NUCCODIGO = 1").toInt(), 2);
}

// A new PPRA model: its defaults, the error box, a section of its own page, the
// flags and the employees' identification, then the attachments: the model
// saved first, order 0 and no file refused, one stored with its image, a
// failed upload undone, the image viewed, one deleted.
TEST_F(Modelos, PPRANovoComAnexos)
{
    const QString pequena = jpeg(QStringLiteral("mapa.jpg"), 64, false);
    const QString grande = jpeg(QStringLiteral("grande.jpg"), 700, true);
    ASSERT_GT(QFileInfo(grande).size(), 200 * 1024);
    abreTela("dxbtnModeloPPRA", "frmModeloPPRA", [&](QWidget* tela) {
        EXPECT_EQ(tela->windowTitle(), QStringLiteral("Configurações de Modelos de PPRA"));
        clica(acha<QAbstractButton>(tela, "btnIncModelo"));
        pagina(tela, "pcModelo", "tsOpcoes");
        EXPECT_TRUE(marcado(tela, "chkMODGERARRISACIDENTEAUSENTE"));
        EXPECT_FALSE(marcado(tela, "chkMODEPINOMECOMERCIAL"));
        caixas.clear();
        clica(acha<QAbstractButton>(tela, "btnGravar"));
        EXPECT_EQ(caixas.last().icon, qv::MessageIcon::Error);
        EXPECT_EQ(caixas.last().text, QStringLiteral("Nome de Modelo Inválido"));
        digita(acha<QLineEdit>(tela, "edtMODNOME"), QStringLiteral("PPRA Metalurgica"));
        clica(acha<QCheckBox>(tela, "chkMODCONCLUSAO"));
        digita(acha<QLineEdit>(tela, "edtMODIDENFUNCIONARIO"), QStringLiteral("Matricula"));
        tab();
        foto(tela, QStringLiteral("ppra_configuracoes"));
        pagina(tela, "pcModelo", "tsMODDESENVPPRA");
        editaSecao(tela, QStringLiteral("Etapas do programa"));

        // The attachments: the model is saved first.
        pagina(tela, "pcModelo", "tsAnexos");
        bool abriu = false;
        QString pergunta;
        QuandoModal(QStringLiteral("frmModeloAnexoManut"), [&](QWidget* d) {
            abriu = true;
            pergunta = caixas.texts().value(0);
            digita(acha<QLineEdit>(d, "edtANEDESCRICAO"), QStringLiteral("Mapa de riscos"));
            // The order cannot go below 1.
            auto* ordem = acha<QSpinBox>(d, "edtANEORDEM");
            digita(ordem, QStringLiteral("0"));
            tab();
            EXPECT_EQ(ordem->value(), 1);
            digita(ordem, QStringLiteral("2"));
            tab();
            caixas.clear();
            clica(acha<QAbstractButton>(d, "btnGravar"));
            EXPECT_EQ(textos(), QStringLiteral("Selecione um arquivo para gravar. Verifique"));
            escolhas << pequena;
            clica(acha<QAbstractButton>(d, "btnSelecionarArquivo"));
            EXPECT_EQ(acha<QLabel>(d, "lblArquivo")->text(), QStringLiteral("mapa.jpg"));
            foto(d, QStringLiteral("ppra_anexo"));
            caixas.clear();
            clica(acha<QAbstractButton>(d, "btnGravar"));
            EXPECT_FALSE(d->isVisible()) << textos().toStdString();
            if (d->isVisible())
                static_cast<QDialog*>(d)->reject();
        });
        caixas.clear();
        clica(acha<QAbstractButton>(tela, "btnIncAnexo"));
        EXPECT_TRUE(abriu);
        EXPECT_TRUE(pergunta.startsWith(QStringLiteral("Antes de incluir o ANEXO"))) << pergunta.toStdString();
        EXPECT_EQ(filtros.last(), QStringLiteral("Arquivos de Imagem JPEG (*.jpg *.jpeg)"));
        const int modelo = banco("SELECT MODCODIGO FROM MODELOPPRA WHERE MODNOME = 'PPRA Metalurgica'").toInt();
        ASSERT_GT(modelo, 1);
        const QVariant anexo = banco("SELECT ANECODIGO FROM MODELOANEXO WHERE MODCODIGO = ? AND ANETIPO = 3", {modelo});
        ASSERT_FALSE(anexo.isNull());
        EXPECT_EQ(banco("SELECT ANEORDEM FROM MODELOANEXO WHERE ANECODIGO = ?", {anexo}).toInt(), 2);
        EXPECT_EQ(banco("SELECT ARQNOME FROM NUCARQUIVO WHERE ARQTABELA = 'TECMODELOANEXO' AND ARQCHAVE1 = ?", {anexo})
                      .toString(),
            QStringLiteral("mapa.jpg"));
        EXPECT_EQ(acha<qv::ui::TDBGrid>(tela, "grdAnexos")->model()->rowCount(), 1);
        foto(tela, QStringLiteral("ppra_anexos"));

        // A picture the storage refuses: the attachment is undone.
        QuandoModal(QStringLiteral("frmModeloAnexoManut"), [&](QWidget* d) {
            digita(acha<QAbstractSpinBox>(d, "edtANEORDEM"), QStringLiteral("3"));
            digita(acha<QLineEdit>(d, "edtANEDESCRICAO"), QStringLiteral("Planta grande"));
            escolhas << grande;
            clica(acha<QAbstractButton>(d, "btnSelecionarArquivo"));
            caixas.clear();
            clica(acha<QAbstractButton>(d, "btnGravar"));
            if (d->isVisible()) {
                ADD_FAILURE() << "the attachment stayed open: " << textos().toStdString();
                static_cast<QDialog*>(d)->reject();
            }
        });
        clica(acha<QAbstractButton>(tela, "btnIncAnexo"));
        EXPECT_TRUE(
            textos().contains(QStringLiteral("Ocorreu um erro ao armazenar o arquivo o processo será desfeito !")))
            << textos().toStdString();
        EXPECT_EQ(banco("SELECT COUNT(*) FROM MODELOANEXO WHERE MODCODIGO = ? AND ANETIPO = 3", {modelo}).toInt(), 1);
        EXPECT_EQ(acha<qv::ui::TDBGrid>(tela, "grdAnexos")->model()->rowCount(), 1);

        // Viewing: the image comes back from storage and is opened.
        clica(acha<QAbstractButton>(tela, "btnVisAnexo"));
        ASSERT_EQ(mudo.abertos.size(), 1) << textos().toStdString();
        EXPECT_EQ(le(mudo.abertos.first()), le(pequena));

        // Editing with no attachment selected cannot happen here; deleting asks first.
        caixas.clear();
        caixas.answer(qv::Yes);
        clica(acha<QAbstractButton>(tela, "btnExcAnexo"));
        EXPECT_EQ(textos(), QStringLiteral("Confirma a exclusão do Anexo ?"));
        EXPECT_EQ(banco("SELECT COUNT(*) FROM MODELOANEXO WHERE MODCODIGO = ? AND ANETIPO = 3", {modelo}).toInt(), 0);
        caixas.clear();
        clica(acha<QAbstractButton>(tela, "btnExcAnexo"));
        clica(acha<QAbstractButton>(tela, "btnAltAnexo"));
        EXPECT_EQ(textos(), QStringLiteral("Selecione um anexo para editar"));
        caixas.answer(qv::Yes);
        clica(acha<QAbstractButton>(tela, "btnSair"));
    });
    const QString novo = QStringLiteral("SELECT %1 FROM MODELOPPRA WHERE MODNOME = 'PPRA Metalurgica'");
    EXPECT_TRUE(banco(novo.arg(QStringLiteral("MODDESENVPPRA"))).toString().contains(QStringLiteral("Etapas")));
    EXPECT_EQ(banco(novo.arg(QStringLiteral("MODCONCLUSAO"))).toInt(), 1);
    EXPECT_EQ(banco(novo.arg(QStringLiteral("MODEPINOMECOMERCIAL"))).toInt(), 0);
    EXPECT_EQ(banco(novo.arg(QStringLiteral("MODIDENFUNCIONARIO"))).toString(), QStringLiteral("Matricula"));
}

// The PCMSO editor: an information box for the blank name, a section of its
// own page, a flag, an attachment kept by the data module's list; the PPRA's
// "Editar Formulário" without a form answers as the others do.
TEST_F(Modelos, PCMSOEFormularioSemArquivo)
{
    const QString pequena = jpeg(QStringLiteral("maleta.jpg"), 48, false);
    abreTela("dxbtnModeloPCMSO", "frmModeloPCMSO", [&](QWidget* tela) {
        EXPECT_EQ(tela->windowTitle(), QStringLiteral("Configurações de Modelos de PCMSO"));
        foto(tela, QStringLiteral("pcmso_objetivo"));
        clica(acha<QAbstractButton>(tela, "btnIncModelo"));
        caixas.clear();
        clica(acha<QAbstractButton>(tela, "btnGravar"));
        ASSERT_EQ(caixas.count(), 1);
        EXPECT_EQ(caixas.last().icon, qv::MessageIcon::Information);
        EXPECT_EQ(caixas.last().text, QStringLiteral("Nome de Modelo Inválido"));
        digita(acha<QLineEdit>(tela, "edtMODNOME"), QStringLiteral("PCMSO Hospital"));
        pagina(tela, "pcModelo", "tsMODSOBRERELANUAL");
        editaSecao(tela, QStringLiteral("Relatorio anual do programa"));
        pagina(tela, "pcModelo", "tsOpcoes");
        clica(acha<QCheckBox>(tela, "chkMODFLPREPARO"));
        clica(acha<QCheckBox>(tela, "chkMODEXIBECIPA"));
        foto(tela, QStringLiteral("pcmso_opcoes"));
        caixas.clear();
        clica(acha<QAbstractButton>(tela, "btnAltEditarFormulario"));
        EXPECT_EQ(textos(), QStringLiteral("Nenhum formulário selecionado. Verifique!"));
        clica(acha<QAbstractButton>(tela, "btnGravar"));
        pagina(tela, "pcModelo", "tsAnexos");
        QuandoModal(QStringLiteral("frmModeloAnexoManut"), [&](QWidget* d) {
            digita(acha<QAbstractSpinBox>(d, "edtANEORDEM"), QStringLiteral("1"));
            digita(acha<QLineEdit>(d, "edtANEDESCRICAO"), QStringLiteral("Maleta"));
            escolhas << pequena;
            clica(acha<QAbstractButton>(d, "btnSelecionarArquivo"));
            clica(acha<QAbstractButton>(d, "btnGravar"));
        });
        clica(acha<QAbstractButton>(tela, "btnIncAnexo"));
        EXPECT_EQ(acha<qv::ui::TDBGrid>(tela, "grdAnexos")->model()->rowCount(), 1);
        foto(tela, QStringLiteral("pcmso_anexos"));
        clica(acha<QAbstractButton>(tela, "btnSair"));
    });
    const QString novo = QStringLiteral("SELECT %1 FROM MODELOPCMSO WHERE MODNOME = 'PCMSO Hospital'");
    EXPECT_TRUE(banco(novo.arg(QStringLiteral("MODSOBRERELANUAL"))).toString().contains(QStringLiteral("anual")));
    EXPECT_EQ(banco(novo.arg(QStringLiteral("MODFLPREPARO"))).toInt(), 1);
    EXPECT_EQ(banco(novo.arg(QStringLiteral("MODEXIBECIPA"))).toInt(), 1);
    EXPECT_EQ(
        banco("SELECT COUNT(*) FROM MODELOANEXO WHERE ANETIPO = 2 AND MODCODIGO = (" + novo.arg("MODCODIGO") + ")")
            .toInt(),
        1);

    // The PPRA's demo model has no form of its own.
    sql(QStringLiteral("UPDATE MODELOPPRA SET MODCAMINHO = NULL WHERE MODCODIGO = 1"));
    abreTela("dxbtnModeloPPRA", "frmModeloPPRA", [&](QWidget* tela) {
        caixas.clear();
        clica(acha<QAbstractButton>(tela, "btnAltEditarFormulario"));
        EXPECT_EQ(textos(), QStringLiteral("Nenhum formulário selecionado. Verifique!"));
        EXPECT_EQ(tela->focusWidget(), acha<QWidget>(tela, "btnAltSelecionarArquivo"));
        clica(acha<QAbstractButton>(tela, "btnSair"));
    });
}

// The board: each status's colours and the active analysis's, the legend's
// filters, the comments page, the double click into the analysis list.
TEST_F(Modelos, QuadroDeDocumentos)
{
    // Five more analyses of the demo company, one per status; 21505 the active one in status 2.
    // The demo analyses archived and none active.
    sql(QStringLiteral("UPDATE ANALISERISCO SET ANAATIVA = 0, ANASTATUS = 5"));
    for (int s = 1; s <= 5; ++s) {
        sql(QStringLiteral("CREATE TEMP TABLE copia AS SELECT * FROM ANALISERISCO WHERE ANACODIGO = 1"));
        sql(QStringLiteral("UPDATE copia SET ANACODIGO = ?, ANASTATUS = ?, ANAATIVA = ?, ANARAZAOSOCIAL = ?"),
            {21500 + s, s == 5 ? 2 : s, s == 5 ? 1 : 0, QStringLiteral("Análise %1").arg(s)});
        sql(QStringLiteral("INSERT INTO ANALISERISCO SELECT * FROM copia"));
        sql(QStringLiteral("DROP TABLE copia"));
    }
    sql(QStringLiteral("INSERT INTO ARSTATUS (STACONTROLE, ANACODIGO, USUCODIGO, STAACAO, STADATAHORA, STACOMENTARIO) "
                       "VALUES (21500, 21503, 1, 'Comentário', '2026-03-02T10:15:00', "
                       "'Conferir as medições do setor de solda')"));
    abreTela("dxbtnDocumentos", "frmVisualizarDocumento", [&](QWidget* tela) {
        auto* f = static_cast<TfrmVisualizarDocumento*>(tela);
        auto* g = f->dbgVisualizaDocumentos;
        auto cor = [&](int anaCodigo, int role) {
            for (int r = 0; r < g->model()->rowCount(); ++r)
                if (g->Valor(r, QStringLiteral("ANACODIGO")).toInt() == anaCodigo)
                    return g->model()->data(g->model()->index(r, 0), role).value<QColor>();
            ADD_FAILURE() << "no analysis " << anaCodigo;
            return QColor();
        };
        EXPECT_EQ(cor(21501, Qt::BackgroundRole), QColor(0, 64, 0));
        EXPECT_EQ(cor(21501, Qt::ForegroundRole), QColor(Qt::white));
        EXPECT_EQ(cor(21502, Qt::BackgroundRole), QColor(0, 64, 128));
        EXPECT_EQ(cor(21503, Qt::BackgroundRole), QColor(212, 212, 212));
        EXPECT_EQ(cor(21503, Qt::ForegroundRole), QColor(Qt::black));
        EXPECT_EQ(cor(21504, Qt::BackgroundRole), QColor(0, 0, 255));
        EXPECT_FALSE(cor(1, Qt::BackgroundRole).isValid());
        // Active in status 2: light yellow, black, not dark blue.
        EXPECT_EQ(cor(21505, Qt::BackgroundRole), QColor(255, 255, 149));
        EXPECT_EQ(cor(21505, Qt::ForegroundRole), QColor(Qt::black));
        EXPECT_EQ(f->pnlArquivado->palette().color(QPalette::Window), QColor(207, 48, 48));
        foto(tela, QStringLiteral("quadro_documentos"));

        const int todas = g->model()->rowCount();
        QTest::mouseClick(f->pnlConferencia, Qt::LeftButton);
        EXPECT_EQ(g->model()->rowCount(), 1);
        EXPECT_EQ(g->Valor(0, QStringLiteral("ANACODIGO")).toInt(), 21503);
        // The comments of the row's analysis.
        pagina(tela, "pcDocumentos", "tsComentario");
        ASSERT_EQ(f->Comentarios.size(), 1);
        EXPECT_EQ(acha<QLabel>(f->Comentarios.first(), "lblDataHora")->text(), QStringLiteral("02/03/2026 10:15:00"));
        EXPECT_EQ(acha<QPlainTextEdit>(f->Comentarios.first(), "mmoComentario")->toPlainText(),
            QStringLiteral("Conferir as medições do setor de solda"));
        EXPECT_TRUE(acha<QPlainTextEdit>(f->Comentarios.first(), "mmoComentario")->isReadOnly());
        EXPECT_TRUE(f->Comentarios.first()->isVisible());
        foto(tela, QStringLiteral("quadro_comentarios"));
        pagina(tela, "pcDocumentos", "tsAnalises");
        // "Arquivado", then "Análise Ativa": the active ones of every status.
        QTest::mouseClick(f->pnlArquivado, Qt::LeftButton);
        EXPECT_EQ(g->model()->rowCount(), todas - 5);
        EXPECT_EQ(g->Valor(0, QStringLiteral("ANACODIGO")).toInt() < 21500, true);
        QTest::mouseClick(f->pnlAnaliseAtiva, Qt::LeftButton);
        ASSERT_EQ(g->model()->rowCount(), 1);
        EXPECT_EQ(g->Valor(0, QStringLiteral("ANACODIGO")).toInt(), 21505);
        EXPECT_LT(1, todas);

        // The double click opens the analysis list on the row's analysis.
        QString empresa, analise;
        bool abriu = false;
        QuandoModal(QStringLiteral("frmAnaliseRiscoCadastro"), [&](QWidget* r) {
            abriu = true;
            auto* lista = acha<qv::ui::TDBGrid>(r, "dbgAnaliseRisco");
            if (lista && lista->DataSet())
                analise = lista->DataSet()->FieldByName(QStringLiteral("ANACODIGO"))->AsString();
            clica(acha<QAbstractButton>(r, "btnSair"));
        });
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, 0)).center());
        EXPECT_TRUE(espera([&] { return abriu; }));
        EXPECT_EQ(analise, QStringLiteral("21505"));
        tecla(Qt::Key_Escape);
    });
}
