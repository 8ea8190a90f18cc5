// The clinical data module against the stand-in with its demo employees and
// attendances: every dataset's layout, providers, parameters and tags, the stamp
// of tag-0 posts, the refusal boxes, the insert and before-post events, the
// calculated fields on their boundaries, the scroll chains, the exam access code
// and the module's life at start-up and logoff.
#include "core/registro/modulos.h"
#include "core/registro/telas.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/datas.h"
#include "core/util/mensagens.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/subsistema.h"
#include "medicine/testing/clinico.h"
#include "platform/catalog/builtin.h"
#include "platform/catalog/catalog.h"
#include "platform/sys/clock.h"
#include "platform/sys/error.h"
#include "registry/funcionario/clinico.h"
#include "registry/testing/servidor.h"

#include <QRegularExpression>
#include <QSet>

#include <memory>

using qv::data::FieldKind;
using qv::data::FieldType;
using qv::data::TClientDataSet;

namespace {

// One expected dataset: its name and its fields in order, written as the text that leLayout
// parses.
struct Layout {
    const char* dataSet;
    const char* campos;
};

const Layout kLayouts[] = {
#include "medicine/tests/layouts.inc"
};

// One expected field parsed from a layout. The size is filled only for text fields, and a flag
// stays false unless the layout names it.
struct CampoEsperado {
    QString nome;
    FieldType tipo = FieldType::Unknown;
    int tamanho = 0;
    bool chave = false, somenteLeitura = false, calculado = false, interno = false;
};

// Splits a layout into fields at "; " and each field into words: name, type, a size for text only,
// then flags in any order. "NOME text 40 ro" gives a String of size 40 that is read-only, while in
// "CODIGO int key" the flags already start at the third word.
QVector<CampoEsperado> leLayout(const char* texto)
{
    static const QHash<QString, FieldType> tipos{{"int", FieldType::Integer}, {"small", FieldType::SmallInt},
        {"text", FieldType::String}, {"memo", FieldType::Memo}, {"blob", FieldType::Blob},
        {"date-time", FieldType::DateTime}, {"date", FieldType::Date}, {"float", FieldType::Float},
        {"decimal", FieldType::BCD}, {"bool", FieldType::Boolean}, {"nested", FieldType::DataSet},
        {"aggregate", FieldType::Aggregate}};
    QVector<CampoEsperado> out;
    for (const QString& item : QString::fromUtf8(texto).split(QStringLiteral("; "))) {
        // simplified() collapses runs of blanks, so extra spacing inside a field does not shift
        // the word positions.
        const QStringList p = item.simplified().split(QLatin1Char(' '));
        CampoEsperado c;
        c.nome = p.value(0);
        // A mistyped or missing type becomes Unknown and is left for the comparison with the real
        // field to report; the parse itself does not stop.
        c.tipo = tipos.value(p.value(1), FieldType::Unknown);
        int i = 2;
        if (c.tipo == FieldType::String)
            c.tamanho = p.value(i++).toInt();
        for (; i < p.size(); ++i) {
            c.chave |= p[i] == QLatin1String("key");
            c.somenteLeitura |= p[i] == QLatin1String("ro");
            c.calculado |= p[i] == QLatin1String("calc");
            c.interno |= p[i] == QLatin1String("internal");
        }
        out << c;
    }
    return out;
}

// Extends the shared medicine fixture with the list of forms taken as open and with the saved
// access-code draw, two pieces of state that tests change. The helpers below work on the dataset
// they are given or on the clinical module made for the current test.
class Clinico : public medicinetest::Clinico {
protected:
    void SetUp() override
    {
        medicinetest::Clinico::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before going on.
        if (HasFatalFailure())
            return;
        telas = std::make_unique<registrotest::TelasAbertas>();
        // SorteioSenhaCodigo gives access to a replaceable function that outlives the test; a copy
        // is kept so that TearDown can put it back.
        anteriorSorteio = qv::medicine::SorteioSenhaCodigo();
    }
    void TearDown() override
    {
        // A test that ends early may leave a lambda installed that captures its own locals by
        // reference. Those are gone by now, so the earlier function must return before anything
        // draws a code again.
        qv::medicine::SorteioSenhaCodigo() = anteriorSorteio;
        telas.reset();
        medicinetest::Clinico::TearDown();
    }
    // Runs a query again with new parameter values. Parameters that are not listed are not touched
    // here. A dataset may declare a name twice, as cdsAteFuncionario does with NUCCODIGO; the
    // tests still give it once.
    static void reabre(TClientDataSet* ds, std::initializer_list<std::pair<const char*, QVariant>> parametros)
    {
        ds->Close();
        for (const auto& [nome, valor] : parametros)
            ds->Params().ParamByName(QLatin1String(nome)).SetValue(valor);
        ds->Open();
    }
    // Reads a field of the current row as text, so numbers, dates and empty values can all be
    // compared with plain strings.
    static QString valor(TClientDataSet* ds, const char* campo)
    {
        return ds->FieldByName(QLatin1String(campo))->AsString();
    }
    // Sets a field of the current row; the dataset must already be in edit or insert state, so
    // callers go through Edit or Append first.
    static void define(TClientDataSet* ds, const char* campo, const QVariant& v)
    {
        ds->FieldByName(QLatin1String(campo))->SetValue(v);
    }
    // Reads a single value straight from the server's database, past the datasets, to prove that
    // an applied change really arrived.
    QVariant banco(const QString& sql, const QVariantList& v = {}) { return server->db().scalar(sql, v); }
    // Opens the employee's record with the program clock's moment as FEADATA. The nested sets,
    // such as the exams and the anamnesis, come with it, so tests call this before using them.
    void abreFuncionario(int codigo)
    {
        reabre(clinico->cdsFuncionario, {{"FUNCODIGO", codigo}, {"FEADATA", qv::sys::Clock::now()}});
    }

    // ScrollChains inserts form names here to make the module behave as if those dialogs existed.
    std::unique_ptr<registrotest::TelasAbertas> telas;
    std::function<QString()> anteriorSorteio;
};

// Registers the subsystem from here once per process, however many tests call it. This comes on
// top of the registration the shared fixture does in SetUp. The flag is set only after the call,
// so a registration that throws is tried again.
void registraUmaVez()
{
    static bool feito = false;
    if (!feito)
        qv::medicine::RegistraSubsistema();
    feito = true;
}

} // namespace

