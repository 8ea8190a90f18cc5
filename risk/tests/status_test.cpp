// The status workflow of the analysis editor against the stand-ins: which moves
// each status offers, each move through the comment dialog with its history row
// and its notice received by the SMTP stand-in, the comment dialog's phrases and
// refusals, archiving, the comment tab, and the stand-in's refusals reaching the
// user once the status is saved.
#include "core/forms/abalista.h"
#include "core/registro/telas.h"
#include "core/session/sessao.h"
#include "platform/data/datasethelpers.h"
#include "registry/cliente/analiseativa.h"
#include "registry/cliente/tests/cadastro.h"
#include "risk/tests/editor.h"

#include <QListWidget>

using risktest::Editor;

namespace {

// Lists the captions of the status buttons on show, in a fixed order: release, technical check,
// conclude. The tests compare the whole list, so their expected lists must keep that order. A
// widget inside a hidden window also counts as not visible, so call this while the editor is open.
QStringList visiveis(TfrmAnaliseRiscoManut* f)
{
    QStringList out;
    for (qv::ui::TcxButton* b : {f->btnOpeLiberarAnalise, f->btnOpeConfTecnico, f->btnOpeConcluiAnalise})
        if (b->isVisible())
            out << b->text();
    return out;
}

} // namespace

TEST_F(Editor, EachMoveOfTheStateTableWritesItsRowSavesTheStatusAndNotifiesEveryProfessionalOnce)
{
    iniciaSmtp();
    // The notices go to the professionals' own addresses: the demo user, who
    // attends as Ana Paula Ribeiro, is not hers here.
    sql("UPDATE USUARIO SET PROCODIGO = NULL WHERE USUCODIGO = 1");
    // `botoes` is the full set of captions expected in status `de`, not just the one clicked.
    // `botao` is the object name used to find the button, `acao` the text stored in the history
    // row, and `frase` the caption of a checkbox the dialog must offer for that move.
    const struct {
        int de;
        QStringList botoes;
        const char* botao;
        int para;
        const char* acao;
        const char* frase;
    } casos[] = {
        {1, {"Liberar Análise", "Conferência do Técnico"}, "btnOpeLiberarAnalise", 2, "Liberado",
            "Incluir Funções e Descrições"},
        {1, {"Liberar Análise", "Conferência do Técnico"}, "btnOpeConfTecnico", 3, "Conferência", "Favor conferir"},
        {2, {"Conferência do Técnico"}, "btnOpeConfTecnico", 3, "Conferência", "Pêndencia por"},
        {3, {"Liberar Análise", "Concluir Análise"}, "btnOpeConcluiAnalise", 4, "Concluído", "Revisado"},
        {3, {"Liberar Análise", "Concluir Análise"}, "btnOpeLiberarAnalise", 2, "Liberado",
            "Relatório de Funcionários Ativos"},
        {4, {"Liberar Análise", "Conferência do Técnico"}, "btnOpeLiberarAnalise", 2, "Liberado",
            "Incluir Funções e Descrições"},
        {4, {"Liberar Análise", "Conferência do Técnico"}, "btnOpeConfTecnico", 3, "Conferência", "Favor conferir"},
    };
    // One professional twice (two roles) gets the notice once.
    sql("INSERT INTO ANAPROFISSIONAL (ANACODIGO, PROCODIGO, TPPCODIGO, APRLAUDO, APRPPRA, APRPCMSO, APRORDEM) "
        "VALUES (6, 3, 2, 1, 0, 0, 3)");
    int enviadas = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.botao) + " from " + std::to_string(c.de));
        // The starting status is written straight to the table, so a case does not depend on where
        // the previous one ended.
        sql("UPDATE ANALISERISCO SET ANASTATUS = ? WHERE ANACODIGO = 6", {c.de});
        const int linhas = banco("SELECT COUNT(*) FROM ARSTATUS WHERE ANACODIGO = 6").toInt();
        // Dropped here so that box 0 is the move's own question and box 1 the dialog's
        // confirmation when they are read by index below.
        caixas.clear();
        abre(6, 1, [&](TfrmAnaliseRiscoManut* f) {
            EXPECT_EQ(visiveis(f), c.botoes);
            int acaoDialogo = 0;
            // The handler has to be in place before the click that opens the comment dialog.
            quandoComentario([&](TfrmAnaStatusCometario* d) {
                acaoDialogo = d->iStatus;
                QCheckBox* frase = nullptr;
                // Only a visible checkbox counts: a phrase that exists in the dialog but is hidden
                // for this action must not satisfy the case.
                for (QCheckBox* b : d->findChildren<QCheckBox*>())
                    if (b->isVisible() && b->text() == QString::fromUtf8(c.frase))
                        frase = b;
                // A failed ASSERT inside a lambda leaves only the lambda, not the test. It is
                // still needed, since the next line dereferences the pointer.
                ASSERT_NE(frase, nullptr);
                // Clicks near the left edge, on the check mark. A checkbox wider than its caption
                // does not react at its centre, where a default click would land.
                QTest::mouseClick(frase, Qt::LeftButton, {}, QPoint(6, frase->height() / 2));
                // Checking the phrase has already put it in the memo with a line break after it,
                // so the typed sentence becomes the second line of the stored comment.
                comenta(d, QStringLiteral("Setor de solda revisto."));
            });
            clica(f->findChild<QAbstractButton*>(QString::fromLatin1(c.botao)));
            // For these moves the dialog's action number is one below the target status: a move to
            // 2 opens it with 1, a move to 4 with 3. Archiving does not follow this and uses 5 for
            // status 5.
            EXPECT_EQ(acaoDialogo, c.para - 1);
            // A completed move closes the editor. If it stays open, the boxes shown so far are
            // printed to tell why.
            EXPECT_FALSE(f->isVisible()) << caixas.texts().join('|').toStdString();
        });
        // Fatal because boxes 0 and 1 are read by index next. More than two are tolerated.
        ASSERT_GE(caixas.count(), 2);
        EXPECT_EQ(caixas.shown()[0].caption, "ATENÇÃO");
        // With No as the default, pressing Enter on the question does not move the analysis.
        EXPECT_EQ(caixas.shown()[0].defaultButton, qv::No);
        EXPECT_EQ(caixas.shown()[1].text, "Confirma a gravação do Comentário?");
        EXPECT_TRUE(erros.isEmpty()) << erros.join('|').toStdString();
        EXPECT_EQ(banco("SELECT ANASTATUS FROM ANALISERISCO WHERE ANACODIGO = 6").toInt(), c.para);
        EXPECT_EQ(banco("SELECT COUNT(*) FROM ARSTATUS WHERE ANACODIGO = 6").toInt(), linhas + 1);
        // STACONTROLE in descending order puts the newest row first, so the rows left by earlier
        // cases do not interfere.
        EXPECT_EQ(banco("SELECT STAACAO FROM ARSTATUS WHERE ANACODIGO = 6 ORDER BY STACONTROLE DESC").toString(),
            QString::fromUtf8(c.acao));
        EXPECT_EQ(banco("SELECT STACOMENTARIO FROM ARSTATUS WHERE ANACODIGO = 6 ORDER BY STACONTROLE DESC").toString(),
            QString::fromUtf8(c.frase) + "\nSetor de solda revisto.");
        // The wait must come before `last()` is taken, otherwise the message read could be the
        // previous case's.
        ASSERT_TRUE(smtp->esperaMensagens(++enviadas));
        const qv::standin::Eml m = mensagens().last();
        EXPECT_EQ(m.cabecalho("Subject"), "Análise Risco para Conferência");
        EXPECT_EQ(m.enderecos("To"), QStringList({"carlos.lima@clinica.example", "ana.ribeiro@clinica.example"}));
        EXPECT_TRUE(m.texto.startsWith(QStringLiteral("A Análise de Risco 6 da empresa Metalúrgica Exemplo Ltda foi "
                                                      "mandada para o status ")
            + QString::fromUtf8(c.acao) + QStringLiteral(" pelo Usuário Usuário Demonstração")))
            << m.texto.toStdString();
        // The body may or may not end in a line break after the comment; both are accepted.
        EXPECT_TRUE(m.texto.endsWith(QString::fromUtf8(c.frase) + "\nSetor de solda revisto.\n")
            || m.texto.endsWith(QString::fromUtf8(c.frase) + "\nSetor de solda revisto."))
            << m.texto.toStdString();
    }
    EXPECT_EQ(smtp->mensagens().first().destinatarios.size(), 2);
}

