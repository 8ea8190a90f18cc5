// The document models as a client that skips the screens' checks would write
// them: the copies (with the PPRA's attachments and their stored-file rows),
// their refusals, and the rules of the model and attachment providers.
#include "server/appserver/tests/support.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace qv::appserver;
using namespace qv::appserver::testing;

namespace {

QVariant valor(TestServer& s, const QString& sql, const QVariantList& v = {})
{
    std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
    return s.server().db().scalar(sql, v);
}

const QString T = QStringLiteral("TsmTecCadastro");

} // namespace

TEST(ModelosDocumento, CopiaLevaAnexosEArquivos)
{
    TestServer s;
    ASSERT_TRUE(s.logIn());
    const Answer a = s.call(P, "CopiaModeloPPRA", {1, 1, "PPRA Padrão - Demonstração", "20261201120001000010001", ""});
    ASSERT_EQ(a.status, 200) << a.errorText().toStdString();
    // The out message first, then the result.
    EXPECT_TRUE(a.result().at(1).toBool());
    EXPECT_TRUE(a.result().at(0).toString().startsWith(QStringLiteral("Modelo copiado com sucesso!")))
        << a.result().at(0).toString().toStdString();
    const int novo = valor(s, "SELECT MAX(MODCODIGO) FROM MODELOPPRA").toInt();
    ASSERT_GT(novo, 1);
    EXPECT_EQ(valor(s, "SELECT MODNOME FROM MODELOPPRA WHERE MODCODIGO = ?", {novo}).toString(),
        QStringLiteral("PPRA Padrão - Demonstração (Cópia)"));
    EXPECT_EQ(valor(s, "SELECT MODGERARRISFISICOAUSENTE FROM MODELOPPRA WHERE MODCODIGO = ?", {novo}).toInt(), 1);
    const int anexo = valor(s, "SELECT ANECODIGO FROM MODELOANEXO WHERE MODCODIGO = ? AND ANETIPO = 3", {novo}).toInt();
    ASSERT_GT(anexo, 2);
    // The copy's image is the original's stored object, under a row of its own.
    EXPECT_EQ(valor(s, "SELECT ARQGUID FROM NUCARQUIVO WHERE ARQTABELA = 'TECMODELOANEXO' AND ARQCHAVE1 = ?", {anexo}),
        valor(s, "SELECT ARQGUID FROM NUCARQUIVO WHERE ARQTABELA = 'TECMODELOANEXO' AND ARQCHAVE1 = 1"));
    // The PCMSO's attachment of the same model code is not the PPRA's.
    EXPECT_EQ(valor(s, "SELECT COUNT(*) FROM MODELOANEXO WHERE MODCODIGO = ?", {novo}).toInt(), 1);

    // Refusals: a model the núcleo does not have (the answer), a núcleo of no
    // customer of the session (refused before the method runs).
    const Answer r = s.call(P, "CopiaModeloLaudo", {1, 90, "X", "", ""});
    ASSERT_EQ(r.status, 200) << r.errorText().toStdString();
    EXPECT_FALSE(r.result().at(1).toBool());
    EXPECT_EQ(r.result().at(0).toString(), QStringLiteral("Modelo de Laudo não encontrado. Copie o modelo novamente."));
    EXPECT_TRUE(s.call(P, "CopiaModeloLaudo", {90, 1, "X", "", ""}).errorText().contains(QStringLiteral("núcleo 90")));
    EXPECT_EQ(valor(s, "SELECT COUNT(*) FROM MODELOLAUDO").toInt(), 1);
}

TEST(ModelosDocumento, ProvedoresRecusamNomeEOrdemInvalidos)
{
    TestServer s;
    ASSERT_TRUE(s.logIn());
    struct Caso {
        const char* provedor;
        QJsonObject valores;
        const char* motivo;
    } casos[] = {
        {"dspModeloLaudo", {{"MODCODIGO", 0}, {"NUCCODIGO", 1}, {"MODNOME", "  "}}, "Nome de Modelo Inválido"},
        {"dspModeloPCMSO", {{"MODCODIGO", 0}, {"NUCCODIGO", 1}}, "Nome de Modelo Inválido"},
        {"dspModeloAnexo",
            {{"ANECODIGO", -1}, {"ANETIPO", 3}, {"MODCODIGO", 1}, {"ANEORDEM", 0}, {"ANEDESCRICAO", "Mapa"},
                {"ASSINA", "20261201120001000010001"}},
            "O campo ordem deve ser \"maior\" que 0(zero). Verifique"},
        {"dspModeloAnexo",
            {{"ANECODIGO", -1}, {"ANETIPO", 7}, {"MODCODIGO", 1}, {"ANEORDEM", 1}, {"ANEDESCRICAO", "Mapa"},
                {"ASSINA", "20261201120001000010001"}},
            "Tipo de anexo inválido."},
    };
    for (const Caso& c : casos) {
        const QJsonObject r = s.apply(T, QString::fromLatin1(c.provedor),
            QJsonObject{{"rows", QJsonArray{QJsonObject{{"id", 1}, {"status", "inserted"}, {"values", c.valores}}}}},
            0);
        EXPECT_FALSE(r.value("committed").toBool()) << c.provedor;
        EXPECT_TRUE(
            r.value("rows").toArray().at(0).toObject().value("error").toString().contains(QString::fromUtf8(c.motivo)))
            << QJsonDocument(r).toJson().toStdString();
    }
    // A good attachment takes the key the server gives it.
    const QJsonObject r = s.apply(T, "dspModeloAnexo",
        QJsonObject{{"rows",
            QJsonArray{QJsonObject{{"id", 1}, {"status", "inserted"},
                {"values",
                    QJsonObject{{"ANECODIGO", -1}, {"ANETIPO", 3}, {"MODCODIGO", 1}, {"ANEORDEM", 2},
                        {"ANEDESCRICAO", "Planta"}, {"ASSINA", "20261201120001000010001"}}}}}}},
        0);
    EXPECT_TRUE(r.value("committed").toBool()) << QJsonDocument(r).toJson().toStdString();
    EXPECT_GT(valor(s, "SELECT ANECODIGO FROM MODELOANEXO WHERE ANEDESCRICAO = 'Planta'").toInt(), 2);
}
