// "Nota Fiscal Eletrônica" as its users meet it, logged in through the login
// form, against the application server's stand-in and the municipal NFS-e
// service's stand-in started here, the demo núcleo's fiscal record pointing at
// an A1 certificate made at test time and at folders of the test: the period
// typed and searched, the four colours and their legend, "Selecionar Todos"
// following the grid's own filter, "Editar RPS" with and without a note, the
// send of the marked RPS on the worker (progress, summary, a series of another
// kind, an RPS gone from the server, one the service refuses, one that already
// has a note), the marks after a send, the apply failing right after a note
// was issued and the note recovered by "Consultar NFSe", consultation of an
// issued and a cancelled note, cancellation with and without a note (the
// reason left blank, the service's refusal, the reason stored), printing to a
// PDF read back, both environment warnings, and the screen blocked during a
// send while the main thread calls the server.
#include "core/catalog/ArqPesquisa.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/main/subsistema.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/testing/passeio.h"
#include "finance/catalog/ArqFinanceiro.h"
#include "finance/datamodules/ArqFinanceiro.h"
#include "finance/nfse/emissao/emissaonota.h"
#include "finance/nfse/emissao/motivocancelamento.h"
#include "finance/rps/emissaorpsmanut.h"
#include "finance/subsistema.h"
#include "finance/tests/passeio_financeiro.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/clock.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/xml/testing/autoridadeteste.h"
#include "registry/subsistema.h"
#include "resources/nfse/nfse.h"
#include "server/nfse-standin/nfsestandin.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QRadioButton>
#include <QSemaphore>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>

using namespace qvtest;
using namespace financetest;
using qv::standin::NFSeStandin;
using qv::xml::teste::AutoridadeTeste;
namespace nf = catalogo::ArqFinanceiro;
using CN = nf::cdsEmissaoNota::Campo;

namespace {

const QString kCnpjDemo = QStringLiteral("11222333000181");

QString testca(const char* arquivo)
{
    return qv::testing::sourceDir() + QStringLiteral("/server/testca/") + QLatin1String(arquivo);
}

AutoridadeTeste& autoridade()
{
    static AutoridadeTeste a(QStringLiteral("NUCLEO DEMONSTRACAO:") + kCnpjDemo);
    return a;
}

class EmissaoNota : public Passeio {
public:
    void SetUp() override
    {
        qputenv("QUILVANE_CA_BUNDLE", testca("ca.pem").toLocal8Bit());
        Passeio::SetUp();
        if (HasFatalFailure())
            return;
        if (!autoridade().pronta())
            GTEST_SKIP() << "openssl not available";
        const QString pfx = dir.filePath(QStringLiteral("nucleo.pfx"));
        QFile f(pfx);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(autoridade().pfx(QStringLiteral("valido")));
        f.close();
        standin.setConsultasEmProcesso(0);
        standin.setRelogio([this] {
            if (segura) {
                segura = false;
                chegou = true;
                libera.acquire();
            }
            if (falhaAoEmitir.exchange(false))
                app->control().setFault(qv::appserver::Fault::Close);
            return qv::sys::Clock::now();
        });
        ASSERT_GT(standin.start(testca("server.pem"), testca("server.key"), autoridade().caPem()), 0);
        const QString esquemas = dir.filePath(QStringLiteral("Schemas"));
        ASSERT_TRUE(qv::resources::gravaEsquemasNFSe(esquemas));
        ASSERT_TRUE(standin.gravaIni(esquemas + QStringLiteral("/ArqINI")));
        // The demo núcleo's fiscal record: the certificate, the folders, the
        // test environment, in Guarulhos (the stand-in's municipality).
        executa(QStringLiteral("UPDATE NUCLEO SET NUCNUMSERIECERTIFICADO = ?, NUCSENHACERTIFICADO = ?, NUCDIRXML = ?, "
                               "NUCDIRXMLSCHEMA = ?, NUCDIRXMLNOTA = ?, NUCDIRXMLRPS = ?, NUCAMBIENTENOTA = 'H', "
                               "NUCINSCMUNICIPAL = '998877', NUCCIDADE = 'Guarulhos', NUCESTADO = 'SP' "
                               "WHERE NUCCODIGO = 1"),
            {pfx, QString::fromLatin1(AutoridadeTeste::senha()), dir.filePath(QStringLiteral("Salvar")) + '/', esquemas,
                dir.filePath(QStringLiteral("NFSe")) + '/', dir.filePath(QStringLiteral("RPS")) + '/'});
        // The screen's RPS dated within the last days.
        const QDate hoje = qv::sys::Clock::today();
        for (int n = 32101; n <= 32108; ++n)
            executa(QStringLiteral("UPDATE RPS SET RPSEMISSAO = ? WHERE NUCCODIGO = 1 AND RPSNUMERO = ?"),
                {QDateTime(hoje.addDays(-(n - 32100)), QTime(9, 0)), n});
    }
    void TearDown() override
    {
        libera.release(8);
        Passeio::TearDown();
        standin.stop();
    }

