// The bank's files and the manual settlement walked as their users walk them
// through the main window against the stand-in: "Remessa" (the refusals, ticks
// and "Selecionar Todos", the save dialog cancelled and confirmed, the file read
// back by the bank stand-in's own parser, the statuses, log lines and the
// account's number only after a good file), "Retorno" (the three refusals, a
// return of the bank stand-in with each outcome, unfound and non-numeric rows
// coloured and never processed, only liquidations settled with the amount and
// credit date the bank reports, "Confirmar" twice and the file read twice
// settling once, a damaged file told by its line) and "Baixa de Títulos" (the
// searches, colours, three titles with the second dialog cancelled, partial and
// full settlements, a refused posting listed at the end, the statement printed
// and read back as text).
#include "core/datamodules/ArqMain.h"
#include "core/session/sessao.h"
#include "core/testing/passeio.h"
#include "documents/tests/passeiorelatorios.h"
#include "finance/baixa/baixalancamento.h"
#include "finance/cnab/arquivoremessa.h"
#include "finance/cnab/arquivoretorno.h"
#include "finance/datamodules/ArqFinanceiro.h"
#include "finance/subsistema.h"
#include "finance/titulos/cadfinmovimento.h"
#include "platform/data/dataset.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "server/bank-standin/banco.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

using namespace qvtest;
namespace bs = qv::standin::banco;
using qv::data::TClientDataSet;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

class PasseioCnab : public Relatorios {
public:
    void Registra() override
    {
        Relatorios::Registra();
        static bool feito = false;
        if (!feito)
            qv::finance::RegistraSubsistema();
        feito = true;
    }
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        Relatorios::SetUp();
    }
    static void fotoCnab(QWidget* w, const QString& nome)
    {
        QApplication::processEvents();
        w->grab().save(qv::testing::outputDir(QStringLiteral("finance/cnab")) + QLatin1Char('/') + nome);
    }
    // The item of that text chosen with the keyboard: Home, then Down until it shows.
    static void escolhe(QComboBox* c, const QString& texto)
    {
        foca(c);
        for (int i = 0; i <= c->count() && c->currentText() != texto; ++i)
            QTest::keyClick(c, i == 0 ? Qt::Key_Home : Qt::Key_Down);
        EXPECT_EQ(c->currentText(), texto);
    }
    // A click on the tick box of a row (the check column 0).
    static void marca(qv::ui::TDBGrid* g, int row)
    {
        QStyleOptionViewItem opt;
        opt.initFrom(g->viewport());
        opt.rect = g->visualRect(g->model()->index(row, 0));
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect caixa = g->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, g);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, caixa.center());
    }
    // A file dialog answered with that path typed into its name box, or cancelled (empty).
    static void respondeArquivo(const char* dialogo, const QString& caminho)
    {
        QuandoModal(QString::fromLatin1(dialogo), [caminho](QWidget* d) {
            auto* dlg = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(dlg, nullptr);
            if (caminho.isEmpty()) {
                dlg->reject();
                return;
            }
            auto* nome = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(nome, nullptr);
            digita(nome, caminho);
            QTest::keyClick(nome, Qt::Key_Return);
        });
    }
    static QStringList marcados(TClientDataSet* ds)
    {
        QStringList r;
        for (ds->First(); !ds->Eof(); ds->Next())
            r << ds->FieldByName(QStringLiteral("SELECIONADO"))->AsString();
        ds->First();
        return r;
    }
    QString ultimaCaixa() const { return caixas.count() ? caixas.texts().last() : QString(); }
    QByteArray le(const QString& arquivo)
    {
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
        return f.readAll();
    }
    void grava(const QString& arquivo, const QByteArray& c)
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c);
    }
    QTemporaryDir pasta;
};

} // namespace

