// Fetching templates and document models from the server's tables into the
// temporary folder.
#include "core_report_testing.h"

#include "core/report/relatorio.h"
#include "core/report/vinculos.h"
#include "core/util/mensagens.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qv::core::testing;
using qv::data::FieldType;
using qv::data::TClientDataSet;

namespace {

// A file that cannot be opened gives the text "<missing>" instead of an empty array, so a
// comparison tells an absent file from one written with no content.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// Each row of the table is a set of stored templates, the núcleo asking, and the content that must
// reach the temporary folder. The cases share the name ASO.fr3, so the content alone shows which
// row was picked.
TEST(CarregaRelatorio, PicksTheNucleosTemplateElseTheFirstTheServerReturned)
{
    struct Row {
        int codigo;
        // A null QVariant stands for a general template, one that belongs to no núcleo.
        QVariant nucleo;
        const char* conteudo;
    };
    struct Case {
        const char* what;
        std::vector<Row> rows;
        int nucleo;
        const char* expected; // nullptr: none may be used
    };
    const QVariant none;
    const std::vector<Case> cases = {
        {"stored only for núcleo 2, fetched for núcleo 5", {{1, 2, "de 2"}}, 5, "de 2"},
        {"the núcleo's own before the others", {{1, 2, "de 2"}, {2, 5, "de 5"}}, 5, "de 5"},
        {"the first of the other núcleos", {{1, 3, "de 3"}, {2, 2, "de 2"}}, 5, "de 3"},
        {"a general template", {{1, none, "geral"}}, 5, "geral"},
        {"no template at all", {}, 5, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case: a file or row left by the previous one could otherwise satisfy
        // the checks, as all cases write the same file name.
        Environment env;
        for (const Row& r : c.rows)
            env.reports.addTemplate(r.codigo, r.nucleo, "ASO.fr3", r.conteudo);
        env.reports.publish();
        // Declared inside the loop so that the count starts at zero for each case.
        qv::ScopedMessageRecorder messages;
        QString caminho;
        CarregaRelatorio("ASO.fr3", c.nucleo, caminho);
        if (c.expected) {
            EXPECT_EQ(caminho, env.tempPath("ASO.fr3"));
            EXPECT_EQ(readFile(caminho), QByteArray(c.expected));
            EXPECT_EQ(messages.count(), 0);
        } else {
            // With no row to use, the path stays empty, no file is created and the user gets
            // exactly one message.
            EXPECT_TRUE(caminho.isEmpty());
            EXPECT_FALSE(QFile::exists(env.tempPath("ASO.fr3")));
            // The count is asserted because last() needs a recorded message. A failure here leaves
            // the whole test, so the cases after it do not run.
            ASSERT_EQ(messages.count(), 1);
            EXPECT_EQ(messages.last().caption, "Informação");
            EXPECT_EQ(messages.last().text, "Relatório ASO.fr3 Inválido");
        }
    }
}

TEST(CarregaRelatorio, AsksByNameAndReplacesTheOlderFile)
{
    Environment env;
    env.reports.addTemplate(1, 1, "Lista.fr3", "novo");
    env.reports.addTemplate(2, 1, "Outro.fr3", "outro");
    env.reports.publish();
    {
        // The old content is longer than the new on purpose: writing "novo" over it without
        // truncating would leave "novogo e mais comprido". The inner scope closes the file before
        // the fetch replaces it.
        QFile old(env.tempPath("Lista.fr3"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("antigo e mais comprido");
    }
    EXPECT_EQ(CarregaRelatorio("Lista.fr3", 1), env.tempPath("Lista.fr3"));
    EXPECT_EQ(readFile(env.tempPath("Lista.fr3")), "novo");
    const qv::data::TParams& sent = env.cdsRelatorio->Params();
    // The cast serves to read the parameters that were sent; nothing is assigned through it.
    auto& params = const_cast<qv::data::TParams&>(sent);
    EXPECT_EQ(params.ParamByName("TIPOPARAMETRO").AsInteger(), 1);
    EXPECT_EQ(params.ParamByName("RELNOME").AsString(), "Lista.fr3");
    EXPECT_EQ(params.Count(), 2); // the name and its kind, nothing else
    // The filter on the núcleo stays until the next fetch.
    EXPECT_TRUE(env.cdsRelatorio->Filtered());
    // Row 1 belongs to núcleo 1, the one asking, so the dataset was narrowed to that núcleo.
    EXPECT_EQ(env.cdsRelatorio->Filter(), "NUCCODIGO=1");
    // Fetched for a núcleo without a row of its own: the filter is gone.
    EXPECT_EQ(CarregaRelatorio("Lista.fr3", 4), env.tempPath("Lista.fr3"));
    // Núcleo 4 falls back to the row of núcleo 1, which a filter of NUCCODIGO=4 would have hidden.
    EXPECT_FALSE(env.cdsRelatorio->Filtered());
}

// Checks the name cleaning by itself first, then through a whole fetch. Both slash kinds end a
// folder part, whatever the platform running the test.
TEST(CarregaRelatorio, NamesFromTheServerStayInTheTemporaryFolder)
{
    EXPECT_EQ(NomeArquivoRelatorio("..\\..\\Windows\\ASO.fr3"), "ASO.fr3");
    EXPECT_EQ(NomeArquivoRelatorio("../../etc/passwd"), "passwd");
    EXPECT_EQ(NomeArquivoRelatorio("C:\\Modelos\\PPRA Especial.fr3"), "PPRA Especial.fr3");
    // Characters a Windows file name cannot hold are dropped, not replaced: without "<", ">" and
    // ":" the name becomes "abc.fr3".
    EXPECT_EQ(NomeArquivoRelatorio("a<b>:c.fr3"), "abc.fr3");
    // When what remains names a folder or nothing at all, the result is empty.
    EXPECT_EQ(NomeArquivoRelatorio(".."), "");
    EXPECT_EQ(NomeArquivoRelatorio("dir/"), "");

    Environment env;
    env.reports.addTemplate(1, 1, "../fora.fr3", "x");
    env.reports.publish();
    EXPECT_EQ(CarregaRelatorio("../fora.fr3", 1), env.tempPath("fora.fr3"));
    // The parent of the temporary folder is where "../fora.fr3" would land if the name were joined
    // to the path as it came.
    EXPECT_FALSE(QFile::exists(QFileInfo(env.temp.path()).dir().filePath("fora.fr3")));
}

// Runs the same three fetches for each kind of document: a model with a path of its own, a model
// with a blank path, and a code with no row. The last two must end in the standard template of
// that kind.
TEST(CarregaModelo, OwnTemplateOrTheStandardOneOfItsKind)
{
    struct Kind {
        void (*fetch)(int, int, QString&);
        const char* dataSet;
        const char* provider;
        const char* standard;
    };
    const Kind kinds[] = {
        {CarregaModeloLaudo, "cdsModeloLaudo", "dspModeloLaudo", "InsalubPericulo.fr3"},
        {CarregaModeloPPRA, "cdsModeloPPRA", "dspModeloPPRA", "PPRA.fr3"},
        {CarregaModeloPCMSO, "cdsModeloPCMSO", "dspModeloPCMSO", "PCMSO.fr3"},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.dataSet);
        Environment env;
        env.reports.addTemplate(1, 1, k.standard, "padrão");
        env.reports.publish();
        env.reports.server.AddProvider(k.provider,
            {qv::data::fieldDef("MODCODIGO", FieldType::Integer), qv::data::fieldDef("NUCCODIGO", FieldType::Integer),
                qv::data::fieldDef("MODCAMINHO", FieldType::String, 250),
                qv::data::fieldDef("MODFORMULARIO", FieldType::Blob)},
            {{10, 1, "C:\\Modelos\\Meu Modelo.fr3", QByteArray("próprio")}, {11, 1, "   ", QByteArray("ignorado")}});
        // The earlier condition is kept and called for other providers, because the standard
        // template still comes from the report table. The new one answers just for the provider of
        // this kind.
        auto previous = env.reports.server.Where;
        env.reports.server.Where
            = [previous, k](const QString& provider, const qv::data::TParams& params, const QJsonArray& row) {
                  if (provider != QLatin1String(k.provider))
                      return previous(provider, params, row);
                  auto& p = const_cast<qv::data::TParams&>(params);
                  // Column 0 is MODCODIGO, the first field defined above, so code 99 matches
                  // neither row.
                  return row.at(0).toInt() == p.ParamByName("MODCODIGO").AsInteger();
              };
        // Parented to the module, which frees it, and named so that a search of the module's
        // children can find it.
        auto* cds = new TClientDataSet(env.dmArqConsulta.get());
        cds->setObjectName(k.dataSet);
        cds->SetProviderName(k.provider);
        cds->SetRemoteServer(&env.reports.server);

        QString caminho;
        k.fetch(10, 1, caminho);
        EXPECT_EQ(caminho, env.tempPath("Meu Modelo.fr3"));
        EXPECT_EQ(readFile(caminho), QByteArray("próprio"));
        // Cleared so that the next check cannot pass on the path left by the previous fetch.
        caminho.clear();
        k.fetch(11, 1, caminho); // blank path: the standard template
        EXPECT_EQ(caminho, env.tempPath(k.standard));
        EXPECT_EQ(readFile(caminho), QByteArray("padrão"));
        caminho.clear();
        k.fetch(99, 1, caminho); // no model row
        EXPECT_EQ(caminho, env.tempPath(k.standard));
    }
}
