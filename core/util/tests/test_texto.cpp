/*
 * Exercises the message boxes, the input box and the text routines of core/util. Tests that would
 * raise a message box put a qv::ScopedMessageRecorder on the stack first; it keeps what was shown
 * and hands back the prepared answers, so no window waits for a click. One input test drives the
 * real Qt dialog instead. The text routines are checked as input and expected output, the due-date
 * status under a fixed clock, and the grid copy by reading the clipboard back.
 */
#include "core/session/crypt.h"
#include "core/util/mensagens.h"
#include "core/util/texto.h"
#include "platform/sys/clock.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QSet>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

TEST(MessageBoxes, EachKindGoesThroughTheSeamWithItsCaptionIconAndButtons)
{
    // Must exist before the first box is raised. With no answer prepared, the first question below
    // comes back as yes.
    qv::ScopedMessageRecorder boxes;
    MsgInformacao(QStringLiteral("Registro gravado!"));
    MsgAlerta(QStringLiteral("Cuidado!"));
    MensagemErro(QStringLiteral("Falhou"), QStringLiteral("Atenção"));
    EXPECT_TRUE(MsgConfirma(QStringLiteral("Confirma?")));
    boxes.answer(qv::No);
    EXPECT_FALSE(MsgConfirma(QStringLiteral("Imprimir a Audiometria Tonal?"), QStringLiteral("Confirmação")));
    // An ASSERT, because the loop below indexes shown() up to 4 and must not run on a shorter
    // list.
    ASSERT_EQ(boxes.count(), 5);
    // The captions are plain char pointers holding UTF-8, hence the fromUtf8 when they are
    // compared.
    struct Expected {
        qv::MessageIcon icon;
        const char* caption;
        int buttons;
    };
    // Rows stand in the order of the calls above. The fourth shows the caption a question gets
    // when none is passed, "Atenção"; the third and fifth show a passed caption arriving
    // unchanged.
    const Expected expected[]
        = {{qv::MessageIcon::Information, "Informação", qv::Ok}, {qv::MessageIcon::Warning, "Alerta", qv::Ok},
            {qv::MessageIcon::Error, "Atenção", qv::Ok}, {qv::MessageIcon::Question, "Atenção", qv::Yes | qv::No},
            {qv::MessageIcon::Question, "Confirmação", qv::Yes | qv::No}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(boxes.shown()[i].icon, expected[i].icon) << i;
        EXPECT_EQ(boxes.shown()[i].caption, QString::fromUtf8(expected[i].caption)) << i;
        EXPECT_EQ(boxes.shown()[i].buttons, expected[i].buttons) << i;
    }
    EXPECT_EQ(boxes.texts().first(), QStringLiteral("Registro gravado!"));
    // Yes/No/Cancel questions use the same seam.
    boxes.answer(qv::Cancel);
    // Calls showMessage directly because the answer itself is compared here: Cancel has to come
    // back as Cancel, not merged with No.
    EXPECT_EQ(qv::showMessage({qv::MessageIcon::Warning, QStringLiteral("Atenção"),
                  QStringLiteral("Deseja salvar as alterações no documento?"), qv::Yes | qv::No | qv::Cancel, qv::Yes}),
        qv::Cancel);
}

TEST(InputBox, TheSeamRecordsTheBoxAndAnswersWithTheQueuedTextTheDefaultOrACancel)
{
    qv::ScopedMessageRecorder boxes;
    // The variable works both ways: "GHE " goes in as the default text and the queued answer
    // replaces it on return.
    QString nome = QStringLiteral("GHE ");
    boxes.answerInput(QStringLiteral("GHE 07 - Pintura"));
    EXPECT_TRUE(InputQuery(QStringLiteral("Insira  o nome do novo GHE"), QStringLiteral("Copia de GHE"), nome));
    EXPECT_EQ(nome, QStringLiteral("GHE 07 - Pintura"));
    // Nothing queued: the default comes back confirmed.
    QString padrao = QStringLiteral("GHE ");
    EXPECT_TRUE(InputQuery(QStringLiteral("Título"), QStringLiteral("Nome"), padrao));
    EXPECT_EQ(padrao, QStringLiteral("GHE "));
    // Cancelled: false, the value untouched.
    boxes.answerInput(std::nullopt);
    // Starts with a text of its own so that a cancelled box that wrote an empty string or a
    // default would be noticed.
    QString intacto = QStringLiteral("antes");
    EXPECT_FALSE(InputQuery(QStringLiteral("Título"), QStringLiteral("Nome"), intacto));
    EXPECT_EQ(intacto, QStringLiteral("antes"));
    // The cancelled request counts too: one queued, one default and one cancelled make three.
    ASSERT_EQ(boxes.inputs().size(), 3);
    // The two blanks after "Insira" are in the call as well; the recorded caption is compared
    // character by character.
    EXPECT_EQ(boxes.inputs()[0].caption, QStringLiteral("Insira  o nome do novo GHE"));
    EXPECT_EQ(boxes.inputs()[0].prompt, QStringLiteral("Copia de GHE"));
    EXPECT_EQ(boxes.inputs()[0].defaultText, QStringLiteral("GHE "));
    EXPECT_EQ(boxes.count(), 0); // no message box was shown
}