// Opens the module's datasets and compares their fields, by position, with the layouts: name,
// type, size, kind and provider flags. The set of fields beyond the layout is checked as well, so
// a field added on the server does not pass unnoticed.
TEST_F(Clinico, EveryDatasetOpensFromTheStandInWithItsLayout)
{
    // Both counts are fixed, so a dataset added to the module without a layout, or the reverse,
    // stops the test before the loop.
    ASSERT_EQ(std::size(kLayouts), 52u);
    ASSERT_EQ(clinico->DataSets().size(), 52);
    // Nested sets become active only through their employee record, so both copies are opened for
    // employee 1 first. The loop closes and opens these two again without changing the parameters
    // set here.
    abreFuncionario(1);
    reabre(clinico->cdsImpFuncionario, {{"FUNCODIGO", 1}, {"FEADATA", qv::sys::Clock::now()}});
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.dataSet);
        TClientDataSet* ds = clinico->DataSet(QLatin1String(l.dataSet));
        const qv::catalog::DataSetDef* def
            = qv::catalog::builtin().dataSet(QStringLiteral("TdmArqClinico"), ds->objectName());
        ASSERT_NE(def, nullptr);
        // Three cases: a memory set is created locally unless it is active already, a set with its
        // own provider is reopened, and a nested set matches neither branch and must already be
        // open through its master.
        if (def->memory) {
            if (!ds->Active())
                ds->CreateDataSet();
        } else if (def->master.isEmpty()) {
            // Every parameter unset, as the screens leave them before they choose.
            ds->Close();
            EXPECT_NO_THROW(ds->Open());
        }
        ASSERT_TRUE(ds->Active());
        const QVector<CampoEsperado> esperado = leLayout(l.campos);
        // The register's and the print copies of the employee read one provider
        // (and one nested exam set): each also carries the other's fields after
        // its own.
        const QHash<QString, QString> copia{{"cdsFuncionario", "cdsImpFuncionario"},
            {"cdsExaClinico", "cdsImpExaClinico"}, {"cdsImpExaClinico", "cdsExaClinico"}};
        // Takes the fields after the expected ones. When the dataset has fewer fields than the
        // layout this list is simply empty, and the ASSERT_GE on the count catches the shortage.
        QStringList alem = ds->FieldNames().mid(esperado.size()), esperadoAlem;
        // For a dataset outside the map the expected surplus stays empty, so a single extra field
        // fails the comparison.
        if (copia.contains(ds->objectName())) {
            QStringList meus;
            for (const CampoEsperado& c : esperado)
                meus << c.nome;
            // Of the other copy's fields, only those that this layout does not already name count
            // as surplus. Calculated and internal fields are left out because they are defined on
            // one dataset and do not come from the shared provider.
            for (const Layout& outro : kLayouts)
                if (copia.value(ds->objectName()) == QLatin1String(outro.dataSet))
                    for (const CampoEsperado& c : leLayout(outro.campos))
                        if (!meus.contains(c.nome) && !c.calculado && !c.interno)
                            esperadoAlem << c.nome;
        }
        // Both lists are sorted, so the order of the surplus fields does not matter, whereas the
        // expected fields are checked position by position.
        alem.sort();
        esperadoAlem.sort();
        EXPECT_EQ(alem, esperadoAlem);
        // This must be an ASSERT: the loop below reads fields by index up to the size of the
        // layout.
        ASSERT_GE(ds->FieldCount(), esperado.size()) << ds->FieldNames().join(',').toStdString();
        for (int i = 0; i < esperado.size(); ++i) {
            const CampoEsperado& e = esperado[i];
            const qv::data::TField* f = ds->Field(i);
            SCOPED_TRACE(e.nome.toStdString());
            ASSERT_EQ(f->FieldName(), e.nome);
            // For an aggregate only the kind is compared; the type, size and flag checks below are
            // skipped.
            if (e.tipo == FieldType::Aggregate) {
                EXPECT_EQ(f->Kind(), FieldKind::Aggregate);
                continue;
            }
            EXPECT_EQ(f->DataType(), e.tipo);
            if (e.tipo == FieldType::String) {
                EXPECT_EQ(f->Size(), e.tamanho);
            }
            // The layout text has no place for a scale, so each decimal field is held to two
            // places here.
            if (e.tipo == FieldType::BCD) {
                EXPECT_EQ(f->Scale(), 2);
            }
            EXPECT_EQ(f->Kind() == FieldKind::Calculated, e.calculado);
            EXPECT_EQ(f->Kind() == FieldKind::InternalCalc, e.interno);
            // Provider flags are compared for plain data fields only: "key" stands for pfInKey,
            // and "ro" for the absence of pfInUpdate. A field without "ro" must therefore be
            // updatable.
            if (f->Kind() == FieldKind::Data && e.tipo != FieldType::DataSet) {
                EXPECT_EQ(bool(f->GetProviderFlags() & qv::data::pfInKey), e.chave);
                EXPECT_EQ(!(f->GetProviderFlags() & qv::data::pfInUpdate), e.somenteLeitura);
            }
        }
    }
}

// Checks the catalog's definitions of selected datasets (origin, server class, parameters and
// tag), then the report names and the data sources of the live module. No query is opened for
// this.
TEST_F(Clinico, ProvidersParametersAndTags)
{
    struct Esperado {
        const char* dataSet;
        const char* origem; // provider, "master.field" for a nested set, "" for a local one
        // Parameter names joined by commas in catalog order. Repetitions count: cdsFilaExame lists
        // its three names twice and must keep doing so.
        const char* parametros;
        // The tag decides what happens to ASSINA on a post: with 0 it gets a new stamp, with 1 it
        // stays as given. TagZeroPostsAreStampedOthersAsGiven shows both.
        int tag;
    };
    const Esperado casos[] = {
        {"cdsFuncionario", "dspFuncionario", "FUNCODIGO,FEADATA", 0},
        {"cdsExaClinico", "cdsFuncionario.sdsExaClinico", "", 1},
        {"cdsExaAcuVisual", "cdsFuncionario.sdsExaAcuidadeVisual", "", 0},
        {"cdsFunAnamnese", "cdsFuncionario.sdsFunAnamnese", "", 0},
        {"cdsImpFuncionario", "dspFuncionario", "FUNCODIGO,FEADATA", 0},
        {"cdsImpExaClinico", "cdsImpFuncionario.sdsExaClinico", "", 0},
        {"cdsFunAfastamentoAtestado", "dspFunAfastamentoAtestado", "AFACODIGO", 1},
        {"cdsAtendimento", "dspAtendimento", "ATEDATA,NUCCODIGO,PATCODIGO,CLICODIGO,USUCODIGO", 0},
        {"cdsExameNecessario", "dspExameNecessario", "FUNCODIGO,FCOCODIGO,TIPOEXAME,REFERENCIA,ATECODIGO", 1},
        {"cdsFilaExame", "dspFilaExame", "NUCCODIGO,PATCODIGO,DATA,NUCCODIGO,PATCODIGO,DATA", 1},
        {"cdsFilaAtendimento", "dspFilaAtendimento", "NUCCODIGO,PATCODIGO,PROCODIGO,EXACODIGO,FILDATAHORA,FILDATAHORA",
            1},
        {"cdsAteFuncionario", "dspAteFuncionario", "FILATENDIDO,PROCODIGO,PATCODIGO,NUCCODIGO,NUCCODIGO", 1},
        {"cdsOrdemFila", "dspOrdemFila", "ATECODIGO,ATECODIGO", 0},
        {"cdsTriagem", "dspAteTriagem", "ATECODIGO", 0},
        {"cdsLibValidacao", "dspLibValidacao", "ATECODIGO", 0},
        {"cdsLiberacao", "dspLiberacao", "DATA,NUCCODIGO,PATCODIGO", 0},
        {"cdsRevisaClinico", "dspRevisaClinico", "PROCODIGO,NUCCODIGO,TIPOPARAMETRO,TIPOPARAMETRO,EMPRAZAOSOCIAL", 0},
        {"cdsExaCompAso", "dspExaCompAso", "FEACODIGOCLINICO,TIPOEXAME,FUNCODIGO,REFERENCIA", 1},
        {"cdsRisAso", "dspRisAso", "FUNCODIGO,FUNCODIGO", 1},
        {"cdsFunAso", "dspFunAso", "FUNCODIGO,FEACODIGOCLINICO", 1},
        {"cdsExamesDisponiveis", "dspExamesDisponiveis", "DATABASE,FUNCODIGO,CLICODIGO,TP,CHAVE", 1},
        {"cdsAvaliacaoClinica", "dspAvalicaoClinica", "FEACODIGOCOMP,FUNCODIGO", 0},
        {"cdsAvaliacaoPsicologica", "dspAvaliacaoPsicologica", "FUNCODIGO,FEACODIGOCOMP", 0},
        {"cdsExaEmpProfissional", "dspExaEmpProfissional", "EMPCODIGO,EXACODIGO,NUCCODIGO", 1},
        {"cdsExaEmpFora", "dspExaEmpFora", "CLICODIGO,NUCCODIGO,EXANOMECOMERCIAL", 1},
        {"cdsPPP", "dspPPP", "TP1,FUNCODIGO,TP1,TP2,PPPCODIGO,TP2", 0},
        {"cdsPPPRespAmb", "dspPPPResponsavel", "PPPCODIGO", 0},
        {"cdsPPPRespBio", "dspPPPResponsavel", "PPPCODIGO", 0},
        {"cdsFatFinanceiro", "dspFatFinanceiro", "EMPCODIGO,FATTIPO", 0},
        {"cdsTempASO", "", "", 1},
        {"cdsRecExameComplementar", "", "", 1},
        {"cdsDetFatFinanceiro", "", "", 0},
    };
    for (const Esperado& e : casos) {
        SCOPED_TRACE(e.dataSet);
        const auto* d = qv::catalog::builtin().dataSet(QStringLiteral("TdmArqClinico"), QLatin1String(e.dataSet));
        ASSERT_NE(d, nullptr);
        // A memory set gives an empty origin and is tested first, because it has no provider
        // either and would otherwise be taken for a nested one. A nested set gives master and
        // field, for example "cdsFuncionario.sdsExaClinico", and the others give their provider's
        // name.
        const QString origem = d->memory ? QString()
            : d->provider.isEmpty()      ? d->master + QLatin1Char('.') + d->masterField
                                         : d->provider;
        EXPECT_EQ(origem, QLatin1String(e.origem));
        if (!d->provider.isEmpty()) {
            EXPECT_EQ(d->serverClass, QStringLiteral("TsmClinico"));
        }
        QStringList parametros;
        for (const auto& p : d->params)
            parametros << p.name;
        EXPECT_EQ(parametros.join(QLatin1Char(',')), QLatin1String(e.parametros));
        EXPECT_EQ(d->tag, e.tag);
    }
    // The module's report names, as templates know them.
    EXPECT_EQ(qv::catalog::builtin()
                  .dataSet(QStringLiteral("TdmArqClinico"), QStringLiteral("cdsImpExaClinico"))
                  ->reportNames,
        QStringList({"dsExaClinico"}));
    // The report name is spelled differently from the dataset, "Dinanometrico" against
    // "Dinamometrico". Templates refer to it by this spelling, so the two must not be aligned.
    EXPECT_EQ(qv::catalog::builtin()
                  .dataSet(QStringLiteral("TdmArqClinico"), QStringLiteral("cdsFunDinamometrico"))
                  ->reportNames,
        QStringList({"dsFunDinanometrico"}));
    // The data sources the screens bind; dsImpFuncionario has no dataset.
    EXPECT_EQ(clinico->DataSource(QStringLiteral("dsAtendimento"))->DataSet(), clinico->cdsAtendimento);
    // A data source that exists without a dataset returns null, while asking for an undeclared
    // data source by name throws.
    EXPECT_EQ(clinico->dsImpFuncionario->DataSet(), nullptr);
    EXPECT_THROW(clinico->DataSource(QStringLiteral("dsRisAso")), qv::data::EDatabaseError);
    EXPECT_THROW(clinico->DataSource(QStringLiteral("dsTempASO")), qv::data::EDatabaseError);
}