    static void foto(QWidget* w, const QString& nome) { financetest::foto(w, QStringLiteral("finance/nfse"), nome); }
    // The notes the service issued for one RPS.
    int notasDoServico(int rps) const
    {
        int n = 0;
        for (const auto& nota : standin.notas())
            n += nota.rpsNumero.toInt() == rps;
        return n;
    }
    QString notaDoServico(int rps) const
    {
        for (const auto& nota : standin.notas())
            if (nota.rpsNumero.toInt() == rps)
                return nota.numero;
        return {};
    }
    QVariant rpsBanco(const char* coluna, int rps)
    {
        return banco(
            QStringLiteral("SELECT %1 FROM RPS WHERE NUCCODIGO = 1 AND RPSNUMERO = ?").arg(QLatin1String(coluna)),
            {rps});
    }

    // The screen opened from the menu, the environment box answered, the
    // period typed key by key and searched.
    void abre(const std::function<void(TfrmEmissaoNota*)>& fn, int diasAtras = 20)
    {
        abreTela("dxBarLargeButton4", "frmEmissaoNota", [&](QWidget* tela) {
            auto* t = qobject_cast<TfrmEmissaoNota*>(tela);
            ASSERT_NE(t, nullptr);
            t->TempoLimiteMs = 10000;
            const QDate hoje = qv::sys::Clock::today();
            digita(t->dtpInicial, hoje.addDays(-diasAtras).toString(QStringLiteral("ddMMyyyy")));
            tab();
            digita(t->dtpFinal, hoje.toString(QStringLiteral("ddMMyyyy")));
            tab();
            clica(t->btnPesquisar);
            caixas.clear();
            fn(t);
            if (t->isVisible())
                clica(t->btnSair);
        });
    }
    static int linha(qv::ui::TDBGrid* g, int rps)
    {
        for (int r = 0; r < g->model()->rowCount(); ++r)
            if (g->Texto(r, QString(CN::RPSNUMERO)).toInt() == rps)
                return r;
        return -1;
    }
    static QColor cor(qv::ui::TDBGrid* g, int rps)
    {
        const int r = linha(g, rps);
        return r < 0 ? QColor() : g->model()->data(g->model()->index(r, 3), Qt::BackgroundRole).value<QColor>();
    }
    static void vaiPara(qv::ui::TDBGrid* g, int rps)
    {
        const int r = linha(g, rps);
        ASSERT_GE(r, 0) << rps;
        const QModelIndex i = g->model()->index(r, 3);
        g->scrollTo(i);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
    }
    // A row's mark ticked as a user does: its cell clicked, then Space.
    static void marca(qv::ui::TDBGrid* g, int rps)
    {
        const int r = linha(g, rps);
        ASSERT_GE(r, 0) << rps;
        const QModelIndex i = g->model()->index(r, 0);
        g->scrollTo(i);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
        foca(g);
        QTest::keyClick(g, Qt::Key_Space);
    }
    static QList<int> marcadas()
    {
        QList<int> r;
        const nf::cdsEmissaoNota l(dmArqFinanceiro->cdsEmissaoNota);
        for (l->First(); !l->Eof(); l->Next())
            if (l.SELECIONADO()->AsString() == QLatin1String("S"))
                r << l.RPSNUMERO()->AsInteger();
        std::sort(r.begin(), r.end());
        return r;
    }
    // "Emitir Nota" > "Emitir NFSe", waited for until the finish step.
    void envia(TfrmEmissaoNota* t)
    {
        ASSERT_TRUE(clicaMenu(t->btnEmitirNota, QStringLiteral("Emitir NFSe")));
        EXPECT_TRUE(espera([t] { return !t->Enviando(); }, 120000));
        QApplication::processEvents();
    }