TEST(InputBox, TheQtDialogShowsCaptionPromptAndDefaultAndEscCancels)
{
    // QInputDialog is a widget and needs a QApplication. Under a plain QCoreApplication or
    // QGuiApplication the cast gives null and the test is skipped.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        GTEST_SKIP() << "needs widgets";
    // Types into the dialog once it shows; Enter confirms, Esc cancels.
    auto responde = [](const QString& texto, bool confirma) {
        // Has to be scheduled before InputQuery, which blocks in the dialog's own event loop; the
        // zero timer fires inside that loop, when the dialog is the active modal widget. The
        // captures are by value because the outer lambda has returned by then.
        QTimer::singleShot(0, [texto, confirma] {
            auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Título do pedido"));
            EXPECT_EQ(d->labelText(), QStringLiteral("Nome do GHE"));
            auto* edit = d->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->text(), QStringLiteral("GHE "));
            // End drops the selection and puts the cursor after the default, so typing "08" yields
            // "GHE 08". Without it the keys would replace the selected text and leave just "08".
            QTest::keyClick(edit, Qt::Key_End); // the default comes selected
            QTest::keyClicks(edit, texto);
            QTest::keyClick(edit, confirma ? Qt::Key_Return : Qt::Key_Escape);
        });
    };
    QString valor = QStringLiteral("GHE ");
    responde(QStringLiteral("08"), true);
    EXPECT_TRUE(InputQuery(QStringLiteral("Título do pedido"), QStringLiteral("Nome do GHE"), valor));
    EXPECT_EQ(valor, QStringLiteral("GHE 08"));
    valor = QStringLiteral("GHE ");
    // The edit holds "GHE 09" when Esc arrives, so the unchanged "GHE " below shows that typed
    // text is discarded on cancel.
    responde(QStringLiteral("09"), false);
    EXPECT_FALSE(InputQuery(QStringLiteral("Título do pedido"), QStringLiteral("Nome do GHE"), valor));
    EXPECT_EQ(valor, QStringLiteral("GHE "));
}

TEST(MessageBoxes, RecordersNestAndRestoreThePreviousSink)
{
    qv::ScopedMessageRecorder outer;
    {
        // Takes over from the outer recorder until the end of this block, where its destructor
        // puts the outer one back.
        qv::ScopedMessageRecorder inner;
        inner.setDefaultAnswer(qv::No);
        EXPECT_FALSE(MsgConfirma(QStringLiteral("x")));
        EXPECT_EQ(inner.count(), 1);
    }
    MsgInformacao(QStringLiteral("y"));
    // A count of 1 proves both halves: "x" stayed with the inner recorder and "y" reached this
    // one.
    EXPECT_EQ(outer.count(), 1);
    EXPECT_EQ(&qv::messageSink(), static_cast<qv::MessageSink*>(&outer));
}

