// The eSocial generation through the generator with the real data module
// against the stand-ins (the application server with the eSocial demo company
// "Metalúrgica Aurora Ltda", esocial/testing, and the government's reception
// service): the
// loaders' checks and messages, the mappings and copy rules, the files of an
// export, an S-1060 send accepted and refused with the rows it marks, the
// delivery marks the server takes, the module's hooks and the description
// routines.
#include "core/config/configuracao.h"
#include "core/remote/proxies/TsmeSocialClient.h"
#include "core/util/mensagens.h"
#include "esocial/catalog/ArqeSocial.h"
#include "esocial/componente/s2210.h"
#include "esocial/componente/s2230.h"
#include "esocial/componente/s2240.h"
#include "esocial/componente/tests/support.h"
#include "esocial/datamodules/ArqeSocial.h"
#include "esocial/geracao/copia.h"
#include "esocial/geracao/gerar.h"
#include "esocial/geracao/modelo/s1060.h"
#include "esocial/geracao/modelo/s2210.h"
#include "esocial/geracao/modelo/s2220.h"
#include "esocial/geracao/modelo/s2230.h"
#include "esocial/geracao/modelo/s2240.h"
#include "platform/sys/clock.h"
#include "platform/testing/testing.h"
#include "registry/testing/servidor.h"
#include "resources/esocial/esquemas.h"
#include "server/esocial-standin/esocialstandin.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

// The printer has to live in the namespace of QString for GoogleTest to find it by
// argument-dependent lookup. The macros expand to nothing unless Qt itself was built inside a
// namespace.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace m = qv::esocial::modelo;
namespace c = qv::esocial;
namespace ce = catalogo::ArqeSocial;
using qv::data::TClientDataSet;

