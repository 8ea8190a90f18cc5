// The CNPJ lookup against the stand-in of the revenue's query: the captcha
// image, a wrong captcha and an unknown CNPJ answered as the page does, a found
// company read into TCliente, the dialog's flow and the JSON hand-over.
#include "core/registro/telas.h"
#include "core/testing/nivelacesso.h"
#include "core/util/mensagens.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/screenshot.h"
#include "registry/cnpj/cliente.h"
#include "registry/cnpj/clienteinputcnpj.h"
#include "registry/cnpj/consultareceita.h"
#include "registry/subsistema.h"
#include "server/cnpj-standin/cnpj_standin.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

namespace {

class ConsultaCNPJTeste : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The dialog test looks for captch.png in this folder.
        qputenv("TEMP", temp.path().toLocal8Bit());
        ASSERT_GT(receita.start(), 0);
        qputenv("QUILVANE_URL_CONSULTA_CNPJ", receita.baseUrl().toString().toUtf8());
        acesso.Suporte = true;
        acesso.Instala();
    }
    void TearDown() override
    {
        SetAcessoTelas({});
        // The environment belongs to the whole process, so the address is removed before this
        // test's server goes away.
        qunsetenv("QUILVANE_URL_CONSULTA_CNPJ");
    }
    QTemporaryDir temp;
    qv::standin::CnpjStandin receita;
    TTabelaNivelAcesso acesso;
};

} // namespace

// One object serves the whole sequence, because the cookie from each Captcha call has to reach the
// Consulta that follows it.
TEST_F(ConsultaCNPJTeste, CaptchaWrongCaptchaUnknownAndFound)
{
    TConsultaCNPJReceita c;
    QByteArray png;
    c.Captcha(png);
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    // A wrong captcha and an unknown CNPJ raise the page's texts.
    try {
        c.Consulta("11.222.333/0001-81", "000000x");
        // Reached whenever no exception came, so a plain false return fails the test as well. The
        // try block is used in place of EXPECT_THROW because the message is compared too.
        ADD_FAILURE() << "a wrong captcha was accepted";
    } catch (const qv::sys::Error& e) {
        EXPECT_EQ(e.message(), qv::standin::textoCaptchaErrado());
    }
    // With a new image and its right answer, the refusal below can only be about the CNPJ.
    c.Captcha(png);
    try {
        c.Consulta("99.999.999/0001-91", receita.ultimoCaptcha());
        ADD_FAILURE() << "an unknown CNPJ was found";
    } catch (const qv::sys::Error& e) {
        EXPECT_EQ(e.message(), qv::standin::textoCnpjInexistente());
    }
    // One query per image: the same captcha again is refused.
    EXPECT_THROW(c.Consulta("11.222.333/0001-81", receita.ultimoCaptcha()), qv::sys::Error);
    c.Captcha(png);
    ASSERT_TRUE(c.Consulta("11.222.333/0001-81", receita.ultimoCaptcha()));
    // The component hands over the page's own text, with capitals and punctuation; PreencheCliente
    // does the conversion later.
    EXPECT_EQ(c.CNPJ, "11.222.333/0001-81");
    EXPECT_EQ(c.RazaoSocial, "CERÂMICA NOVA ERA INDÚSTRIA E COMÉRCIO LTDA");
    EXPECT_EQ(c.EmpresaTipo, "MATRIZ");
    EXPECT_EQ(c.Endereco, "R DAS OLARIAS");
    EXPECT_EQ(c.CEP, "01.001-000");
    EXPECT_EQ(c.CNAE1, "23.42-7-02 - Fabricação de azulejos e pisos");
    EXPECT_EQ(c.CNAE2.size(), 1);
    // Both phones are still one string at this stage, to be split by Telefones.
    EXPECT_EQ(c.Telefone, "(11) 3456-7890 / (11) 3456-7891");
    EXPECT_EQ(c.Abertura, "12/05/2009");
}

TEST_F(ConsultaCNPJTeste, WithoutTheSettingTheUserIsToldWhichOne)
{
    // Undoes what SetUp set. The constructor below still succeeds, since the setting is first read
    // inside Captcha.
    qunsetenv("QUILVANE_URL_CONSULTA_CNPJ");
    TConsultaCNPJReceita c;
    QByteArray png;
    try {
        c.Captcha(png);
        ADD_FAILURE();
    } catch (const qv::sys::Error& e) {
        EXPECT_TRUE(e.message().contains("QUILVANE_URL_CONSULTA_CNPJ"));
    }
}

