// The catalog entries of the risk-analysis and PCMSO modules against what the
// screens, reports and imports rely on: providers, parameters in order with their
// repeats, keys, tags, nesting, sizes and report names, for a sample of datasets.
#include "platform/catalog/builtin.h"
#include "platform/catalog/catalog.h"

#include <QStringList>

#include <gtest/gtest.h>

using qv::catalog::builtin;
using qv::catalog::DataSetDef;
using qv::catalog::DataSetField;

namespace {

// One expected row for the first test. Parameters and keys are held as single comma-joined
// strings, so one string comparison covers the names, their order, their number and their repeats.
// The module is part of the lookup because both modules have datasets of the same name, such as
// cdsSetor.
struct Esperado {
    const char* modulo;
    const char* dataSet;
    const char* origem; // provider, or "master.field" for a nested dataset
    const char* parametros; // in order, comma-separated
    const char* chaves; // the key fields, in field order
    int tag;
};

// Repeats in the parameter strings are meant: cdsAnaliseRisco lists TP1 four times and
// cdsRisDanoSaude lists ANACODIGO five times, one entry per occurrence in the catalog. Removing a
// repeat here or in the catalog makes the row fail.
const Esperado kConjuntos[] = {
    {"TdmArqAnaliseRisco", "cdsEmpresa", "dspEmpresa",
        "NUCCODIGO,TIPOPARAMETRO,EMPRAZAOSOCIAL,EMPFANTASIA,EMPCODIGO,CLICODIGO,USUCODIGO,EMPCNPJ",
        "EMPCODIGO,NUCCODIGO", 0},
    {"TdmArqAnaliseRisco", "cdsAnaliseRisco", "dspAnaliseRisco",
        "EMPCODIGO,TP1,ANACODIGO,TP1,ANARAZAOSOCIAL,TP1,POSNOME,TP1,POSCODIGO", "EMPCODIGO,ANACODIGO", 0},
    {"TdmArqAnaliseRisco", "cdsSetor", "dspSetor", "ANACODIGO", "ANACODIGO,SETCODIGO", 0},
    {"TdmArqAnaliseRisco", "cdsSetCondConforto", "cdsSetor.sdsSetMedidaConforto", "", "SETCODIGO,CONDESCRICAO", 0},
    {"TdmArqAnaliseRisco", "cdsSetFoto", "cdsSetor.sdsSetFoto", "", "FOTCODIGO,SETCODIGO", 0},
    {"TdmArqAnaliseRisco", "cdsGHE", "dspGHE", "SETCODIGO", "GHECODIGO", 0},
    {"TdmArqAnaliseRisco", "cdsGHEEPI", "cdsGHE.sdsGHEEPI", "", "EPINUMERO", 0},
    {"TdmArqAnaliseRisco", "cdsGHECronograma", "cdsGHE.sdsGHECronograma", "", "CROCODIGO", 1},
    {"TdmArqAnaliseRisco", "cdsGHEPericulosidade", "cdsGHE.sdsGHEPericulosidade", "", "GHECODIGO,TPPERCODIGO", 1},
    {"TdmArqAnaliseRisco", "cdsGHEFuncao", "dspGHEFuncao", "GHECODIGO", "GHECODIGO,FCOCODIGO", 0},
    {"TdmArqAnaliseRisco", "cdsGHEAgtRiscos", "dspGHEAgtRiscos", "GHECODIGO,RISCODIGO", "", 0},
    {"TdmArqAnaliseRisco", "cdsAnaEquipamento", "dspEquipamento", "ANACODIGO", "ANACODIGO,EQUCODIGO", 0},
    {"TdmArqAnaliseRisco", "cdsAnaProfissional", "dspAnaProfissional", "ANACODIGO", "ANACODIGO,PROCODIGO,TPPCODIGO", 0},
    {"TdmArqAnaliseRisco", "cdsARStatus", "dspARStatus", "ANACODIGO", "STACONTROLE", 1},
    {"TdmArqAnaliseRisco", "cdsImportaFCO", "dspImportaFCO", "ANACODIGO,FCONOME,SETCODIGO", "", 0},
    {"TdmArqAnaliseRisco", "cdsConsFcoExaAnt", "cdsConsFcoARAnt.sdsConsFcoExaAnt", "", "", 0},
    {"TdmArqAnaliseRisco", "cdsLaudoSetRisQuimico", "cdsLaudoFuncao.sdsLaudoGHERisQuimico", "", "", 1},
    {"TdmArqAnaliseRisco", "cdsPPRAMedConforto", "cdsPPRASetor.dsPPRASetMedConforto", "", "SETCODIGO,CONDESCRICAO", 0},
    {"TdmArqAnaliseRisco", "cdsPPRAGHERisErg", "cdsPPRAGHE.sdsPPRAGHERisErg", "", "", 0},
    {"TdmArqAnaliseRisco", "cdsRisDanoSaude", "dspRisDanoSaude", "ANACODIGO,ANACODIGO,ANACODIGO,ANACODIGO,ANACODIGO",
        "", 0},
    {"TdmArqAnaliseRisco", "cdsNucRegistro", "dspNucRegistro", "NUCCODIGO,REGPPRA,REGPCMSO", "", 0},
    {"TdmArqAnaliseRisco", "cdsFoto", "dspAnexoFoto", "ANACODIGO", "", 1},
    {"TdmArqAnaliseRisco", "cdsModeloGHEExame", "dspModeloGHEExame", "MODEXACODIGO", "MODEXACODIGO", 0},
    {"TdmArqPCMSO", "cdsFuncao", "dspGHEFuncao", "GHECODIGO", "FCOCODIGO", 0},
    {"TdmArqPCMSO", "cdsGHERisExame", "dspRisExame", "GHECODIGO,RISCODIGO,AGTCODIGO",
        "GHECODIGO,RISCODIGO,AGTCODIGO,EXACODIGO", 0},
    {"TdmArqPCMSO", "cdsGHEExameRiscoRel", "dspGHEExameRel", "GHECODIGO", "", 0},
    {"TdmArqPCMSO", "cdsRecomendacao", "dspRecomendacao", "NUCCODIGO,TIPOPARAMETRO,RECNOME,TIPOPARAMETRO,RECCODIGO",
        "RECCODIGO", 0},
    {"TdmArqPCMSO", "cdsPrograma", "dspPrograma", "ANACODIGO", "ANACODIGO,PROCODIGO", 0},
};

// Finds a catalog entry by module and name and returns a reference to it, not a copy. It throws
// when there is none, so callers need no null check; the exception ends the running test and
// googletest reports it as a failure.
const DataSetDef& conjunto(const char* modulo, const char* nome)
{
    const DataSetDef* d = builtin().dataSet(QLatin1String(modulo), QLatin1String(nome));
    if (!d)
        throw std::runtime_error(std::string("no dataset ") + nome);
    return *d;
}

// Scans the fields in order and returns the first whose name matches, whatever its case. The
// pointer refers to an element of d.fields, so it is valid no longer than that list. A missing
// field gives nullptr, which callers must check before use.
const DataSetField* campo(const DataSetDef& d, const char* nome)
{
    for (const DataSetField& f : d.fields)
        if (f.name.compare(QLatin1String(nome), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

} // namespace

TEST(CatalogoAnaliseRisco, ProvidersParametersKeysNestingAndTags)
{
    for (const Esperado& e : kConjuntos) {
        // Adds the dataset's name to any failure below. Since the checks are EXPECT, one run
        // reports the mismatches of several rows instead of stopping at the first.
        SCOPED_TRACE(e.dataSet);
        const DataSetDef& d = conjunto(e.modulo, e.dataSet);
        // The provider wins when there is one; otherwise the entry is nested and is identified by
        // its master and the field it hangs on, such as cdsSetor.sdsSetFoto for cdsSetFoto.
        const QString origem = d.provider.isEmpty() ? d.master + QLatin1Char('.') + d.masterField : d.provider;
        EXPECT_EQ(origem, QLatin1String(e.origem));
        // The names are collected in catalog order with repeats kept; a set or a sorted list would
        // hide a changed order.
        QStringList parametros;
        for (const auto& p : d.params)
            parametros << p.name;
        EXPECT_EQ(parametros.join(QLatin1Char(',')), QLatin1String(e.parametros));
        // Keys come out in the order of the fields, not sorted: cdsEmpresa gives EMPCODIGO before
        // NUCCODIGO. Moving a key field in the catalog therefore changes the result.
        QStringList chaves;
        for (const DataSetField& f : d.fields)
            if (f.key)
                chaves << f.name;
        EXPECT_EQ(chaves.join(QLatin1Char(',')), QLatin1String(e.chaves));
        EXPECT_EQ(d.tag, e.tag);
    }
}

// Cuts the flat parameter list back into its groups and compares the shape of each one. Position
// matters here because the same names come back in group after group.
TEST(CatalogoAnaliseRisco, TheSuggestionProviderTakesTenGroupsOfParameters)
{
    const DataSetDef& d = conjunto("TdmArqPCMSO", "cdsGHERisExaSugestao");
    // Eight groups of four and two groups of three make 8 x 4 + 2 x 3 = 38. With another count the
    // split below would mean little, so the test stops here.
    ASSERT_EQ(d.params.size(), 38);
    // Groups of GHE, risk, agent and unit; the sixth and the tenth without the unit.
    QStringList grupos;
    QString grupo;
    for (const auto& p : d.params) {
        // Each GHECODIGO opens a new group and closes the one before. The check for a group
        // already begun keeps the very first GHECODIGO from adding an empty group.
        if (p.name == QLatin1String("GHECODIGO") && !grupo.isEmpty()) {
            grupos << grupo;
            grupo.clear();
        }
        // Three letters per name are enough to show the shape: a full group becomes GHERISAGTUNI,
        // one without the unit GHERISAGT.
        grupo += p.name.left(3);
    }
    // No further GHECODIGO follows the last group to close it, so it is added after the loop.
    grupos << grupo;
    // Must be an ASSERT, because the loop below indexes ten elements.
    ASSERT_EQ(grupos.size(), 10);
    // The index counts from zero, so 5 and 9 are the sixth and the tenth group.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(grupos[i], (i == 5 || i == 9) ? QStringLiteral("GHERISAGT") : QStringLiteral("GHERISAGTUNI")) << i;
}

TEST(CatalogoAnaliseRisco, FieldTypesSizesAndMarks)
{
    using qv::data::FieldType;
    // The last two members have defaults, so a row for a plain editable data field ends at its
    // size. A read-only row must write K::Data out to reach the final flag.
    struct Caso {
        const char* modulo;
        const char* dataSet;
        const char* campo;
        FieldType tipo;
        // Zero means that the size is not compared, as in the Integer, Date, Memo and Boolean
        // rows.
        int tamanho;
        qv::catalog::ClientFieldKind tipoCampo = qv::catalog::ClientFieldKind::Data;
        bool somenteLeitura = false;
    };
    using K = qv::catalog::ClientFieldKind;
    const Caso casos[] = {
        {"TdmArqAnaliseRisco", "cdsAnaliseRisco", "POSNOME", FieldType::String, 60},
        {"TdmArqAnaliseRisco", "cdsAnaliseRisco", "ANARAZAOSOCIAL", FieldType::String, 100},
        {"TdmArqAnaliseRisco", "cdsAnaliseRisco", "ANATELEFONE", FieldType::String, 8},
        {"TdmArqAnaliseRisco", "cdsAnaliseRisco", "ANAATIVA", FieldType::Integer, 0},
        {"TdmArqAnaliseRisco", "cdsAnaliseRisco", "ANAPCMSOLEVANTAMENTO", FieldType::String, 500},
        {"TdmArqAnaliseRisco", "cdsAnaliseRisco", "PRONOMEMEDCOORDENADOR", FieldType::String, 60, K::Data, true},
        {"TdmArqAnaliseRisco", "cdsAnaliseRisco", "DESCNOMEPPRA", FieldType::String, 50, K::Calculated},
        {"TdmArqAnaliseRisco", "cdsSetor", "SETTIPODOCTODESC2", FieldType::String, 11, K::Calculated},
        {"TdmArqAnaliseRisco", "cdsSetor", "SETCODAMBESOCIAL", FieldType::String, 30},
        {"TdmArqAnaliseRisco", "cdsGHEFuncao", "FCOCBO", FieldType::String, 8},
        {"TdmArqAnaliseRisco", "cdsGHEFuncao", "FCOQTDHOMEM", FieldType::Integer, 0, K::Calculated},
        {"TdmArqAnaliseRisco", "cdsGHEFoto", "ASSINA", FieldType::String, 22},
        {"TdmArqAnaliseRisco", "cdsGHECaracteristica", "ASSINA", FieldType::String, 22},
        {"TdmArqAnaliseRisco", "cdsGHEPericulosidade", "PERDESCRICAO", FieldType::String, 500},
        // Nothing typed or looked up is cut: the sizes and types of the layouts.
        {"TdmArqAnaliseRisco", "cdsSetFoto", "FOTCOMENTARIO", FieldType::String, 255},
        {"TdmArqAnaliseRisco", "cdsGHEFoto", "FOTCOMENTARIO", FieldType::String, 255},
        {"TdmArqAnaliseRisco", "cdsGHEEPI", "EPICA", FieldType::String, 30},
        {"TdmArqAnaliseRisco", "cdsValidaAR", "NOME", FieldType::String, 122},
        {"TdmArqAnaliseRisco", "cdsGHEPericulosidade", "TPPERDESCRICAO", FieldType::Memo, 0, K::Data, true},
        {"TdmArqAnaliseRisco", "cdsSetor", "SETDATALEVANTAMENTO", FieldType::Date, 0},
        {"TdmArqPCMSO", "cdsSetor", "SETDATALEVANTAMENTO", FieldType::Date, 0},
        {"TdmArqAnaliseRisco", "cdsEmpresa", "CNADESCRICAO", FieldType::Memo, 0, K::Data, true},
        {"TdmArqAnaliseRisco", "cdsARStatus", "USUNOME", FieldType::String, 60, K::Data, true},
        {"TdmArqAnaliseRisco", "cdsAnaProfInf", "ORIGEM", FieldType::FixedChar, 1},
        {"TdmArqAnaliseRisco", "cdsAnaProfissional", "USUEMAIL", FieldType::String, 120, K::Data, true},
        {"TdmArqPCMSO", "cdsGHERisco", "RISTIPOAVALIACAO", FieldType::FixedChar, 22},
        {"TdmArqPCMSO", "cdsGHERisco", "RISTEMPOEXPOSICAO", FieldType::String, 47},
        {"TdmArqPCMSO", "cdsExame", "ADM", FieldType::Boolean, 0, K::Calculated},
        {"TdmArqPCMSO", "cdsGHEExameRel", "MUD", FieldType::String, 1, K::Calculated},
        {"TdmArqPCMSO", "cdsGHEExameRel", "RISFONTEGERADORA", FieldType::String, 8000},
        {"TdmArqPCMSO", "cdsPrograma", "PROMES", FieldType::String, 7, K::Calculated},
        {"TdmArqPCMSO", "cdsPrograma", "PRONOME", FieldType::String, 250, K::Data, true},
        {"TdmArqPCMSO", "cdsProfUtilizado", "SELECIONADO", FieldType::String, 1, K::InternalCalc},
        {"TdmArqPCMSO", "cdsTempExame", "EXAMOTIVO", FieldType::String, 20},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.dataSet) + "." + c.campo);
        // The name is matched without regard to case. A field that is missing ends the whole test
        // at the ASSERT below, so the rows after it are not checked in that run.
        const DataSetField* f = campo(conjunto(c.modulo, c.dataSet), c.campo);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->type, c.tipo);
        if (c.tamanho) {
            EXPECT_EQ(f->size, c.tamanho);
        }
        // Kind and read-only flag are compared for each row, defaults included. A field that
        // becomes calculated or read-only in the catalog thus fails even where its row says
        // nothing about it.
        EXPECT_EQ(f->kind, c.tipoCampo);
        EXPECT_EQ(f->readOnly, c.somenteLeitura);
    }
}