    QTemporaryDir dir;
    NFSeStandin standin;
    std::atomic<bool> segura{false}, chegou{false}, falhaAoEmitir{false};
    QSemaphore libera;
};

} // namespace

// The period typed and searched, the four colours with their legend, the
// test-environment warning, "Selecionar Todos" over the rows the grid's own
// filter leaves, "Editar RPS" refused on a row with a note and opened on one
// without, and "Selecionar Todos" over an empty list.
TEST_F(EmissaoNota, CoresSelecaoTodosEditarRps)
{
    executa(QStringLiteral("UPDATE RPS SET RPSPROTOCOLO = 202612170001 % 1000000 WHERE RPSNUMERO = 32102"));
    executa(QStringLiteral("UPDATE RPS SET RPSNOTA = 9001, RPSEMISSAONOTA = ? WHERE RPSNUMERO = 32103"),
        {QDateTime(qv::sys::Clock::today(), QTime(0, 0))});
    executa(QStringLiteral("UPDATE RPS SET RPSNOTA = 9002, RPSSTATUS = 3 WHERE RPSNUMERO = 32104"));
    const QString outra = banco(QStringLiteral("SELECT EMPRAZAOSOCIAL FROM EMPRESA WHERE EMPCODIGO = 2")).toString();
    ASSERT_FALSE(outra.isEmpty());
    executa(QStringLiteral("UPDATE RPS SET EMPCODIGO = 2 WHERE RPSNUMERO IN (32106, 32107)"));
    bool aviso = false;
    abre([&](TfrmEmissaoNota* t) {
        EXPECT_EQ(t->windowTitle(), QStringLiteral("Emissão de Nota Fiscal"));
        qv::ui::TDBGrid* g = t->grdNotas;
        for (int n = 32101; n <= 32108; ++n)
            EXPECT_GE(linha(g, n), 0) << n;
        EXPECT_EQ(cor(g, 32101), TfrmEmissaoNota::CorAguardando());
        EXPECT_EQ(cor(g, 32102), TfrmEmissaoNota::CorPendente());
        EXPECT_EQ(cor(g, 32103), TfrmEmissaoNota::CorEmitida());
        // Cancelled even with a note number.
        EXPECT_EQ(cor(g, 32104), TfrmEmissaoNota::CorCancelada());
        EXPECT_EQ(t->pnlCancelada->text(), QStringLiteral("Cancelada"));
        EXPECT_EQ(t->pnlPendente->palette().color(QPalette::Window), TfrmEmissaoNota::CorPendente());
        foto(t, QStringLiteral("emissaonota_cores.png"));

        // "Selecionar Todos" marks only what the grid's own filter shows.
        digita(t->edtFiltroEmpresa, outra.left(8));
        QApplication::processEvents();
        QList<int> visiveis;
        for (int r = 0; r < g->model()->rowCount(); ++r) {
            if (g->isRowHidden(r))
                continue;
            visiveis << g->Texto(r, QString(CN::RPSNUMERO)).toInt();
            EXPECT_EQ(g->Texto(r, QString(CN::EMPRAZAOSOCIAL)), outra);
        }
        std::sort(visiveis.begin(), visiveis.end());
        EXPECT_TRUE(visiveis.contains(32106) && visiveis.contains(32107) && !visiveis.contains(32101));
        clica(t->chkSelecionarTodos);
        EXPECT_EQ(marcadas(), visiveis);
        digita(t->edtFiltroEmpresa, QString());
        QApplication::processEvents();
        foto(t, QStringLiteral("emissaonota_selecao.png"));
        // Unchecked: nothing marked.
        clica(t->chkSelecionarTodos);
        EXPECT_TRUE(marcadas().isEmpty());

        // "Editar RPS": refused on a row with a note, the editor on one without.
        vaiPara(g, 32103);
        clica(t->btnAltRPS);
        EXPECT_EQ(textos(), QStringLiteral("Não é possível alterar o RPS!"));
        EXPECT_EQ(caixas.shown().last().caption, QStringLiteral("Atenção"));
        caixas.clear();
        bool editor = false;
        QuandoModal(QStringLiteral("frmEmissaoRPSManut"), [&](QWidget* w) {
            auto* e = qobject_cast<TfrmEmissaoRPSManut*>(w);
            ASSERT_NE(e, nullptr);
            editor = true;
            EXPECT_EQ(nf::cdsEmissaoRPS(dmArqFinanceiro->cdsEmissaoRPS).RPSNUMERO()->AsInteger(), 32101);
            foto(w, QStringLiteral("emissaonota_editor.png"));
            clica(e->btnCancelar);
        });
        vaiPara(g, 32101);
        clica(t->btnAltRPS);
        EXPECT_TRUE(editor);

        // An empty list: nothing to select.
        const QDate longe = qv::sys::Clock::today().addYears(-5);
        digita(t->dtpInicial, longe.toString(QStringLiteral("ddMMyyyy")));
        tab();
        digita(t->dtpFinal, longe.toString(QStringLiteral("ddMMyyyy")));
        tab();
        clica(t->btnPesquisar);
        caixas.clear();
        clica(t->chkSelecionarTodos);
        EXPECT_EQ(textos(), QStringLiteral("Não existe RPS para Selecionar"));
        EXPECT_FALSE(t->chkSelecionarTodos->isChecked());
        aviso = true;
    });
    EXPECT_TRUE(aviso);
}