TEST_F(PasseioCnab, RemessaGeradaLidaPeloBancoComONumeroDaConta)
{
    abreTela("btnRemessa", "frmFinArquivoRemessa", [&](QWidget* w) {
        auto* f = qobject_cast<TfrmFinArquivoRemessa*>(w);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Financeiro - Exportar Arquivo de Remessa"));
        const QDate hoje = qv::sys::Clock::today();
        EXPECT_EQ(f->dtpInicial->Date(), hoje.addDays(-7));
        EXPECT_EQ(f->dtpFinal->Date(), hoje);

        // No account: refused, the focus on the account.
        clica(f->btnPesquisar);
        EXPECT_EQ(ultimaCaixa(), QStringLiteral("Selecione uma conta corrente!"));
        EXPECT_EQ(f->focusWidget(), f->lcbContaCorrente);

        escolhe(f->lcbContaCorrente, QStringLiteral("Bradesco - Cobrança"));
        data(w, "dtpInicial", QStringLiteral("10/12/2026"));
        data(w, "dtpFinal", QStringLiteral("20/12/2026"));
        clica(f->btnPesquisar);
        TClientDataSet* ds = dmArqFinanceiro->cdsFinRemessa;
        ASSERT_EQ(ds->RecordCount(), 3);
        fotoCnab(w, QStringLiteral("remessa.png"));

        // Nothing ticked: the generation says there is no boleto, nothing changes.
        caixas.clear();
        respondeArquivo("dlgSave", pasta.filePath(QStringLiteral("remessa.rem")));
        clica(f->btnGerarRemessa);
        EXPECT_EQ(ultimaCaixa(), QStringLiteral("Problemas na geração dor arquivo\nNão existe boleto para ser gerado"));

        // "Selecionar Todos" on and off, then the first and the third ticked by hand.
        clica(f->chkSelecionarTodos);
        EXPECT_EQ(marcados(ds), QStringList({"S", "S", "S"}));
        clica(f->chkSelecionarTodos);
        EXPECT_EQ(marcados(ds), QStringList({"N", "N", "N"}));
        marca(f->grdRemessa, 0);
        marca(f->grdRemessa, 2);
        EXPECT_EQ(marcados(ds), QStringList({"S", "N", "S"}));

        // The save dialog cancelled: refused, nothing written, nothing marked.
        respondeArquivo("dlgSave", QString());
        clica(f->btnGerarRemessa);
        EXPECT_EQ(ultimaCaixa(), QStringLiteral("Selecione um caminho válido para salvar o arquivo!"));
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FINLANCAMENTO WHERE LANCODIGO IN (29000, 29001, 29002) "
                                       "AND LANSTATUSREMESSA = 1"))
                      .toInt(),
            0);
        EXPECT_EQ(
            banco(QStringLiteral("SELECT COUNT(*) FROM FINTITULOLOG WHERE LANCODIGO IN (29000, 29002)")).toInt(), 0);
        EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());

        // Confirmed: the file in the chosen folder under the layout's name.
        respondeArquivo("dlgSave", pasta.filePath(QStringLiteral("remessa.rem")));
        clica(f->btnGerarRemessa);
        EXPECT_EQ(ultimaCaixa(), QStringLiteral("Arquivo Gerado com sucesso"));
        ASSERT_FALSE(f->ArquivoGerado.isEmpty());
        EXPECT_EQ(QFileInfo(f->ArquivoGerado).absolutePath(), QFileInfo(pasta.path()).absoluteFilePath());

        // The bank reads it: two titles, their numbers, dates and values, the sequence 1.
        const bs::Remessa r = bs::LeRemessa(le(f->ArquivoGerado));
        EXPECT_EQ(r.banco, 237);
        EXPECT_EQ(r.numero, 1);
        ASSERT_EQ(r.titulos.size(), 2);
        EXPECT_EQ(r.totalCentavos, 15005 + 9990);
        EXPECT_EQ(r.titulos[0].nossoNumero, QStringLiteral("00000029000"));
        EXPECT_EQ(r.titulos[1].nossoNumero, QStringLiteral("00000029002"));
        EXPECT_EQ(r.titulos[0].seuNumero, QStringLiteral("29000"));
        EXPECT_EQ(r.titulos[1].seuNumero, QStringLiteral("29002"));
        EXPECT_EQ(r.titulos[0].numeroDocumento, QStringLiteral("NF 2901"));
        EXPECT_EQ(r.titulos[0].vencimento, QDate(2027, 1, 20));
        EXPECT_EQ(r.titulos[1].vencimento, QDate(2027, 2, 1));
        EXPECT_EQ(r.titulos[0].valorCentavos, 15005);
        EXPECT_EQ(r.titulos[1].valorCentavos, 9990);

        // After the good file: the two sent, logged once, the number advanced once.
        EXPECT_EQ(banco(QStringLiteral("SELECT group_concat(LANCODIGO) FROM (SELECT LANCODIGO FROM FINLANCAMENTO "
                                       "WHERE LANCODIGO BETWEEN 29000 AND 29002 AND LANSTATUSREMESSA = 1 ORDER BY 1)"))
                      .toString(),
            QStringLiteral("29000,29002"));
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FINTITULOLOG WHERE LANCODIGO IN (29000, 29002) "
                                       "AND LLGDESCRICAOLOG = 'Gerando arquivo Remessa'"))
                      .toInt(),
            2);
        EXPECT_EQ(
            banco(QStringLiteral("SELECT CCONUMREMESSA FROM FINCONTACORRENTE WHERE CCOCODIGO = 27003")).toInt(), 1);
        // Searched again: only the one not sent, nothing ticked.
        ASSERT_EQ(ds->RecordCount(), 1);
        EXPECT_EQ(ds->FieldByName(QStringLiteral("LANCODIGO"))->AsInteger(), 29001);
        EXPECT_NE(marcados(ds).value(0), QStringLiteral("S"));
        EXPECT_FALSE(f->chkSelecionarTodos->isChecked());

        // "Enviado" lists the two sent.
        QTest::mouseClick(f->rgStatus->Button(1), Qt::LeftButton);
        clica(f->btnPesquisar);
        EXPECT_EQ(ds->RecordCount(), 2);
        clica(f->btnSair);
    });
}

