// The quote screen ("Cadastros > Orçamento") walked through the program as a
// salesperson uses it, on a fixed day (10/12/2026, the server's clock the
// program takes at login): a new quote through each of its save checks, saved
// with the server's number and its seller row; the first service of a quote not
// saved yet (No adds nothing, Yes saves it first); instalments until nothing
// remains, "Novo" refused then and an edit of the last one taking its own value
// back; an exam and the general discount; the three totals and the remaining
// value after each change and after a delete answered No and Yes; the first
// action, the next and a close at 100 % (filed in the pre-client's companies,
// the seller attached, "Finalizado com Sucesso" in green, the quote only viewed
// afterwards); "Editar" of a finalised quote; the tab guards; the company type
// answered Yes (stored at the stand-in) and No (the other edits kept); delete
// and its refusal; contacts; "Imprimir" read back as PDF text, "Gerar Revisão",
// "Visualizar Arquivo" and "Ficha do Pré-Cliente". What the stand-in stored is
// read back from its database; every tab is photographed in edit and view mode.
#include "core/session/sessao.h"
#include "core/testing/modal.h"
#include "core/testing/passeio.h"
#include "core/testing/previas.h"
#include "core/util/armazenamento.h"
#include "finance/comercial/acoes/encerraracoes.h"
#include "finance/comercial/orcamento/acoesorcamento.h"
#include "finance/comercial/orcamento/cadorcamento.h"
#include "finance/comercial/orcamento/dadosgeraisorcamento.h"
#include "finance/comercial/orcamento/examesorcamento.h"
#include "finance/comercial/orcamento/linhasorcamento.h"
#include "finance/comercial/orcamento/revisoesorcamento.h"
#include "finance/comercial/orcamento/servicosorcamento.h"
#include "finance/comercial/pesqprecliente.h"
#include "finance/datamodules/ArqComercial.h"
#include "finance/tests/acoes_empresas.h"
#include "finance/tests/passeio_financeiro.h"
#include "platform/data/dataset.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "server/storage-standin/storage_standin.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>

#include <mutex>

using namespace qvtest;
using qv::data::DataSetState;

namespace {

// The year 2026 is why the queries below ask for CDOANO = '26', and the scheduled days (11 and
// 15/12) and the instalment days (20/12 and 20/01/2027) are all after this moment. Moving it means
// changing those with it.
const QDateTime kAgora(QDate(2026, 12, 10), QTime(9, 0));

// Turns a PDF into plain text with the external tool pdftotext: "-layout" keeps the columns of the
// page and the final "-" sends the result to the standard output. If the tool cannot start, the
// output is empty and the callers' contains checks fail instead of passing.
QString textoPdf(const QString& arquivo)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The fixture joins the walk through the program with the capture of its print previews, and adds
// the local storage, the recorded desktop and the helpers that drive each dialog. The helpers
// report a dialog that stays open as a failure and close it, so that one refused check does not
// leave a test waiting in a modal loop.
class PasseioOrcamento : public financetest::Passeio, public CapturaPrevias {
public:
    void Registra() override
    {
        app->control().setNow(kAgora);
        {
            // The rows go straight into the server's database, so its mutex is held while they are
            // inserted; the inner braces release it before the subsystems are registered.
            std::lock_guard<std::recursive_mutex> trava(app->dbMutex());
            for (const QString& sql : EmpresasDasAcoes())
                app->db().exec(sql);
        }
        financetest::RegistraSubsistemas();
    }
    void Configura(qv::appserver::Config& c) override
    {
        PasseioPrograma::Configura(c);
        c.fileStoreDir = armazenamento.path();
    }
    void SetUp() override
    {
        PasseioPrograma::SetUp();
        // A failed ASSERT in the base setup only returns from that function, so it has to be asked
        // for here; otherwise the steps below would go on without a program that started.
        if (HasFatalFailure())
            return;
        qv::sys::setDesktop(&desktop);
        // The stored files read back (the revision's file downloaded) from where the server keeps them.
        storage = std::make_unique<qv::standin::StorageStandin>(armazenamento.path(), empresas.path());
        // Started before its two addresses are handed to the program; a result of zero or less
        // ends the setup here, before anything could be pointed at a server that is not running.
        ASSERT_GT(storage->start(), 0);
        DefineEnderecosArmazenamento({storage->mainUrl(), storage->companyUrl()});
        {
            // The seller's discount limit of the line dialogs.
            executa(QStringLiteral("UPDATE USUARIO SET USUVENDLIMITEDESCONTO = 10 WHERE USUCODIGO = ?"),
                {Sessao.UsuCodigo});
        }
        pdfs.setAutoRemove(true);
        // Each captured preview gets its own file by its number, so 2 becomes previa-2.pdf in the
        // temporary folder. The function keeps a pointer to this fixture, which is why TearDown
        // releases the capture.
        CapturaDoModulo([this](int n) { return QDir(pdfs.path()).filePath(QStringLiteral("previa-%1.pdf").arg(n)); });
    }
    void TearDown() override
    {
        LiberaPrevias();
        DefineEnderecosArmazenamento({});
        storage.reset();
        qv::sys::setDesktop(nullptr);
        // The commercial module is kept across logoffs: the next test's program makes its own.
        delete dmArqComercial;
        // Without this the global pointer would still hold the address of the deleted module when
        // the next test starts.
        dmArqComercial = nullptr;
        PasseioPrograma::TearDown();
    }
    QTemporaryDir armazenamento, empresas, pdfs;
    std::unique_ptr<qv::standin::StorageStandin> storage;
    // Lent to the program as its desktop: the files it would open are listed in abertos, where the
    // revision test looks for them.
    financetest::DesktopDoPasseio desktop;

    // The qualified name is needed: inside the class, a plain foto would find this member and not
    // the function of financetest.
    void foto(QWidget* w, const QString& nome) { financetest::foto(w, QStringLiteral("finance/orcamento"), nome); }
    // The text of the latest message box, or an empty string when there was none. Boxes pile up
    // until caixas is cleared, so a check that could be met by an older box of the same text needs
    // a clear before the click.
    QString ultima() const { return caixas.texts().isEmpty() ? QString() : caixas.last().text; }