namespace {

// EMPCODIGO of the demo company; the datasets are opened for it unless a test gives another.
constexpr int kAurora = 40;
// The transmitter's number, different from the employer's, so the send tests can tell which of the
// two appears in each part of the reply.
const QString kCnpjCertificado = QStringLiteral("12345678000190");

// An environment variable set for the life of the object, then put back.
class Variavel {
public:
    // Whether the variable existed is kept apart from its value, because qgetenv gives an empty
    // array both for an unset variable and for an empty one. The name is kept as a pointer, so it
    // must outlive the object; the tests pass literals.
    Variavel(const char* nome, const QString& valor) : m_nome(nome), m_tinha(qEnvironmentVariableIsSet(nome))
    {
        m_antes = qgetenv(nome);
        qputenv(nome, valor.toLocal8Bit());
    }
    ~Variavel()
    {
        // A variable that did not exist is removed again rather than left empty, since code may
        // treat the two differently.
        if (m_tinha)
            qputenv(m_nome, m_antes);
        else
            qunsetenv(m_nome);
    }
    Variavel(const Variavel&) = delete;
    Variavel& operator=(const Variavel&) = delete;

private:
    const char* m_nome;
    bool m_tinha;
    QByteArray m_antes;
};

// Each test gets a running application server, a fixed clock, a data module published through the
// global dmArqeSocial and an executable folder of its own. Tests tick rows in the module's
// datasets, run a generator over them, then look at the returned text, the files under the
// executable folder and the server's database.
class GeracaoESocial : public registrotest::Servidor {
protected:
    void SetUp() override
    {
        registrotest::Servidor::SetUp();
        // A failed ASSERT in the base SetUp returns only from that method, so it has to be asked
        // for here before the module is built on a server that did not start.
        if (HasFatalFailure())
            return;
        relogio = std::make_unique<qv::sys::FixedClock>(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
        // The clock takes a plain pointer and the fixture keeps the object, so TearDown must put
        // the default back before the fixture is destroyed.
        qv::sys::Clock::setBackend(relogio.get());
        modulo = std::make_unique<TdmArqeSocial>();
        // The generator is created without arguments in these tests; the module whose rows were
        // ticked is the one this global points to.
        dmArqeSocial = modulo.get();
        exe = temp.filePath(QStringLiteral("exe"));
        QDir().mkpath(exe);
        qv::core::DefinePastaExecutavel(exe);
        // Called at both ends of a test, so that process-wide state about identifiers does not
        // pass from one test to the next while the clock stands at the same instant.
        c::EsqueceIdentificadoresEmitidos();
    }
    void TearDown() override
    {
        qv::core::DefinePastaExecutavel(QString());
        // The global is cleared before the module is freed, so it never points to a destroyed
        // object, and the module goes before the server its datasets are connected to.
        dmArqeSocial = nullptr;
        modulo.reset();
        qv::sys::Clock::setBackend(nullptr);
        c::EsqueceIdentificadoresEmitidos();
        registrotest::Servidor::TearDown();
    }

    // The schemas where the management screen unpacks them, and the núcleo's
    // certificate in a file; false without openssl.
    bool preparaComponente()
    {
        qv::resources::gravaEsquemasESocial(QDir(exe).filePath(QStringLiteral("eSocial/Schemas")) + QLatin1Char('/'));
        auto& ac = c::teste::autoridadeESocial();
        // A false result makes the callers skip their test instead of failing it, as signing is
        // not possible without the test authority.
        if (!ac.pronta())
            return false;
        certificado = temp.filePath(QStringLiteral("nucleo.pfx"));
        QFile f(certificado);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        // The file is closed, and so flushed, when f goes out of scope on return; the generator
        // later opens it by the path in certificado.
        f.write(ac.pfx(QStringLiteral("valido")));
        return true;
    }

    // Opens an event dataset of the company with the status filter (3: all).
    static void abre(TClientDataSet* ds, int tp = 3, int empresa = kAurora)
    {
        // The dataset is closed first so that Open asks the server again with the new parameters.
        // This also drops ticks and brings in marks made on the server meanwhile.
        ds->Close();
        ds->Params().ParamByName(QStringLiteral("EMPCODIGO")).SetValue(empresa);
        ds->Params().ParamByName(QStringLiteral("TP")).SetValue(tp);
        // Not every event dataset has a period. FindParam tells whether it does; where it does,
        // the period covers the whole year of the fixed clock.
        if (ds->Params().FindParam(QStringLiteral("DATAINICIAL"))) {
            ds->Params().ParamByName(QStringLiteral("DATAINICIAL")).SetValue(QDate(2026, 1, 1));
            ds->Params().ParamByName(QStringLiteral("DATAFINAL")).SetValue(QDate(2026, 12, 31));
        }
        ds->Open();
    }
    // Ticks the rows whose key field `campo` is among `chaves` ("S"), the others "N".
    static void marca(TClientDataSet* ds, const QString& campo, const QList<int>& chaves)
    {
        // Every row is written, so earlier ticks do not survive and an empty list unticks
        // everything. If several rows share a key they are all ticked, and the cursor ends past
        // the last row.
        for (ds->First(); !ds->Eof(); ds->Next()) {
            ds->Edit();
            ds->FieldByName(QStringLiteral("SELECIONADO"))
                ->SetAsString(
                    chaves.contains(ds->FieldByName(campo)->AsInteger()) ? QStringLiteral("S") : QStringLiteral("N"));
            ds->Post();
        }
    }
    static void marcaTodos(TClientDataSet* ds)
    {
        for (ds->First(); !ds->Eof(); ds->Next()) {
            ds->Edit();
            ds->FieldByName(QStringLiteral("SELECIONADO"))->SetAsString(QStringLiteral("S"));
            ds->Post();
        }
    }
    // The values come in the dataset's order, so comparing with a list also checks the order of
    // the rows. The cursor is left at the end.
    static QStringList chavesDe(TClientDataSet* ds, const char* campo)
    {
        QStringList r;
        for (ds->First(); !ds->Eof(); ds->Next())
            r << ds->FieldByName(QLatin1String(campo))->AsString();
        return r;
    }
    QStringList arquivosEventos() const
    {
        QStringList r;
        // Without the subdirectory flag the iterator stays in the eSocial folder itself and does
        // not enter Schemas. Its order is not defined, hence the sort.
        QDirIterator it(QDir(exe).filePath(QStringLiteral("eSocial")), {QStringLiteral("*.xml")}, QDir::Files);
        while (it.hasNext())
            r << QFileInfo(it.next()).fileName();
        r.sort();
        return r;
    }
    // Reads the server's database directly, past the module and its datasets, so a test sees what
    // was really stored and not what a client copy says.
    QVariant escalar(const QString& sql, const QVariantList& v = {}) { return server->db().scalar(sql, v); }

    std::unique_ptr<qv::sys::FixedClock> relogio;
    std::unique_ptr<TdmArqeSocial> modulo;
    QString exe, certificado;
};

// ---------------------------------------------------------------- routines

TEST(DescricoesESocial, EventStatusAndTypeTexts)
{
    // An unknown code keeps the code and the separator with no description after it, so "S-9999"
    // gives "S-9999 - " and an empty code gives " - ".
    const struct {
        const char* codigo;
        const char* texto;
    } eventos[] = {{"S-1060", "S-1060 - Tabela de Ambientes de Trabalho"},
        {"S-2210", "S-2210 - Comunicação de Acidente de Trabalho"},
        {"S-2220", "S-2220 - Monitoramento da Saúde do Trabalhador"}, {"S-2230", "S-2230 - Afastamento Temporário"},
        {"S-2240", "S-2240 - Condições Ambientais do Trabalho - Fatores de Risco"},
        {"S-2241", "S-2241 - Insalubridade, Periculosidade e Aposentadoria Especial"}, {"S-9999", "S-9999 - "},
        {"", " - "}};
    for (const auto& e : eventos)
        EXPECT_EQ(m::DescricaoEvento(QString::fromUtf8(e.codigo)), QString::fromUtf8(e.texto)) << e.codigo;
    const QStringList status = {QStringLiteral("Não Processado"), QStringLiteral("Válido"), QStringLiteral("Inválido"),
        QStringLiteral("Sem Retorno"), QStringLiteral("Consistente"), QStringLiteral("Inconsistente"), QString(),
        QString()};
    // Indexes 0 to 5 are the known statuses. Index 6 tests the value just above them and index 7
    // is turned into -1, the value just below; both give an empty text.
    for (int i = 0; i < status.size(); ++i)
        EXPECT_EQ(m::DescricaoStatusEvento(i == 7 ? -1 : i), status[i]) << i;
    EXPECT_EQ(m::DescricaoTipoEvento(0), QStringLiteral("Original"));
    EXPECT_EQ(m::DescricaoTipoEvento(1), QStringLiteral("Retificadora"));
    // Two is the first value past the known types and gives an empty text, as with the statuses.
    EXPECT_EQ(m::DescricaoTipoEvento(2), QString());
}

TEST(ModeloESocial, ANewRiskExposureHoldsEmptyGroups)
{
    m::TS2240Collection lista;
    m::TevtExpRisco& e = lista.Add().evtExpRisco;
    // Nothing was assigned yet, so the source table name must come from the new event itself. The
    // nested groups must be reachable and empty without being created by the caller.
    EXPECT_EQ(e.ideEvento.TabelaOrigem, QStringLiteral("ADMFUNSETGHEFCO"));
    EXPECT_TRUE(e.infoExpRisco.infoAmb.codAmb.isEmpty());
    EXPECT_EQ(e.infoExpRisco.fatRisco.Count(), 0);
    EXPECT_EQ(e.infoExpRisco.respReg.Count(), 0);
    EXPECT_EQ(e.infoExpRisco.infoAtiv.ativPericInsal.Count(), 0);
    // Index counts from zero and is given by Add: the item above has 0, this second one 1.
    EXPECT_EQ(lista.Add().Index, 1);
}

// ------------------------------------------------------------------ module

TEST_F(GeracaoESocial, ModuleHooksFollowTheTag)
{
    // Tag 1: the event datasets keep their own handlers; tag 0: the module's.
    for (TClientDataSet* d : {modulo->cdsEventoS1060, modulo->cdsEventoS2210, modulo->cdsEventoS2220,
             modulo->cdsEventoS2230, modulo->cdsEventoS2240})
        EXPECT_FALSE(bool(d->BeforeOpen)) << d->objectName().toStdString();
    // These datasets have no handlers of their own, so the module has to supply three of them:
    // before opening, before posting and on a refused row.
    for (TClientDataSet* d : {modulo->cdsConsTab17, modulo->cdsConsTab18, modulo->cdsEventoS2240fatRisco,
             modulo->cdsConsTpRegistrador, modulo->cdsEventoGeral})
        EXPECT_TRUE(bool(d->BeforeOpen) && bool(d->BeforePost) && bool(d->OnReconcileError))
            << d->objectName().toStdString();
    // A post on a hooked dataset stamps ASSINA with the next revision.
    TClientDataSet* t18 = modulo->cdsConsTab18;
    // The dataset is closed before the parameter changes, so that the Open below runs with the new
    // value.
    t18->Close();
    t18->Params().ParamByName(QStringLiteral("TP")).SetValue(0);
    t18->Open();
    ASSERT_FALSE(t18->IsEmpty());
    t18->Edit();
    // A known 23-character stamp to count from. Positions 19 to 21 hold "003"; the post below
    // makes it 004 and the second one 005.
    t18->FieldByName(QStringLiteral("ASSINA"))->SetAsString(QStringLiteral("20260101120001000010031"));
    t18->Post();
    // The second edit changes no field, which shows that the hook works on the post itself and not
    // on a changed value.
    t18->Edit();
    t18->Post();
    const QString assina = t18->FieldByName(QStringLiteral("ASSINA"))->AsString();
    ASSERT_EQ(assina.size(), 23);
    EXPECT_EQ(assina.mid(19, 3), QStringLiteral("005")) << assina.toStdString();
    // The characters at positions 12 and 13 are still those of the starting stamp after both
    // posts.
    EXPECT_EQ(assina.mid(12, 2), QStringLiteral("01"));
    // A refused row shows the server's text in "Exceção do Servidor".
    qv::ScopedMessageRecorder caixas;
    // The error is made up and the handler called directly, so the message is checked without
    // needing a real conflict on the server. The recorder must exist before the call to catch the
    // box.
    qv::data::EReconcileError erro(QStringLiteral("KEY VIOLATION: registro duplicado"));
    qv::data::ReconcileAction acao = qv::data::ReconcileAction::Skip;
    t18->OnReconcileError(t18, erro, qv::data::UpdateKind::Insert, acao);
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().caption, QStringLiteral("Exceção do Servidor"));
    // The action goes in as Skip and must come out as Skip, so the refused row is not turned into
    // another kind of resolution.
    EXPECT_EQ(acao, qv::data::ReconcileAction::Skip);
}

TEST_F(GeracaoESocial, SummariesDescribeTheirEvents)
{
    TClientDataSet* g = modulo->cdsEventoGeral;
    g->Params().ParamByName(QStringLiteral("NUCCODIGO")).SetValue(1);
    g->Params().ParamByName(QStringLiteral("TP")).SetValue(3);
    g->Open();
    // Both lists follow the same three rows, so they read in pairs: the first event is valid and
    // original, the third inconsistent and rectifying. The texts are those of the description
    // routines tested above.
    EXPECT_EQ(chavesDe(g, "MOVSTATUSDESC"),
        (QStringList{QStringLiteral("Válido"), QStringLiteral("Não Processado"), QStringLiteral("Inconsistente")}));
    EXPECT_EQ(chavesDe(g, "MOVTIPODESC"),
        (QStringList{QStringLiteral("Original"), QStringLiteral("Original"), QStringLiteral("Retificadora")}));
    TClientDataSet* r = modulo->cdsEventoResumo;
    r->Params().ParamByName(QStringLiteral("NUCCODIGO")).SetValue(1);
    r->Open();
    // The summary's text is the full "code - description" form that DescricaoEvento gives for the
    // same codes.
    EXPECT_EQ(chavesDe(r, "dscEvento"),
        (QStringList{QStringLiteral("S-1060 - Tabela de Ambientes de Trabalho"),
            QStringLiteral("S-2240 - Condições Ambientais do Trabalho - Fatores de Risco")}));
}

// ----------------------------------------------------------------- loaders

TEST_F(GeracaoESocial, LoadersRefuseTheirFailingRowsWithTheirTexts)
{
    // Pointers to members let one loop drive different datasets and generator flags; a new loader
    // check needs just another row here. The texts are compared character by character, line
    // breaks included.
    const struct Caso {
        const char* nome;
        TClientDataSet* TdmArqeSocial::*ds;
        const char* chave;
        QList<int> marcadas; // empty: none ticked; {-1}: every row
        void (TGerareSocial::*flag)(bool);
        const char* texto;
    } casos[] = {
        {"S-1060 empty", &TdmArqeSocial::cdsEventoS1060, "SETCODIGO", {}, &TGerareSocial::SetGerarEventoS1060,
            "Não existe registro para exportar"},
        {"S-1060 two without characteristics", &TdmArqeSocial::cdsEventoS1060, "SETCODIGO", {40, 41, 42},
            &TGerareSocial::SetGerarEventoS1060,
            "Pintura: Caracteristicas não preenchidasExpedição: Caracteristicas não preenchidas"},
        {"S-2210 empty", &TdmArqeSocial::cdsEventoS2210, "CATCODIGO", {}, &TGerareSocial::SetGerarEventoS2210,
            "Não existe registro para exportar"},
        {"S-2220 empty", &TdmArqeSocial::cdsEventoS2220, "FEACODIGO", {}, &TGerareSocial::SetGerarEventoS2220,
            "Não existe registros para exportar!"},
        {"S-2220 invalid CPF after two valid rows", &TdmArqeSocial::cdsEventoS2220, "FEACODIGO", {40, 41, 42, 43},
            &TGerareSocial::SetGerarEventoS2220, "Funcionário Caio Rangel Souto está com CPF inválido."},
        {"S-2240 every failing row once", &TdmArqeSocial::cdsEventoS2240, "FUNCODIGO", {-1},
            &TGerareSocial::SetGerarEventoS2240,
            "Informações de registros(CRM/CREA) do profissional Helena Castro Dias inválido\r\n"
            "Função Fresador do setor Usinagem não está com a descrição das atividades cadastrada.\r\n"
            "CPF do Trabalhador Denise Campos Rocha não cadastrado\r\n"
            "Funcionário Edson Farias Lima, função Montador não está com risco preenchido.\r\n"
            "Setor Almoxarifado não está com o código de integração do eSocial configurado.\r\n"},
    };
    for (const Caso& caso : casos) {
        TClientDataSet* ds = modulo.get()->*caso.ds;
        abre(ds);
        // The list {-1} is a mark for "tick every row" and not a key; it has to be caught before
        // marca, which would find no such key and untick everything.
        if (caso.marcadas == QList<int>{-1})
            marcaTodos(ds);
        else
            marca(ds, QLatin1String(caso.chave), caso.marcadas);
        // A new generator for each case, so that a flag set by an earlier case does not load a
        // second event type and mix its messages in.
        TGerareSocial g;
        (g.*caso.flag)(true);
        QString retorno;
        // The certificate and its password are empty on purpose: a loader's refusal has to come
        // before either is needed. The false and true that follow ask for an export without a
        // send; envia() passes them the other way round.
        EXPECT_FALSE(g.Gerar(QString(), QString(), QString(), QString(), false, true, retorno)) << caso.nome;
        // Sector 40 is ticked but not in the S-1060 text: only the failing rows are named. S-2220
        // gives one message, while S-2240 collects one for each kind of failure, each ending in a
        // line break.
        EXPECT_EQ(retorno, QString::fromUtf8(caso.texto)) << caso.nome;
        // The dataset is shared with the rest of the module, so a loader that narrowed its rows
        // must take the filter off even when it refuses them.
        EXPECT_TRUE(ds->Filter().isEmpty() && !ds->Filtered()) << caso.nome;
    }
    // Checked once after the loop: a refused load must stop before a file is written, even where
    // some of the ticked rows were valid.
    EXPECT_TRUE(arquivosEventos().isEmpty());
}

TEST_F(GeracaoESocial, AnEmptySelectionOfLeavesOrExposuresLoadsNothing)
{
    // These two loaders differ from those of S-1060, S-2210 and S-2220, which refuse an empty
    // selection with a text. Here the load succeeds and the collections stay empty.
    for (TClientDataSet* ds : {modulo->cdsEventoS2230, modulo->cdsEventoS2240}) {
        abre(ds);
        marca(ds, QStringLiteral("FUNCODIGO"), {});
    }
    TGerareSocial g;
    g.SetGerarEventoS2230(true);
    g.SetGerarEventoS2240(true);
    QString retorno;
    EXPECT_TRUE(g.AlimentarComponente(retorno)) << retorno.toStdString();
    EXPECT_EQ(g.S2230().Count(), 0);
    EXPECT_EQ(g.S2240().Count(), 0);
}

TEST_F(GeracaoESocial, LoadersMapTheServersValues)
{
    abre(modulo->cdsEventoS1060);
    // Three sectors are chosen so that each launch mode appears once: 40 for inclusion, 43 for
    // alteration and 44 for exclusion.
    marca(modulo->cdsEventoS1060, QStringLiteral("SETCODIGO"), {40, 43, 44});
    abre(modulo->cdsEventoS2210);
    marcaTodos(modulo->cdsEventoS2210);
    abre(modulo->cdsEventoS2220);
    marca(modulo->cdsEventoS2220, QStringLiteral("FEACODIGO"), {40, 41});
    abre(modulo->cdsEventoS2230);
    marcaTodos(modulo->cdsEventoS2230);
    abre(modulo->cdsEventoS2240);
    marca(modulo->cdsEventoS2240, QStringLiteral("FUNCODIGO"), {40});
    TGerareSocial g;
    g.SetGerarEventoS1060(true);
    g.SetGerarEventoS2210(true);
    g.SetGerarEventoS2220(true);
    g.SetGerarEventoS2230(true);
    g.SetGerarEventoS2240(true);
    QString retorno;
    // AlimentarComponente fills the generator's model without signing, writing or sending, so this
    // test needs no certificate. It stops here on failure, as the checks below index into the
    // collections.
    ASSERT_TRUE(g.AlimentarComponente(retorno)) << retorno.toStdString();

    // Launch modes and the environment code.
    const struct {
        const char* codAmb;
        m::tpModoLancamento modo;
    } ambientes[] = {{"AMB-USI", m::mlInclusao}, {"AMB-MON", m::mlAlteracao}, {"44", m::mlExclusao}};
    // The count is asserted and not just expected, because the loop reads three items by index.
    // The last environment goes under "44", the same number as its sector.
    ASSERT_EQ(g.S1060().Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const m::TevtTabAmbiente& e = g.S1060()[i].EvtTabAmbiente;
        EXPECT_EQ(e.InfoAmbiente.ideAmbiente.codAmb, QLatin1String(ambientes[i].codAmb));
        EXPECT_EQ(e.IdeEvento.ModoLancamento, ambientes[i].modo) << i;
        EXPECT_EQ(e.IdeEvento.TpAmb, m::taProducaoRestritaDadosFicticios);
        // The model keeps the employer's full 14 digits; the reply to a send shows only the first
        // eight.
        EXPECT_EQ(e.IdeEmpregador.nrInsc, QStringLiteral("27461839000183"));
    }
    EXPECT_EQ(g.S1060()[0].EvtTabAmbiente.InfoAmbiente.DadosAmbiente.codLotacao, QStringLiteral("LOT-AURORA"));

    // The CAT's times as their four digits, its parts and agents.
    ASSERT_EQ(g.S2210().Count(), 3);
    // A reference into the generator's collection, valid while g lives and its items stay in
    // place.
    const m::TCat& cat = g.S2210()[0].evtCat.Cat;
    // Hours and durations are four digits with no colon: 1435 is 14:35, and 0320 is three hours
    // and twenty minutes worked before the accident.
    EXPECT_EQ(cat.hrAcid, QStringLiteral("1435"));
    EXPECT_EQ(cat.hrsTrabAntesAcid, QStringLiteral("0320"));
    EXPECT_EQ(cat.Atestado.hrAtendimento, QStringLiteral("1510"));
    EXPECT_EQ(cat.tpCat, m::tcInicial);
    EXPECT_EQ(cat.parteAtingida.Count(), 2);
    EXPECT_EQ(cat.parteAtingida[0].codParteAting, QStringLiteral("755040000"));
    EXPECT_EQ(cat.parteAtingida[0].lateralidade, m::laEsquerda);
    ASSERT_EQ(cat.agenteCausador.Count(), 2);
    EXPECT_EQ(cat.agenteCausador[0].codAgntCausador, QStringLiteral("302010200"));
    // The two agent codes differ in form, one plain digits and one with dots; the loader must pass
    // both as they are.
    EXPECT_EQ(cat.agenteCausador[1].codAgntCausador, QStringLiteral("02.01.004"));
    EXPECT_EQ(g.S2210()[1].evtCat.Cat.tpCat, m::tcReabertura);
    // A reopened report has to name the report it continues, and this number is what the copy
    // later turns into the original receipt.
    EXPECT_EQ(g.S2210()[1].evtCat.Cat.CatOrigem.nrCatOrig, QStringLiteral("2026000040"));
    EXPECT_EQ(g.S2210()[2].evtCat.Cat.tpCat, m::tcComunicacaoObito);
    EXPECT_EQ(g.S2210()[2].evtCat.Cat.indCatObito, m::tpSim);

    // Results and exam orders: the clinical exam first, then the complementary
    // exams with a date.
    ASSERT_EQ(g.S2220().Count(), 2);
    const m::TAso& apto = g.S2220()[0].evtMonit.ExMedOcup.aso;
    EXPECT_EQ(apto.resAso, m::raApto);
    // The clinical exam is one of the three, so the complementary exams start at index 1.
    ASSERT_EQ(apto.exame.Count(), 3);
    const struct {
        const char* proc;
        m::tpOrdExame ordem;
        m::tpIndResult resultado;
    } exames[] = {{"0295", m::orReferencial, m::irNormal}, {"0281", m::orReferencial, m::irNormal},
        {"", m::oeSequencial, m::irAlterado}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(apto.exame[i].procRealizado, QLatin1String(exames[i].proc)) << i;
        EXPECT_EQ(apto.exame[i].ordExame, exames[i].ordem) << i;
        EXPECT_EQ(apto.exame[i].indResult, exames[i].resultado) << i;
    }
    const m::TAso& inapto = g.S2220()[1].evtMonit.ExMedOcup.aso;
    EXPECT_EQ(inapto.resAso, m::raInapto);
    EXPECT_EQ(inapto.exame[0].ordExame, m::oeSequencial);
    EXPECT_EQ(inapto.exame[0].indResult, m::irAlterado);
    // A missing exam code is only a warning: the load above returned true and the texts are kept
    // here for the caller, unlike the refusals, which come back in retorno.
    EXPECT_EQ(g.Avisos(),
        (QStringList{QStringLiteral("Exame Glicemia de Jejum não está com o codigo eSocial configurado"),
            QStringLiteral("Exame Clínico não está com o codigo eSocial configurado")}));

    // The leave's reason and end.
    ASSERT_EQ(g.S2230().Count(), 2);
    EXPECT_EQ(g.S2230()[0].evtAfastTemp.infoAfastamento.iniAfastamento.codMotAfast, QStringLiteral("01"));
    EXPECT_EQ(g.S2230()[1].evtAfastTemp.infoAfastamento.iniAfastamento.codMotAfast, QStringLiteral("17"));
    // The model keeps the end of the leave as a date with time, so only its date part is compared.
    EXPECT_EQ(g.S2230()[0].evtAfastTemp.infoAfastamento.fimAfastamento.dtTermAfast.date(), QDate(2026, 11, 15));

    // The exposure: three factors, the EPIs with their own efficacy.
    ASSERT_EQ(g.S2240().Count(), 1);
    const m::TInfoExpRisco& info = g.S2240()[0].evtExpRisco.infoExpRisco;
    // The same start date that the marking test further down gives for this employee; it is part
    // of what identifies the row there.
    EXPECT_EQ(info.dtIniCondicao, QDate(2019, 2, 1));
    ASSERT_EQ(info.fatRisco.Count(), 3);
    EXPECT_EQ(info.infoAtiv.ativPericInsal.Count(), 1);
    const m::TFatRiscoItem& ruido = info.fatRisco[0];
    EXPECT_EQ(ruido.codFatRis, QStringLiteral("02.01.001"));
    // Evaluation type 1 is the quantitative one, with a measured intensity, here 88.5. The factor
    // at index 2 has type 2, the qualitative one.
    EXPECT_EQ(ruido.tpAval, 1);
    EXPECT_DOUBLE_EQ(ruido.intConc, 88.5);
    EXPECT_EQ(ruido.epcEpi.utilizEPC, m::uEPCImplementa);
    EXPECT_EQ(ruido.epcEpi.utilizEPI, m::uEPIUtilizado);
    ASSERT_EQ(ruido.epcEpi.epi.Count(), 2);
    // Each EPI keeps its own efficacy: the first is effective and the second is not, so one value
    // for the whole factor would not do.
    EXPECT_EQ(ruido.epcEpi.epi[0].eficEpi, 1);
    EXPECT_EQ(ruido.epcEpi.epi[1].eficEpi, 0);
    const m::TFatRiscoItem& nevoa = info.fatRisco[2];
    EXPECT_EQ(nevoa.codFatRis, QStringLiteral("01.01.999"));
    EXPECT_EQ(nevoa.tpAval, 2);
    EXPECT_EQ(nevoa.epcEpi.utilizEPI, m::uEPINaoUtilizado);
    ASSERT_EQ(info.respReg.Count(), 1);
    // The model keeps the organ's name as registered, with spaces and small letters; recognising
    // it as CREA is left to the copy into the component.
    EXPECT_EQ(info.respReg[0].ideOC, QStringLiteral(" crea "));
}

// ------------------------------------------------------------- copy rules

TEST(CopiaESocial, RiskFactorRules)
{
    // Each row gives a risk code and evaluation type and tells which groups of fields may reach
    // the component: the description, the measurement or the limit.
    const struct Caso {
        const char* codigo;
        int tpAval;
        bool descricao, quantitativo, limite;
    } casos[] = {
        {"01.01.014", 1, false, true, true}, // quantitative, limit of the list
        {"02.01.001", 1, false, true, false}, // quantitative, limit not written
        {"01.01.999", 2, true, false, false}, // qualitative "other": description only
        {"09.01.001", 2, false, false, false},
    };
    c::teste::ComponenteTeste componente;
    for (const Caso& caso : casos) {
        m::TevtExpRisco de;
        m::TFatRiscoItem& f = de.infoExpRisco.fatRisco.Add();
        // Every field is filled in every case, so a field that comes out empty was dropped by the
        // copy rules and not merely missing from the model.
        f.codFatRis = QLatin1String(caso.codigo);
        f.tpAval = caso.tpAval;
        f.dscFatRisc = QStringLiteral("Descrição");
        f.intConc = 3.5;
        f.limTol = 5;
        f.unMed = 7;
        f.tecMedicao = QStringLiteral("NHO 01");
        f.insalubridade = 1;
        f.epcEpi.eficEpc = 0;
        c::TEvtExpRisco para(&componente.componente);
        // The copy goes from the generator's model to the event that is written as XML; the number
        // in the middle becomes the event's Id.
        m::CopiaS2240(de, 0, para);
        const c::TFatRiscoCollectionItem& p = para.infoExpRisco.fatRisco.Items(0);
        // The description goes out just for 01.01.999, the "other" factor, whose code alone does
        // not say what the risk is.
        EXPECT_EQ(p.dscFatRisc.isEmpty(), !caso.descricao) << caso.codigo;
        EXPECT_EQ(p.tpAval, caso.quantitativo ? c::tpaQuantitativo : c::tpaQualitativo) << caso.codigo;
        EXPECT_EQ(p.intConc, caso.quantitativo ? 3.5 : 0.0) << caso.codigo;
        EXPECT_EQ(p.unMed, caso.quantitativo ? 7 : 0) << caso.codigo;
        EXPECT_EQ(p.tecMedicao.isEmpty(), !caso.quantitativo) << caso.codigo;
        // Being quantitative is not enough for a limit: both 01.01.014 and 02.01.001 carry 5 in
        // the model, but only the first keeps it and the second comes out as 0.
        EXPECT_EQ(p.limTol, caso.limite ? 5.0 : 0.0) << caso.codigo;
        EXPECT_EQ(p.insalubridade, c::tpSim);
        // This field and the next were never set in the model, so their default has to read as
        // "no" and not as an unknown answer.
        EXPECT_EQ(p.periculosidade, c::tpNao);
        EXPECT_EQ(p.aposentEsp, c::tpNao);
        EXPECT_EQ(p.epcEpi.eficEpc, c::tpNao);
    }
}

TEST(CopiaESocial, EpiYesNoFieldsAndEfficacy)
{
    c::teste::ComponenteTeste componente;
    m::TevtExpRisco de;
    m::TFatRiscoItem& f = de.infoExpRisco.fatRisco.Add();
    f.codFatRis = QStringLiteral("02.01.001");
    f.epcEpi.utilizEPI = m::uEPIUtilizado;
    m::TEpiItem& sim = f.epcEpi.epi.Add();
    sim.caEPI = QStringLiteral("19578");
    // The first EPI has every yes/no field at 1, and the second is added with only its number.
    // Together they show that 1 becomes "yes" and an untouched field "no".
    sim.eficEpi = sim.medProtecao = sim.condFuncto = sim.usoInint = sim.przValid = sim.periodicTroca = sim.higienizacao
        = 1;
    f.epcEpi.epi.Add().caEPI = QStringLiteral("22233");
    c::TEvtExpRisco para(&componente.componente);
    m::CopiaS2240(de, 0, para);
    const auto& epis = para.infoExpRisco.fatRisco.Items(0).epcEpi.epi();
    ASSERT_EQ(epis.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const c::TEpiCollectionItem& e = epis.Items(i);
        const c::tpSimNao esperado = i == 0 ? c::tpSim : c::tpNao;
        // All seven answers are checked against one expected value, so a field that the copy
        // forgets shows up on the first EPI, where "yes" is not the default.
        for (c::tpSimNao v :
            {e.eficEpi, e.medProtecao, e.condFuncto, e.usoInint, e.przValid, e.periodicTroca, e.higienizacao})
            EXPECT_EQ(v, esperado) << i;
    }
    // No EPI in use: none is written.
    f.epcEpi.utilizEPI = m::uEPINaoUtilizado;
    // A new target is needed, since the first already holds two EPIs. The model still has them as
    // well, so only the changed use of EPI can keep them out.
    c::TEvtExpRisco semEpi(&componente.componente);
    m::CopiaS2240(de, 0, semEpi);
    EXPECT_FALSE(semEpi.infoExpRisco.fatRisco.Items(0).epcEpi.epiInst());
}

TEST(CopiaESocial, ResponsiblesOrganAndActivityCut)
{
    // The organ is trimmed and put in capitals before it is recognised, so " crea " becomes CREA.
    // A name that is not recognised goes as "others" with its text kept, and an empty one as
    // "others" with no text.
    const struct {
        const char* orgao;
        c::tpIdeOC ide;
        const char* dsc;
    } casos[]
        = {{"CRM", c::idCRM, "CRM"}, {" crea ", c::idCREA, "CREA"}, {"CRO", c::idOutros, "CRO"}, {"", c::idOutros, ""}};
    c::teste::ComponenteTeste componente;
    m::TevtExpRisco de;
    for (const auto& caso : casos) {
        m::TRespRegItem& r = de.infoExpRisco.respReg.Add();
        r.ideOC = QLatin1String(caso.orgao);
        r.ufOC = QStringLiteral("SP");
    }
    // Longer than what the component takes: of the 1200 characters the copy keeps the first 999.
    de.infoExpRisco.infoAtiv.dscAtivDes = QString(1200, QLatin1Char('a'));
    c::TEvtExpRisco para(&componente.componente);
    m::CopiaS2240(de, 3, para);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(para.infoExpRisco.respReg.Items(i).ideOC, casos[i].ide) << i;
        EXPECT_EQ(para.infoExpRisco.respReg.Items(i).dscOC, QLatin1String(casos[i].dsc)) << i;
        EXPECT_EQ(para.infoExpRisco.respReg.Items(i).ufOC, c::ufSP);
    }
    EXPECT_EQ(para.infoExpRisco.infoAtiv.dscAtivDes.size(), 999);
    // The number given to the copy, here 3, arrives as the event's Id in text form.
    EXPECT_EQ(para.Id, QStringLiteral("3"));
}