TEST_F(PasseioCnab, RetornoDoBancoLiquidaUmaVezComValorEDataDoBanco)
{
    // The bank's return for the four boletos of the Banco do Brasil account
    // sent before, and three records the program must not settle.
    QString erro;
    ASSERT_TRUE(
        dmArqFinanceiro->GerarCobrancaBancaria({29010, 29011, 29012, 29013}, false, true, pasta.path(), false, erro))
        << erro.toStdString();
    bs::Remessa r = bs::LeRemessa(le(dmArqFinanceiro->ArquivoRemessaBoletos));
    ASSERT_EQ(r.titulos.size(), 4);
    bs::TituloRemessa naoNumerico = r.titulos[0], naoAchado = r.titulos[0], trocado = r.titulos[3];
    naoNumerico.seuNumero = QStringLiteral("ABC");
    naoAchado.seuNumero = QStringLiteral("99999");
    trocado.nossoNumero = r.titulos[2].nossoNumero; // 29013 with 29012's nosso número
    r.titulos << naoNumerico << naoAchado << trocado;
    const QByteArray retorno = bs::GeraRetorno(
        r,
        [](const bs::TituloRemessa&, int i) {
            bs::Desfecho d;
            d.credito = QDate(2026, 12, 22);
            if (i == 0) {
                d.jurosCentavos = 37;
            } else if (i == 1) {
                d.resultado = bs::Resultado::Rejeitado;
            } else if (i == 2) {
                d.resultado = bs::Resultado::LiquidadoParcial;
                d.pagoCentavos = 5000;
            } else if (i == 3) {
                d.resultado = bs::Resultado::Registrado;
            }
            return d;
        },
        QDate(2026, 12, 21));
    const QString arquivo = pasta.filePath(QStringLiteral("retorno.ret"));
    grava(arquivo, retorno);

    abreTela("btnRetorno", "frmFinArquivoRetorno", [&](QWidget* w) {
        auto* f = qobject_cast<TfrmFinArquivoRetorno*>(w);
        ASSERT_NE(f, nullptr);
        // The three refusals, in order.
        clica(f->btnProcessar);
        EXPECT_EQ(ultimaCaixa(), QStringLiteral("Não foi selecionado nenhum arquivo para ser processado!"));
        respondeArquivo("dlgAbrir", arquivo);
        clica(f->btnArquivo);
        EXPECT_EQ(f->edtCaminhoArquivo->text(), arquivo);
        clica(f->btnProcessar);
        EXPECT_EQ(ultimaCaixa(), QStringLiteral("Seleciona a conta corrente!"));
        escolhe(f->lcbContaCorrente, QStringLiteral("Banco do Brasil - Cobrança"));
        clica(f->btnProcessar);
        EXPECT_EQ(ultimaCaixa(), QStringLiteral("Seleciona o tipo de movimento!"));
        // Only settlement types are offered.
        EXPECT_EQ(f->lcbTipoMovimento->count(), 2);
        escolhe(f->lcbTipoMovimento, QStringLiteral("Baixa"));
        caixas.clear();
        clica(f->btnProcessar);
        EXPECT_EQ(caixas.count(), 0) << caixas.texts().join(QLatin1Char('|')).toStdString();

        TClientDataSet* t = f->Tabela();
        ASSERT_EQ(t->RecordCount(), 7);
        QStringList sel, pk, status;
        for (t->First(); !t->Eof(); t->Next()) {
            sel << t->FieldByName(QStringLiteral("SELECIONADO"))->AsString();
            pk << t->FieldByName(CamposRetorno::PKReferencia)->AsString();
            status << t->FieldByName(CamposRetorno::StatusTitulo)->AsString();
        }
        EXPECT_EQ(sel, QStringList({"S", "S", "S", "S", "N", "N", "N"}));
        EXPECT_EQ(pk, QStringList({"29010", "29011", "29012", "29013", "", "", ""}));
        EXPECT_TRUE(status[4].contains(QStringLiteral("não é o código de um título"))) << status[4].toStdString();
        EXPECT_EQ(status[5], QStringLiteral("Título 99999 não encontrado."));
        EXPECT_TRUE(status[6].startsWith(QStringLiteral("Nosso número"))) << status[6].toStdString();
        // The rows that will not be processed take the legend's colour.
        QColor fundo, texto;
        f->grdRetorno->OnCustomDrawCell(f->grdRetorno, 5, 1, fundo, texto);
        EXPECT_EQ(fundo, TfrmFinArquivoRetorno::CorNaoProcessado());
        fundo = QColor();
        f->grdRetorno->OnCustomDrawCell(f->grdRetorno, 0, 1, fundo, texto);
        EXPECT_FALSE(fundo.isValid());
        fotoCnab(w, QStringLiteral("retorno.png"));

        caixas.clear();
        clica(f->btnConfirmar);
        EXPECT_EQ(ultimaCaixa(),
            QStringLiteral("Boleto : 29010 | baixado com sucesso\n"
                           "Boleto : 29012 | baixado com sucesso"));
        // Settled with what the bank paid and the day it credits; the part paid leaves the rest open.
        EXPECT_EQ(banco(QStringLiteral("SELECT LANVALORPAGO FROM FINLANCAMENTO WHERE LANCODIGO = 29010")).toLongLong(),
            45037); // cents
        EXPECT_FALSE(
            banco(QStringLiteral("SELECT LANDATALIQUIDACAO FROM FINLANCAMENTO WHERE LANCODIGO = 29010")).isNull());
        // Above the face value: the difference is the interest the bank reports.
        EXPECT_EQ(
            banco(QStringLiteral("SELECT LANVALORJUROS FROM FINLANCAMENTO WHERE LANCODIGO = 29010")).toLongLong(), 37);
        EXPECT_EQ(banco(QStringLiteral("SELECT LANVALORPAGO FROM FINLANCAMENTO WHERE LANCODIGO = 29012")).toLongLong(),
            5000); // cents
        EXPECT_TRUE(
            banco(QStringLiteral("SELECT LANDATALIQUIDACAO FROM FINLANCAMENTO WHERE LANCODIGO = 29012")).isNull());
        EXPECT_TRUE(
            banco(QStringLiteral("SELECT MAX(m.MVTDATACREDITO) FROM FINLANCAMENTOMOV m WHERE m.LANCODIGO = 29010"))
                .toString()
                .startsWith(QStringLiteral("2026-12-22")));
        for (const char* c : {"29011", "29013"})
            EXPECT_EQ(banco(QStringLiteral("SELECT COALESCE(LANVALORPAGO, 0) FROM FINLANCAMENTO WHERE LANCODIGO = %1")
                                .arg(QLatin1String(c)))
                          .toDouble(),
                0.0)
                << c;
        // A log line for every found row, paid or not.
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(DISTINCT LANCODIGO) FROM FINTITULOLOG WHERE LANCODIGO BETWEEN "
                                       "29010 AND 29013 AND LLGDESCRICAOLOG LIKE 'Retorno %'"))
                      .toInt(),
            4);

        // "Confirmar" again: nothing left to settle.
        clica(f->btnConfirmar);
        EXPECT_EQ(ultimaCaixa(), QStringLiteral("Não existem registros à serem baixados"));
        // The same file read again: the settled title is not offered, the partly
        // paid one is recognised and not posted again.
        clica(f->btnProcessar);
        t->First();
        EXPECT_EQ(t->FieldByName(CamposRetorno::StatusTitulo)->AsString(), QStringLiteral("Liquidado"));
        EXPECT_EQ(t->FieldByName(QStringLiteral("SELECIONADO"))->AsString(), QStringLiteral("N"));
        clica(f->btnConfirmar);
        EXPECT_TRUE(ultimaCaixa().contains(QStringLiteral("Boleto : 29012 | já processado em outro retorno")))
            << ultimaCaixa().toStdString();
        EXPECT_EQ(banco(QStringLiteral("SELECT LANVALORPAGO FROM FINLANCAMENTO WHERE LANCODIGO = 29012")).toLongLong(),
            5000); // cents
        EXPECT_EQ(banco(QStringLiteral("SELECT LANVALORPAGO FROM FINLANCAMENTO WHERE LANCODIGO = 29010")).toLongLong(),
            45037); // cents

        // A damaged file: its line, and no rows.
        const QString ruim = pasta.filePath(QStringLiteral("danificado.ret"));
        grava(ruim, bs::Danifica(retorno, bs::Dano::Truncado));
        respondeArquivo("dlgAbrir", ruim);
        clica(f->btnArquivo);
        clica(f->btnProcessar);
        EXPECT_TRUE(ultimaCaixa().startsWith(QStringLiteral("Não foi possível ler o arquivo de retorno.\nLinha ")))
            << ultimaCaixa().toStdString();
        EXPECT_EQ(t->RecordCount(), 0);
        clica(f->btnSair);
    });
}