TEST(CatalogoAnaliseRisco, ReportNamesOfTheTemplates)
{
    // The report name often differs from the dataset's own: cdsPPRASetor appears as dsSetor and
    // cdsAnaEquipamento as dsPPRAEquipamento. The comparison below is with a list of exactly one
    // name, so an additional name fails too.
    const struct {
        const char* modulo;
        const char* dataSet;
        const char* nome;
    } casos[] = {
        {"TdmArqAnaliseRisco", "cdsAnaliseRisco", "dsEmpresaAR"},
        {"TdmArqAnaliseRisco", "cdsAnaProfInf", "dsAnaProfissional"},
        {"TdmArqAnaliseRisco", "cdsPPRASetor", "dsSetor"},
        {"TdmArqAnaliseRisco", "cdsPPRAGHERisAci", "dsGHERisAcidente"},
        {"TdmArqAnaliseRisco", "cdsLaudoPericulosidade", "dsLaudoPericulo"},
        {"TdmArqAnaliseRisco", "cdsAnaEquipamento", "dsPPRAEquipamento"},
        {"TdmArqPCMSO", "cdsGHEFuncionario", "dsGHEFcoFuncionario"},
        {"TdmArqPCMSO", "cdsGHEExameRiscoRel", "dsGHEExameRiscoRel"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(conjunto(c.modulo, c.dataSet).reportNames, QStringList({QLatin1String(c.nome)})) << c.dataSet;
}

// The analyses, sectors, GHE and functions other modules read are declared once,
// by the risk catalog, and only the risk module's datasets write through them.
TEST(CatalogoAnaliseRisco, TheRiskProvidersAreDeclaredOnceAndUsedByTheRiskModuleOnly)
{
    for (const char* n : {"dspAnaliseRisco", "dspSetor", "dspGHE", "dspGHEFuncao"}) {
        // The provider is looked up by server class and name together. The ASSERT after it
        // protects the read of sourceFile.
        const auto* p = builtin().provider(QStringLiteral("TsmAnaliseRisco"), QLatin1String(n));
        ASSERT_NE(p, nullptr) << n;
        // Compares the end of the path, so the folder the catalog was read from does not matter.
        EXPECT_TRUE(p->sourceFile.endsWith(QStringLiteral("ArqAnaliseRisco.json"))) << n;
        for (const auto& d : builtin().dataSets()) {
            // Both the class and the name must match. TdmArqPCMSO's cdsFuncao also has a provider
            // called dspGHEFuncao, and a comparison by name alone would wrongly count it as a use
            // of the risk module's provider.
            if (d.serverClass == QStringLiteral("TsmAnaliseRisco") && d.provider == QLatin1String(n)) {
                EXPECT_EQ(d.module, QStringLiteral("TdmArqAnaliseRisco")) << n << " " << d.name.toStdString();
            }
        }
    }
}
