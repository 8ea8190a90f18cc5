// The audiometry reports from their menu entries: the parameters each choice
// sends, the plain list's and the conducts' empty messages, their printed
// pages, and the chart list handed to occupational medicine's printing dialog,
// also when empty.
#include "core/datamodules/ArqConsulta.h"
#include "core/testing/passeio.h"
#include "documents/relatorios/relaudiometria.h"
#include "documents/tests/passeiopendentes.h"
#include "platform/data/dataset.h"

#include <gtest/gtest.h>

using namespace qvtest;

namespace {

class Audiometrias : public PasseioPendentes { };

// Neither company nor provider: both kinds 1; a company typed by its code and
// a provider searched: both 2 with their codes; the chart dialog opened with
// the rows and also with none.
TEST_F(Audiometrias, ComGraficoAbreAImpressaoDaMedicina)
{
    abreTela("dxbtnAudiometrias", "frmDlgRelAudioComGrafico", [&](QWidget* w) {
        auto* f = qobject_cast<TfrmDlgRelAudioComGrafico*>(w);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->btnImprimir->text(), QStringLiteral("Consultar"));
        const auto lista = catalogo::ArqConsulta::cdsAudioGrafico::De(dmArqConsulta);
        periodo(w, QStringLiteral("01/01/2025"), QStringLiteral("31/12/2026"));
        int linhas = -1;
        QuandoModal(QStringLiteral("frmDlgImpAudiometriaGrafico"), [&](QWidget* d) {
            linhas = lista->RecordCount();
            foto(d, QStringLiteral("frmDlgImpAudiometriaGrafico_lista"));
            qobject_cast<QDialog*>(d)->reject();
        });
        clica(f->btnImprimir);
        EXPECT_EQ(lista.Params().TIPOPARAMETRO1().AsInteger(), 1);
        EXPECT_EQ(lista.Params().TIPOPARAMETRO2().AsInteger(), 1);
        EXPECT_GT(linhas, 0);
        // The company by its code, the provider by the search.
        digita(f->empresa->edtEmpCodigo, QStringLiteral("1"));
        tecla(Qt::Key_Return);
        EXPECT_EQ(f->empresa->Codigo(), 1) << textos().toStdString();
        prestadorPelaPesquisa(w, QStringLiteral("Laboratório"));
        EXPECT_EQ(f->prestador->Codigo(), 4);
        QuandoModal(QStringLiteral("frmDlgImpAudiometriaGrafico"), [&](QWidget* d) {
            linhas = lista->RecordCount();
            qobject_cast<QDialog*>(d)->reject();
        });
        clica(f->btnImprimir);
        EXPECT_EQ(lista.Params().TIPOPARAMETRO1().AsInteger(), 2);
        EXPECT_EQ(lista.Params().PROCODIGO().AsInteger(), 4);
        EXPECT_EQ(lista.Params().TIPOPARAMETRO2().AsInteger(), 2);
        EXPECT_EQ(lista.Params().EMPCODIGO().AsInteger(), 1);
        EXPECT_GT(linhas, 0);
        // A period without audiometries: the dialog opens empty.
        periodo(w, QStringLiteral("01/01/2010"), QStringLiteral("31/12/2010"));
        linhas = -1;
        QuandoModal(QStringLiteral("frmDlgImpAudiometriaGrafico"), [&](QWidget* d) {
            linhas = lista->RecordCount();
            qobject_cast<QDialog*>(d)->reject();
        });
        clica(f->btnImprimir);
        EXPECT_EQ(linhas, 0);
        // An unknown code: told, the choice kept.
        digita(f->empresa->edtEmpCodigo, QStringLiteral("99999"));
        caixas.clear();
        tecla(Qt::Key_Return);
        EXPECT_EQ(textos(), QStringLiteral("Código de Empresa inválida"));
        fecha(w);
    });
}