// Edits and posts one row in three datasets to show when ASSINA is rewritten: a tag-0 set with a
// stamp, a tag-0 set without one, and a tag-1 set.
TEST_F(Clinico, TagZeroPostsAreStampedOthersAsGiven)
{
    // The triage (tag 0) takes a new stamp of the server's clock.
    reabre(clinico->cdsTriagem, {{"ATECODIGO", 1}});
    ASSERT_EQ(clinico->cdsTriagem->RecordCount(), 1);
    clinico->cdsTriagem->Edit();
    define(clinico->cdsTriagem, "TRIPA1", 130);
    clinico->cdsTriagem->Post();
    const QString assina = valor(clinico->cdsTriagem, "ASSINA");
    // Only the length and the last character are checked, since the time in the stamp is not known
    // beforehand.
    EXPECT_EQ(assina.size(), 23);
    EXPECT_TRUE(assina.endsWith(QLatin1Char('1'))) << assina.toStdString();
    // ApplyUpdates returns the number of refused rows, so 0 means the row was accepted. The stored
    // stamp must then equal the one the client made on the post.
    EXPECT_EQ(clinico->cdsTriagem->ApplyUpdates(0), 0);
    EXPECT_EQ(banco(QStringLiteral("SELECT ASSINA FROM ATETRIAGEM WHERE ATECODIGO = 1")).toString(), assina);
    // A tag-0 set without a stamp posts unchanged.
    reabre(clinico->cdsPPPListaLotacao, {{"NUCCODIGO", 1}, {"FUNCODIGO", 1}});
    ASSERT_FALSE(clinico->cdsPPPListaLotacao->IsEmpty());
    clinico->cdsPPPListaLotacao->Edit();
    define(clinico->cdsPPPListaLotacao, "FUNNOME", QStringLiteral("Só na cópia"));
    // The stamping step must let a set without a stamp through: no error, and the edited value
    // still there afterwards. The change is not applied, so it stays in the client's copy.
    EXPECT_NO_THROW(clinico->cdsPPPListaLotacao->Post());
    EXPECT_EQ(valor(clinico->cdsPPPListaLotacao, "FUNNOME"), "Só na cópia");
    // The queue (tag 1) keeps the stamp it was given.
    reabre(clinico->cdsFilaAtendimento,
        {{"NUCCODIGO", 1}, {"PATCODIGO", 1}, {"PROCODIGO", 2}, {"EXACODIGO", 503},
            {"FILDATAHORA", QDate(2026, 12, 16)}});
    ASSERT_EQ(clinico->cdsFilaAtendimento->RecordCount(), 2);
    clinico->cdsFilaAtendimento->Edit();
    define(clinico->cdsFilaAtendimento, "FILATENDIDO", 1);
    clinico->cdsFilaAtendimento->Post();
    // An empty stamp shows that the tag-1 post went through without a new one being written.
    EXPECT_TRUE(valor(clinico->cdsFilaAtendimento, "ASSINA").isEmpty());
}