namespace {

// The "Baixa de Títulos" walk: the period of the demo titles to settle by hand.
class PasseioBaixa : public PasseioCnab {
public:
    void periodoDaBaixa(QWidget* w)
    {
        data(w, "dtpInicial", QStringLiteral("10/03/2027"));
        data(w, "dtpFinal", QStringLiteral("12/03/2027"));
    }
    static QStringList codigos(TClientDataSet* ds)
    {
        QStringList r;
        for (ds->First(); !ds->Eof(); ds->Next())
            r << ds->FieldByName(QStringLiteral("LANCODIGO"))->AsString();
        ds->First();
        return r;
    }
    void executa(const QString& sql)
    {
        std::lock_guard<std::recursive_mutex> trava(app->dbMutex());
        app->db().exec(sql, {});
    }
    // What the user does in one movement dialog: cancels it, or chooses
    // "Baixa", types the value (nullptr: the one offered), unticks "Liquidar
    // Título" when asked and confirms.
    struct Acao {
        bool cancela = false;
        const char* valor = nullptr;
        bool desmarca = false;
    };
    // The movement dialogs of one run answered in turn; the amount each offered kept.
    void respondeMovimentos(std::shared_ptr<QList<Acao>> fila, std::shared_ptr<QList<qv::data::Decimal>> ofertas)
    {
        if (fila->isEmpty())
            return;
        QuandoModal(QStringLiteral("frmFinMovimento"), [this, fila, ofertas](QWidget* w) {
            auto* d = qobject_cast<TfrmFinMovimento*>(w);
            ASSERT_NE(d, nullptr);
            const Acao a = fila->takeFirst();
            ofertas->append(d->dValorPagar);
            if (a.cancela) {
                clica(d->btnCancelar);
            } else {
                escolhe(d->lcbTipoMovimento, QStringLiteral("Baixa"));
                if (a.valor) {
                    digita(d->edtValorPago, QString::fromLatin1(a.valor));
                    tab();
                }
                if (a.desmarca)
                    clica(d->chkLiquidarTitulo);
                clica(d->btnOK);
                if (d->isVisible()) {
                    ADD_FAILURE() << "the movement dialog stayed open: " << textos().toStdString();
                    clica(d->btnCancelar);
                }
            }
            respondeMovimentos(fila, ofertas);
        });
    }
    // Every page of a PDF as PNG beside the screenshots, to be looked at.
    static void paginasPng(const QString& pdf, const QString& nome)
    {
        QProcess p;
        p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"), pdf,
                qv::testing::outputDir(QStringLiteral("finance/cnab")) + QLatin1Char('/') + nome});
        p.waitForFinished(60000);
    }
};

} // namespace