TEST(CopiaESocial, StatesEmptyOrUnknownStayEmpty)
{
    // Small letters are accepted, so "ac" is AC. An empty, blank or unknown text gives ufEX, which
    // serves here as "no state".
    const struct {
        const char* uf;
        c::tpuf estado;
    } casos[] = {{"SP", c::ufSP}, {"ac", c::ufAC}, {"", c::ufEX}, {"XX", c::ufEX}, {" ", c::ufEX}};
    for (const auto& caso : casos) {
        EXPECT_EQ(m::EstadoDaSigla(QLatin1String(caso.uf)), caso.estado) << caso.uf;
        // ufEX must have an empty code and every real state a filled one; otherwise an unknown
        // state would be written as if it were known.
        EXPECT_EQ(c::CodigoDe(m::EstadoDaSigla(QLatin1String(caso.uf))).isEmpty(), caso.estado == c::ufEX);
    }
    c::teste::ComponenteTeste componente;
    m::TevtCat cat;
    cat.Cat.localAcidente.uf = QString();
    c::TEvtCAT para(&componente.componente);
    // The same rule seen through the whole copy: an accident place without a state must not fall
    // back to the first state of the list.
    m::CopiaS2210(cat, para);
    EXPECT_EQ(para.Cat.LocalAcidente.uf, c::ufEX);
}