// Lets the database refuse updates and checks how each dataset tells the user: one message box
// with the right caption and icon, the server's text inside it, no exception, and the change still
// pending.
TEST_F(Clinico, RefusedAppliesShowTheServersTextUnderTheirCaption)
{
    // The refusal comes from the database itself, through triggers that abort an UPDATE of the
    // table. They do not fire on an INSERT, so the queue row added further down still goes in.
    server->db().exec(QStringLiteral("CREATE TRIGGER recusa_fila BEFORE UPDATE ON FILAATENDIMENTO "
                                     "BEGIN SELECT RAISE(ABORT, 'Fila bloqueada pelo servidor'); END"),
        {});
    server->db().exec(QStringLiteral("CREATE TRIGGER recusa_triagem BEFORE UPDATE ON ATETRIAGEM "
                                     "BEGIN SELECT RAISE(ABORT, 'Triagem bloqueada pelo servidor'); END"),
        {});
    server->db().exec(QStringLiteral("CREATE TRIGGER recusa_funcionario BEFORE UPDATE ON FUNCIONARIO "
                                     "BEGIN SELECT RAISE(ABORT, 'Funcionário bloqueado pelo servidor'); END"),
        {});
    struct Caso {
        TClientDataSet* ds;
        const char* campo;
        QVariant valor;
        const char* titulo;
        qv::MessageIcon icone;
        // Only a fragment of the message; the box may carry more text around it.
        const char* texto;
    };
    reabre(clinico->cdsTriagem, {{"ATECODIGO", 1}});
    reabre(clinico->cdsFilaAtendimento,
        {{"NUCCODIGO", 1}, {"PATCODIGO", 1}, {"PROCODIGO", 2}, {"EXACODIGO", 503},
            {"FILDATAHORA", QDate(2026, 12, 16)}});
    // The professional's queue is of the server's day: one row of it.
    server->db().exec(QStringLiteral("INSERT INTO FILAATENDIMENTO (ATECODIGO, NUCCODIGO, PATCODIGO, PROCODIGO, "
                                     "EXACODIGO, FUNCODIGO, FILDATAHORA, FILATENDIDO) VALUES (3, 1, 1, 2, 503, 2, "
                                     "strftime('%Y-%m-%dT%H:%M:%S', 'now', 'localtime'), 0)"));
    reabre(clinico->cdsAteFuncionario, {{"FILATENDIDO", 0}, {"PROCODIGO", 2}, {"PATCODIGO", 1}, {"NUCCODIGO", 1}});
    abreFuncionario(2);
    // cdsFilaAtendimento and cdsAteFuncionario both write to the queue table, so one trigger
    // refuses both, yet their captions must differ.
    const Caso casos[] = {
        {clinico->cdsTriagem, "TRIPA2", 90, "Exceção do Servidor", qv::MessageIcon::Information, "Triagem bloqueada"},
        {clinico->cdsFuncionario, "FUNRG", QStringLiteral("123"), "Exceção do Servidor", qv::MessageIcon::Information,
            "Funcionário bloqueado"},
        {clinico->cdsFilaAtendimento, "FILATENDIDO", 1, "Atenção -", qv::MessageIcon::Error, "Fila bloqueada"},
        {clinico->cdsAteFuncionario, "FILATENDIDO", 1, "PROBLEMAS PARA GRAVAR O REGISTRO", qv::MessageIcon::Error,
            "Fila bloqueada"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ds->objectName().toStdString());
        ASSERT_FALSE(c.ds->IsEmpty());
        // The recorder is created inside the loop so that each case counts only its own boxes.
        qv::ScopedMessageRecorder caixas;
        c.ds->Edit();
        c.ds->FieldByName(QLatin1String(c.campo))->SetValue(c.valor);
        c.ds->Post();
        // Starting at -1 makes an exception visible here too: the assignment would not happen and
        // the comparison with 1 would fail.
        int recusas = -1;
        EXPECT_NO_THROW(recusas = c.ds->ApplyUpdates(0));
        EXPECT_EQ(recusas, 1);
        ASSERT_EQ(caixas.count(), 1);
        EXPECT_EQ(caixas.last().caption, QString::fromUtf8(c.titulo));
        EXPECT_EQ(caixas.last().icon, c.icone);
        EXPECT_TRUE(caixas.last().text.contains(QString::fromUtf8(c.texto))) << caixas.last().text.toStdString();
        EXPECT_GT(c.ds->ChangeCount(), 0); // the change stays pending
        // Drops the refused change, which would otherwise stay in the dataset's pending updates.
        c.ds->CancelUpdates();
    }
    // The clinical exam's own handler (its rows reach the server with the employee's).
    qv::ScopedMessageRecorder caixas;
    qv::data::EReconcileError erro(QStringLiteral("Exame recusado"));
    qv::data::ReconcileAction acao = qv::data::ReconcileAction::Skip;
    // The handler is called directly instead of through a refused apply. The action is passed
    // because the event needs it; its value afterwards is not examined.
    clinico->cdsExaClinico->OnReconcileError(clinico->cdsExaClinico, erro, qv::data::UpdateKind::Modify, acao);
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().caption, "PROBLEMAS PARA GRAVAR O REGISTRO");
    EXPECT_EQ(caixas.last().text, "Exame recusado");
}