TEST(Texto, NomeProprioFollowsTheWordRules)
{
    // Words with no lower-case letter are copied, so "JOSE DA SILVA" stays. In "x s" the "s" stays
    // small because "S " also ends the entry "DAS " in the particle list. Trailing blanks go,
    // while leading and doubled ones remain. In the sharp-s case the literal is split so that the
    // "a" is not read as part of the hex escape.
    const std::pair<const char*, const char*> cases[] = {
        {"maria da silva", "Maria da Silva"},
        {"JOSE DA SILVA", "JOSE DA SILVA"},
        {"ana e joao", "Ana e Joao"},
        {"da costa", "da Costa"},
        {"  paulo", "  Paulo"},
        {"x s", "X s"},
        {"pedro   ", "Pedro"},
        {"joão dos santos", "João dos Santos"},
        {"ÉRICA de sá", "ÉRICA de Sá"},
        {"mARIA  cLARA", "Maria  Clara"},
        {"o rei", "o Rei"},
        {"clínica são josé ltda", "Clínica São José Ltda"},
        {"", ""},
        {"12 de outubro", "12 de Outubro"},
        // A capital of two characters keeps both: no letter is lost.
        {"\xef\xac\x81lho de sousa", "Filho de Sousa"},
        {"\xc3\x9f"
         "a",
            "Ssa"},
        {"jo\xc3\x9f", "Jo\xc3\x9f"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(NomeProprio(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(Texto, DigitsMasksAndFileNames)
{
    EXPECT_EQ(SomenteNumeros(QStringLiteral("12.345.678/0001-95")), QStringLiteral("12345678000195"));
    EXPECT_EQ(SomenteNumeros(QStringLiteral("٣a1²")), QStringLiteral("1")); // other scripts' digits dropped
    EXPECT_EQ(RemoveMascara(QStringLiteral("(11) 3456-7890")), QStringLiteral("1134567890"));
    // The underscore is not a mask character and survives, unlike the comma, dot and slash.
    EXPECT_EQ(RemoveMascara(QStringLiteral("a,b.c/d_e")), QStringLiteral("abcd_e"));
    // The blank stays. This line and the next together cover the nine characters that are removed.
    EXPECT_EQ(LimpaNomeArquivo(QStringLiteral("A/B: C*D")), QStringLiteral("AB CD"));
    EXPECT_EQ(LimpaNomeArquivo(QStringLiteral("a<b>c?d\\e|f,g")), QStringLiteral("abcdefg"));
}

TEST(Texto, RemoveAcentosReplacesAccentsAndSignsButKeepsQuestionMarks)
{
    // The hyphen turns into a blank between the two already there, which gives three in a row; "&"
    // becomes "E" and "%" becomes "_".
    EXPECT_EQ(RemoveAcentos(QStringLiteral("Ação & Cia - 10%")), QStringLiteral("Acao E Cia   10_"));
    EXPECT_EQ(RemoveAcentos(QStringLiteral("ÁÀÂÃÄäáàãâËÉÈÊëéèêÏÍÌÎïíìîÖÓÒÔÕöóòôõÚÙÛÜúùûüÇç")),
        QStringLiteral("AAAAAaaaaaEEEEeeeeIIIIiiiiOOOOOoooooUUUUuuuuCc"));
    // One character gives one character, so "Æ" becomes a single "A", and the last four signs
    // become four blanks.
    EXPECT_EQ(RemoveAcentos(QStringLiteral("€Æ¢µ¡_'´`")), QStringLiteral("CAOAI    "));
    EXPECT_EQ(RemoveAcentos(QStringLiteral("Está pronto?")), QStringLiteral("Esta pronto?"));
}

TEST(Texto, ValidaEmailCases)
{
    const std::pair<const char*, bool> cases[] = {
        {"a@b.co", false},
        {"a@b.com", true},
        {"a@abcde.f", false},
        {"@dominio.com", false},
        {"jo ao@dominio.com", false},
        {"joao@dominio", false},
        {"joao.silva_1-x@sub.dominio.com.br", true},
        {"a@b@c.com", false},
        {"joão@dominio.com", false},
        {"semarroba.com", false},
    };
    for (const auto& [in, ok] : cases)
        EXPECT_EQ(ValidaEmail(QString::fromUtf8(in)), ok) << in;
}

TEST(Texto, GeraCodigoAleatorioDrawsFromItsAlphabet)
{
    // Zero and negative lengths give an empty text rather than an error.
    EXPECT_TRUE(GeraCodigoAleatorio(0).isEmpty());
    EXPECT_TRUE(GeraCodigoAleatorio(-3).isEmpty());
    const QString alphabet = QStringLiteral("1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QSet<QChar> seen;
    // A set drops duplicates, so a size of 200 after 200 calls means that no code came twice.
    QSet<QString> codes;
    for (int i = 0; i < 200; ++i) {
        const QString code = GeraCodigoAleatorio(8);
        ASSERT_EQ(code.size(), 8);
        for (QChar c : code) {
            ASSERT_TRUE(alphabet.contains(c));
            seen.insert(c);
        }
        codes.insert(code);
    }
    // Calls in quick succession do not repeat (no reseeding from the clock).
    EXPECT_EQ(codes.size(), 200);
    // 200 codes of 8 make 1600 draws, about 44 for each of the 36 characters, so seeing 30 or
    // fewer would point to a generator stuck in part of the alphabet.
    EXPECT_GT(seen.size(), 30);
}

TEST(Texto, FixedStatusTexts)
{
    // Declared before the scope that refers to it, so it is destroyed after that scope has ended.
    qv::sys::FixedClock clock(QDateTime(QDate(2021, 3, 10), QTime(9, 0)));
    qv::sys::ScopedClock scope(clock);
    // A zero balance decides before the date is looked at, hence the same answer for a past and a
    // future due date.
    EXPECT_EQ(StatusTitulo(0, QDate(2000, 1, 1)), QStringLiteral("Liquidado"));
    EXPECT_EQ(StatusTitulo(0, QDate(2030, 1, 1)), QStringLiteral("Liquidado"));
    // Due on the fixed day itself already counts as late; one day later is still open.
    EXPECT_EQ(StatusTitulo(10.5, QDate(2021, 3, 10)), QStringLiteral("Atrasado"));
    EXPECT_EQ(StatusTitulo(10.5, QDate(2021, 3, 11)), QStringLiteral("Aberto"));
    const std::pair<int, const char*> status[] = {{1, "Liberado para Atendimento"}, {2, "Aguardando Pagamento"},
        {3, ""}, {4, "Atendido"}, {8, "Atendido parcialmente"}, {9, "Cancelado"}, {0, ""}};
    for (const auto& [code, text] : status)
        EXPECT_EQ(StatusAtendimento(code), QString::fromUtf8(text)) << code;
    EXPECT_EQ(DescricaoCertificado(QStringLiteral("CN=Clínica"), QStringLiteral("AC X"), QStringLiteral("0A1B")),
        QStringLiteral("CN=Clínica, AC X - 0A1B"));
}

TEST(Texto, CopiaGridPutsTitlesAndRowsOnTheClipboardAndSaysSo)
{
    qv::ScopedMessageRecorder boxes;
    // Column 0 holds a code that must not reach the clipboard, since the copy starts at column 1.
    QStandardItemModel model(2, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Cidade")});
    model.setData(model.index(0, 0), 1);
    model.setData(model.index(0, 1), QStringLiteral("Ana"));
    model.setData(model.index(0, 2), QStringLiteral("Maceió"));
    // This row gets no city: its cell has to come out empty with the tab before it kept, or the
    // columns would shift when pasted.
    model.setData(model.index(1, 1), QStringLiteral("Rui"));
    CopiaGridAreaTransferencia(model, 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Nome\tCidade\r\nAna\tMaceió\r\nRui\t\r\n"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().caption, QStringLiteral("Informação"));
    EXPECT_EQ(boxes.last().text,
        QStringLiteral("Conteúdo da Listagem copiado para a Área de Transferência.\r\nUtilize o Ctrl+v para Colar."));
    // Without rows the title line is still written, with its line end.
    QStandardItemModel empty(0, 2);
    empty.setHorizontalHeaderLabels({QStringLiteral("A"), QStringLiteral("B")});
    EXPECT_EQ(TextoGrade(empty, 0), QStringLiteral("A\tB\r\n"));
}

TEST(Texto, CriptografaSenhaGivesTheSaltedHashOfTCrypt)
{
    // Both calls below write into the same three strings; a salt left over from the first call,
    // "1", would fail the length check after the second.
    QString hash, bare, salt;
    // With the salt given: SHA-1 of "abc1", the bare digest of "abc", salt "1".
    EXPECT_EQ(CriptografaSenha(QStringLiteral("abc"), QStringLiteral("1"), false, hash, bare, salt),
        TCrypt::Sha1Hex(QStringLiteral("abc1")));
    EXPECT_EQ(hash, TCrypt::Sha1Hex(QStringLiteral("abc1")));
    // The published SHA-1 test value for "abc", written out so that this check does not lean on
    // Sha1Hex.
    EXPECT_EQ(bare, QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
    EXPECT_EQ(salt, QStringLiteral("1"));
    // A fresh salt: 8 to 24 digits, and the hash is that of the password followed by it.
    const QString fresh = CriptografaSenha(QStringLiteral("Senha123"), QString(), true, hash, bare, salt);
    EXPECT_GE(salt.size(), 8);
    EXPECT_LE(salt.size(), 24);
    EXPECT_EQ(fresh, TCrypt::Sha1Hex(QStringLiteral("Senha123") + salt));
}