TEST_F(ConsultaCNPJTeste, RecordFromTheAnswerAndItsJsonForm)
{
    // Filled by hand as if a page had been read; no request is made in this test.
    TConsultaCNPJReceita r;
    r.RazaoSocial = "CERÂMICA NOVA ERA DO BRASIL LTDA";
    r.Endereco = "R DAS OLARIAS";
    r.EndEletronico = "CONTATO@NOVAERA.COM.BR";
    r.CEP = "01.001-000";
    r.Abertura = "12/05/2009";
    r.CNAE2 = {"46.79-6-99 - Comércio atacadista", "X"};
    struct {
        const char* fones;
        const char *t1, *t2, *t3;
    } casos[] = {
        {"(11) 1111-1111 / (11) 2222-2222 / (11) 3333-3333", "(11) 1111-1111 ", " (11) 2222-2222 ", " (11) 3333-3333"},
        {"1/2/3/4", "1", "2", "3"},
        {"(11) 3456-7890", "(11) 3456-7890", "", ""},
    };
    // The cases show that spaces around the slash are kept, that a fourth piece is dropped and
    // that missing pieces are empty.
    for (const auto& k : casos) {
        r.Telefone = k.fones;
        TCliente c;
        TfrmClienteInputCNPJ::PreencheCliente(r, c);
        EXPECT_EQ(c.Telefone, k.t1);
        EXPECT_EQ(c.Telefone2, k.t2);
        EXPECT_EQ(c.Telefone3, k.t3);
    }
    TCliente c;
    TfrmClienteInputCNPJ::PreencheCliente(r, c);
    EXPECT_EQ(c.RazaoSocial, "Cerâmica Nova Era do Brasil Ltda");
    EXPECT_EQ(c.Endereco, "R das Olarias");
    EXPECT_EQ(c.EndEletronico, "Contato@novaera.com.br");
    EXPECT_EQ(c.CEP(), "01001000");
    // The first item contains spaces and is quoted; "X" needs no quotes.
    EXPECT_EQ(c.CNAE2, "\"46.79-6-99 - Comércio atacadista\",X");

    const std::unique_ptr<TCliente> volta = JsonParaCliente(c.ToJSon());
    // Comparing the JSON forms covers every field at once, including DataSituacao, which was never
    // set and travels as null.
    EXPECT_EQ(volta->ToJSon(), c.ToJSon());
    EXPECT_EQ(volta->Abertura, QDateTime(QDate(2009, 5, 12), QTime(0, 0)));
    EXPECT_EQ(volta->CEP(), "01001000");
    // Without a "fields" object the reader still returns a record, an empty one.
    EXPECT_EQ(JsonParaCliente(QJsonObject())->RazaoSocial, "");
}