// Appends a row in several datasets and reads what the insert events put there. The rows are
// cancelled again, so nothing reaches the server.
TEST_F(Clinico, InsertEventsFillTheirDefaults)
{
    reabre(clinico->cdsAtendimento,
        {{"ATEDATA", QDate(2026, 12, 16)}, {"NUCCODIGO", 1}, {"PATCODIGO", 1}, {"CLICODIGO", 1}, {"USUCODIGO", 1}});
    EXPECT_EQ(coluna(clinico->cdsAtendimento, "ATECODIGO"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(clinico->cdsAtendimento->FieldByName(QStringLiteral("ATEORDEM"))->AsInteger(), 3);
    clinico->cdsAtendimento->Append();
    EXPECT_EQ(valor(clinico->cdsAtendimento, "ATEREFERENCIA"), "0");
    clinico->cdsAtendimento->Cancel();

    // The bakery's employee: its company's ASO phrases, as one line.
    abreFuncionario(8);
    clinico->cdsExaClinico->Append();
    for (const char* f :
        {"FEARECASOEMPILHADEIRA", "FEARECASOTRABALTURA", "FEARECASOESPACAOCONFINADO", "FEARECASOELETRICIDADE"})
        EXPECT_EQ(valor(clinico->cdsExaClinico, f), "0") << f;
    // Two phrases joined by a semicolon, with a single line break after the last one. The trailing
    // "\r\n" is part of the expected value.
    EXPECT_EQ(
        valor(clinico->cdsExaClinico, "FEARECOMENDACAOASO"), "Apto para trabalho em altura;Uso obrigatório de EPI\r\n");
    clinico->cdsExaClinico->Cancel();

    clinico->cdsFunAnamnese->Append();
    // Counts the SmallInt answers as they are checked. Without the total of 36 the loop would also
    // pass if it found no such field at all.
    int respostas = 0;
    for (int i = 0; i < clinico->cdsFunAnamnese->FieldCount(); ++i) {
        const qv::data::TField* f = clinico->cdsFunAnamnese->Field(i);
        if (f->DataType() == FieldType::SmallInt) {
            EXPECT_EQ(f->AsString(), "0") << f->FieldName().toStdString();
            ++respostas;
        }
    }
    EXPECT_EQ(respostas, 36);
    clinico->cdsFunAnamnese->Cancel();

    // A new CAT takes the employee of the record it is nested in, whichever
    // employee the query module's search left current.
    TClientDataSet* consulta = dmArqConsulta->DataSet(QStringLiteral("cdsConsFuncionario"));
    consulta->Close();
    consulta->Params().ParamByName(QStringLiteral("TIPOPARAMETRO")).SetValue(1);
    consulta->Params().ParamByName(QStringLiteral("FUNCODIGO")).SetValue(1);
    consulta->Open();
    ASSERT_EQ(consulta->RecordCount(), 1);
    // The query module is left on employee 1 while the clinical record moves to employee 3. With
    // the two sources disagreeing, a CAT that took its employee from the wrong one would show it.
    abreFuncionario(3);
    clinico->cdsFunCat->Append();
    EXPECT_EQ(valor(clinico->cdsFunCat, "CATCODIGO"), "0");
    EXPECT_EQ(valor(clinico->cdsFunCat, "FUNCODIGO"), "3");
    EXPECT_EQ(valor(clinico->cdsFunCat, "FUNNOME"), valor(clinico->cdsFuncionario, "FUNNOME"));
    // Confirms that the two names really differ; if they were equal, the check before this one
    // could not tell the sources apart.
    EXPECT_NE(valor(clinico->cdsFunCat, "FUNNOME"), valor(consulta, "FUNNOME"));
    EXPECT_EQ(valor(clinico->cdsFunCat, "EMPRAZAOSOCIAL"), valor(clinico->cdsFuncionario, "EMPRAZAOSOCIAL"));
    clinico->cdsFunCat->Cancel();
}

// Follows one exam with missing values through the before-post event and into the database, then
// posts another whose values were given, to show that the event fills gaps and does not overwrite.
TEST_F(Clinico, ClinicalExamBeforePostFillsCodeCoordinatorAccessCodeAndStamp)
{
    // Marks professional 901 as a coordinator, the one expected below for the company of employee
    // 1.
    server->db().exec(QStringLiteral("UPDATE PROFISSIONAL SET PROCOORDENADOR = 1 WHERE PROCODIGO = 901"), {});
    Sessao.NucCodigo = 1;
    // Exam code 0 and no coordinator: the núcleo's default clinical exam and the
    // company's coordinator.
    abreFuncionario(1);
    clinico->cdsExaClinico->Append();
    define(clinico->cdsExaClinico, "FEACODIGO", 0);
    define(clinico->cdsExaClinico, "EXACODIGO", 0);
    define(clinico->cdsExaClinico, "FEADATA", QDateTime(QDate(2026, 12, 16), QTime()));
    clinico->cdsExaClinico->Post();
    EXPECT_EQ(valor(clinico->cdsExaClinico, "EXACODIGO"), "503");
    EXPECT_EQ(valor(clinico->cdsExaClinico, "FEAMEDICOCOORDENADOR"), "Ana Beatriz Souza");
    EXPECT_EQ(valor(clinico->cdsExaClinico, "PROCODIGOMEDCOORDENADOR"), "901");
    const QString codigo = valor(clinico->cdsExaClinico, "ATESENHACODIGO");
    // Only the shape can be checked, because the last six characters are drawn: núcleo 1, the 1 of
    // the clinical exam table, then six digits or capitals.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^1-1-[0-9A-Z]{6}$")).match(codigo).hasMatch())
        << codigo.toStdString();
    EXPECT_EQ(valor(clinico->cdsExaClinico, "ASSINA").size(), 23);
    // The exam set is nested in cdsFuncionario, so its rows are applied through the employee's
    // dataset.
    EXPECT_EQ(clinico->cdsFuncionario->ApplyUpdates(0), 0);
    // All the filled columns are tested in one condition, so the count is 1 only when a single
    // stored row carries the exam, the coordinator and the code together.
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FUNEXAMECLINICO WHERE FUNCODIGO = 1 AND EXACODIGO = 503 "
                                   "AND PROCODIGOMEDCOORDENADOR = 901 AND ATESENHACODIGO = ?"),
                  {codigo})
                  .toInt(),
        1);

    // What the caller gave is kept; a company without a coordinator leaves it empty.
    abreFuncionario(8);
    clinico->cdsExaClinico->Append();
    define(clinico->cdsExaClinico, "EXACODIGO", 504);
    define(clinico->cdsExaClinico, "ATESENHACODIGO", QStringLiteral("1-1-ABC123"));
    clinico->cdsExaClinico->Post();
    // Exam 504 is not replaced by the default 503, and the access code given by the caller is not
    // drawn again.
    EXPECT_EQ(valor(clinico->cdsExaClinico, "EXACODIGO"), "504");
    EXPECT_EQ(valor(clinico->cdsExaClinico, "ATESENHACODIGO"), "1-1-ABC123");
    EXPECT_EQ(valor(clinico->cdsExaClinico, "FEAMEDICOCOORDENADOR"), "");
    // Without a coordinator the name is empty but the code reads "0", so the two fields have to be
    // tested differently.
    EXPECT_EQ(valor(clinico->cdsExaClinico, "PROCODIGOMEDCOORDENADOR"), "0");
    clinico->cdsExaClinico->Edit();
    define(clinico->cdsExaClinico, "FEAMEDICOCOORDENADOR", QStringLiteral("Dr. Externo"));
    clinico->cdsExaClinico->Post();
    // A coordinator typed by hand survives the second post, even though the company has none to
    // offer.
    EXPECT_EQ(valor(clinico->cdsExaClinico, "FEAMEDICOCOORDENADOR"), "Dr. Externo");
    clinico->cdsFuncionario->CancelUpdates();
}