    // The option of that caption of a group of options clicked on its mark.
    static void escolheOpcao(QWidget* grupo, const QString& texto)
    {
        for (QRadioButton* r : grupo->findChildren<QRadioButton*>())
            if (r->text() == texto) {
                // Clicked near the left edge at mid height, where the mark is drawn, and not at
                // the centre of a button that may be much wider than its caption. The return right
                // after it keeps the failure below for captions that were not found.
                QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(6, r->height() / 2));
                return;
            }
        ADD_FAILURE() << "no option " << texto.toStdString();
    }
    // A dialog its walk left open (a check refused it): told, and closed.
    void fecha(QWidget* d)
    {
        // A dialog already closed by its own confirm button needs nothing. One still visible had
        // its confirmation refused, and the boxes shown so far are printed because they usually
        // hold the reason.
        if (!d->isVisible())
            return;
        ADD_FAILURE() << d->objectName().toStdString() << " left open: " << mostradas().join('|').toStdString();
        // Ending the dialog is what lets the click that opened it return; a modal dialog left open
        // would hold the test there.
        if (auto* dlg = qobject_cast<QDialog*>(d))
            dlg->done(QDialog::Rejected);
    }
    // Tab takes the focus out of the field, which sets off the program's work on leaving it, and
    // the queued events are run before the next step types or checks anything.
    static void sai()
    {
        tab();
        QApplication::processEvents();
    }
    // A tab of a page control clicked with the mouse on its tab bar.
    static void clicaAba(qv::ui::TPageControl* pc, qv::ui::TTabSheet* aba)
    {
        QTabBar* barra = pc->TabBar();
        // The tab is found by its caption, so its position in the bar does not matter. The switch
        // itself is not checked here, because a guard may refuse it; callers look at ActivePage
        // when the outcome matters.
        for (int i = 0; i < barra->count(); ++i)
            if (barra->tabText(i) == aba->Caption()) {
                QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(i).center());
                QApplication::processEvents();
                return;
            }
        ADD_FAILURE() << "no tab " << aba->Caption().toStdString();
    }
    static QColor corTexto(qv::ui::TDBGrid* g, int linha)
    {
        QColor fundo, texto;
        // Asks the grid's own colouring handler for the first column of a row instead of reading
        // pixels. The background it fills in is ignored, and the text colour stays an invalid
        // QColor if the handler sets none.
        g->OnCustomDrawCell(g, linha, 0, fundo, texto);
        return texto;
    }
    // Reads the Active group even when the button is disabled, so a grey found here was set for
    // the button and is not merely the palette's own look for disabled text.
    static QColor corBotao(QAbstractButton* b) { return b->palette().color(QPalette::Active, QPalette::ButtonText); }

    // Opens the screen, hands it to fn and then leaves it. An ASSERT failing inside fn returns
    // only from fn, so the closing steps here still run and the screen does not stay open behind a
    // failed test.
    void abre(std::function<void(TfrmCadOrcamento*)> fn)
    {
        abreTela("btnOrcamento", "frmCadOrcamento", [&, fn](QWidget* w) {
            auto* f = qobject_cast<TfrmCadOrcamento*>(w);
            ASSERT_NE(f, nullptr);
            fn(f);
            if (f->isVisible()) {
                // The answer is set before the clicks, since cancelling or closing in the middle
                // of an edit may ask a question. Cancel is clicked only away from the list tab,
                // and the direct close is the last resort when the button did not close the
                // screen.
                caixas.answer(qv::Yes);
                if (f->pcDadosGerais->ActivePage() != f->tsCadastro)
                    clica(f->btnCancelar);
                clica(f->btnFechar);
                if (f->isVisible())
                    f->close();
            }
        });
    }
    // The list searched by a kind and a text, with the keyboard and the mouse.
    void pesquisa(TfrmCadOrcamento* f, const QString& tipo, const QString& textoPesquisa)
    {
        // Leaves the list holding only what the search found, and the buttons clicked next act on
        // that. With "Código" the text is the number of the quote, not the code of its pre-client.
        financetest::escolhe(f->cbxTipoPesquisa, tipo);
        digita(f->edtPesquisa, textoPesquisa);
        clica(f->btnPesquisar);
    }
    // The pre-client chosen in the pre-client search by its razão social.
    void escolhePreCliente(TfrmCadOrcamento* f, const QString& razao)
    {
        bool viu = false;
        // The walk is set up before the click because the click returns only once the dialog has
        // closed. The flag viu makes a button that opens nothing a failure; without it the walk
        // would just never run.
        QuandoModal(QStringLiteral("frmPesqPreCliente"), [&](QWidget* w) {
            viu = true;
            auto* p = qobject_cast<TfrmPesqPreCliente*>(w);
            ASSERT_NE(p, nullptr);
            digita(p->edtPesquisa, razao);
            clica(p->btnPesquisar);
            // The row is chosen by its razão social even after a search for that name, so another
            // match above it would not be taken by mistake.
            financetest::escolheLinha(p->grdDados, QStringLiteral("CEPRAZAOSOCIAL"), razao);
            clica(p->btnOK);
        });
        clica(f->abaDadosGerais->btnPesqCliente);
        EXPECT_TRUE(viu);
    }
    // A one-off service line through its dialog.
    void servicoUnico(const QString& grupo, const QString& servico, const QString& quantidade)
    {
        QuandoModal(QStringLiteral("frmOrcamentoServico"), [&](QWidget* w) {
            auto* d = static_cast<TfrmOrcamentoServico*>(w);
            financetest::escolhe(d->cbGrupo, grupo);
            sai();
            financetest::escolhe(d->cbServico, servico);
            sai();
            digita(d->edtQuantidade, quantidade);
            sai();
            // "Única" is what brings the line into the one-off total, and with it into the
            // remaining value the instalments draw on. The monthly line added later in the first
            // test changes neither.
            escolheOpcao(d->rgTipoCobranca, QStringLiteral("Única"));
            digita(d->cbDescCobranca, QStringLiteral("Implantação"));
            sai();
            financetest::escolhe(d->cbNucleo, nucleo);
            sai();
            clica(d->btnConfirmar);
            fecha(d);
        });
    }
    // An instalment through its dialog: number, value typed key by key, day.
    void parcela(const QString& numero, const QString& valor, const QDate& dia, const QString& recusa = {})
    {
        QuandoModal(QStringLiteral("frmParcelaOrcamentoServico"), [&, recusa](QWidget* w) {
            auto* d = static_cast<TfrmParcelaOrcamentoServico*>(w);
            // An empty number means an instalment that already exists is being edited, and its
            // number is left as it stands.
            if (!numero.isEmpty()) {
                digita(d->edtParcela, numero);
                sai();
            }
            // A value expected to be refused is typed first. The box comes on leaving the field,
            // the dialog stays open, and the good value is then typed over the refused one. With
            // R$ 100,00 remaining, 100,01 is one cent too much.
            if (!recusa.isEmpty()) {
                caixas.clear();
                digita(d->edtValor, recusa);
                sai();
                EXPECT_EQ(ultima(), QStringLiteral("O Valor informado é maior que o Valor restante!"));
            }
            digita(d->edtValor, valor);
            sai();
            // An invalid date, which QDate() gives, leaves both the day and the description of the
            // instalment untouched; the edit of the last instalment uses this to change the value
            // alone.
            if (dia.isValid()) {
                digita(d->deDataPagamento, dia.toString(QStringLiteral("ddMMyyyy")));
                sai();
                digita(d->edtDescricao, QStringLiteral("Parcela ") + numero);
                sai();
            }
            clica(d->btnConfirmar);
            fecha(d);
        });
    }
    // "Lançar Nova Ação" with the dialog walked by fn.
    void lanca(TfrmCadOrcamento* f, std::function<void(TfrmEncerrarAcoes*)> fn)
    {
        bool andou = false;
        // Covers the whole launch: the walk is set up, the button clicked, and andou proves the
        // dialog came up. The visibility check catches an fn that returned early, on a failed
        // ASSERT for instance, before reaching its own fecha.
        QuandoModal(QStringLiteral("frmEncerrarAcoes"), [&andou, fn](QWidget* w) {
            andou = true;
            auto* d = qobject_cast<TfrmEncerrarAcoes*>(w);
            ASSERT_NE(d, nullptr);
            fn(d);
            if (d->isVisible()) {
                ADD_FAILURE() << "the dialog was left open";
                d->SetModalResult(qv::ui::mrCancel);
            }
        });
        clica(f->abaAcoes->btnLancarAcao);
        EXPECT_TRUE(andou);
    }
    // Every tab of the maintenance tab photographed.
    void fotografaAbas(TfrmCadOrcamento* f, const QString& modo)
    {
        // The products tab holds a second page control, so it yields two pictures, such as
        // orcamento_novo_servico.png and orcamento_novo_exame.png; the others take the object name
        // of their tab. The walk ends on the services page inside and on the general data outside,
        // so callers must open their own tab afterwards.
        for (qv::ui::TTabSheet* aba : {f->tsDadosGerais, f->tsAcoes, f->tsProdutos, f->tsRevisoes}) {
            clicaAba(f->pcOrcamento, aba);
            if (aba == f->tsProdutos) {
                clicaAba(f->pcProdutos, f->tsServico);
                foto(f, QStringLiteral("orcamento_%1_servico.png").arg(modo));
                clicaAba(f->pcProdutos, f->tsExame);
                foto(f, QStringLiteral("orcamento_%1_exame.png").arg(modo));
                clicaAba(f->pcProdutos, f->tsServico);
            } else {
                foto(f, QStringLiteral("orcamento_%1_%2.png").arg(modo, aba->objectName()));
            }
        }
        clicaAba(f->pcOrcamento, f->tsDadosGerais);
    }
    // The name of the núcleo as the combos list it. A test has to read it from the database before
    // it walks a service or exam dialog.
    QString nucleo;
    // The number the server gave the new quote, 0 until it is saved; the queries of the first test
    // are bound to it. The parameter of the same name in parcela hides it there.
    int numero = 0;
};

} // namespace