// Both environment warnings at show.
TEST_F(EmissaoNota, AvisosDeAmbiente)
{
    for (const auto& [letra, texto] : {std::pair{"H",
                                           "Você está em Ambiente de Teste\rAs notas emitidas não tem valor "
                                           "jurídico!"},
             std::pair{"", "Você está em Ambiente de Teste\rAs notas emitidas não tem valor jurídico!"},
             std::pair{"P", "Você está em Ambiente de PRODUÇÃO!!!"}}) {
        executa(
            QStringLiteral("UPDATE NUCLEO SET NUCAMBIENTENOTA = ? WHERE NUCCODIGO = 1"), {QString::fromLatin1(letra)});
        caixas.clear();
        abreTela("dxBarLargeButton4", "frmEmissaoNota", [&](QWidget* tela) {
            EXPECT_EQ(textos(), QString::fromUtf8(texto)) << letra;
            ASSERT_FALSE(caixas.shown().isEmpty());
            EXPECT_EQ(caixas.shown().first().icon, *letra == 'P' ? qv::MessageIcon::Warning : qv::MessageIcon::Error);
            clica(acha<QAbstractButton>(tela, "btnSair"));
        });
    }
}

// Two marked RPS sent one after the other, each alone with its own protocol
// and note; a series of another kind skipped without a line; an RPS gone from
// the server reported and the next one still sent; an RPS that already has a
// note reported and not sent again; one the service refuses (already turned
// into a note there) with the service's words, its note then recovered by
// "Consultar NFSe"; no mark left after the send.
TEST_F(EmissaoNota, EnvioDasMarcadasComRelatorio)
{
    // 32104 and 32106 issued before; 32106's answer then lost on this side.
    abre([&](TfrmEmissaoNota* t) {
        marca(t->grdNotas, 32104);
        marca(t->grdNotas, 32106);
        EXPECT_EQ(marcadas(), (QList<int>{32104, 32106}));
        envia(t);
        EXPECT_EQ(textos(), QStringLiteral("Envios de notas finalizados, verifique os status das notas fiscais"));
    });
    ASSERT_EQ(notasDoServico(32104), 1);
    ASSERT_EQ(notasDoServico(32106), 1);
    EXPECT_EQ(rpsBanco("RPSNOTA", 32104).toString(), notaDoServico(32104));
    executa(QStringLiteral("UPDATE RPS SET RPSNOTA = NULL, RPSPROTOCOLO = NULL, RPSEMISSAONOTA = NULL "
                           "WHERE RPSNUMERO = 32106"));

    QStringList progresso;
    std::mutex trava;
    abre([&](TfrmEmissaoNota* t) {
        const auto anterior = t->procAtualizaTela;
        t->procAtualizaTela = [&, anterior](const QString& texto) {
            {
                std::lock_guard<std::mutex> l(trava);
                progresso << texto;
            }
            anterior(texto);
        };
        for (int n : {32101, 32102, 32103, 32104, 32105, 32106})
            marca(t->grdNotas, n);
        // 32103 leaves the server after the search.
        executa(QStringLiteral("DELETE FROM RPS WHERE NUCCODIGO = 1 AND RPSNUMERO = 32103"));
        envia(t);
        const QStringList linhas = t->UltimoRelatorio();
        ASSERT_EQ(linhas.size(), 3) << linhas.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(linhas[0], QStringLiteral("RPS 32103 Problemas para Carregar o RPS!"));
        EXPECT_EQ(linhas[1], QStringLiteral("RPS 32104 foi enviado e já tem número de Nota"));
        EXPECT_TRUE(linhas[2].startsWith(QStringLiteral("Problemas para emitir o RPS 32106\r\n")))
            << linhas[2].toStdString();
        EXPECT_TRUE(linhas[2].contains(QStringLiteral("já informado"))) << linhas[2].toStdString();
        EXPECT_EQ(textos(), linhas.join(QStringLiteral("\r\n")));
        EXPECT_EQ(caixas.shown().last().caption, QStringLiteral("Atenção"));
        // The marks dropped with the list read again; the colours of what was sent.
        EXPECT_TRUE(marcadas().isEmpty());
        EXPECT_EQ(cor(t->grdNotas, 32101), TfrmEmissaoNota::CorEmitida());
        EXPECT_EQ(t->lblStatus->text(), QString());
        foto(t, QStringLiteral("emissaonota_enviadas.png"));

        // The note the service kept for 32106 recovered by consultation.
        caixas.clear();
        marca(t->grdNotas, 32106);
        ASSERT_TRUE(clicaMenu(t->btnEmitirNota, QStringLiteral("Consultar NFSe")));
        EXPECT_EQ(textos(), QString());
    });
    {
        std::lock_guard<std::mutex> l(trava);
        EXPECT_TRUE(progresso.contains(QStringLiteral("Iniciando envio do RPS 32101")))
            << progresso.join('|').toStdString();
        EXPECT_TRUE(progresso.contains(QStringLiteral("Iniciando envio do RPS 32102")));
    }
    for (int n : {32101, 32102}) {
        EXPECT_EQ(notasDoServico(n), 1) << n;
        EXPECT_EQ(rpsBanco("RPSNOTA", n).toString(), notaDoServico(n)) << n;
        // The batch's protocol, date and sequence, more than 32 bits, kept whole.
        for (const auto& nota : standin.notas())
            if (nota.rpsNumero.toInt() == n) {
                EXPECT_GT(nota.protocolo.toLongLong(), 2147483647LL);
                EXPECT_EQ(rpsBanco("RPSPROTOCOLO", n).toString(), nota.protocolo) << n;
            }
        EXPECT_FALSE(rpsBanco("RPSEMISSAONOTA", n).isNull()) << n;
    }
    EXPECT_NE(rpsBanco("RPSNOTA", 32101), rpsBanco("RPSNOTA", 32102));
    EXPECT_EQ(notasDoServico(32104), 1);
    EXPECT_EQ(notasDoServico(32105), 0);
    EXPECT_TRUE(rpsBanco("RPSNOTA", 32105).isNull());
    EXPECT_EQ(notasDoServico(32106), 1);
    EXPECT_EQ(rpsBanco("RPSNOTA", 32106).toString(), notaDoServico(32106));
}