// Checks the calculation functions on their own first, where the limits are easy to set, and then
// the same results through the datasets on a fixed clock.
TEST_F(Clinico, CalculatedFieldsOnTheirBoundaries)
{
    const QDate hoje(2026, 12, 16);
    struct Caso {
        int dias; // admission relative to today
        bool inicio;
    };
    // "Início" covers admissions from 30 days before today to 10 days after, both ends included.
    // So -30 and 10 give it, while -31 and 11 fall back to the text of TempoDecorrido.
    for (const Caso& c :
        {Caso{-31, false}, Caso{-30, true}, Caso{0, true}, Caso{5, true}, Caso{10, true}, Caso{11, false}}) {
        const QDate admissao = hoje.addDays(c.dias);
        const QString t = qv::medicine::TempoEmpresa(admissao, hoje);
        EXPECT_EQ(t == QStringLiteral("Início"), c.inicio) << c.dias << " " << t.toStdString();
        if (!c.inicio) {
            EXPECT_EQ(t, TempoDecorrido(admissao, hoje)) << c.dias;
        }
    }
    // From 03/06/2019 to 16/12/2026 there are 7 full years and 6 full months; the 13 days left
    // over are dropped.
    EXPECT_EQ(qv::medicine::TempoEmpresa(QDate(2019, 6, 3), hoje), "7 anos e 6 meses");
    EXPECT_TRUE(qv::medicine::TempoEmpresa(QDate(), hoje).isEmpty());
    // The time in the function: month and year, else the admission, else "Inicio".
    EXPECT_EQ(qv::medicine::TempoFuncao(3, 2024, QDate(2019, 6, 3), hoje), "2 anos e 9 meses");
    // With a valid month and year these decide: March 2024 to December 2026 is 2 years and 9
    // months. If one is missing, or the month is 13, the admission is used instead. "Inicio" has
    // no accent here, unlike the text of TempoEmpresa.
    EXPECT_EQ(qv::medicine::TempoFuncao(3, QVariant(), QDate(2019, 6, 3), hoje), "7 anos e 6 meses");
    EXPECT_EQ(qv::medicine::TempoFuncao(QVariant(), 2024, QDate(), hoje), "Inicio");
    EXPECT_EQ(qv::medicine::TempoFuncao(13, 2024, QDate(2019, 6, 3), hoje), "7 anos e 6 meses");
    // The PPP risk texts.
    const struct {
        const char* tipo;
        const char* grupo;
        const char* avaliacao;
    } ppp[] = {{"F", "Físico", "NA"}, {"Q", "Químico", "NA"}, {"B", "Biológico", "NA"}, {"E", "Ergonômico", "NA"},
        {"A", "Acidente", "NA"}, {"X", "", "NA"}, {"L", "", "Qualitativa"}, {"T", "", "Quantitativa"},
        {"N", "", "Não Quantificado"}};
    // The same letter feeds both functions. F, Q, B, E and A name a risk group and give "NA" as
    // evaluation; L, T and N name an evaluation and give no group. The unknown X gives an empty
    // group and "NA".
    for (const auto& c : ppp) {
        EXPECT_EQ(qv::medicine::GrupoRiscoPPP(QString::fromUtf8(c.tipo)), QString::fromUtf8(c.grupo)) << c.tipo;
        EXPECT_EQ(qv::medicine::TipoAvaliacaoPPP(QString::fromUtf8(c.tipo)), QString::fromUtf8(c.avaliacao)) << c.tipo;
    }

    // Through the datasets, on the program's clock.
    qv::sys::FixedClock relogio(QDateTime(hoje, QTime(10, 0)));
    // The calculated fields read the program clock, so without this the expected ages and times
    // would change with the day the test runs.
    qv::sys::ScopedClock usa(relogio);
    server->db().exec(QStringLiteral("UPDATE EMPRESA SET EMPTIPOFONE = 'Comercial', EMPDDD = '11', "
                                     "EMPTELEFONE = '33334444' WHERE EMPCODIGO = 1"),
        {});
    abreFuncionario(1); // born 12/03/1985, admitted 03/06/2019
    EXPECT_EQ(valor(clinico->cdsFuncionario, "EMPDESCFONE"), "Comercial (11) 33334444");
    // From 12/03/1985 to 16/12/2026 is 41 years, as the March birthday has already passed.
    EXPECT_EQ(valor(clinico->cdsFuncionario, "FUNIDADE"), "41");
    EXPECT_EQ(valor(clinico->cdsFuncionario, "FUNTEMPOEMPRESA"), "7 anos e 6 meses");
    EXPECT_EQ(valor(clinico->cdsFuncionario, "FUNTEMPOFUNCAOCALC"), "7 anos e 6 meses");
    clinico->cdsFuncionario->Edit();
    define(clinico->cdsFuncionario, "FUNADMISSAO", QDateTime(hoje.addDays(5), QTime()));
    define(clinico->cdsFuncionario, "FUNNASCIMENTO", QVariant());
    // The post brings the calculated fields up to date: an admission five days ahead falls within
    // the "Início" range, and a missing birth date gives the age 0, not an empty field.
    clinico->cdsFuncionario->Post();
    EXPECT_EQ(valor(clinico->cdsFuncionario, "FUNTEMPOEMPRESA"), "Início");
    EXPECT_EQ(valor(clinico->cdsFuncionario, "FUNIDADE"), "0");
    clinico->cdsFuncionario->CancelUpdates();
    reabre(clinico->cdsImpFuncionario, {{"FUNCODIGO", 1}, {"FEADATA", qv::sys::Clock::now()}});
    EXPECT_EQ(valor(clinico->cdsImpFuncionario, "FUNIDADE"), "41");

    // The per-type flags of the required exams: 1 or empty is true.
    reabre(clinico->cdsExameNecessario, {{"FUNCODIGO", 1}, {"FCOCODIGO", 1}, {"TIPOEXAME", 0}});
    ASSERT_EQ(coluna(clinico->cdsExameNecessario, "EXACODIGO"), QStringList({"503"}));
    // The two flags belong to the same row and differ, which shows that each is worked out from
    // its own exam type.
    EXPECT_EQ(coluna(clinico->cdsExameNecessario, "ADM"), QStringList({"True"}));
    EXPECT_EQ(coluna(clinico->cdsExameNecessario, "DEM"), QStringList({"False"}));
    // Demission exams: the exam is not asked for.
    reabre(clinico->cdsExameNecessario, {{"FUNCODIGO", 1}, {"FCOCODIGO", 1}, {"TIPOEXAME", 3}});
    EXPECT_TRUE(clinico->cdsExameNecessario->IsEmpty());

    // The evaluations' ages: today's, and the one at the evaluation date.
    reabre(clinico->cdsAvaliacaoClinica, {{"FEACODIGOCOMP", 2}, {"FUNCODIGO", 1}});
    EXPECT_EQ(coluna(clinico->cdsAvaliacaoClinica, "IDADE"), QStringList({"41"}));
    reabre(clinico->cdsAvaliacaoPsicologica, {{"FUNCODIGO", 1}, {"FEACODIGOCOMP", 2}});
    // The same employee is 41 by the clock but 40 here, because Calc_Idade is taken at the date of
    // the evaluation.
    EXPECT_EQ(coluna(clinico->cdsAvaliacaoPsicologica, "Calc_Idade"), QStringList({"40"}));
}

// Moves the cursor of one dataset and looks at the ones that follow it: the PPP and its rows, an
// absence and its sick notes, an exam and its providers. The last chain runs only while a given
// dialog counts as open.
TEST_F(Clinico, ScrollChains)
{
    // The PPP's rows follow its header; the responsible persons by kind.
    reabre(clinico->cdsPPP, {{"TP1", 1}, {"FUNCODIGO", 1}});
    ASSERT_EQ(clinico->cdsPPP->RecordCount(), 1);
    clinico->cdsPPP->First();
    EXPECT_EQ(coluna(clinico->cdsPPPLotacao, "LOTFUNCAO"), QStringList({"Soldador"}));
    EXPECT_EQ(coluna(clinico->cdsPPPRisco, "RISDESCRICAO"), QStringList({"Físico", "Químico"}));
    EXPECT_EQ(coluna(clinico->cdsPPPRisco, "RISTIPOAVALIACAODESC"), QStringList({"Quantitativa", "Qualitativa"}));
    EXPECT_EQ(coluna(clinico->cdsPPPResponsavel, "REPTIPO"), QStringList({"A", "B", "T"}));
    reabre(clinico->cdsPPPRespAmb, {{"PPPCODIGO", 1}});
    reabre(clinico->cdsPPPRespBio, {{"PPPCODIGO", 1}});
    // Both sets read the same provider with the same PPPCODIGO and differ only in the kinds they
    // show: A goes to the first, B to the second, and T to both.
    EXPECT_EQ(coluna(clinico->cdsPPPRespAmb, "REPTIPO"), QStringList({"A", "T"}));
    EXPECT_EQ(coluna(clinico->cdsPPPRespBio, "REPTIPO"), QStringList({"B", "T"}));
    // An employee without a PPP: the rows are empty, still open.
    reabre(clinico->cdsPPP, {{"TP1", 1}, {"FUNCODIGO", 2}});
    EXPECT_TRUE(clinico->cdsPPPLotacao->Active());
    EXPECT_TRUE(clinico->cdsPPPLotacao->IsEmpty());
    EXPECT_TRUE(clinico->cdsPPPRisco->IsEmpty());

    // The sick notes linked to the current absence.
    abreFuncionario(3);
    // The order matters for the moves below: Last lands on absence 1, which has a linked note, and
    // First on absence 2, which has none. Going from filled to empty also shows that the earlier
    // rows are not left behind.
    ASSERT_EQ(coluna(clinico->cdsFunAfastamento, "AFACODIGO"), QStringList({"2", "1"}));
    clinico->cdsFunAfastamento->Last();
    EXPECT_EQ(coluna(clinico->cdsFunAfastamentoAtestado, "ATSCID"), QStringList({"S61.0"}));
    clinico->cdsFunAfastamento->First();
    EXPECT_TRUE(clinico->cdsFunAfastamentoAtestado->IsEmpty());

    // The providers of a required exam, only while the guide dialog exists.
    Sessao.NucCodigo = 1;
    reabre(clinico->cdsAtendimento,
        {{"ATEDATA", QDate(2026, 12, 16)}, {"NUCCODIGO", 1}, {"PATCODIGO", 1}, {"CLICODIGO", 1}, {"USUCODIGO", 1}});
    ASSERT_TRUE(clinico->cdsAtendimento->Locate(QStringLiteral("ATECODIGO"), 1));
    reabre(clinico->cdsExameNecessario, {{"FUNCODIGO", 1}, {"FCOCODIGO", 1}, {"TIPOEXAME", 2}});
    clinico->cdsExameNecessario->First();
    EXPECT_FALSE(clinico->cdsExaEmpProfissional->Active());
    // Only this name changes between the two calls to First. The same scroll that opened nothing
    // before must now open the provider list.
    telas->nomes.insert(QStringLiteral("TfrmDlgRelGuia"));
    clinico->cdsExameNecessario->First();
    ASSERT_TRUE(clinico->cdsExaEmpProfissional->Active());
    // Reads a parameter back from the provider query, to show which values the scroll event passed
    // to it.
    auto parametro = [this](const char* n) {
        return clinico->cdsExaEmpProfissional->Params().ParamByName(QLatin1String(n)).Value.toInt();
    };
    EXPECT_EQ(parametro("EMPCODIGO"), 1);
    EXPECT_EQ(parametro("EXACODIGO"), 503);
    EXPECT_EQ(parametro("NUCCODIGO"), 1);
    // The extra guide's search: the same, for the exam found, only with its dialog.
    clinico->cdsExaEmpProfissional->Close();
    reabre(
        clinico->cdsExaEmpFora, {{"CLICODIGO", 1}, {"NUCCODIGO", 1}, {"EXANOMECOMERCIAL", QStringLiteral("Espiro")}});
    ASSERT_EQ(coluna(clinico->cdsExaEmpFora, "EXACODIGO"), QStringList({"504"}));
    // TfrmDlgRelGuia still counts as open at this point, so the closed set also proves that one
    // dialog does not stand for the other. The explicit Close above makes sure that an active set
    // can only come from this chain.
    EXPECT_FALSE(clinico->cdsExaEmpProfissional->Active());
    telas->nomes.insert(QStringLiteral("TfrmDlgRelGuiaExtra"));
    clinico->cdsExaEmpFora->First();
    ASSERT_TRUE(clinico->cdsExaEmpProfissional->Active());
    EXPECT_EQ(parametro("EXACODIGO"), 504);
}

