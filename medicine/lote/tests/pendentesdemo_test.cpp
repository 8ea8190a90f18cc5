// The pending-exams datasets over the seeded demo, opened as the report opens
// them: the transport company's two work posts, the "Garagem Central" (Antônio,
// whose exams were never done) and the "Terminal Sant'Ana" (Valéria, over 45,
// and Otávio, admitted in July; Wagner has left), due by 20/01/2027.
#include "core/datamodules/ArqConsulta.h"
#include "medicine/lote/externopreparacao.h"
#include "medicine/testing/clinico.h"
#include "platform/data/dataset.h"

#include <utility>
#include <vector>

using qv::data::TClientDataSet;

namespace {

const QDate kPendDemoHoje(2026, 12, 16);
const QDate kPendDemoAte(2027, 1, 20);
const int kTransportes = 2;
const int kGaragem = 3;
const int kTerminal = 7;

class PendentesDemo : public medicinetest::Clinico {
protected:
    PendentesDemo() : Clinico(QDateTime(kPendDemoHoje, QTime(9, 30))) { }
    // The report's company, work post (0: all) and due-by date, health
    // promotion included.
    static void abre(int posto)
    {
        for (const char* nome : {"cdsRelExaPendOrcamento", "cdsRelExaPendOrcPosto", "cdsRelExaPendente"}) {
            TClientDataSet* ds = dmArqConsulta->DataSet(QLatin1String(nome));
            ds->Close();
            ds->Params().ParamByName(QStringLiteral("EMPCODIGO")).SetValue(kTransportes);
            ds->Params().ParamByName(QStringLiteral("POSCODIGO")).SetValue(posto);
            ds->Params().ParamByName(QStringLiteral("DATAVENCIMENTO")).SetValue(QDateTime(kPendDemoAte, QTime()));
            ds->Params().ParamByName(QStringLiteral("TP1")).SetValue(2);
            ds->Params().ParamByName(QStringLiteral("TP2")).SetValue(posto > 0 ? 1 : 2);
            ds->Open();
        }
    }
    // Each row as its fields' texts joined by "|" (dates as yyyy-MM-dd).
    static QStringList linhas(TClientDataSet* ds, const QStringList& campos)
    {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList l;
            for (const QString& c : campos) {
                const auto* f = ds->FieldByName(c);
                l << (f->IsNull()                                        ? QString()
                        : f->DataType() == qv::data::FieldType::DateTime ? f->AsDateTime().date().toString(Qt::ISODate)
                                                                         : f->AsString());
            }
            out << l.join(QLatin1Char('|'));
        }
        return out;
    }
};

} // namespace