TEST_F(Audiometrias, SemGraficoListaDoPeriodo)
{
    abreTela("dxbtnAudiometriasSemGrafico", "frmDlgRelAudioSemGrafico", [&](QWidget* w) {
        auto* f = qobject_cast<TfrmDlgRelAudioSemGrafico*>(w);
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(imprime(w));
        EXPECT_EQ(textos(), QStringLiteral("Não há dados para exibir com os filtros informados. Verifique !"));
        periodo(w, QStringLiteral("01/01/2025"), QStringLiteral("31/12/2026"));
        foto(w, QStringLiteral("frmDlgRelAudioSemGrafico"));
        ASSERT_TRUE(imprime(w)) << textos().toStdString();
        EXPECT_EQ(variaveis.value(QStringLiteral("Periodo")), QStringLiteral("01/01/2025 à 31/12/2026"));
        guarda(QStringLiteral("Audiometria"));
        const auto lista = catalogo::ArqConsulta::cdsAudioSemGrafico::De(dmArqConsulta);
        EXPECT_EQ(lista.Params().TIPOPARAMETRO1().AsInteger(), 1);
        EXPECT_EQ(lista.Params().TIPOPARAMETRO2().AsInteger(), 1);
        const QString pdf = pdfTexto(ultimoPdf);
        EXPECT_TRUE(pdf.contains(QStringLiteral("Audiometrias"))) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("Total de audiometrias: ") + QString::number(lista->RecordCount())))
            << pdf.toStdString();
        // The provider typed by his code narrows the list to his audiometries.
        digita(f->prestador->edtProCodigo, QStringLiteral("4"));
        tecla(Qt::Key_Return);
        ASSERT_TRUE(imprime(w));
        EXPECT_EQ(lista.Params().TIPOPARAMETRO1().AsInteger(), 2);
        EXPECT_EQ(lista.Params().PROCODIGO().AsInteger(), 4);
        fecha(w);
    });
}

// The conduct chosen without a company: TP 2 and TP1 1; the rows of that
// conduct only, printed with its text; a period without any: told.
TEST_F(Audiometrias, CondutasAudiometricas)
{
    sql(QStringLiteral("UPDATE FUNEXAAUDIOMETRICO SET CDOCODIGO = 2 WHERE FEACODIGO = 705"));
    abreTela("btnRelCondutaAudio", "frmRelAudiometriaConduta", [&](QWidget* w) {
        auto* f = qobject_cast<TfrmRelAudiometriaConduta*>(w);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->edtDataInicial->Date(), qv::sys::Clock::today().addDays(-30));
        EXPECT_FALSE(imprime(w));
        EXPECT_EQ(textos(), QStringLiteral("Sem dados para exibir"));
        periodo(w, QStringLiteral("01/01/2025"), QStringLiteral("31/12/2026"));
        ASSERT_TRUE(imprime(w)) << textos().toStdString();
        const auto lista = catalogo::ArqConsulta::cdsRelAudioConduta::De(dmArqConsulta);
        EXPECT_EQ(lista.Params().TP().AsInteger(), 2);
        EXPECT_EQ(lista.Params().TP1().AsInteger(), 2);
        EXPECT_EQ(lista->RecordCount(), 2);
        pesquisa("frmCondutaPesquisa", QString(), QStringLiteral("CDOCODIGO"), QStringLiteral("2"));
        clica(f->btnPesqConduta);
        EXPECT_EQ(qv::ui::Tag(f->edtConduta), 2);
        foto(w, QStringLiteral("frmRelAudiometriaConduta"));
        ASSERT_TRUE(imprime(w)) << textos().toStdString();
        EXPECT_EQ(lista.Params().TP().AsInteger(), 2);
        EXPECT_EQ(lista.Params().TP1().AsInteger(), 1);
        EXPECT_EQ(lista->RecordCount(), 1);
        EXPECT_EQ(variaveis.value(QStringLiteral("Periodo")), QStringLiteral("01/01/2025 a 31/12/2026"));
        guarda(QStringLiteral("AudiometriaConduta"));
        const QString pdf = pdfTexto(ultimoPdf);
        EXPECT_TRUE(pdf.contains(QStringLiteral("Repetir o exame após repouso auditivo"))) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("Todas as empresas"))) << pdf.toStdString();
        fecha(w);
    });
}

} // namespace