// The application server fails right after the service issued a note: the
// apply is tried again, then the note is listed; the finish step loses
// nothing the service holds, and "Consultar NFSe" brings the note back.
TEST_F(EmissaoNota, FalhaDoServidorDepoisDaNotaRecuperadaNaConsulta)
{
    abre([&](TfrmEmissaoNota* t) {
        marca(t->grdNotas, 32107);
        falhaAoEmitir = true;
        envia(t);
        app->control().setFault(qv::appserver::Fault::None);
        const QStringList linhas = t->UltimoRelatorio();
        ASSERT_EQ(linhas.size(), 1) << linhas.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("RPS 32107: NFS-e %1 emitida").arg(notaDoServico(32107))))
            << linhas[0].toStdString();
        EXPECT_TRUE(linhas[0].endsWith(QStringLiteral("Use \"Consultar NFSe\" para recuperá-la.")));
        EXPECT_TRUE(rpsBanco("RPSNOTA", 32107).isNull());
        caixas.clear();
        clica(t->btnPesquisar);
        marca(t->grdNotas, 32107);
        ASSERT_TRUE(clicaMenu(t->btnEmitirNota, QStringLiteral("Consultar NFSe")));
        EXPECT_EQ(textos(), QString());
    });
    EXPECT_EQ(notasDoServico(32107), 1);
    EXPECT_EQ(rpsBanco("RPSNOTA", 32107).toString(), notaDoServico(32107));
    EXPECT_FALSE(rpsBanco("RPSEMISSAONOTA", 32107).isNull());
}