TEST(CopiaESocial, FirstReportsReceiptForAReopeningOrADeath)
{
    const struct {
        m::tpCat tipo;
        const char* recibo;
    } casos[] = {{m::tcInicial, ""}, {m::tcReabertura, "1.2.0000000000000012345"},
        {m::tcComunicacaoObito, "1.2.0000000000000012345"}};
    c::teste::ComponenteTeste componente;
    for (const auto& caso : casos) {
        m::TevtCat de;
        de.Cat.tpCat = caso.tipo;
        // The original number is filled in all three cases, so its absence from the initial report
        // comes from the copy rule. Only a reopening or a death refers back to an earlier report.
        de.Cat.CatOrigem.nrCatOrig = QStringLiteral("1.2.0000000000000012345");
        c::TEvtCAT para(&componente.componente);
        m::CopiaS2210(de, para);
        EXPECT_EQ(para.Cat.CatOrigem.nrRecCatOrig, QLatin1String(caso.recibo)) << int(caso.tipo);
        // The type passes from one enumeration to the other by its number, so both must keep the
        // same order.
        EXPECT_EQ(para.Cat.tpCat, c::tpTpCat(int(caso.tipo)));
    }
}

TEST(CopiaESocial, LeaveReasonAndEndFromTheModel)
{
    // The reason travels in the model as the two-digit text of the table and must become the
    // matching enumeration value. The case without an end is a leave still running.
    const struct {
        const char* motivo;
        c::tpMotivosAfastamento esperado;
        QDate fim;
    } casos[] = {{"01", c::mtvAcidenteDoencaTrabalho, QDate(2026, 11, 15)},
        {"03", c::mtvAcidenteDoencaNaoTrabalho, QDate()}, {"17", c::mtvLicencaMaternidade120Dias, QDate(2027, 3, 1)}};
    c::teste::ComponenteTeste componente;
    for (const auto& caso : casos) {
        m::TevtAfastTemp de;
        de.infoAfastamento.iniAfastamento.codMotAfast = QLatin1String(caso.motivo);
        // An invalid date would make a date-time of its own, so the open leave is given a plainly
        // empty one; the copy must then leave the end empty too.
        de.infoAfastamento.fimAfastamento.dtTermAfast
            = caso.fim.isValid() ? QDateTime(caso.fim, QTime(0, 0)) : QDateTime();
        c::TEvtAfastTemp para(&componente.componente);
        m::CopiaS2230(de, 0, para);
        EXPECT_EQ(para.infoAfastamento.iniAfastamento.codMotAfast, caso.esperado) << caso.motivo;
        EXPECT_EQ(para.infoAfastamento.fimAfastamento.dtTermAfast, caso.fim) << caso.motivo;
    }
}