// One continuous story in which each block starts from what the block before it left on screen and
// in the database: the instalments need the one-off service, the totals carry over from step to
// step, and the finalised quote needs the closing action. A step moved or removed changes the
// figures expected after it.
TEST_F(PasseioOrcamento, NovoOrcamentoServicosParcelasExamesEAcoesAteOFechamento)
{
    nucleo = texto(QStringLiteral("SELECT NUCRAZAOSOCIAL FROM NUCLEO WHERE NUCCODIGO = 1"));
    // The count before anything is touched; comparing with it after each refusal proves that no
    // half-made quote reached the database.
    const int antes = banco(QStringLiteral("SELECT COUNT(*) FROM COMORCAMENTO")).toInt();
    abre([&](TfrmCadOrcamento* f) {
        foto(f, QStringLiteral("orcamento_lista.png"));
        EXPECT_GT(f->cdsOrcamento->RecordCount(), 0);
        clica(f->btnIncluir);
        ASSERT_EQ(f->pcDadosGerais->ActivePage(), f->tsManutencao);
        TOrcamentoDadosGerais* g = f->abaDadosGerais;

        // Each save check in its order, the box it names focused.
        caixas.clear();
        // A save stops at the first check that fails, so filling in one field at a time uncovers
        // the next: description, then seller, then pre-client.
        clica(f->btnGravar);
        EXPECT_EQ(ultima(), QStringLiteral("É necessário informar uma Descrição válida!"));
        EXPECT_EQ(QApplication::focusWidget(), g->edtDescricao);
        digita(g->edtDescricao, QStringLiteral("Assessoria SST 2027"));
        sai();
        clica(f->btnGravar);
        EXPECT_EQ(ultima(), QStringLiteral("É necessário informar um Vendedor Responsável!"));
        EXPECT_EQ(QApplication::focusWidget(), g->lcbVendedor);
        financetest::escolhe(g->lcbVendedor, QStringLiteral("Paulo Henrique Vendas"));
        sai();
        // A service before the pre-client: refused by its check.
        abreAba(f->pcOrcamento, f->tsProdutos);
        // Looked at only once its tab has been opened, and as an ASSERT because the clicks that
        // follow go through this pointer.
        ASSERT_NE(f->abaServicos, nullptr);
        caixas.clear();
        // With no pre-client the service button stops at this check. Once there is one, the same
        // button asks whether to save the quote, so the two refusals have to be walked in this
        // order.
        clica(f->abaServicos->btnIncServico);
        EXPECT_EQ(ultima(), QStringLiteral("É necessário informar um Cliente para Relacionar um Serviço!"));
        abreAba(f->pcOrcamento, f->tsDadosGerais);
        clica(f->btnGravar);
        EXPECT_EQ(ultima(), QStringLiteral("É necessário informar um Cliente para o Orçamento!"));
        EXPECT_EQ(antes, banco(QStringLiteral("SELECT COUNT(*) FROM COMORCAMENTO")).toInt());

        escolhePreCliente(f, QStringLiteral("Metalúrgica Aço Forte Ltda"));
        EXPECT_EQ(g->edtRazaoSocial->text(), QStringLiteral("Metalúrgica Aço Forte Ltda"));
        escolheOpcao(g->rgTipoEmpresa, QStringLiteral("Administrada"));
        digita(g->edtValidade, QStringLiteral("30"));
        sai();
        digita(g->mmoObservacao, QStringLiteral("Cliente pediu visita técnica."));
        sai();
        EXPECT_EQ(g->edtStatus->text(), QStringLiteral("Em Aberto"));
        fotografaAbas(f, QStringLiteral("novo"));

        // The first service of a quote never saved: No adds nothing, Yes saves it first.
        abreAba(f->pcOrcamento, f->tsProdutos);
        caixas.clear();
        caixas.answer(qv::No);
        clica(f->abaServicos->btnIncServico);
        EXPECT_EQ(ultima(), QStringLiteral("Para incluir o Serviço é necessário Gravar o Orçamento! Deseja gravar?"));
        EXPECT_EQ(antes, banco(QStringLiteral("SELECT COUNT(*) FROM COMORCAMENTO")).toInt());
        // Still an insert after No: what was typed is kept on screen and the quote can still be
        // saved.
        EXPECT_EQ(f->cdsOrcamento->State(), DataSetState::Insert);
        caixas.clear();
        caixas.answer(qv::Yes);
        servicoUnico(QStringLiteral("Segurança do Trabalho"), QStringLiteral("PGR"), QStringLiteral("2"));
        // This one click goes through the question, the save of the quote, the service dialog and
        // the write of the line. The box checked next is the last of that chain, so it also shows
        // that none of the earlier steps stopped it.
        clica(f->abaServicos->btnIncServico);
        EXPECT_EQ(ultima(), QStringLiteral("O Serviço foi gravado com sucesso!"))
            << mostradas().join('|').toStdString();
        // Saved first with the server's number and its seller row, and still in edit.
        numero = banco(QStringLiteral("SELECT MAX(CDONUMERO) FROM COMORCAMENTO WHERE NUCCODIGO = 1 AND CDOANO = '26'"))
                     .toInt();
        EXPECT_EQ(g->edtNumero->text(), QString::number(numero));
        // The parts are the description, the pre-client Metalúrgica (32501), the company type and
        // the validity: "Administrada" is stored as 1 and the 30 is the one typed above.
        EXPECT_EQ(texto(QStringLiteral("SELECT CDODESCRICAO || '/' || CEPCODIGO || '/' || CDOTPEEMPRESA || '/' || "
                                       "COMVALIDADE FROM COMORCAMENTO WHERE CDONUMERO = ? AND CDOANO = '26'"),
                      {numero}),
            QStringLiteral("Assessoria SST 2027/32501/1/30"));
        EXPECT_EQ(texto(QStringLiteral("SELECT USUVENDCODIGO || '/' || CVOATIVO FROM COMVENDORCAMENTO WHERE "
                                       "CDONUMERO = ? AND CDOANO = '26'"),
                      {numero}),
            QStringLiteral("24001/1"));
        // The save made for the service puts the quote in edit and not back in the list, so more
        // lines can be added without reopening it.
        EXPECT_EQ(f->cdsOrcamento->State(), DataSetState::Edit);
        TOrcamentoServicos* s = f->abaServicos;
        // The four figures joined in a fixed order: per capita, monthly, one-off, remaining.
        // Comparing them as one text shows that a change moved only the figure it should, as when
        // two PGR at a one-off charge give 3.000,00 in the last two and nothing in the first two.
        const auto totais = [s] {
            return QStringList{s->edtTotalPerCapta->text(), s->edtTotalMensal->text(), s->edtTotalUnica->text(),
                s->edtValorRestante->text()}
                .join(QLatin1Char('|'));
        };
        EXPECT_EQ(totais(), QStringLiteral("R$ 0,00|R$ 0,00|R$ 3.000,00|R$ 3.000,00"));

        // A monthly line moves its total only.
        QuandoModal(QStringLiteral("frmOrcamentoServico"), [&](QWidget* w) {
            auto* d = static_cast<TfrmOrcamentoServico*>(w);
            financetest::escolhe(d->cbGrupo, QStringLiteral("Segurança do Trabalho"));
            sai();
            financetest::escolhe(d->cbServico, QStringLiteral("LTCAT"));
            sai();
            digita(d->edtQuantidade, QStringLiteral("1"));
            sai();
            escolheOpcao(d->rgTipoCobranca, QStringLiteral("Mensal"));
            digita(d->cbDescCobranca, QStringLiteral("Mensal"));
            sai();
            financetest::escolhe(d->cbNucleo, nucleo);
            sai();
            clica(d->btnConfirmar);
            fecha(d);
        });
        clica(s->btnIncServico);
        EXPECT_EQ(totais(), QStringLiteral("R$ 0,00|R$ 1.200,00|R$ 3.000,00|R$ 3.000,00"));
        EXPECT_EQ(financetest::coluna(s->grdServicos, QStringLiteral("SERNOMEINTERNO")).join('|'),
            QStringLiteral("PGR|LTCAT"));

        // Instalments until nothing remains.
        parcela(QStringLiteral("1"), QStringLiteral("2900"), QDate(2026, 12, 20));
        clica(s->btnIncParcela);
        EXPECT_EQ(s->edtValorRestante->text(), QStringLiteral("R$ 100,00"));
        parcela(QStringLiteral("2"), QStringLiteral("100"), QDate(2027, 1, 20), QStringLiteral("100,01"));
        clica(s->btnIncParcela);
        EXPECT_EQ(totais(), QStringLiteral("R$ 0,00|R$ 1.200,00|R$ 3.000,00|R$ 0,00"));
        // Values are stored in hundredths, so 2900 is read back as 290000 and 100 as 10000. The
        // inner select sorts by instalment number because the expected text has the first one in
        // front.
        EXPECT_EQ(texto(QStringLiteral("SELECT GROUP_CONCAT(OCPPARCELA || ':' || OCPVALOR, ' ') FROM (SELECT * FROM "
                                       "COMORCAMENTOPAGAMENTO WHERE CDONUMERO = ? AND CDOANO = '26' ORDER BY "
                                       "OCPPARCELA)"),
                      {numero}),
            QStringLiteral("1:290000 2:10000"));
        caixas.clear();
        // No dialog walk is set up for this click: with nothing remaining, the refusal comes
        // before the dialog opens.
        clica(s->btnIncParcela);
        EXPECT_EQ(
            ultima(), QStringLiteral("Não é possível incluir parcelas, não existe valor restante para lançamento!"));
        // The last instalment edited with nothing remaining: its own 100 may be given again, not more.
        financetest::escolheLinha(s->grdParcelas, QStringLiteral("OCPPARCELA"), QStringLiteral("2"));
        // The limit in an edit is the remainder plus the instalment's own value, here 0 + 100. So
        // 100,01 is refused and 100,00 accepted, and the remainder is still zero afterwards.
        parcela(QString(), QStringLiteral("100,00"), QDate(), QStringLiteral("100,01"));
        clica(s->btnAltParcela);
        EXPECT_EQ(s->edtValorRestante->text(), QStringLiteral("R$ 0,00"));

        // Deleting a service: No keeps it (the totals read again), Yes removes it.
        financetest::escolheLinha(s->grdServicos, QStringLiteral("SERNOMEINTERNO"), QStringLiteral("LTCAT"));
        caixas.clear();
        caixas.answer(qv::No);
        clica(s->btnExcServico);
        EXPECT_EQ(ultima(), QStringLiteral("Deseja excluir o registro?"));
        EXPECT_EQ(totais(), QStringLiteral("R$ 0,00|R$ 1.200,00|R$ 3.000,00|R$ 0,00"));
        // The row is chosen again and not assumed to be still selected after the refused delete,
        // so that the Yes cannot fall on the PGR line.
        financetest::escolheLinha(s->grdServicos, QStringLiteral("SERNOMEINTERNO"), QStringLiteral("LTCAT"));
        caixas.answer(qv::Yes);
        clica(s->btnExcServico);
        // Only the monthly figure drops, from 1.200,00 to zero; the instalments belong to the
        // one-off total and stay as they were.
        EXPECT_EQ(totais(), QStringLiteral("R$ 0,00|R$ 0,00|R$ 3.000,00|R$ 0,00"));
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM COMORCAMENTOSERVICO WHERE CDONUMERO = ? AND CDOANO = "
                                       "'26'"),
                      {numero})
                      .toInt(),
            1);

        // An exam and the general discount over the exam lines.
        clicaAba(f->pcProdutos, f->tsExame);
        TOrcamentoExames* e = f->abaExames;
        caixas.clear();
        // Tried before there is an exam, because the refusal can only be seen while the grid is
        // empty.
        clica(e->btnLancarDesconto);
        EXPECT_EQ(ultima(), QStringLiteral("Não existem Exames para Lançar Desconto!"));
        // The combo is chosen by its text, so the commercial name is read by the code, and the
        // stored row can then be checked against 506.
        const QString exame = texto(QStringLiteral("SELECT EXANOMECOMERCIAL FROM EXAME WHERE EXACODIGO = 506"));
        QuandoModal(QStringLiteral("frmExameOrcamento"), [&](QWidget* w) {
            auto* d = static_cast<TfrmExameOrcamento*>(w);
            financetest::escolhe(d->cbExame, exame);
            sai();
            digita(d->edtQuantidade, QStringLiteral("10"));
            sai();
            digita(d->cbTipoCobranca, QStringLiteral("Unidade"));
            sai();
            financetest::escolhe(d->cbNucleo, nucleo);
            sai();
            clica(d->btnConfirmar);
            fecha(d);
        });
        clica(e->btnIncExame);
        EXPECT_EQ(ultima(), QStringLiteral("O Exame foi gravado com sucesso!"));
        QuandoModal(QStringLiteral("frmDescontoGeral"), [&](QWidget* w) {
            auto* d = static_cast<TfrmDescontoGeral*>(w);
            digita(d->edtDesconto, QStringLiteral("5"));
            clica(d->btnConfirmar);
            fecha(d);
        });
        clica(e->btnLancarDesconto);
        EXPECT_EQ(ultima(), QStringLiteral("Desconto lançado com sucesso!"));
        // Exam, quantity and discount as the database holds them. The discount is a real number
        // there and reads 5.0, while the grid shows the same value as 5.
        EXPECT_EQ(texto(QStringLiteral("SELECT EXACODIGO || '/' || COEQUANTIDADE || '/' || COEDESCONTO FROM "
                                       "COMORCAMENTOEXAME WHERE CDONUMERO = ? AND CDOANO = '26'"),
                      {numero}),
            QStringLiteral("506/10/5.0"));
        EXPECT_EQ(financetest::coluna(e->grdExames, QStringLiteral("COEDESCONTO")), QStringList{QStringLiteral("5")});
        clicaAba(f->pcProdutos, f->tsServico);
        // The same four figures as before the exam: exam lines do not enter the totals of the
        // services tab.
        EXPECT_EQ(totais(), QStringLiteral("R$ 0,00|R$ 0,00|R$ 3.000,00|R$ 0,00"));

        // The actions: the first only schedules, the next realises it, the close at 100 % ends the quote.
        clicaAba(f->pcOrcamento, f->tsAcoes);
        TOrcamentoAcoes* a = f->abaAcoes;
        caixas.clear();
        clica(a->btnAltAcao);
        EXPECT_EQ(ultima(), QStringLiteral("Não existem Ações para Editar!"));
        lanca(f, [&](TfrmEncerrarAcoes* d) {
            // There is no earlier action to mark as done when the first is launched, so the date
            // of realisation is closed; at the second launch it opens, since the first action is
            // then the one being realised.
            EXPECT_FALSE(d->dteRealizacao->isEnabled());
            financetest::escolhe(d->cbxProximaAcao, QStringLiteral("Primeiro contato"));
            tab();
            digita(d->dteAgendamento, QStringLiteral("11122026"));
            tab();
            clica(d->btnConfirmar);
            fecha(d);
        });
        ASSERT_EQ(a->grdAcoes->model()->rowCount(), 1);
        // Orange marks an action that is scheduled and not yet realised.
        EXPECT_EQ(corTexto(a->grdAcoes, 0), QColor(0xFF, 0x88, 0x11));
        EXPECT_EQ(f->cdsOrcamento->State(), DataSetState::Edit);
        lanca(f, [&](TfrmEncerrarAcoes* d) {
            EXPECT_TRUE(d->dteRealizacao->isEnabled());
            financetest::escolhe(d->cbxProximaAcao, QStringLiteral("Negociação"));
            tab();
            digita(d->dteAgendamento, QStringLiteral("15122026"));
            tab();
            clica(d->btnConfirmar);
            fecha(d);
        });
        ASSERT_EQ(a->grdAcoes->model()->rowCount(), 2);
        // The newest action is on top, so the first one has moved down to row 1, and its colour
        // has turned from orange to the green that the status of a successful quote uses as well.
        EXPECT_EQ(corTexto(a->grdAcoes, 1), QColor(0x02, 0xB7, 0x1E)); // the first, realised
        EXPECT_EQ(g->edtStatus->text(), QStringLiteral("Em Aberto"));
        // A realised row clicked: nothing to launch or edit from it.
        financetest::escolheLinha(a->grdAcoes, QStringLiteral("CEADESCRICAO"), QStringLiteral("Primeiro contato"));
        EXPECT_FALSE(a->btnLancarAcao->isEnabled());
        EXPECT_EQ(corBotao(a->btnAltAcao), QColor(0x80, 0x80, 0x80));
        financetest::escolheLinha(a->grdAcoes, QStringLiteral("CEADESCRICAO"), QStringLiteral("Negociação"));
        EXPECT_TRUE(a->btnLancarAcao->isEnabled());
        foto(f, QStringLiteral("orcamento_edicao_acoes.png"));
        caixas.clear();
        lanca(f, [&](TfrmEncerrarAcoes* d) {
            // The dialog receives the company type chosen on the general data tab, as text in
            // capitals.
            EXPECT_EQ(d->FTipoEmpresa, QStringLiteral("ADMINISTRADA"));
            financetest::escolhe(d->cbxProximaAcao, QStringLiteral("Fechamento do contrato"));
            tab();
            // Choosing the closing action must not raise a box by itself, and the check after the
            // launch asks the same of the whole close. Both depend on the clear made before the
            // dialog opened.
            EXPECT_TRUE(mostradas().isEmpty()) << mostradas().join('|').toStdString();
            clica(d->btnConfirmar);
            fecha(d);
        });
        EXPECT_TRUE(mostradas().isEmpty()) << mostradas().join('|').toStdString();
        // Closed: back on the list, on the quote.
        EXPECT_EQ(f->pcDadosGerais->ActivePage(), f->tsCadastro);
        EXPECT_EQ(f->cdsOrcamento->FieldByName(QStringLiteral("CDONUMERO"))->AsInteger(), numero);
        // The second part is a comparison, which SQL gives as 1 when the finalising date is filled
        // in, so the test does not depend on the exact moment.
        EXPECT_EQ(texto(QStringLiteral("SELECT CDOPCFECHAMENTO || '/' || (CDODATAFINALIZACAO IS NOT NULL) FROM "
                                       "COMORCAMENTO WHERE CDONUMERO = ? AND CDOANO = '26'"),
                      {numero}),
            QStringLiteral("100/1"));
        // The rows are joined into one text, so a second company or a file stored twice would show
        // up as an extra entry. The name is made of the number, the two-digit year and a final 0.
        EXPECT_EQ(texto(QStringLiteral("SELECT GROUP_CONCAT(EMPCODIGO || ':' || ARQNOME, ' ') FROM EMPARQUIVO WHERE "
                                       "ARQNOME = ?"),
                      {QStringLiteral("Orcamento_%1_26_0.PDF").arg(numero)}),
            QStringLiteral("32501:Orcamento_%1_26_0.PDF").arg(numero));
        EXPECT_EQ(texto(QStringLiteral("SELECT GROUP_CONCAT(USUVENDCODIGO || ':' || NUCCODIGO, ' ') FROM "
                                       "VENDEDORCLIENTE WHERE EMPCODIGO = 32501")),
            QStringLiteral("24001:1"));

        // "Editar" of the finalised quote: No leaves the list, Yes only views it.
        caixas.clear();
        // No is tried before Yes because it must leave the list as it was, in browse, while Yes
        // opens the maintenance tab.
        caixas.answer(qv::No);
        clica(f->btnAlterar);
        EXPECT_EQ(ultima(), QStringLiteral("Não é possível Editar um registro já encerrado!\rDeseja Visualizar?"));
        EXPECT_EQ(f->pcDadosGerais->ActivePage(), f->tsCadastro);
        EXPECT_EQ(f->cdsOrcamento->State(), DataSetState::Browse);
        caixas.answer(qv::Yes);
        clica(f->btnAlterar);
        ASSERT_EQ(f->pcDadosGerais->ActivePage(), f->tsManutencao);
        EXPECT_TRUE(f->bVisualizar);
        // The view does not put the dataset in edit, so the disabled fields are not the only thing
        // that keeps a finalised quote from changing.
        EXPECT_EQ(f->cdsOrcamento->State(), DataSetState::Browse);
        EXPECT_EQ(g->edtStatus->text(), QStringLiteral("Finalizado com Sucesso"));
        EXPECT_TRUE(g->edtStatus->styleSheet().contains(QStringLiteral("#02b71e")))
            << g->edtStatus->styleSheet().toStdString();
        EXPECT_FALSE(f->btnGravar->isEnabled());
        EXPECT_FALSE(g->edtDescricao->isEnabled());
        EXPECT_FALSE(g->lcbVendedor->isEnabled());
        EXPECT_EQ(g->lcbVendedor->currentText(), QStringLiteral("Paulo Henrique Vendas"));
        fotografaAbas(f, QStringLiteral("visualizacao"));
        abreAba(f->pcOrcamento, f->tsProdutos);
        // Colour and state are checked separately because a button can be disabled and still keep
        // the colour of an active one. The explicit list type lets buttons of different classes
        // share the loop.
        for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{s->btnIncServico, s->btnAltServico,
                 s->btnExcServico, s->btnIncParcela, s->btnAltParcela, s->btnExcParcela, e->btnIncExame, e->btnAltExame,
                 e->btnExcExame, e->btnLancarDesconto, a->btnLancarAcao, a->btnAltAcao}) {
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
            EXPECT_EQ(corBotao(b), QColor(0x80, 0x80, 0x80)) << b->objectName().toStdString();
        }
        EXPECT_EQ(totais(), QStringLiteral("R$ 0,00|R$ 0,00|R$ 3.000,00|R$ 0,00"));
        clica(f->btnCancelar);
        EXPECT_EQ(f->pcDadosGerais->ActivePage(), f->tsCadastro);
        // Editing another quote gives the buttons their colours back.
        pesquisa(f, QStringLiteral("Código"), QStringLiteral("32501"));
        clica(f->btnAlterar);
        EXPECT_FALSE(f->bVisualizar);
        EXPECT_TRUE(f->btnGravar->isEnabled());
        EXPECT_EQ(corBotao(s->btnIncServico), CorBotaoNovo());
        clica(f->btnCancelar);
    });
    // Read after the screen has closed, so that failures noted while leaving it count too.
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// Works mostly on quote 32502, whose pre-client is 32501, and ends on an emptied list. The blocks
// depend on one another: the description stored with the company type is the one the tab guard
// must find untouched later.
TEST_F(PasseioOrcamento, VendedorRecusadoTipoDeEmpresaGuardasContatosEExclusao)
{
    const int antes = banco(QStringLiteral("SELECT COUNT(*) FROM COMORCAMENTO")).toInt();
    abre([&](TfrmCadOrcamento* f) {
        TOrcamentoDadosGerais* g = f->abaDadosGerais;

        // A seller the server refuses: nothing of the new quote stored, the screen kept in edit.
        clica(f->btnIncluir);
        digita(g->edtDescricao, QStringLiteral("Proposta com vendedora recusada"));
        sai();
        financetest::escolhe(g->lcbVendedor, QStringLiteral("Renata Alves Comercial"));
        sai();
        escolhePreCliente(f, QStringLiteral("Padaria Trigo de Ouro Ltda"));
        // The right to sell is taken away only after the seller was chosen in the combo, so it is
        // the server that refuses the save and not the screen.
        executa(QStringLiteral("UPDATE USUARIO SET USUVENDEDOR = 0 WHERE USUCODIGO = 24002"));
        caixas.clear();
        clica(f->btnGravar);
        EXPECT_TRUE(mostradas().join('|').contains(QStringLiteral("Vendedor inválido.")))
            << mostradas().join('|').toStdString();
        EXPECT_EQ(f->pcDadosGerais->ActivePage(), f->tsManutencao);
        EXPECT_EQ(f->cdsOrcamento->State(), DataSetState::Insert);
        EXPECT_EQ(g->edtDescricao->text(), QStringLiteral("Proposta com vendedora recusada"));
        EXPECT_EQ(g->edtRazaoSocial->text(), QStringLiteral("Padaria Trigo de Ouro Ltda"));
        // The refusal comes from the seller's row, yet the quote itself must not be stored either:
        // the two are saved together or not at all.
        EXPECT_EQ(antes, banco(QStringLiteral("SELECT COUNT(*) FROM COMORCAMENTO")).toInt());
        // Allowed again: saved at once with its seller, back on the list.
        executa(QStringLiteral("UPDATE USUARIO SET USUVENDEDOR = 1 WHERE USUCODIGO = 24002"));
        caixas.clear();
        // Nothing is typed again between the two saves, which shows that the refused one lost none
        // of the data on screen.
        clica(f->btnGravar);
        EXPECT_TRUE(mostradas().isEmpty()) << mostradas().join('|').toStdString();
        EXPECT_EQ(f->pcDadosGerais->ActivePage(), f->tsCadastro);
        // This new quote is stored with its words capitalised, although the field still showed the
        // text as typed after the refusal. The join uses number, year and núcleo together, since
        // the number alone does not identify a quote.
        EXPECT_EQ(texto(QStringLiteral("SELECT o.CDODESCRICAO || '/' || v.USUVENDCODIGO FROM COMORCAMENTO o JOIN "
                                       "COMVENDORCAMENTO v ON v.CDONUMERO = o.CDONUMERO AND v.CDOANO = o.CDOANO AND "
                                       "v.NUCCODIGO = o.NUCCODIGO WHERE o.CEPCODIGO = 32502 AND o.CDODESCRICAO LIKE "
                                       "'Proposta%'")),
            QStringLiteral("Proposta Com Vendedora Recusada/24002"));

        // The maintenance tab reached by its own tab only shows the quote.
        pesquisa(f, QStringLiteral("Código"), QStringLiteral("32502"));
        // The tab only views the quote, while "Editar" on the same row, clicked further down,
        // opens it for changes.
        clicaAba(f->pcDadosGerais, f->tsManutencao);
        ASSERT_EQ(f->pcDadosGerais->ActivePage(), f->tsManutencao);
        EXPECT_TRUE(f->bVisualizar);
        EXPECT_FALSE(f->btnGravar->isEnabled());
        clica(f->btnCancelar);

        // The company type: No puts only the type back, Yes stores it at the stand-in.
        clica(f->btnAlterar);
        ASSERT_FALSE(f->bVisualizar);
        digita(g->edtDescricao, QStringLiteral("Proposta revista"));
        sai();
        escolheOpcao(g->rgTipoEmpresa, QStringLiteral("Avulsa"));
        caixas.clear();
        caixas.answer(qv::No);
        // Leaving the general data tab is what raises the question about the company type.
        // Comparing the complete list of boxes also proves that it was asked only once.
        clicaAba(f->pcOrcamento, f->tsAcoes);
        EXPECT_EQ(mostradas(), QStringList{QStringLiteral("Deseja salvar a alteração do tipo da empresa?")});
        // The type goes back to 1 while the new description and the edit itself stay; No drops one
        // change and not the others.
        EXPECT_EQ(f->cdsOrcamento->FieldByName(QStringLiteral("CDOTPEEMPRESA"))->AsInteger(), 1);
        EXPECT_EQ(f->cdsOrcamento->FieldByName(QStringLiteral("CDODESCRICAO"))->AsString(),
            QStringLiteral("Proposta revista"));
        EXPECT_EQ(f->cdsOrcamento->State(), DataSetState::Edit);
        EXPECT_EQ(banco(QStringLiteral("SELECT CEPTPEEMPRESA FROM COMCLIENTE WHERE CEPCODIGO = 32501")).toInt(), 1);
        clicaAba(f->pcOrcamento, f->tsDadosGerais);
        escolheOpcao(g->rgTipoEmpresa, QStringLiteral("Balcão"));
        caixas.clear();
        caixas.answer(qv::Yes);
        // Two tab changes but a single question: after Yes the type counts as stored, and leaving
        // or returning no longer asks.
        clicaAba(f->pcOrcamento, f->tsProdutos);
        clicaAba(f->pcOrcamento, f->tsDadosGerais);
        EXPECT_EQ(mostradas(), QStringList{QStringLiteral("Deseja salvar a alteração do tipo da empresa?")});
        // "Balcão" is stored as 3, in the pre-client's own record as well as in the quote. The Yes
        // also writes the description edited so far, without waiting for the save button.
        EXPECT_EQ(banco(QStringLiteral("SELECT CEPTPEEMPRESA FROM COMCLIENTE WHERE CEPCODIGO = 32501")).toInt(), 3);
        EXPECT_EQ(texto(QStringLiteral("SELECT CDOTPEEMPRESA || '/' || CDODESCRICAO FROM COMORCAMENTO WHERE "
                                       "CDONUMERO = 32502 AND CDOANO = '26'")),
            QStringLiteral("3/Proposta revista"));

        // Contacts of the pre-client: one added through the contact editor, then deleted.
        const int contatos
            = banco(QStringLiteral("SELECT COUNT(*) FROM COMEMPCONTATO WHERE CEPCODIGO = 32501")).toInt();
        EXPECT_EQ(g->grdContatos->model()->rowCount(), contatos);
        bool editou = false;
        QuandoModal(QStringLiteral("frmClienteContatoCadastro"), [&](QWidget* d) {
            editou = true;
            digita(acha<QLineEdit>(d, "edtConNome"), QStringLiteral("Marcos Teixeira"));
            digita(acha<QLineEdit>(d, "edtConCargo"), QStringLiteral("Comprador"));
            digita(acha<QLineEdit>(d, "edtConDDD"), QStringLiteral("11"));
            digita(acha<QLineEdit>(d, "edtTelefone"), QStringLiteral("33334444"));
            clica(acha<QAbstractButton>(d, "btnGravar"));
        });
        clica(g->btnIncContato);
        EXPECT_TRUE(editou);
        // The contact is in the database although the quote is still in edit: its own editor
        // stores it, so dropping the quote's edit would not take it away.
        EXPECT_EQ(texto(QStringLiteral("SELECT CECCARGO || '/' || CECDDD || '/' || CECTELEFONE FROM COMEMPCONTATO "
                                       "WHERE CEPCODIGO = 32501 AND CECNOME = 'Marcos Teixeira'")),
            QStringLiteral("Comprador/11/33334444"));
        EXPECT_EQ(g->grdContatos->model()->rowCount(), contatos + 1);
        foto(f, QStringLiteral("orcamento_edicao_contatos.png"));
        financetest::escolheLinha(g->grdContatos, QStringLiteral("CECNOME"), QStringLiteral("Marcos Teixeira"));
        caixas.clear();
        caixas.answer(qv::Yes);
        clica(g->btnExcContato);
        EXPECT_EQ(ultima(), QStringLiteral("Confirma a Exclusão do Contato?"));
        EXPECT_EQ(
            banco(QStringLiteral("SELECT COUNT(*) FROM COMEMPCONTATO WHERE CEPCODIGO = 32501")).toInt(), contatos);

        // The tab guard: No stays in edit, Yes drops the edit.
        digita(g->edtDescricao, QStringLiteral("Descrição descartada"));
        sai();
        caixas.clear();
        caixas.answer(qv::No);
        clicaAba(f->pcDadosGerais, f->tsCadastro);
        EXPECT_EQ(ultima(),
            QStringLiteral("Você está editando os dados e se trocar\rde guia irá perder todas as alterações, deseja "
                           "trocar de guia?"));
        EXPECT_EQ(f->pcDadosGerais->ActivePage(), f->tsManutencao);
        caixas.answer(qv::Yes);
        clicaAba(f->pcDadosGerais, f->tsCadastro);
        EXPECT_EQ(f->pcDadosGerais->ActivePage(), f->tsCadastro);
        EXPECT_EQ(f->cdsOrcamento->State(), DataSetState::Browse);
        // The database keeps the text stored along with the company type, and the description
        // typed just before the guard is gone.
        EXPECT_EQ(texto(QStringLiteral("SELECT CDODESCRICAO FROM COMORCAMENTO WHERE CDONUMERO = 32502")),
            QStringLiteral("Proposta revista"));

        // Delete: a finalised quote refused with the server's text, an open one removed whole.
        pesquisa(f, QStringLiteral("Código"), QStringLiteral("32507"));
        caixas.clear();
        // Yes answers the confirmation, and the server's refusal comes after it as the last box.
        caixas.answer(qv::Yes);
        clica(f->btnExcluir);
        EXPECT_EQ(ultima(),
            QStringLiteral("Problemas para excluir o orçamento: o orçamento 32507/26 está finalizado e não pode ser "
                           "excluído."));
        pesquisa(f, QStringLiteral("Código"), QStringLiteral("32508"));
        caixas.answer(qv::Yes);
        clica(f->btnExcluir);
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM COMORCAMENTO WHERE CDONUMERO = 32508")).toInt(), 0);
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM COMVENDORCAMENTO WHERE CDONUMERO = 32508")).toInt(), 0);
        // The search was for this one number, so deleting it leaves the list empty, which the
        // block that follows needs.
        EXPECT_EQ(f->cdsOrcamento->RecordCount(), 0);

        // An empty list: each action says so.
        struct {
            std::function<void()> clique;
            const char* texto;
        } vazios[] = {{[&] { clica(f->btnAlterar); }, "Não existem registros para Editar!"},
            {[&] { clica(f->btnExcluir); }, "Não existem registros para serem Excluídos!"},
            {[&] { clicaAba(f->pcDadosGerais, f->tsManutencao); }, "Não existem registros para serem Editados!"},
            {[&] { clicaMenu(f->btnOpcoes, QStringLiteral("Imprimir")); },
                "Não existem dados para imprimir o Orçamento!"},
            {[&] { clicaMenu(f->btnOpcoes, QStringLiteral("Ficha do Pré-Cliente")); },
                "Orçamento não possui Pré-Cliente relacionado!"}};
        for (const auto& v : vazios) {
            caixas.clear();
            v.clique();
            // Runs what the click may have queued before the box is looked at.
            QApplication::processEvents();
            EXPECT_EQ(ultima(), QString::fromUtf8(v.texto));
            EXPECT_EQ(f->pcDadosGerais->ActivePage(), f->tsCadastro);
        }
    });
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

TEST_F(PasseioOrcamento, ImprimirGerarRevisaoVisualizarArquivoEFichaDoPreCliente)
{
    abre([&](TfrmCadOrcamento* f) {
        pesquisa(f, QStringLiteral("Código"), QStringLiteral("32502"));
        ASSERT_EQ(f->cdsOrcamento->RecordCount(), 1);
        caixas.clear();
        clicaMenu(f->btnOpcoes, QStringLiteral("Imprimir"));
        // The preview arrives some time after the menu click, so the test waits up to 20 seconds
        // for the counter and reads the captured file only then.
        ASSERT_TRUE(espera([&] { return previas >= 1; }, 20000)) << mostradas().join('|').toStdString();
        const QString impresso = textoPdf(ultimoPdf);
        EXPECT_TRUE(impresso.contains(QStringLiteral("Metalúrgica Aço Forte Ltda"))) << impresso.toStdString();
        // The quote has no revision yet, and the report is given an empty one.
        EXPECT_TRUE(variaveis.value(QStringLiteral("Revisao")).isEmpty());

        caixas.clear();
        caixas.answer(qv::Yes);
        clicaMenu(f->btnOpcoes, QStringLiteral("Gerar Revisão"));
        // Waits for the closing message among the boxes shown; the first of them must still be the
        // question that was answered Yes.
        ASSERT_TRUE(espera([&] { return mostradas().contains(QStringLiteral("Revisão gerada com sucesso!")); }, 20000))
            << mostradas().join('|').toStdString();
        EXPECT_EQ(mostradas().first(), QStringLiteral("Deseja gerar uma Revisão para o Orçamento?"));
        // The list shows the quote under its new revision.
        EXPECT_EQ(f->cdsOrcamento->FieldByName(QStringLiteral("CDOREVISAO"))->AsInteger(), 1);
        EXPECT_TRUE(financetest::coluna(f->cxGridDados, QStringLiteral("CDOREVISAO")).contains(QStringLiteral("1")));

        clica(f->btnVisualizar);
        clicaAba(f->pcOrcamento, f->tsRevisoes);
        ASSERT_NE(f->abaRevisoes, nullptr);
        // The file kept ends in _0 while the quote now stands at revision 1: the revision keeps
        // the quote as it was before.
        EXPECT_EQ(financetest::coluna(f->abaRevisoes->grdRevisoes, QStringLiteral("CORNOMEARQUIVO")),
            QStringList{QStringLiteral("Orcamento_32502_26_0.zip")});
        clica(f->abaRevisoes->btnVisualizarArquivo);
        ASSERT_EQ(desktop.abertos.size(), 1);
        // The revision is kept as a zip but opened as a PDF of the same name, so the program takes
        // it out of the archive first. Reading its text next proves that the opened file exists
        // and has the quote in it.
        EXPECT_EQ(QFileInfo(desktop.abertos[0]).fileName(), QStringLiteral("Orcamento_32502_26_0.pdf"));
        EXPECT_TRUE(textoPdf(desktop.abertos[0]).contains(QStringLiteral("Metalúrgica Aço Forte Ltda")));
        foto(f, QStringLiteral("orcamento_visualizacao_revisoes_arquivo.png"));
        clica(f->btnCancelar);

        // The counter is never set back, so waiting for at least one preview would be met at once
        // by the earlier print. Waiting for more than the current count makes sure the text read
        // is that of the new report.
        const int antes = previas;
        clicaMenu(f->btnOpcoes, QStringLiteral("Ficha do Pré-Cliente"));
        ASSERT_TRUE(espera([&] { return previas > antes; }, 20000)) << mostradas().join('|').toStdString();
        const QString ficha = textoPdf(ultimoPdf);
        EXPECT_TRUE(ficha.contains(QStringLiteral("Metalúrgica Aço Forte Ltda"))) << ficha.toStdString();
    });
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}