// While a send runs the screen takes no action and cannot be closed; the main
// thread calls the server meanwhile and the send ends intact.
TEST_F(EmissaoNota, TelaBloqueadaDuranteOEnvio)
{
    abre([&](TfrmEmissaoNota* t) {
        marca(t->grdNotas, 32108);
        segura = true;
        ASSERT_TRUE(clicaMenu(t->btnEmitirNota, QStringLiteral("Emitir NFSe")));
        ASSERT_TRUE(espera([&] { return chegou.load(); }, 30000));
        EXPECT_TRUE(t->Enviando());
        for (QWidget* w : std::initializer_list<QWidget*>{t->btnPesquisar, t->btnEmitirNota, t->btnAltRPS,
                 t->chkSelecionarTodos, t->grdNotas, t->btnSair, t->dtpInicial})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_FALSE(t->CanCloseByUser());
        // Neither Esc nor the close box ends the screen meanwhile.
        QTest::keyClick(t, Qt::Key_Escape);
        t->close();
        QApplication::processEvents();
        EXPECT_TRUE(t->isVisible());
        EXPECT_TRUE(t->dxActivityIndicator1->isVisible());
        foto(t, QStringLiteral("emissaonota_enviando.png"));
        // The main thread's own call to the server meanwhile.
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        EXPECT_NO_THROW(proxy.GetParametro(1, QStringLiteral("NFSe")));
        libera.release();
        EXPECT_TRUE(espera([t] { return !t->Enviando(); }, 60000));
        EXPECT_TRUE(t->btnPesquisar->isEnabled());
        EXPECT_TRUE(t->CanCloseByUser());
        EXPECT_EQ(textos(), QStringLiteral("Envios de notas finalizados, verifique os status das notas fiscais"));
    });
    EXPECT_EQ(notasDoServico(32108), 1);
    EXPECT_EQ(rpsBanco("RPSNOTA", 32108).toString(), notaDoServico(32108));
}