// ----------------------------------------------------- files, send, marks

TEST_F(GeracaoESocial, ExportWritesTheExportedTypeOnlyAndMarksNothing)
{
    // GTEST_SKIP returns from the function it stands in, so it is written in the test body and not
    // inside preparaComponente.
    if (!preparaComponente())
        GTEST_SKIP() << "openssl not available";
    abre(modulo->cdsEventoS2220);
    marca(modulo->cdsEventoS2220, QStringLiteral("FEACODIGO"), {40, 41});
    TGerareSocial g;
    g.SetGerarEventoS2220(true);
    QString retorno;
    // The transmitter and employer numbers stay empty, as an export writes signed files and
    // contacts no service.
    ASSERT_TRUE(g.Gerar(certificado, QString::fromLatin1(qv::xml::teste::AutoridadeTeste::senha()), QString(),
        QString(), false, true, retorno))
        << retorno.toStdString();
    const QStringList arquivos = arquivosEventos();
    // Each ticked exam gets a file of its own, so two rows give two files. The folder is new for
    // each test, so nothing older is counted.
    ASSERT_EQ(arquivos.size(), 2) << arquivos.join(QLatin1Char(' ')).toStdString();
    for (const QString& a : arquivos)
        EXPECT_TRUE(a.contains(QStringLiteral("-S-2220-"))) << a.toStdString();
    // Writing files is not a delivery: the rows must stay unmarked on the server, or they would no
    // longer be offered for sending.
    EXPECT_EQ(escalar(QStringLiteral("SELECT COUNT(*) FROM FUNEXAMECLINICO WHERE FEASTATUSENVIO = 1")).toInt(), 0);
}