// Every kind is due over both posts: the clinical exam (the núcleo's, kind 3),
// the audiometry (2), the acuity (1) and other exams (4, 6); at the terminal
// the clinical exam by the over-45 band (6 months), the audiometry by the
// admission's own periodicity, a spirometry due on the due-by day itself, and
// nothing of the dismissed employee. Each post alone, the quotes, the posts of
// the filter and the preparation's filter on the name with its apostrophe.
TEST_F(PendentesDemo, TheDemoTransportCompanyHasExamsOfEveryKindDueAtBothPosts)
{
    TClientDataSet* pend = dmArqConsulta->DataSet(QStringLiteral("cdsRelExaPendente"));
    const QStringList campos{"FUNNOME", "POSCODIGO", "POSNOME", "EXACODIGO", "EXANOMECOMERCIAL", "FEADATA",
        "FEAVENCIMENTO", "EXAPERIODICIDADE", "EXAATETIPO"};
    const QStringList garagem{
        "Antônio Marcos Pereira|3|Garagem Central|501|Audiometria Tonal||2012-01-09|12|2",
        "Antônio Marcos Pereira|3|Garagem Central|502|Acuidade Visual||2012-01-09|12|1",
        "Antônio Marcos Pereira|3|Garagem Central|503|Exame Clínico||2012-01-09|12|3",
        "Antônio Marcos Pereira|3|Garagem Central|504|Espirometria||2012-01-09|24|4",
        "Antônio Marcos Pereira|3|Garagem Central|505|Avaliação Psicológica||2012-01-09|12|6",
    };
    const QStringList terminal{
        "Otávio Brandão Teixeira|7|Terminal Sant'Ana|501|Audiometria Tonal|2026-07-06|2027-01-06|6|2",
        "Otávio Brandão Teixeira|7|Terminal Sant'Ana|504|Espirometria||2026-07-06|24|4",
        "Valéria Nunes Quintela|7|Terminal Sant'Ana|502|Acuidade Visual||2016-08-01|24|1",
        "Valéria Nunes Quintela|7|Terminal Sant'Ana|503|Exame Clínico|2026-03-10|2026-09-10|6|3",
        "Valéria Nunes Quintela|7|Terminal Sant'Ana|504|Espirometria|2025-01-20|2027-01-20|24|4",
    };
    abre(0);
    EXPECT_EQ(linhas(pend, campos).join('\n').toStdString(), (garagem + terminal).join('\n').toStdString());
    EXPECT_EQ(linhas(pend, {"FCONOME", "SETNOME", "TPULTIMOEXAME"}).mid(5),
        (QStringList{"Conferente de Carga|Armazém de Cargas|1", "Conferente de Carga|Armazém de Cargas|",
            "Conferente de Carga|Armazém de Cargas|", "Conferente de Carga|Armazém de Cargas|2",
            "Conferente de Carga|Armazém de Cargas|2"}));
    TClientDataSet* orc = dmArqConsulta->DataSet(QStringLiteral("cdsRelExaPendOrcamento"));
    EXPECT_EQ(linhas(orc, {"EXACODIGO", "EXAQUANTIDADE", "EXAATETIPO"}),
        (QStringList{"502|2|1", "501|2|2", "505|1|6", "504|3|4", "503|2|3"}));
    EXPECT_EQ(linhas(dmArqConsulta->DataSet(QStringLiteral("cdsRelExaPendOrcPosto")),
                  {"POSNOME", "EXACODIGO", "EXAQUANTIDADE"}),
        (QStringList{"Garagem Central|502|1", "Garagem Central|501|1", "Garagem Central|505|1", "Garagem Central|504|1",
            "Garagem Central|503|1", "Terminal Sant'Ana|502|1", "Terminal Sant'Ana|501|1", "Terminal Sant'Ana|504|2",
            "Terminal Sant'Ana|503|1"}));

    // Each post alone.
    abre(kGaragem);
    EXPECT_EQ(linhas(pend, campos), garagem);
    abre(kTerminal);
    EXPECT_EQ(linhas(pend, campos), terminal);
    EXPECT_EQ(linhas(orc, {"EXACODIGO", "EXAQUANTIDADE"}), (QStringList{"502|1", "501|1", "504|2", "503|1"}));

    // The filter's posts, and the preparation's filter of each kind on the
    // quoted name over all the company's rows.
    TClientDataSet* postos = dmArqConsulta->DataSet(QStringLiteral("cdsFiltroPendencia"));
    postos->Close();
    postos->Params().ParamByName(QStringLiteral("EMPCODIGO")).SetValue(kTransportes);
    postos->Open();
    EXPECT_EQ(coluna(postos, "POSNOME"), (QStringList{"Garagem Central", "Terminal Sant'Ana"}));
    abre(0);
    const QString filtro = TfrmExternoPreparacao::FiltroPosto(QStringLiteral("Terminal Sant'Ana"));
    for (const auto& [tipo, esperados] :
        std::vector<std::pair<const char*, QStringList>>{{"EXAATETIPO=3", {"Valéria Nunes Quintela|503"}},
            {"EXAATETIPO=2", {"Otávio Brandão Teixeira|501"}}, {"EXAATETIPO=1", {"Valéria Nunes Quintela|502"}},
            {"EXAATETIPO>3", {"Otávio Brandão Teixeira|504", "Valéria Nunes Quintela|504"}}}) {
        pend->SetFilter(filtro + QLatin1String(tipo));
        pend->SetFiltered(true);
        EXPECT_EQ(linhas(pend, {"FUNNOME", "EXACODIGO"}), esperados) << tipo;
    }
    pend->SetFilter(TfrmExternoPreparacao::FiltroPosto(QStringLiteral("Garagem Central")) + "EXAATETIPO=3");
    EXPECT_EQ(linhas(pend, {"FUNNOME", "EXACODIGO"}), QStringList{"Antônio Marcos Pereira|503"});
    pend->SetFiltered(false);
}