TEST_F(PasseioBaixa, PesquisaCoresEExtratoDosTitulos)
{
    const QString razao2 = banco(QStringLiteral("SELECT EMPRAZAOSOCIAL FROM EMPRESA WHERE EMPCODIGO = 2")).toString();
    abreTela("btnOpeBaixaTitulo", "frmFinBaixaLancamento", [&](QWidget* w) {
        auto* f = qobject_cast<TfrmFinBaixaLancamento*>(w);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Financeiro - Baixa de Títulos"));
        const QDate hoje = qv::sys::Clock::today();
        EXPECT_EQ(f->dtpInicial->Date(), hoje.addDays(-7));
        EXPECT_EQ(f->dtpFinal->Date(), hoje);
        TClientDataSet* ds = dmArqFinanceiro->cdsFinBaixaLancamento;
        EXPECT_FALSE(ds->Active());

        // No account, no bearer: every title due in the period, the three among them.
        periodoDaBaixa(w);
        clica(f->btnPesquisar);
        const QStringList todos = codigos(ds);
        EXPECT_EQ(todos.size(),
            banco(QStringLiteral("SELECT COUNT(*) FROM FINLANCAMENTO WHERE CLICODIGO = 1 AND LANDATAVENCIMENTO >= "
                                 "'2027-03-10' AND LANDATAVENCIMENTO < '2027-03-13'"))
                .toInt());
        for (const char* c : {"29020", "29021", "29022"})
            EXPECT_TRUE(todos.contains(QLatin1String(c))) << c;

        // The Sicoob account: the three, by due date.
        escolhe(f->lcbContaCorrente, QStringLiteral("Sicoob - Cobrança"));
        clica(f->btnPesquisar);
        EXPECT_EQ(codigos(ds), QStringList({"29020", "29021", "29022"}));
        // The value red for the payable, green for the receivables.
        auto corValor
            = [&](int row) { return f->grdBaixa->model()->index(row, 5).data(Qt::ForegroundRole).value<QColor>(); };
        EXPECT_EQ(corValor(0), QColor(0x00, 0x80, 0x00));
        EXPECT_EQ(corValor(1), QColor(Qt::red));
        EXPECT_EQ(corValor(2), QColor(0x00, 0x80, 0x00));
        EXPECT_EQ(f->grdBaixa->Texto(1, QStringLiteral("LANNUMERO")), QStringLiteral("Laboratório 03/2027"));
        fotoCnab(w, QStringLiteral("baixa.png"));

        // "Imprimir": the statement of the three listed, its period and totals.
        ASSERT_TRUE(imprime(w)) << textos().toStdString();
        EXPECT_EQ(variaveis.value(QStringLiteral("Periodo")), QStringLiteral("10/03/2027 a 12/03/2027"));
        EXPECT_EQ(variaveis.value(QStringLiteral("Usuario")), Sessao.UsuNome);
        const QString pdf = qv::testing::outputFile(QStringLiteral("finance/cnab"), QStringLiteral("extrato.pdf"));
        QFile::remove(pdf);
        ASSERT_TRUE(QFile::copy(ultimoPdf, pdf));
        paginasPng(pdf, QStringLiteral("extrato"));
        const QString texto = pdfTexto(pdf);
        for (const char* s : {"Extrato Financeiro", "Período: 10/03/2027 a 12/03/2027", "10/03/2027", "NF 2921",
                 "Laboratório 03/2027", "NF 2923", "Sicoob - Cobrança", "Pagar", "Receber", "100,00", "30,00", "70,00",
                 "250,00", "80,00", "Títulos: 3", "430,00", "400,00"})
            EXPECT_TRUE(texto.contains(QString::fromUtf8(s))) << s << "\n" << texto.toStdString();

        clica(f->btnSair);
    });

    // Opened again: the bearer chosen in its search, with and without the account.
    abreTela("btnOpeBaixaTitulo", "frmFinBaixaLancamento", [&](QWidget* w) {
        auto* f = qobject_cast<TfrmFinBaixaLancamento*>(w);
        ASSERT_NE(f, nullptr);
        TClientDataSet* ds = dmArqFinanceiro->cdsFinBaixaLancamento;
        bool abriu = false;
        QuandoModal(QStringLiteral("frmEmpresaProfissionalPesquisa"), [&](QWidget* p) {
            abriu = true;
            digita(acha<QLineEdit>(p, "edtPesquisa"), razao2);
            tecla(Qt::Key_Return);
            clica(acha<QAbstractButton>(p, "btnOK"));
        });
        clica(f->btnPesqPortador);
        ASSERT_TRUE(abriu);
        EXPECT_EQ(f->edtPortador->text(), razao2);
        EXPECT_EQ(qv::ui::Tag(f->edtPortador), 2);
        periodoDaBaixa(w);
        clica(f->btnPesquisar);
        const QStringList doPortador = codigos(ds);
        EXPECT_TRUE(doPortador.contains(QStringLiteral("29021")));
        EXPECT_TRUE(doPortador.contains(QStringLiteral("29022")));
        EXPECT_FALSE(doPortador.contains(QStringLiteral("29020")));
        escolhe(f->lcbContaCorrente, QStringLiteral("Sicoob - Cobrança"));
        clica(f->btnPesquisar);
        EXPECT_EQ(codigos(ds), QStringList({"29021", "29022"}));
        // "Baixar Lançamentos" with nothing ticked: nothing asked, nothing posted.
        caixas.clear();
        clica(f->btnBaixarLancamentos);
        EXPECT_EQ(caixas.count(), 0);
        clica(f->btnSair);
    });
}