// Checks the form of the access code, the new draw when a code is taken, the limit on the draws,
// the server's own check of its argument and the call by routine name.
TEST_F(Clinico, AccessCodePerTableAndNucleusRetriedAndBounded)
{
    const struct {
        const char* tabela;
        int nucleo;
        const char* prefixo;
    } casos[] = {{"ADMFUNEXAMECLINICO", 3, "3-1-"}, {"ADMFUNEXAMECOMPLEMENTAR", 12, "12-2-"},
        {"ADMFUNEXAMEAUDIOMETRICO", 1, "1-0-"}, {"", 1, "1-0-"}};
    // A code is the núcleo, a number for the table and six drawn characters. Núcleo 12 with
    // ADMFUNEXAMECOMPLEMENTAR gives "12-2-" and the draw; the audiometric table gets 0.
    for (const auto& c : casos) {
        Sessao.NucCodigo = c.nucleo;
        const QString codigo = GerarSenhaCodigo(QLatin1String(c.tabela));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + QLatin1String(c.prefixo) + QStringLiteral("[0-9A-Z]{6}$"))
                        .match(codigo)
                        .hasMatch())
            << c.tabela << " " << codigo.toStdString();
    }
    Sessao.NucCodigo = 1;
    // A code in use is drawn again.
    server->db().exec(
        QStringLiteral("UPDATE FUNEXAMECLINICO SET ATESENHACODIGO = '1-1-AAAAAA' WHERE FEACODIGO = 1"), {});
    // The first draw gives 1-1-AAAAAA, the code just stored, and is rejected; the second gives
    // 1-1-BBBBBB. "CCCCCC" could only come from a third draw, which the count of 2 rules out.
    QStringList sorteios{QStringLiteral("AAAAAA"), QStringLiteral("BBBBBB")};
    int sorteados = 0;
    qv::medicine::SorteioSenhaCodigo() = [&] { return sorteios.value(sorteados++, QStringLiteral("CCCCCC")); };
    EXPECT_EQ(GerarSenhaCodigo(QStringLiteral("ADMFUNEXAMECLINICO")), "1-1-BBBBBB");
    EXPECT_EQ(sorteados, 2);
    // A server that refuses every draw ends in an error after a bounded number of them.
    sorteados = 0;
    // Each draw now repeats the taken code, so the search cannot succeed and has to stop at its
    // limit of kTentativasSenhaCodigo draws.
    qv::medicine::SorteioSenhaCodigo() = [&] {
        ++sorteados;
        return QStringLiteral("AAAAAA");
    };
    // A try block is used because the text of the error is checked as well as its type;
    // ADD_FAILURE runs only when nothing was thrown.
    try {
        GerarSenhaCodigo(QStringLiteral("ADMFUNEXAMECLINICO"));
        ADD_FAILURE() << "no error";
    } catch (const qv::sys::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("código de acesso"))) << e.message().toStdString();
    }
    EXPECT_EQ(sorteados, qv::medicine::kTentativasSenhaCodigo);
    // The real draw must be back before the routine is called by name below, since the repeated
    // "AAAAAA" would make that call fail too.
    qv::medicine::SorteioSenhaCodigo() = anteriorSorteio;

    // The server checks what it is asked.
    {
        TsmClinicoClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        // The draw without its prefix is not a stored code, so the answer is false. A wildcard
        // character or a text of 30 characters is refused with an error instead of being answered.
        EXPECT_FALSE(proxy.SenhaExiste(QStringLiteral("AAAAAA")));
        EXPECT_THROW(proxy.SenhaExiste(QStringLiteral("AB%")), qv::data::EDatabaseError);
        EXPECT_THROW(proxy.SenhaExiste(QString(30, QLatin1Char('A'))), qv::data::EDatabaseError);
    }

    // By name, as the employee register asks for it.
    registraUmaVez();
    QVariantMap v{{QStringLiteral("TABELA"), QStringLiteral("ADMFUNEXAMECLINICO")}};
    ASSERT_TRUE(qv::core::ChamaRotina(QStringLiteral("GerarSenhaCodigo"), v));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^1-1-[0-9A-Z]{6}$"))
                    .match(v.value(QStringLiteral("SENHA")).toString())
                    .hasMatch());
}

// Takes the module through creation, release and a second creation by the registered start-up
// step, and checks that the global pointer follows and that no data survives.
TEST_F(Clinico, StartUpCreatesTheModuleAndLogoffCreatesItAgainWithNothingLeft)
{
    registraUmaVez();
    // The fixture's own module goes first and the pointer is cleared, so a non-null dmArqClinico
    // afterwards can only come from the start-up step.
    clinico.reset();
    dmArqClinico = nullptr;
    const QString etapa = QStringLiteral("Criando Modulo de Cadastro");
    ASSERT_TRUE(qv::core::EtapasModulos().contains(etapa));
    qv::core::CriaModulos(etapa);
    ASSERT_NE(dmArqClinico, nullptr);
    EXPECT_EQ(qv::registry::ModuloClinico(), dmArqClinico);
    // Both sets must be active straight after creation, without the test opening them.
    EXPECT_TRUE(dmArqClinico->cdsTempASO->Active());
    EXPECT_TRUE(dmArqClinico->cdsAudGrafico->Active());
    dmArqClinico->cdsTempASO->AppendRecord({1, QStringLiteral("1ª Via - Empresa")});
    // Together with the appended record this leaves a trace in a memory set and in a server set,
    // so the second module can show that neither was carried over.
    reabre(dmArqClinico->cdsFuncionario, {{"FUNCODIGO", 1}, {"FEADATA", qv::sys::Clock::now()}});
    qv::core::LiberaModulos();
    EXPECT_EQ(dmArqClinico, nullptr);
    // After the release the registry's accessor reports the absence with an error instead of
    // handing out a null pointer.
    EXPECT_THROW(qv::registry::ModuloClinico(), qv::data::EDatabaseError);
    qv::core::CriaModulos(etapa, true);
    ASSERT_NE(dmArqClinico, nullptr);
    EXPECT_FALSE(dmArqClinico->cdsFuncionario->Active());
    EXPECT_TRUE(dmArqClinico->cdsTempASO->Active());
    EXPECT_TRUE(dmArqClinico->cdsTempASO->IsEmpty());
    EXPECT_EQ(qv::registry::ModuloClinico(), dmArqClinico);
    // This module belongs to the registered modules and not to the fixture, whose own pointer is
    // already empty, so it has to be released here.
    qv::core::LiberaModulos();
}