// Consultation of an issued and of a cancelled note; cancellation of an RPS
// without a note (no service called), of a note with the reason left blank
// (nothing cancelled), refused by the service (its reason shown), and done
// (status, date, reason and code stored); the DANFSe of the first of three
// marked rows printed to a PDF read back.
TEST_F(EmissaoNota, ConsultaCancelamentoImpressao)
{
    abre([&](TfrmEmissaoNota* t) {
        for (int n : {32101, 32102})
            marca(t->grdNotas, n);
        envia(t);
    });
    ASSERT_FALSE(rpsBanco("RPSNOTA", 32101).isNull());
    ASSERT_FALSE(rpsBanco("RPSNOTA", 32102).isNull());

    abre([&](TfrmEmissaoNota* t) {
        qv::ui::TDBGrid* g = t->grdNotas;
        // An RPS without a note: the question, then status 3 and nothing sent.
        const int antes = standin.recebidos().size();
        vaiPara(g, 32105);
        caixas.answer(qv::Yes);
        ASSERT_TRUE(clicaMenu(t->btnEmitirNota, QStringLiteral("Cancelar NFSe")));
        EXPECT_EQ(textos(), QStringLiteral("Deseja cancelar o RPS?"));
        EXPECT_EQ(rpsBanco("RPSSTATUS", 32105).toInt(), 3);
        EXPECT_EQ(standin.recebidos().size(), antes);
        EXPECT_EQ(cor(g, 32105), TfrmEmissaoNota::CorCancelada());

        // A note: the reason dialog left blank says so and cancels nothing.
        caixas.clear();
        vaiPara(g, 32101);
        caixas.answer(qv::Yes);
        QuandoModal(QStringLiteral("frmMotivoCancelamento"), [&](QWidget* w) {
            auto* m = qobject_cast<TfrmMotivoCancelamento*>(w);
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->windowTitle(), QStringLiteral("Motivo de Cancelamento de Nota Fiscal"));
            EXPECT_EQ(m->rgMotivo->ItemIndex(), 0);
            digita(m->edtJustificativa, QStringLiteral("   "));
            clica(m->btnCancelarNota);
            EXPECT_TRUE(m->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), m->edtJustificativa);
            foto(w, QStringLiteral("emissaonota_motivo.png"));
            m->close();
        });
        ASSERT_TRUE(clicaMenu(t->btnEmitirNota, QStringLiteral("Cancelar NFSe")));
        EXPECT_EQ(textos(), QStringLiteral("Deseja cancelar a Nota Fiscal e o RPS?|Justificativa inválida"));
        EXPECT_NE(rpsBanco("RPSSTATUS", 32101).toInt(), 3);

        // Reason 2 with its justification: the note cancelled and the reason stored.
        caixas.clear();
        caixas.answer(qv::Yes);
        QuandoModal(QStringLiteral("frmMotivoCancelamento"), [&](QWidget* w) {
            auto* m = qobject_cast<TfrmMotivoCancelamento*>(w);
            ASSERT_NE(m, nullptr);
            QTest::mouseClick(
                m->rgMotivo->Button(1), Qt::LeftButton, {}, QPoint(6, m->rgMotivo->Button(1)->height() / 2));
            digita(m->edtJustificativa, QStringLiteral("Servico interrompido pelo cliente"));
            clica(m->btnCancelarNota);
        });
        ASSERT_TRUE(clicaMenu(t->btnEmitirNota, QStringLiteral("Cancelar NFSe")));
        EXPECT_EQ(textos(), QStringLiteral("Deseja cancelar a Nota Fiscal e o RPS?"));
        EXPECT_EQ(rpsBanco("RPSSTATUS", 32101).toInt(), 3);
        EXPECT_FALSE(rpsBanco("RPSDATACANCELAMENTO", 32101).isNull());
        EXPECT_EQ(rpsBanco("RPSCODIGOCANCELAMENTO", 32101).toString(), QStringLiteral("2"));
        EXPECT_TRUE(rpsBanco("RPSMOTIVOCANCELAMENTO", 32101).toString().contains(QStringLiteral("interrompido")));

        // Cancelled again: the service refuses, and its reason is shown.
        caixas.clear();
        executa(QStringLiteral("UPDATE RPS SET RPSSTATUS = 1 WHERE RPSNUMERO = 32101"));
        clica(t->btnPesquisar);
        vaiPara(g, 32101);
        caixas.answer(qv::Yes);
        QuandoModal(QStringLiteral("frmMotivoCancelamento"), [&](QWidget* w) {
            auto* m = qobject_cast<TfrmMotivoCancelamento*>(w);
            ASSERT_NE(m, nullptr);
            digita(m->edtJustificativa, QStringLiteral("De novo"));
            clica(m->btnCancelarNota);
        });
        ASSERT_TRUE(clicaMenu(t->btnEmitirNota, QStringLiteral("Cancelar NFSe")));
        EXPECT_TRUE(textos().contains(QStringLiteral("Não foi possivel Cancelar a Nota Fiscal\r\n")))
            << textos().toStdString();
        EXPECT_TRUE(textos().contains(QStringLiteral("já está cancelada"))) << textos().toStdString();

        // Consultation: the cancelled note comes back with status 3, the issued one as it is.
        executa(QStringLiteral("UPDATE RPS SET RPSSTATUS = 1 WHERE RPSNUMERO = 32101"));
        clica(t->btnPesquisar);
        caixas.clear();
        marca(g, 32101);
        marca(g, 32102);
        ASSERT_TRUE(clicaMenu(t->btnEmitirNota, QStringLiteral("Consultar NFSe")));
        EXPECT_EQ(textos(), QString());
        EXPECT_EQ(rpsBanco("RPSSTATUS", 32101).toInt(), 3);
        EXPECT_NE(rpsBanco("RPSSTATUS", 32102).toInt(), 3);
        EXPECT_EQ(rpsBanco("RPSNOTA", 32102).toString(), notaDoServico(32102));

        // Printing with nothing marked, then with three marked: the first one's DANFSe.
        clica(t->btnPesquisar);
        caixas.clear();
        ASSERT_TRUE(clicaMenu(t->btnEmitirNota, QStringLiteral("Imprimir NFSe")));
        EXPECT_EQ(textos(), QStringLiteral("Selecione uma Nota Fiscal de Serviços para ser impressa."));
        caixas.clear();
        const QString pdf = qv::testing::outputFile(QStringLiteral("finance/nfse"), QStringLiteral("emissaonota.pdf"));
        QFile::remove(pdf);
        t->ArquivoPdfDanfse = pdf;
        for (int n : {32102, 32104, 32106})
            marca(g, n);
        ASSERT_TRUE(clicaMenu(t->btnEmitirNota, QStringLiteral("Imprimir NFSe")));
        EXPECT_EQ(textos(), QString());
    });
    const QString pdf = qv::testing::outputFile(QStringLiteral("finance/nfse"), QStringLiteral("emissaonota.pdf"));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texto.contains(QStringLiteral("RPS Nº 32102 Série NF28"), Qt::CaseInsensitive)) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("32104")));
    EXPECT_TRUE(texto.contains(QStringLiteral("11.222.333/0001-81"))) << texto.toStdString();
    QProcess png;
    png.start(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-singlefile"), pdf,
            qv::testing::outputDir(QStringLiteral("finance/nfse")) + QStringLiteral("/emissaonota_danfse")});
    EXPECT_TRUE(png.waitForFinished(60000));
}