TEST_F(PasseioBaixa, TresTitulosOSegundoCanceladoParcialTotalERecusado)
{
    using qv::data::Decimal;
    abreTela("btnOpeBaixaTitulo", "frmFinBaixaLancamento", [&](QWidget* w) {
        auto* f = qobject_cast<TfrmFinBaixaLancamento*>(w);
        ASSERT_NE(f, nullptr);
        TClientDataSet* ds = dmArqFinanceiro->cdsFinBaixaLancamento;
        escolhe(f->lcbContaCorrente, QStringLiteral("Sicoob - Cobrança"));
        periodoDaBaixa(w);
        clica(f->btnPesquisar);
        ASSERT_EQ(codigos(ds), QStringList({"29020", "29021", "29022"}));
        for (int r = 0; r < 3; ++r)
            marca(f->grdBaixa, r);
        EXPECT_EQ(marcados(ds), QStringList({"S", "S", "S"}));

        // The first settled for the 70,00 still open, the second's dialog
        // cancelled, the third paid 30,00 of its 80,00 and left open.
        auto fila = std::make_shared<QList<Acao>>(QList<Acao>{{}, {true}, {false, "30", true}});
        auto ofertas = std::make_shared<QList<Decimal>>();
        respondeMovimentos(fila, ofertas);
        caixas.clear();
        clica(f->btnBaixarLancamentos);
        EXPECT_TRUE(fila->isEmpty()) << fila->size();
        EXPECT_EQ(*ofertas, QList<Decimal>({Decimal(7000, 2), Decimal(25000, 2), Decimal(8000, 2)}));
        EXPECT_EQ(caixas.count(), 0) << textos().toStdString();
        EXPECT_EQ(banco(QStringLiteral("SELECT LANVALORPAGO FROM FINLANCAMENTO WHERE LANCODIGO = 29020")).toLongLong(),
            10000); // cents
        EXPECT_FALSE(
            banco(QStringLiteral("SELECT LANDATALIQUIDACAO FROM FINLANCAMENTO WHERE LANCODIGO = 29020")).isNull());
        EXPECT_EQ(banco(QStringLiteral("SELECT COALESCE(LANVALORPAGO, 0) FROM FINLANCAMENTO WHERE LANCODIGO = 29021"))
                      .toInt(),
            0);
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FINLANCAMENTOMOV WHERE LANCODIGO = 29021")).toInt(), 0);
        EXPECT_EQ(
            banco(QStringLiteral("SELECT LANVALORPAGO FROM FINLANCAMENTO WHERE LANCODIGO = 29022")).toLongLong(), 3000);
        EXPECT_TRUE(
            banco(QStringLiteral("SELECT LANDATALIQUIDACAO FROM FINLANCAMENTO WHERE LANCODIGO = 29022")).isNull());
        // The screen's log line for each posted, with the amount and the login.
        for (const auto& [codigo, valor] : {std::pair{29020, "70,00"}, std::pair{29022, "30,00"}})
            EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FINTITULOLOG WHERE LANCODIGO = ? AND "
                                           "LLGDESCRICAOLOG = ?"),
                          {codigo,
                              QStringLiteral("Baixa manual do título - Valor: ") + QLatin1String(valor)
                                  + QStringLiteral(" - ") + Sessao.UsuLogin})
                          .toInt(),
                1)
                << codigo;
        // The list read again: the amounts paid, nothing ticked.
        ASSERT_EQ(codigos(ds), QStringList({"29020", "29021", "29022"}));
        EXPECT_EQ(f->grdBaixa->Texto(0, QStringLiteral("LANVALORPAGO")), QStringLiteral("100,00"));
        EXPECT_EQ(f->grdBaixa->Texto(2, QStringLiteral("LANVALORPAGO")), QStringLiteral("30,00"));
        EXPECT_EQ(marcados(ds), QStringList({"", "", ""}));

        // The settled title paid again (above nothing left, confirmed as
        // interest in the dialog): the server refuses it, the refusal listed
        // at the end; the other one ticked settles the rest of its amount.
        marca(f->grdBaixa, 0);
        marca(f->grdBaixa, 2);
        fila->append(Acao{false, "10"});
        fila->append(Acao{});
        ofertas->clear();
        respondeMovimentos(fila, ofertas);
        caixas.answer(qv::Yes);
        caixas.clear();
        clica(f->btnBaixarLancamentos);
        EXPECT_TRUE(fila->isEmpty());
        EXPECT_EQ(*ofertas, QList<Decimal>({Decimal(0, 2), Decimal(5000, 2)}));
        EXPECT_TRUE(
            ultimaCaixa().startsWith(QStringLiteral("Não foi possível realizar todas as baixas\nTítulo: NF 2921 | ")))
            << textos().toStdString();
        EXPECT_FALSE(ultimaCaixa().contains(QStringLiteral("NF 2923")));
        EXPECT_EQ(banco(QStringLiteral("SELECT LANVALORPAGO FROM FINLANCAMENTO WHERE LANCODIGO = 29020")).toLongLong(),
            10000);
        EXPECT_EQ(
            banco(QStringLiteral("SELECT LANVALORPAGO FROM FINLANCAMENTO WHERE LANCODIGO = 29022")).toLongLong(), 8000);
        EXPECT_FALSE(
            banco(QStringLiteral("SELECT LANDATALIQUIDACAO FROM FINLANCAMENTO WHERE LANCODIGO = 29022")).isNull());
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FINTITULOLOG WHERE LANCODIGO = 29020 AND "
                                       "LLGDESCRICAOLOG LIKE 'Baixa manual%'"))
                      .toInt(),
            1);
        fotoCnab(w, QStringLiteral("baixa-depois.png"));
        clica(f->btnSair);
    });
}