TEST_F(ConsultaCNPJTeste, DialogRefreshesWrongCaptchaAndReturnsTheCompany)
{
    qv::registry::RegistraSubsistema();
    qv::ScopedMessageRecorder caixas;
    QString primeiro;
    // ChamaRotina blocks inside the modal dialog, so the steps are queued beforehand and run once
    // the dialog's event loop starts. An ASSERT in the lambda leaves only the lambda, not the
    // test.
    QTimer::singleShot(0, [&] {
        auto* d = frmClienteInputCNPJ;
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Clientes - Digite o CNPJ");
        EXPECT_FALSE(d->imgCaptcha->pixmap().isNull());
        EXPECT_TRUE(QFileInfo(temp.filePath("captch.png")).size() > 0);
        primeiro = receita.ultimoCaptcha();
        // Digits alone are enough: the mask adds the separators, and ConsultaCNPJ removes them
        // again for the value checked below.
        d->edtCNPJ->setText("11222333000181");
        // An empty captcha asks for it and shows a new image.
        d->btnConsultar->click();
        EXPECT_EQ(caixas.last().text, "É necessário digitar o captcha.");
        // A wrong captcha: the page's text in the error box, the dialog stays open.
        d->edtCaptcha->setText("0000000");
        d->btnConsultar->click();
        // All recorded texts are searched, so the check does not depend on which box came last or
        // on words added around the message.
        EXPECT_TRUE(caixas.texts().join("|").contains(qv::standin::textoCaptchaErrado()));
        EXPECT_TRUE(d->isVisible());
        // The raised error skipped the handler's own refresh, and an image serves for one query
        // only, so a new one is fetched here.
        d->AtualizaCaptcha();
        d->edtCaptcha->setText(receita.ultimoCaptcha());
        qv::ui::SaveScreenshot(d, qv::testing::outputDir("registry") + "/consulta_cnpj.png");
        // This query succeeds and closes the dialog with OK, which lets ChamaRotina return.
        d->btnConsultar->click();
    });
    QVariantMap v;
    ASSERT_TRUE(qv::core::ChamaRotina("ConsultaCNPJ", v));
    EXPECT_FALSE(primeiro.isEmpty());
    EXPECT_EQ(v.value("CNPJ").toString(), "11222333000181");
    const std::unique_ptr<TCliente> c = JsonParaCliente(v.value("JSON").toJsonObject());
    EXPECT_EQ(c->RazaoSocial, "Cerâmica Nova Era Indústria e Comércio Ltda");
    EXPECT_EQ(c->Cidade, "Sao Paulo");
    EXPECT_EQ(c->CEP(), "01001000");
    EXPECT_EQ(c->UF, "SP");
    // The scope guard has deleted the dialog and reset the global by now.
    EXPECT_EQ(frmClienteInputCNPJ, nullptr);

    // Cancelled: an empty record and the typed digits, false.
    QTimer::singleShot(0, [] {
        frmClienteInputCNPJ->edtCNPJ->setText("11444777000161");
        frmClienteInputCNPJ->Close();
    });
    QString cnpj;
    QJsonObject json;
    // The JSON is written on cancel too, and the CNPJ is read from the edit box whatever the
    // dialog's result.
    EXPECT_FALSE(ConsultaCNPJ(cnpj, json));
    EXPECT_EQ(cnpj, "11444777000161");
    EXPECT_EQ(JsonParaCliente(json)->RazaoSocial, "");
}

// A hostile answer page (as large as the reader takes): thousands of values under
// one label, one enormous value and deeply nested tags are read in bounded time
// into bounded fields.
TEST_F(ConsultaCNPJTeste, AHostilePageIsReadInBoundedTimeAndSize)
{
    // valores needs a ">" right before the label and a "<" right after it, which the doubled signs
    // supply. Each page starts with this cell because LePagina returns false without a number.
    const QString numero = QStringLiteral("<td>>NÚMERO DE INSCRIÇÃO<<b>11.444.777/0001-61</b></td>");
    // Each value has 25 characters, so 80000 of them make about 2,000,000 bytes, just under
    // kMaxPagina; only the first 1000 are read.
    const QString muitos = numero + QStringLiteral("<td>>CÓDIGO E DESCRIÇÃO DAS ATIVIDADES ECONÔMICAS SECUNDÁRIAS<")
        + QStringLiteral("<b>01.11-3-01 Cultivo</b>").repeated(80000);
    // Of these 1,900,000 letters, 4096 are parsed and 1000 kept.
    const QString enorme = numero + QStringLiteral("<td>>NOME EMPRESARIAL<<b>") + QStringLiteral("A").repeated(1900000)
        + QStringLiteral("</b></td>");
    // The tags take 600,000 characters, so the cut at 4096 leaves at most 1365 whole ones for the
    // HTML parser and the "X" is never reached.
    const QString aninhado = numero + QStringLiteral("<td>>NOME EMPRESARIAL<<b>")
        + QStringLiteral("<i>").repeated(200000) + QStringLiteral("X</b></td>");
    for (const QString* pagina : {&muitos, &enorme, &aninhado}) {
        // LePagina does not check the page size itself; Consulta passes the limit to the HTTP
        // request. This keeps the samples within what could really arrive.
        ASSERT_LE(pagina->toUtf8().size(), TConsultaCNPJReceita::kMaxPagina);
        TConsultaCNPJReceita c;
        QElapsedTimer t;
        t.start();
        EXPECT_TRUE(c.LePagina(*pagina));
        EXPECT_LT(t.elapsed(), 3000);
        EXPECT_EQ(c.CNPJ, QStringLiteral("11.444.777/0001-61"));
        // The limits are constants private to consultareceita.cpp, so their values are repeated
        // here and have to follow any change there.
        EXPECT_LE(c.CNAE2.size(), 1000);
        EXPECT_LE(c.RazaoSocial.size(), 1000);
    }
}