TEST_F(GeracaoESocial, ExposureExportCarriesTheCopiedRules)
{
    if (!preparaComponente())
        GTEST_SKIP() << "openssl not available";
    // Ana's and Bruno's operator rows (Bruno's other function is of another analysis).
    TClientDataSet* s = modulo->cdsEventoS2240;
    abre(s);
    // The rows are ticked by hand because marca goes by one key. Employee 41 has two functions,
    // and FUNCODIGO alone would tick both, so FCOCODIGO 40 is required as well.
    for (s->First(); !s->Eof(); s->Next()) {
        const int fun = s->FieldByName(QStringLiteral("FUNCODIGO"))->AsInteger();
        const bool marcada = (fun == 40 || fun == 41) && s->FieldByName(QStringLiteral("FCOCODIGO"))->AsInteger() == 40;
        s->Edit();
        s->FieldByName(QStringLiteral("SELECIONADO"))->SetAsString(marcada ? QStringLiteral("S") : QStringLiteral("N"));
        s->Post();
    }
    TGerareSocial g;
    g.SetGerarEventoS2240(true);
    QString retorno;
    ASSERT_TRUE(g.Gerar(certificado, QString::fromLatin1(qv::xml::teste::AutoridadeTeste::senha()), QString(),
        QString(), false, true, retorno))
        << retorno.toStdString();
    const QStringList arquivos = arquivosEventos();
    ASSERT_EQ(arquivos.size(), 2);
    // Only the first file by name is opened; both events come from the same function and exposure,
    // so either shows the copied rules.
    QFile f(QDir(exe).filePath(QStringLiteral("eSocial/") + arquivos.first()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(xml.contains(QStringLiteral("<codFatRis>01.01.014</codFatRis>")));
    // The tag is left open after the 1, so the check does not depend on how the decimals are
    // written.
    EXPECT_TRUE(xml.contains(QStringLiteral("<limTol>1")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<ideOC>4</ideOC>"))); // CREA
    // Both answers must be present, as the function has one EPI that is effective and one that is
    // not.
    EXPECT_TRUE(xml.contains(QStringLiteral("<eficEpi>N</eficEpi>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<eficEpi>S</eficEpi>")));
    EXPECT_EQ(escalar(QStringLiteral("SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA WHERE FCOSTATUSENVIO = 1")).toInt(), 0);
}

class EnvioS1060 : public GeracaoESocial {
protected:
    void SetUp() override
    {
        GeracaoESocial::SetUp();
        if (HasFatalFailure())
            return;
        if (!preparaComponente())
            GTEST_SKIP() << "openssl not available";
        const QString testca = qv::testing::sourceDir() + QStringLiteral("/server/testca/");
        ASSERT_GT(standin.start(testca + QStringLiteral("server.pem"), testca + QStringLiteral("server.key"),
                      c::teste::autoridadeESocial().caPem()),
            0);
        tabela = temp.filePath(QStringLiteral("servicos.ini"));
        ASSERT_TRUE(standin.gravaTabelaServicos(tabela));
        servicos = std::make_unique<Variavel>("QUILVANE_ESOCIAL_SERVICOS", tabela);
        ca = std::make_unique<Variavel>("QUILVANE_CA_BUNDLE", testca + QStringLiteral("ca.pem"));
        abre(modulo->cdsEventoS1060);
        marca(modulo->cdsEventoS1060, QStringLiteral("SETCODIGO"), {40, 43});
    }
    void TearDown() override
    {
        standin.stop();
        ca.reset();
        servicos.reset();
        GeracaoESocial::TearDown();
    }
    bool envia(QString& retorno)
    {
        TGerareSocial g;
        g.SetGerarEventoS1060(true);
        // Here the flags are true and false: send, do not export. The two numbers are the
        // transmitter's and the employer's, in that order.
        return g.Gerar(certificado, QString::fromLatin1(qv::xml::teste::AutoridadeTeste::senha()), kCnpjCertificado,
            QStringLiteral("27461839000183"), true, false, retorno);
    }
    QStringList transmitidos()
    {
        // Reopening with filter 2 asks the server for the transmitted sectors. It also drops the
        // ticks, so a test that sends again must tick its rows once more.
        abre(modulo->cdsEventoS1060, 2);
        return chavesDe(modulo->cdsEventoS1060, "SETCODIGO");
    }

    qv::standin::ESocialStandin standin;
    QString tabela;
    std::unique_ptr<Variavel> servicos, ca;
};

TEST_F(EnvioS1060, AnAcceptedSendShowsTheReplyAndMarksTheRows)
{
    // The permission is given for the first eight digits of the employer's number, the form in
    // which the employer appears in the reply.
    standin.autorizaEmpregador(kCnpjCertificado, QStringLiteral("27461839"));
    qv::ScopedMessageRecorder caixas;
    QString retorno;
    ASSERT_TRUE(envia(retorno)) << retorno.toStdString();
    ASSERT_EQ(caixas.count(), 1);
    const QString texto = caixas.last().text;
    // The exact start matters, line breaks and dots included, as this is the text shown to the
    // user. The employer has eight digits and the transmitter all fourteen; the reception time
    // varies and is left out.
    EXPECT_TRUE(texto.startsWith(QStringLiteral("ideEmpregador\r\n - TpInsc: 1\r\n - NrInsc: 27461839\r\n"
                                                "ideTransmissor\r\n - TpInsc: 1\r\n - NrInsc: 12345678000190\r\n"
                                                "dadosRecepcaoLote\r\n - dhRecepcao..............: ")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral(" - protocoloEnvio..........: ") + standin.recebidos().last().protocolo));
    EXPECT_EQ(transmitidos(), (QStringList{QStringLiteral("40"), QStringLiteral("43")}));
    // The inner query fixes the order before the codes are joined; GROUP_CONCAT on its own
    // promises none.
    EXPECT_EQ(escalar(QStringLiteral("SELECT GROUP_CONCAT(SETCODIGO) FROM (SELECT SETCODIGO FROM SETOR WHERE "
                                     "SETSTATUSENVIO = 1 ORDER BY SETCODIGO)"))
                  .toString(),
        QStringLiteral("40,43"));
    // A send leaves no S-1060 file in the folder that an export writes to.
    EXPECT_TRUE(arquivosEventos().filter(QStringLiteral("S-1060")).isEmpty());
}

TEST_F(EnvioS1060, ARefusedSendShowsTheOccurrencesAndMarksNothing)
{
    // The certificate may not send for this employer.
    qv::ScopedMessageRecorder caixas;
    QString retorno;
    EXPECT_FALSE(envia(retorno));
    ASSERT_EQ(caixas.count(), 1);
    // The occurrences are numbered from zero, and the text begins with a space. What follows the
    // code is the service's own and is not fixed here.
    EXPECT_TRUE(caixas.last().text.startsWith(QStringLiteral(" Ocorrencia 0\r\n   Código.....: ")))
        << caixas.last().text.toStdString();
    EXPECT_TRUE(transmitidos().isEmpty());
    // A refused batch must leave the sectors as they were, so that they can be sent again.
    EXPECT_EQ(escalar(QStringLiteral("SELECT COUNT(*) FROM SETOR WHERE SETSTATUSENVIO = 1")).toInt(), 0);
}

TEST_F(EnvioS1060, ARefusedMarkingIsToldToTheUser)
{
    // The government accepts this batch, so the failure can only come from the marking on the
    // application server.
    standin.autorizaEmpregador(kCnpjCertificado, QStringLiteral("27461839"));
    // The sector goes away on the server after it was listed.
    server->db().exec(QStringLiteral("DELETE FROM SETOR WHERE SETCODIGO = 43"), {});
    qv::ScopedMessageRecorder caixas;
    QString retorno;
    // The result is false although the batch was delivered: the user has to know that the rows
    // still look unsent. The text names the event type concerned.
    EXPECT_FALSE(envia(retorno));
    EXPECT_EQ(retorno,
        QStringLiteral("Os eventos foram aceitos pelo governo, mas o servidor não marcou como transmitidos os "
                       "registros de: S-1060."));
    // Sector 40 still exists and yet is not marked either: the list "40,43" is marked as a whole
    // or not at all.
    EXPECT_EQ(escalar(QStringLiteral("SELECT COUNT(*) FROM SETOR WHERE SETSTATUSENVIO = 1")).toInt(), 0);
}

TEST_F(GeracaoESocial, TheRiskExposureMarkTakesValuesOnly)
{
    // Builds the full set of keys of one exposure row. Only the employee and the start date vary;
    // both have to match a stored row for the mark to be taken.
    const auto linha = [](int fun) {
        QJsonObject o;
        o.insert(QStringLiteral("empCodigo"), kAurora);
        o.insert(QStringLiteral("anaCodigo"), 40);
        o.insert(QStringLiteral("funCodigo"), fun);
        o.insert(QStringLiteral("cgoCodigo"), 40);
        o.insert(QStringLiteral("setCodigo"), 40);
        o.insert(QStringLiteral("gheCodigo"), 40);
        o.insert(QStringLiteral("fcoCodigo"), 40);
        o.insert(
            QStringLiteral("funDtInicio"), fun == 40 ? QStringLiteral("2019-02-01") : QStringLiteral("2020-07-13"));
        return o;
    };
    // Counted in the database after every call, so a call that returned false but had marked a row
    // would be noticed.
    const auto marcados = [this] {
        return escalar(QStringLiteral("SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA WHERE FCOSTATUSENVIO = 1")).toInt();
    };
    TsmeSocialClient proxy(main->sqlDataSnap.DBXConnection());
    // Each variant changes one thing in a row that is accepted unchanged further down, so the
    // refusal can only come from that change.
    QJsonObject injetado = linha(41);
    injetado.insert(QStringLiteral("funCodigo"), QStringLiteral("41 OR 1=1"));
    QJsonObject outraEmpresa = linha(41);
    outraEmpresa.insert(QStringLiteral("empCodigo"), 999);
    // A member outside the expected set refuses the whole call; it is not just ignored.
    QJsonObject aMais = linha(41);
    aMais.insert(QStringLiteral("sql"), QStringLiteral("UPDATE FUNPROFISSIOGRAFIA SET FCOSTATUSENVIO = 1"));
    // Two of the cases put the valid row 40 before the bad one. Marking row by row would leave a
    // count of 1 there, so the zero below shows that the whole list is checked first or undone.
    const struct {
        const char* nome;
        QJsonValue lista;
    } recusados[] = {
        {"statements",
            QJsonArray{QStringLiteral("UPDATE ADMFUNSETGHEFCO SET FCOSTATUSENVIO = 1 WHERE EMPCODIGO = 40")}},
        {"a text for a code", QJsonArray{linha(40), injetado}},
        {"an extra member", QJsonArray{aMais}},
        {"a row that does not exist", QJsonArray{linha(40), linha(42)}},
        {"another customer's company", QJsonArray{outraEmpresa}},
        {"not a list", QJsonValue(QStringLiteral("1,2"))},
    };
    for (const auto& r : recusados) {
        EXPECT_FALSE(proxy.Marcar2240Entregue(r.lista)) << r.nome;
        EXPECT_EQ(marcados(), 0) << r.nome;
    }
    // The unchanged rows of employees 40 and 41 are taken together, which proves that the keys
    // used in the refused cases were right.
    EXPECT_TRUE(proxy.Marcar2240Entregue(QJsonArray{linha(40), linha(41)}));
    EXPECT_EQ(marcados(), 2);
    // Filter 2 must agree with the database: the two marked employees now appear as transmitted.
    abre(modulo->cdsEventoS2240, 2);
    EXPECT_EQ(chavesDe(modulo->cdsEventoS2240, "FUNCODIGO"), (QStringList{QStringLiteral("40"), QStringLiteral("41")}));
}

TEST_F(GeracaoESocial, KeyMarksTakeTheirCustomersRowsOnly)
{
    TsmeSocialClient proxy(main->sqlDataSnap.DBXConnection());
    // Codes are separated by commas, and a space after one is allowed. A letter, another separator
    // or a code that does not exist refuses the list; an empty list is accepted and marks nothing.
    const struct {
        const char* lista;
        bool aceita;
    } casos[] = {{"40, 41", true}, {"40,x", false}, {"40;41", false}, {"999999", false}, {"", true}};
    for (const auto& caso : casos) {
        QString lista = QString::fromLatin1(caso.lista);
        EXPECT_EQ(proxy.Marcar2210Entregue(lista), caso.aceita) << caso.lista;
    }
    // The two marks come from "40, 41" alone. The lists "40,x" and "40;41" name a valid code too,
    // but add nothing to the count.
    EXPECT_EQ(escalar(QStringLiteral("SELECT COUNT(*) FROM FUNCAT WHERE CATSTATUSENVIO = 1")).toInt(), 2);
    // Each of the other three marks gets a different code, so a call that reached the wrong table
    // would not go unnoticed so easily.
    QString exame = QStringLiteral("40"), afastamento = QStringLiteral("41"), setor = QStringLiteral("42");
    EXPECT_TRUE(proxy.Marcar2220Entregue(exame));
    EXPECT_TRUE(proxy.Marcar2230Entregue(afastamento));
    EXPECT_TRUE(proxy.Marcar1060Entregue(setor));
    // Filter 1 gives the leaves not yet transmitted: 41 has just been marked, so 40 is the one
    // left.
    abre(modulo->cdsEventoS2230, 1);
    EXPECT_EQ(chavesDe(modulo->cdsEventoS2230, "AFACODIGO"), QStringList{QStringLiteral("40")});
}

} // namespace