// Opens the read queries on the demo data and compares values and row order. Some steps change the
// server's data on the way, so the order of the blocks matters, and the change of customer has to
// stay at the end.
TEST_F(Clinico, QueriesAnswerAsTheScreensReadThem)
{
    const QDate dia(2026, 12, 16);
    // Per professional and exam of the day: waiting and attended.
    reabre(clinico->cdsFilaExame, {{"NUCCODIGO", 1}, {"PATCODIGO", 1}, {"DATA", dia}});
    EXPECT_EQ(coluna(clinico->cdsFilaExame, "EXANOMECOMERCIAL"), QStringList({"Exame Clínico", "Audiometria Tonal"}));
    // In each row the total is the waiting plus the attended: 2 + 0 for the clinical exam and 0 +
    // 1 for the audiometry.
    EXPECT_EQ(coluna(clinico->cdsFilaExame, "TOTAL"), QStringList({"2", "1"}));
    EXPECT_EQ(coluna(clinico->cdsFilaExame, "NAOATENDIDOS"), QStringList({"2", "0"}));
    EXPECT_EQ(coluna(clinico->cdsFilaExame, "ATENDIDOS"), QStringList({"0", "1"}));
    reabre(clinico->cdsFilaExame, {{"NUCCODIGO", 1}, {"PATCODIGO", 1}, {"DATA", dia.addDays(1)}});
    EXPECT_TRUE(clinico->cdsFilaExame->IsEmpty());
    // One professional's queue of the server's day, in arrival order, with its length.
    server->db().exec(QStringLiteral("UPDATE FILAATENDIMENTO SET FILDATAHORA = date('now', 'localtime') || "
                                     "substr(FILDATAHORA, 11) WHERE PROCODIGO = 2 AND EXACODIGO = 503"));
    // The update moved only the date to today; substr from position 11 keeps the time of day, and
    // with it the arrival order checked below.
    reabre(clinico->cdsAteFuncionario, {{"FILATENDIDO", 0}, {"PROCODIGO", 2}, {"PATCODIGO", 1}, {"NUCCODIGO", 1}});
    EXPECT_EQ(
        coluna(clinico->cdsAteFuncionario, "FUNNOME"), QStringList({"João Carlos da Silva", "Beatriz Nogueira Alves"}));
    EXPECT_EQ(coluna(clinico->cdsAteFuncionario, "FEATPEXDESC"), QStringList({"Periódico", "Admissional"}));
    EXPECT_EQ(coluna(clinico->cdsAteFuncionario, "ATEREFERENCIA"), QStringList({"0", "1"}));
    EXPECT_EQ(clinico->cdsAteFuncionario->FieldByName(QStringLiteral("TOTALFILA"))->AsInteger(), 2);
    // The exam order of an attendance, with what was attended; the release queue.
    reabre(clinico->cdsOrdemFila, {{"ATECODIGO", 1}});
    EXPECT_EQ(
        coluna(clinico->cdsOrdemFila, "PRONOME"), QStringList({"Laboratório Análises Vida Ltda", "Ana Paula Ribeiro"}));
    EXPECT_EQ(coluna(clinico->cdsOrdemFila, "FILATENDIDO"), QStringList({"1", "0"}));
    reabre(clinico->cdsLiberacao, {{"DATA", dia}, {"NUCCODIGO", 1}, {"PATCODIGO", 1}});
    EXPECT_EQ(coluna(clinico->cdsLiberacao, "FUNNOME"), QStringList({"Beatriz Nogueira Alves"}));
    reabre(clinico->cdsLibValidacao, {{"ATECODIGO", 2}});
    EXPECT_EQ(coluna(clinico->cdsLibValidacao, "VALVALIDADO"), QStringList({"1", "0"}));
    // Earlier complementary exams still valid at a date (12 months by default).
    reabre(clinico->cdsExamesDisponiveis, {{"DATABASE", QDateTime(QDate(2026, 1, 5), QTime())}, {"FUNCODIGO", 1}});
    EXPECT_EQ(coluna(clinico->cdsExamesDisponiveis, "FEACODIGO"), QStringList({"3", "1"}));
    // The text also holds a time, so only its first ten characters are compared. A validity of
    // 12/06/2026 includes the base date 05/01/2026 and excludes 01/07/2026, for which the list
    // below is empty.
    EXPECT_EQ(coluna(clinico->cdsExamesDisponiveis, "DATAVALIDADE").value(0).left(10), "12/06/2026");
    reabre(clinico->cdsExamesDisponiveis, {{"DATABASE", QDateTime(QDate(2026, 7, 1), QTime())}, {"FUNCODIGO", 1}});
    EXPECT_TRUE(clinico->cdsExamesDisponiveis->IsEmpty());
    // The complementary exams linked to an ASO, and those of an attendance's ASO.
    reabre(clinico->cdsFunAso, {{"FUNCODIGO", 1}, {"FEACODIGOCLINICO", 2}});
    EXPECT_EQ(coluna(clinico->cdsFunAso, "EXANOMECOMERCIAL"), QStringList({"Audiometria Tonal", "Acuidade Visual"}));
    // The same ASO, code 2, is read here through another provider and must lead to its two linked
    // exams again.
    reabre(clinico->cdsExaCompAso, {{"FEACODIGOCLINICO", 2}, {"FUNCODIGO", 1}});
    EXPECT_EQ(coluna(clinico->cdsExaCompAso, "EXACODIGO"), QStringList({"501", "502"}));
    // The risks on the welder's ASO: his GHE's.
    reabre(clinico->cdsRisAso, {{"FUNCODIGO", 1}});
    EXPECT_FALSE(clinico->cdsRisAso->IsEmpty());
    reabre(clinico->cdsFunRiscos, {{"GHECODIGO", 1}});
    EXPECT_EQ(clinico->cdsFunRiscos->RecordCount(), 3);
    // The PPP filled from the job history, and its printed header.
    reabre(clinico->cdsPPPListaLotacao, {{"NUCCODIGO", 1}, {"FUNCODIGO", 1}});
    EXPECT_EQ(coluna(clinico->cdsPPPListaLotacao, "FCONOME"), QStringList({"Soldador"}));
    reabre(clinico->cdsImpPPP, {{"PPPCODIGO", 1}});
    EXPECT_EQ(coluna(clinico->cdsImpPPP, "FUNNOME"), QStringList({"João Carlos da Silva"}));
    // Another customer's employee is out of reach.
    server->db().exec(QStringLiteral("UPDATE NUCLEO SET CLICODIGO = 99 WHERE NUCCODIGO = 1"), {});
    // The núcleo now belongs to customer 99 while the session is unchanged. The refusal takes
    // three forms: the employee query opens with no rows, the ASO phrases come back empty, and the
    // default exam lookup throws.
    abreFuncionario(1);
    EXPECT_TRUE(clinico->cdsFuncionario->IsEmpty());
    TsmClinicoClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    EXPECT_EQ(proxy.CarregarFrasesASO(1), "");
    TsmPrincipalClient principal(dmArqMain->sqlDataSnap.DBXConnection());
    EXPECT_THROW(principal.ExaClinicoPadrao(1), qv::data::EDatabaseError);
}