// The driver is filled from the núcleo's fiscal record, its municipality the
// IBGE code of the núcleo's city; a city without a code stops the send with a
// message before anything reaches the service, and the screen comes back.
TEST_F(EmissaoNota, MunicipioDoNucleo)
{
    abre([&](TfrmEmissaoNota* t) {
        {
            qv::finance::nfse::TExportaACBr e;
            t->ConfigurarExportacao(e);
            EXPECT_EQ(e.configCodigoMunicipio, QStringLiteral("3518800"));
            EXPECT_EQ(e.CNPJ, kCnpjDemo);
            EXPECT_EQ(e.InscricaoMunicipal, QStringLiteral("998877"));
            EXPECT_EQ(e.cerArquivoPFX, dir.filePath(QStringLiteral("nucleo.pfx")));
            EXPECT_EQ(e.configPathIniCidades, dir.filePath(QStringLiteral("Schemas/ArqINI")));
            EXPECT_EQ(e.configAmbiente, QStringLiteral("H"));
            EXPECT_TRUE(e.visDanfse);
            // The record holding the password is not kept open.
            EXPECT_FALSE(dmArqPesquisa->cdsNucCertificado->Active());
        }
        executa(QStringLiteral("UPDATE NUCLEO SET NUCCIDADE = 'São Paulo' WHERE NUCCODIGO = 1"));
        {
            qv::finance::nfse::TExportaACBr e;
            t->ConfigurarExportacao(e);
            EXPECT_EQ(e.configCodigoMunicipio, QStringLiteral("3550308"));
        }
        executa(QStringLiteral("UPDATE NUCLEO SET NUCCIDADE = 'Atlântida' WHERE NUCCODIGO = 1"));
        marca(t->grdNotas, 32101);
        envia(t);
        EXPECT_EQ(textos(),
            QStringLiteral("O município do núcleo (Atlântida) não tem código IBGE. Verifique o cadastro do núcleo!"));
        EXPECT_TRUE(t->btnPesquisar->isEnabled());
        EXPECT_TRUE(marcadas().isEmpty());
    });
    EXPECT_EQ(notasDoServico(32101), 0);
    EXPECT_TRUE(rpsBanco("RPSNOTA", 32101).isNull());
}