// The cases build on each other and must run in this order. The second sets status 1 and the
// active flag; the third clears only the flag, so the analysis is back in a status that normally
// offers two moves, and the missing professionals are the one reason left for offering none.
TEST_F(Editor, NoMoveIsOfferedWithoutProfessionalsForAnActiveOrAnArchivedAnalysis)
{
    const struct {
        const char* caso;
        const char* sql;
    } casos[] = {
        {"archived", "UPDATE ANALISERISCO SET ANASTATUS = 5 WHERE ANACODIGO = 6"},
        {"active", "UPDATE ANALISERISCO SET ANASTATUS = 1, ANAATIVA = 1 WHERE ANACODIGO = 6"},
        {"without professionals", "UPDATE ANALISERISCO SET ANAATIVA = 0 WHERE ANACODIGO = 6"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        sql(c.sql);
        if (QLatin1String(c.caso) == QLatin1String("without professionals"))
            sql("DELETE FROM ANAPROFISSIONAL WHERE ANACODIGO = 6");
        abre(6, 1, [&](TfrmAnaliseRiscoManut* f) {
            EXPECT_TRUE(visiveis(f).isEmpty()) << visiveis(f).join('|').toStdString();
            f->btnCancelar->click();
        });
    }
}

// Every case abandons the comment dialog in a different way and must leave status 1 and the same
// number of history rows, which is also what the next case starts from.
TEST_F(Editor, TheCommentDialogsPhrasesRefusalsAndCancelWriteNothing)
{
    iniciaSmtp();
    // Counts the whole table rather than analysis 6 alone, so a row written against another
    // analysis would show as well.
    const int linhas = banco("SELECT COUNT(*) FROM ARSTATUS").toInt();
    const struct {
        const char* caso;
        std::function<void(TfrmAnaStatusCometario*)> passo;
    } casos[] = {
        {"blank refused, then Cancelar",
            [this](TfrmAnaStatusCometario* d) {
                d->mmComentario->setFocus();
                risktest::digita(d->mmComentario, "   ");
                // Spaces followed by Return still have to count as a blank comment.
                QTest::keyClick(d->mmComentario, Qt::Key_Return);
                // Clears the move's question, so the exact comparison below sees only the refusal.
                caixas.clear();
                QTest::mouseClick(d->btnGravar, Qt::LeftButton);
                EXPECT_EQ(caixas.texts(), QStringList({"Comentário inválido!!"}));
                EXPECT_EQ(caixas.last().caption, "Atenção");
                EXPECT_TRUE(d->isVisible());
                EXPECT_EQ(d->focusWidget(), d->mmComentario);
                // A valid comment is typed before Cancelar, so it is the cancelling, not a blank
                // text, that keeps the row from being written.
                risktest::digita(d->mmComentario, "Liberada.");
                QTest::mouseClick(d->btnCancelar, Qt::LeftButton);
            }},
        {"Esc with a comment typed",
            [](TfrmAnaStatusCometario* d) {
                // Text is typed before leaving here and in the next case, so a way out that saved
                // the comment would show up in the row count.
                d->mmComentario->setFocus();
                risktest::digita(d->mmComentario, "Digitado e abandonado");
                QTest::keyClick(d->mmComentario, Qt::Key_Escape);
            }},
        {"the close box with a comment typed",
            [](TfrmAnaStatusCometario* d) {
                d->mmComentario->setFocus();
                risktest::digita(d->mmComentario, "Digitado e abandonado");
                d->close();
            }},
        {"No to the confirmation, then Cancelar",
            [this](TfrmAnaStatusCometario* d) {
                d->mmComentario->setFocus();
                risktest::digita(d->mmComentario, "Quase");
                // The answer is set up before the click, because the confirmation appears while
                // the click is being handled. The dialog must then stay open with its text intact.
                caixas.answer(qv::No);
                QTest::mouseClick(d->btnGravar, Qt::LeftButton);
                EXPECT_TRUE(d->isVisible());
                EXPECT_EQ(d->mmComentario->toPlainText(), "Quase");
                QTest::mouseClick(d->btnCancelar, Qt::LeftButton);
            }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        abre(6, 1, [&](TfrmAnaliseRiscoManut* f) {
            quandoComentario(c.passo);
            clica(f->btnOpeLiberarAnalise);
            // Giving up the comment returns to an open editor that still offers the same move.
            EXPECT_TRUE(f->isVisible());
            EXPECT_EQ(f->btnOpeLiberarAnalise->isVisible(), true);
            f->btnCancelar->click();
        });
        EXPECT_EQ(banco("SELECT COUNT(*) FROM ARSTATUS").toInt(), linhas);
        EXPECT_EQ(banco("SELECT ANASTATUS FROM ANALISERISCO WHERE ANACODIGO = 6").toInt(), 1);
    }
    // No to the move's own question: no dialog at all.
    abre(6, 1, [&](TfrmAnaliseRiscoManut* f) {
        caixas.clear();
        caixas.answer(qv::No);
        clica(f->btnOpeConfTecnico);
        // One box means the flow stopped at the move's question; saving a comment would have
        // brought up a second confirmation.
        EXPECT_EQ(caixas.count(), 1);
        EXPECT_TRUE(f->isVisible());
        f->btnCancelar->click();
    });
    EXPECT_TRUE(smtp->mensagens().isEmpty());
}

// Uses the dialog on its own, without the editor. `iStatus` must be set before `show()`, since the
// phrases and the memo's position are those of the action in force when it appears.
TEST_F(Editor, PhrasesAreAddedAsLinesAndTakenOutByTheirFirstOccurrence)
{
    TfrmAnaStatusCometario d;
    d.iStatus = 2;
    d.show();
    EXPECT_TRUE(d.chkConferir->isVisible());
    EXPECT_TRUE(d.chkPendencia->isVisible());
    EXPECT_FALSE(d.chkIncFuncao->isVisible());
    EXPECT_EQ(d.mmComentario->geometry(), QRect(8, 73, 393, 200));
    d.mmComentario->setPlainText("Revisar setor");
    QTest::mouseClick(d.chkConferir, Qt::LeftButton, {}, QPoint(6, d.chkConferir->height() / 2));
    // The text did not end in a line break, so one is put in before the phrase, and another
    // follows it.
    EXPECT_EQ(d.mmComentario->toPlainText(), "Revisar setor\nFavor conferir\n");
    QTest::mouseClick(d.chkConferir, Qt::LeftButton, {}, QPoint(6, d.chkConferir->height() / 2));
    // Unchecking restores the text exactly, without the line break that was added in front of the
    // phrase.
    EXPECT_EQ(d.mmComentario->toPlainText(), "Revisar setor");
    // Typed earlier by hand: unchecking takes that first occurrence out.
    d.mmComentario->setPlainText("Favor conferir\nsetor 2\n");
    QTest::mouseClick(d.chkConferir, Qt::LeftButton, {}, QPoint(6, d.chkConferir->height() / 2));
    // The memo already ended in a line break, so no empty line is added. The phrase now stands
    // twice: typed at the top, added at the bottom.
    EXPECT_EQ(d.mmComentario->toPlainText(), "Favor conferir\nsetor 2\nFavor conferir\n");
    QTest::mouseClick(d.chkConferir, Qt::LeftButton, {}, QPoint(6, d.chkConferir->height() / 2));
    EXPECT_EQ(d.mmComentario->toPlainText(), "setor 2\nFavor conferir\n");
    d.hide();
    // The layout of each action; an unknown one shows no phrase.
    const struct {
        int acao;
        // The memo gives up 23 pixels at the top for each phrase and keeps its bottom edge: 27 +
        // 246 with none, 50 + 223 with one and 73 + 200 with two all come to 273.
        QRect memo;
        int frases;
    } casos[]
        = {{1, {8, 73, 393, 200}, 2}, {3, {8, 50, 393, 223}, 1}, {5, {8, 50, 393, 223}, 1}, {7, {8, 27, 393, 246}, 0}};
    for (const auto& c : casos) {
        // The same dialog is reused. It was hidden at the end of the previous pass, so showing it
        // again applies the layout of the new action.
        d.iStatus = c.acao;
        d.show();
        int vistas = 0;
        for (QCheckBox* b : d.findChildren<QCheckBox*>())
            vistas += b->isVisible() ? 1 : 0;
        EXPECT_EQ(vistas, c.frases) << c.acao;
        EXPECT_EQ(d.mmComentario->geometry(), c.memo) << c.acao;
        d.hide();
    }
}

// Here the comment is accepted and the save of the analysis itself is refused, so the move must be
// undone as a whole: no history row, no notice, and the old status both in the open dataset and in
// the table.
TEST_F(Editor, ARefusedSaveLeavesNoRowNoMailAndTheStatusAsItWas)
{
    iniciaSmtp();
    const int linhas = banco("SELECT COUNT(*) FROM ARSTATUS").toInt();
    abre(6, 1, [&](TfrmAnaliseRiscoManut* f) {
        // Blanks a required field directly in the open dataset, so the validation fails only when
        // the move tries to save.
        ar->cdsAnaliseRisco->FieldByName("POSNOME")->Clear();
        quandoComentario([](TfrmAnaStatusCometario* d) { comenta(d, QStringLiteral("Liberada para a equipe.")); });
        caixas.clear();
        clica(f->btnOpeLiberarAnalise);
        EXPECT_TRUE(caixas.texts().contains("Posto de Trabalho inválido. Verifique!"));
        EXPECT_TRUE(f->isVisible());
        // Reads the dataset the editor is still using, not the table: a new status left there
        // could be saved by a later attempt.
        EXPECT_EQ(ar->cdsAnaliseRisco->FieldByName("ANASTATUS")->AsInteger(), 1);
        f->btnCancelar->click();
    });
    EXPECT_EQ(banco("SELECT COUNT(*) FROM ARSTATUS").toInt(), linhas);
    EXPECT_EQ(banco("SELECT ANASTATUS FROM ANALISERISCO WHERE ANACODIGO = 6").toInt(), 1);
    // Waits a short while for a message and expects none to come; an immediate look could miss a
    // late one.
    EXPECT_FALSE(smtp->esperaMensagens(1, 300));
}

TEST_F(Editor, ArchivingAnActiveAnalysisIsRefusedAndAnyOtherIsArchivedWithoutANotice)
{
    iniciaSmtp();
    abre(1, 1, [&](TfrmAnaliseRiscoManut* f) {
        f->pcAnaliseRisco->SetActivePage(f->tsDocumento);
        caixas.clear();
        clica(f->abaDocumentos->btnArquivarAnalise);
        // The exact list shows that the refusal comes alone, before the archiving question and the
        // comment dialog.
        EXPECT_EQ(caixas.texts(), QStringList({"ATENÇÃO!!! Análise de Risco Ativa. Não será possível arquiva-lá !"}));
        f->btnCancelar->click();
    });
    EXPECT_EQ(banco("SELECT ANASTATUS FROM ANALISERISCO WHERE ANACODIGO = 1").toInt(), 4);
    abre(6, 1, [&](TfrmAnaliseRiscoManut* f) {
        f->pcAnaliseRisco->SetActivePage(f->tsDocumento);
        int acao = 0;
        quandoComentario([&](TfrmAnaStatusCometario* d) {
            acao = d->iStatus;
            EXPECT_TRUE(d->ckArquivado->isVisible());
            // The phrase by itself is a sufficient comment. It is stored with its line break,
            // hence "Arquivado\n" in the check below.
            QTest::mouseClick(d->ckArquivado, Qt::LeftButton, {}, QPoint(6, d->ckArquivado->height() / 2));
            QTest::mouseClick(d->btnGravar, Qt::LeftButton);
        });
        caixas.clear();
        clica(f->abaDocumentos->btnArquivarAnalise);
        EXPECT_EQ(caixas.texts().first(), "Deseja realmente Arquivar a Análise Risco ?");
        EXPECT_EQ(acao, 5);
    });
    EXPECT_EQ(banco("SELECT ANASTATUS FROM ANALISERISCO WHERE ANACODIGO = 6").toInt(), 5);
    // Joins action and comment into one value, so both are checked on the same newest row.
    EXPECT_EQ(banco("SELECT STAACAO || ':' || STACOMENTARIO FROM ARSTATUS WHERE ANACODIGO = 6 ORDER BY STACONTROLE "
                    "DESC")
                  .toString(),
        "Arquivada:Arquivado\n");
    EXPECT_FALSE(smtp->esperaMensagens(1, 300));
}

// Comments added on the tab are written at once and do not wait for the editor to be saved: the
// rows and notices are still expected after Cancelar, and the status stays 1.
TEST_F(Editor, TheCommentTabShowsTheHistoryAndEachCommentSendsItsOwnNotice)
{
    iniciaSmtp();
    // The notices go to the professionals' own addresses: the demo user, who
    // attends as Ana Paula Ribeiro, is not hers here.
    sql("UPDATE USUARIO SET PROCODIGO = NULL WHERE USUCODIGO = 1");
    abre(6, 1, [&](TfrmAnaliseRiscoManut* f) {
        f->pcAnaliseRisco->SelectPageByUser(f->tsComentario);
        ASSERT_EQ(f->abaComentarios->lstComentarios->count(), 1);
        EXPECT_TRUE(f->abaComentarios->lstComentarios->item(0)->text().contains("Usuário: Usuário Demonstração"));
        EXPECT_TRUE(f->abaComentarios->lstComentarios->item(0)->text().contains("Nova análise da matriz."));
        // Blank: nothing.
        f->abaComentarios->mmIncComentario->setFocus();
        risktest::digita(f->abaComentarios->mmIncComentario, "  ");
        clica(f->abaComentarios->btnIncComentario);
        EXPECT_EQ(f->abaComentarios->lstComentarios->count(), 1);
        // By the button, then by Enter in the box.
        f->abaComentarios->mmIncComentario->clear();
        risktest::digita(f->abaComentarios->mmIncComentario, "Fotos do setor anexadas.");
        clica(f->abaComentarios->btnIncComentario);
        EXPECT_EQ(f->abaComentarios->lstComentarios->count(), 2);
        EXPECT_TRUE(f->abaComentarios->mmIncComentario->toPlainText().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), f->abaComentarios->mmIncComentario);
        // Typed without setting the focus first; the add just before must have emptied the box and
        // given the focus back to it.
        risktest::digita(f->abaComentarios->mmIncComentario, "Medições de ruído revisadas.");
        QTest::keyClick(f->abaComentarios->mmIncComentario, Qt::Key_Return);
        EXPECT_EQ(f->abaComentarios->lstComentarios->count(), 3);
        // The newest comment is at the top of the list.
        EXPECT_TRUE(f->abaComentarios->lstComentarios->item(0)->text().contains("Medições de ruído revisadas."));
        f->btnCancelar->click();
    });
    // Two rows for three attempts, since the blank one must write nothing.
    EXPECT_EQ(banco("SELECT COUNT(*) FROM ARSTATUS WHERE ANACODIGO = 6 AND STAACAO = 'Comentário'").toInt(), 2);
    EXPECT_EQ(banco("SELECT ANASTATUS FROM ANALISERISCO WHERE ANACODIGO = 6").toInt(), 1);
    ASSERT_TRUE(smtp->esperaMensagens(2));
    const auto m = mensagens();
    // Fatal because the second message is read by index at the end.
    ASSERT_EQ(m.size(), 2);
    for (const auto& e : m) {
        EXPECT_EQ(e.cabecalho("Subject"), "Novo comentário para Análise de Risco");
        EXPECT_EQ(e.enderecos("To"), QStringList({"carlos.lima@clinica.example", "ana.ribeiro@clinica.example"}));
        EXPECT_TRUE(e.texto.startsWith("A Análise de Risco 6 da empresa Metalúrgica Exemplo Ltda tem um novo "
                                       "Comentário pelo Usuário Usuário Demonstração"))
            << e.texto.toStdString();
        EXPECT_TRUE(e.texto.contains("Comentário:\n")) << e.texto.toStdString();
    }
    EXPECT_TRUE(m[1].texto.contains("Medições de ruído revisadas."));
}

TEST_F(Editor, AddressesThatAreNoneOrMissingAreSkippedAndNoAddressSendsNothing)
{
    iniciaSmtp();
    // The notices go to the professionals' own addresses: the demo user, who
    // attends as Ana Paula Ribeiro, is not hers here.
    sql("UPDATE USUARIO SET PROCODIGO = NULL WHERE USUCODIGO = 1");
    // An address with nothing after the @ is no address: it is left out while the other
    // professional still gets the notice.
    sql("UPDATE USUARIO SET USUEMAIL = 'carlos.lima@' WHERE USUCODIGO = 602");
    abre(6, 1, [&](TfrmAnaliseRiscoManut* f) {
        f->pcAnaliseRisco->SelectPageByUser(f->tsComentario);
        f->abaComentarios->mmIncComentario->setFocus();
        risktest::digita(f->abaComentarios->mmIncComentario, "Primeiro aviso.");
        clica(f->abaComentarios->btnIncComentario);
        // Changed while the editor is open, between two comments. The second must find no one to
        // notify, so addresses have to be looked up for each notice, not kept from the first.
        sql("UPDATE USUARIO SET USUEMAIL = NULL WHERE USUCODIGO IN (601, 602)");
        risktest::digita(f->abaComentarios->mmIncComentario, "Sem ninguém para avisar.");
        clica(f->abaComentarios->btnIncComentario);
        f->btnCancelar->click();
    });
    ASSERT_TRUE(smtp->esperaMensagens(1));
    // The first message is already there, so waiting for a second must run out of time.
    EXPECT_FALSE(smtp->esperaMensagens(2, 300));
    EXPECT_EQ(mensagens().first().enderecos("To"), QStringList({"ana.ribeiro@clinica.example"}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('|').toStdString();
    // Both comments are kept, with or without someone to notify, and having no one to notify is
    // not reported as an error.
    EXPECT_EQ(banco("SELECT COUNT(*) FROM ARSTATUS WHERE ANACODIGO = 6 AND STAACAO = 'Comentário'").toInt(), 2);
}

// A notice that cannot be sent must not undo the move: in each case the status and history row are
// saved, the editor closes and the user gets exactly one error.
TEST_F(Editor, EachSmtpRefusalReachesTheUserAfterTheStatusIsSaved)
{
    const struct {
        const char* caso;
        std::function<void()> prepara;
    } casos[] = {
        {"no STARTTLS", [this] { iniciaSmtp(false); }},
        {"recipients refused",
            [this] {
                iniciaSmtp(true,
                    {QStringLiteral("carlos.lima@clinica.example"), QStringLiteral("ana.ribeiro@clinica.example")});
            }},
        {"wrong login", [this] { iniciaSmtp(true, {}, QStringLiteral("outra-senha")); }},
        {"server stopped",
            [this] {
                iniciaSmtp();
                smtp->stop();
            }},
    };
    int status = 1;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        c.prepara();
        erros.clear();
        // The cases alternate between two moves: status 1 goes to 2 by releasing, then 2 goes to 3
        // by the technical check, then back to 1 for the next pair.
        const int alvo = status == 1 ? 2 : 3;
        sql("UPDATE ANALISERISCO SET ANASTATUS = ? WHERE ANACODIGO = 6", {status});
        abre(6, 1, [&](TfrmAnaliseRiscoManut* f) {
            quandoComentario([](TfrmAnaStatusCometario* d) { comenta(d, QStringLiteral("Movida.")); });
            clica(alvo == 2 ? f->btnOpeLiberarAnalise : f->btnOpeConfTecnico);
            EXPECT_FALSE(f->isVisible());
        });
        EXPECT_EQ(erros.size(), 1);
        // Guards `first()`, which must not be called on an empty list; the size check above does
        // not stop the test.
        if (!erros.isEmpty()) {
            // The error shown to the user must not contain the SMTP password.
            EXPECT_FALSE(erros.first().contains(risktest::kSenhaSmtp)) << erros.first().toStdString();
        }
        EXPECT_EQ(banco("SELECT ANASTATUS FROM ANALISERISCO WHERE ANACODIGO = 6").toInt(), alvo);
        EXPECT_EQ(banco("SELECT STACOMENTARIO FROM ARSTATUS WHERE ANACODIGO = 6 ORDER BY STACONTROLE DESC").toString(),
            "Movida.");
        status = alvo == 2 ? 2 : 1;
        smtp.reset();
    }
}

// The client registry's "Visualizar" on the active analyses tab, with the
// routine the risk subsystem registers.
class Visualizar : public registrotest::CadastroCliente {
protected:
    // The client form finds the risk editor through a routine registered by name, which the test
    // checks before using the tab.
    void AntesDoForm() override { risktest::RegistraSubsistemaUmaVez(); }
    void SetUp() override
    {
        registrotest::CadastroCliente::SetUp();
        // A fatal failure in the base `SetUp` returns only from that function. Without this check
        // the lines below would go on with a server that may not be there.
        if (HasFatalFailure())
            return;
        ar = std::make_unique<TdmArqAnaliseRisco>();
        // The global is a plain pointer to the object this fixture owns; the test reads the chosen
        // analysis through it.
        dmArqAnaliseRisco = ar.get();
        server->db().exec(QStringLiteral("UPDATE EMPRESA SET EMPMEDICINA = 1, EMPSEGURANCA = 1 WHERE EMPCODIGO = 1"));
        // Active and in conferência: it opens, read only.
        server->db().exec(QStringLiteral("UPDATE ANALISERISCO SET ANASTATUS = 3 WHERE ANACODIGO = 1"));
    }
    void TearDown() override
    {
        // The order matters: the form goes first, while the data module it may use still exists,
        // then the global is cleared before its object is destroyed. The base class tears down
        // last.
        form.reset();
        dmArqAnaliseRisco = nullptr;
        ar.reset();
        registrotest::CadastroCliente::TearDown();
    }
    std::unique_ptr<TdmArqAnaliseRisco> ar;
};

TEST_F(Visualizar, TheActiveAnalysesTabOpensTheEditorOnTheChosenAnalysis)
{
    ASSERT_TRUE(qv::core::RotinaValoresRegistrada("AbreAnaliseRisco"));
    abre(1, form->tsAnaliseAtiva);
    ASSERT_TRUE(qv::data::TemLinhas(dmArqAdmCadEmpresa->DataSet("cdsEmpAnaliseAtiva")));
    caixas.clear();
    // Both start at 0, so the checks after the click fail if the editor never opens.
    int analise = 0, modo = 0;
    qvtest::QuandoModal(QStringLiteral("frmAnaliseRiscoManut"), [&](QWidget* w) {
        // The cast is unchecked and relies on the object name given above belonging to this form
        // class.
        auto* f = static_cast<TfrmAnaliseRiscoManut*>(w);
        analise = dmArqAnaliseRisco->cdsAnaliseRisco->FieldByName("ANACODIGO")->AsInteger();
        modo = f->iTipoTela;
        EXPECT_EQ(f->abaCabecalho->edtRazaoSocial->text(), "Metalúrgica Exemplo Ltda");
        f->btnSair->click();
    });
    form->abaAnaliseAtiva->btnAltTecAnalise->click();
    // Compared after the click returns, with the values taken while the editor was open.
    EXPECT_EQ(analise, 1);
    EXPECT_EQ(modo, 2); // active, and the support login holds no override row
    EXPECT_EQ(caixas.texts(), QStringList({"Análise Ativa, disponível somente para leitura !"}));
    EXPECT_EQ(Sessao.NucCodigo, 1);
    form->btnCancelar->click();
}
