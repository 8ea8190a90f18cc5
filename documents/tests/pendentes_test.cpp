// The pending exams report as a user meets it: opened from its menu entry, the
// company searched (alone or with a work post), the due-by date typed, exams
// unticked in the company's list, each grouping printed, the quote, the
// referral forms and guides (previewed and one PDF per employee) and the
// outside-exam preparation of occupational medicine with the values handed to it.
#include "core/datamodules/ArqConsulta.h"
#include "core/registro/telas.h"
#include "core/testing/passeio.h"
#include "documents/relatorios/impencaminhamento.h"
#include "documents/relatorios/relexamependente.h"
#include "documents/tests/passeiopendentes.h"
#include "medicine/lote/externopreparacao.h"
#include "platform/data/dataset.h"
#include "platform/sys/desktop/desktop.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qvtest;

namespace {

const QString kTransportes = QStringLiteral("Transportes Modelo S.A.");

class Pendentes : public PasseioPendentes {
public:
    TfrmRelExamePendente* f = nullptr;
    // The company through the company search, the due-by date typed.
    void empresa(QWidget* w, const QString& razao = QStringLiteral("Transportes Modelo"))
    {
        pesquisa("frmEmpresaPesquisa", razao);
        caixas.clear();
        clica(acha<QAbstractButton>(w, "btnPesqEmpresa"));
    }
    void previsao(QWidget* w, const QString& data)
    {
        digita(acha<QLineEdit>(w, "dtpPrevisao"), QString(data).remove(QLatin1Char('/')));
        tab();
    }
    bool botao(QWidget* w, const char* nome)
    {
        const int antes = previas;
        caixas.clear();
        clica(acha<QAbstractButton>(w, nome));
        return previas > antes;
    }
    static QStringList funcionarios(const QString& pdf)
    {
        QStringList out;
        for (const char* n : {"Antônio Marcos Pereira", "Valéria Nunes Quintela", "Otávio Brandão Teixeira"})
            if (pdf.contains(QString::fromUtf8(n)))
                out << QString::fromUtf8(n);
        return out;
    }
};

// The company's exams all ticked, the exclusion filter of those unticked on the
// report, each grouping's order and page, the quote under the same filter, the
// parameters of the health-promotion box; a company without the medicine
// module refused; a company whose exam list is fixed keeps it ticked.
TEST_F(Pendentes, RelatorioAgrupamentosOrcamentoEFiltroDeExames)
{
    abreTela("dxbtnExaPendente", "frmRelExamePendente", [&](QWidget* w) {
        f = qobject_cast<TfrmRelExamePendente*>(w);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->dtpPrevisao->Date(), qv::sys::Clock::today());
        empresa(w);
        EXPECT_EQ(f->edtEmpresa->text(), QStringLiteral("2 - ") + kTransportes);
        EXPECT_EQ(qv::ui::Tag(f->edtEmpresa), 2);
        EXPECT_TRUE(f->ckTodos->isChecked());
        const QStringList exames = coluna(f->grdExames, QStringLiteral("EXACODIGO"));
        ASSERT_TRUE(exames.contains(QStringLiteral("501"))) << exames.join('|').toStdString();
        for (const QString& e : exames)
            EXPECT_TRUE(marcado(f->grdExames, QStringLiteral("EXACODIGO"), e)) << e.toStdString();
        EXPECT_EQ(f->MontaFiltro(), QString());
        previsao(w, QStringLiteral("20/01/2027"));

        // Every exam: every pending row, grouped by exam.
        foto(w, QStringLiteral("frmRelExamePendente"));
        ASSERT_TRUE(imprime(w)) << textos().toStdString();
        EXPECT_EQ(paginas, QStringList{QStringLiteral("pgExaPendenteExa")});
        guarda(QStringLiteral("RelExaPendente_exame"));
        EXPECT_EQ(variaveis.value(QStringLiteral("Cabecalho")), QStringLiteral("2 - ") + kTransportes);
        EXPECT_EQ(variaveis.value(QStringLiteral("Periodo")), QStringLiteral("Exames com vencimento até 20/01/2027"));
        EXPECT_EQ(variaveis.value(QStringLiteral("Usuario")), Sessao.UsuNome);
        QString pdf = pdfTexto(ultimoPdf);
        EXPECT_EQ(funcionarios(pdf).size(), 3) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("Audiometria Tonal"))) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("Total de exames pendentes: 10"))) << pdf.toStdString();
        const auto pend = catalogo::ArqConsulta::cdsRelExaPendente::De(dmArqConsulta);
        EXPECT_EQ(pend.Params().TP1().AsInteger(), 2);
        EXPECT_EQ(pend.Params().TP2().AsInteger(), 2);
        EXPECT_EQ(pend.Params().POSCODIGO().AsInteger(), 0);

        // Audiometry and spirometry unticked: neither listed anywhere.
        alterna(f->grdExames, QStringLiteral("EXACODIGO"), QStringLiteral("501"));
        alterna(f->grdExames, QStringLiteral("EXACODIGO"), QStringLiteral("504"));
        EXPECT_FALSE(marcado(f->grdExames, QStringLiteral("EXACODIGO"), QStringLiteral("501")));
        EXPECT_EQ(f->MontaFiltro(), QStringLiteral("(EXACODIGO <> 501) AND (EXACODIGO <> 504) "));
        // Health promotion left out, grouped by employee.
        clica(f->chkPromocaoSaude);
        f->rgAgrupar->Button(TfrmRelExamePendente::PorFuncionario)->click();
        ASSERT_TRUE(imprime(w)) << textos().toStdString();
        EXPECT_EQ(paginas, QStringList{QStringLiteral("pgExaPendenteFun")});
        guarda(QStringLiteral("RelExaPendente_funcionario"));
        EXPECT_EQ(pend.Params().TP1().AsInteger(), 1);
        pdf = pdfTexto(ultimoPdf);
        EXPECT_FALSE(pdf.contains(QStringLiteral("Audiometria Tonal"))) << pdf.toStdString();
        EXPECT_FALSE(pdf.contains(QStringLiteral("Espirometria"))) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("Exame Clínico"))) << pdf.toStdString();
        // By employee: Antônio's exams before Valéria's; Otávio's two exams were unticked.
        const int antonio = pdf.indexOf(QStringLiteral("Antônio Marcos Pereira"));
        const int valeria = pdf.indexOf(QStringLiteral("Valéria Nunes Quintela"));
        EXPECT_TRUE(antonio >= 0 && antonio < valeria) << pdf.toStdString();
        EXPECT_FALSE(pdf.contains(QStringLiteral("Otávio"))) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("Total de exames pendentes: 5"))) << pdf.toStdString();
        // By sector: the garage's sector first, then the warehouse.
        f->rgAgrupar->Button(TfrmRelExamePendente::PorSetor)->click();
        ASSERT_TRUE(imprime(w));
        EXPECT_EQ(paginas, QStringList{QStringLiteral("pgExaPendenteSet")});
        guarda(QStringLiteral("RelExaPendente_setor"));
        pdf = pdfTexto(ultimoPdf);
        EXPECT_LT(
            pdf.indexOf(QStringLiteral("Setor: Operação de Frota")), pdf.indexOf(QStringLiteral("Setor: Armazém")))
            << pdf.toStdString();

        // The quote: the same filter, the company's prices.
        ASSERT_TRUE(botao(w, "btnOrcamento")) << textos().toStdString();
        guarda(QStringLiteral("RelExaPendOrcamento"));
        pdf = pdfTexto(ultimoPdf);
        EXPECT_TRUE(pdf.contains(QStringLiteral("Orçamento de Exames Pendentes"))) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("Exame Clínico"))) << pdf.toStdString();
        EXPECT_FALSE(pdf.contains(QStringLiteral("Audiometria Tonal"))) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("Terminal Sant'Ana"))) << pdf.toStdString();
        EXPECT_EQ(catalogo::ArqConsulta::cdsRelExaPendOrcamento::De(dmArqConsulta)->Filter(),
            QStringLiteral("(EXACODIGO <> 501) AND (EXACODIGO <> 504) "));

        // None ticked: every exam of the list left out.
        clica(f->ckTodos);
        EXPECT_FALSE(f->ckTodos->isChecked());
        EXPECT_EQ(f->MontaFiltro().count(QStringLiteral("EXACODIGO <>")), exames.size());

        // A company without the medicine module: refused, the report disabled.
        sql(QStringLiteral("UPDATE EMPRESA SET EMPMEDICINA = 0 WHERE EMPCODIGO = 3"));
        empresa(w, QStringLiteral("Construtora Horizonte"));
        EXPECT_EQ(textos(), QStringLiteral("Empresa sem acesso aos Serviços de Medicina !"));
        EXPECT_FALSE(f->btnImprimir->isEnabled());
        // A company whose exams are fixed: all ticked, the list not editable.
        sql(QStringLiteral("UPDATE EMPRESA SET EMPBLOQCOMP = 1 WHERE EMPCODIGO = 2"));
        empresa(w);
        EXPECT_TRUE(f->btnImprimir->isEnabled());
        EXPECT_FALSE(f->ckTodos->isEnabled());
        alterna(f->grdExames, QStringLiteral("EXACODIGO"), QStringLiteral("501"));
        EXPECT_TRUE(marcado(f->grdExames, QStringLiteral("EXACODIGO"), QStringLiteral("501")));
        EXPECT_EQ(f->MontaFiltro(), QString());
        fecha(w);
    });
    EXPECT_FALSE(catalogo::ArqConsulta::cdsEmpExame::De(dmArqConsulta)->Active());
}

// With "Considerar posto de trabalho" the company and its post are searched
// together: the post's rows only (TP2 1); a click on the box drops the post.
TEST_F(Pendentes, EmpresaComPostoDeTrabalho)
{
    abreTela("dxbtnExaPendente", "frmRelExamePendente", [&](QWidget* w) {
        f = qobject_cast<TfrmRelExamePendente*>(w);
        ASSERT_NE(f, nullptr);
        clica(f->ckPostoTrabalho);
        QuandoModal(QStringLiteral("frmPesqEmpPostoTrabalho"), [&](QWidget* p) {
            digita(acha<QLineEdit>(p, "edtPesquisa"), QStringLiteral("Transportes"));
            tecla(Qt::Key_Return);
            auto* postos = acha<qv::ui::TDBGrid>(p, "grdPosto");
            ASSERT_TRUE(espera([&] { return coluna(postos, "POSNOME").contains("Terminal Sant'Ana"); }, 3000))
                << coluna(postos, "POSNOME").join('|').toStdString();
            const int r = static_cast<int>(coluna(postos, "POSNOME").indexOf("Terminal Sant'Ana"));
            QTest::mouseClick(
                postos->viewport(), Qt::LeftButton, {}, postos->visualRect(postos->model()->index(r, 0)).center());
            clica(acha<QAbstractButton>(p, "btnOK"));
        });
        clica(f->btnPesqEmpresa);
        EXPECT_EQ(
            f->edtEmpresa->text(), QStringLiteral("2 - ") + kTransportes + QStringLiteral(" - Terminal Sant'Ana"));
        EXPECT_EQ(f->iPosCodigo, 7);
        previsao(w, QStringLiteral("20/01/2027"));
        ASSERT_TRUE(imprime(w)) << textos().toStdString();
        const auto pend = catalogo::ArqConsulta::cdsRelExaPendente::De(dmArqConsulta);
        EXPECT_EQ(pend.Params().TP2().AsInteger(), 1);
        EXPECT_EQ(pend.Params().POSCODIGO().AsInteger(), 7);
        const QString pdf = pdfTexto(ultimoPdf);
        EXPECT_EQ(funcionarios(pdf), (QStringList{"Valéria Nunes Quintela", "Otávio Brandão Teixeira"}))
            << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral(" - Terminal Sant'Ana")));
        // The box clicked again: no post, the text kept until the next search.
        clica(f->ckPostoTrabalho);
        EXPECT_EQ(f->iPosCodigo, 0);
        ASSERT_TRUE(imprime(w));
        EXPECT_EQ(pend.Params().TP2().AsInteger(), 2);
        EXPECT_EQ(funcionarios(pdfTexto(ultimoPdf)).size(), 3);
        fecha(w);
    });
}

// "Preparar Externo": occupational medicine's preparation opened with the
// company, the due-by date and the exclusion filter; nothing for a company
// under a general block.
TEST_F(Pendentes, PrepararExternoAbreAPreparacaoDaMedicina)
{
    ASSERT_TRUE(qv::core::RotinaValoresRegistrada(QStringLiteral("TfrmExternoPreparacao")));
    abreTela("dxbtnExaPendente", "frmRelExamePendente", [&](QWidget* w) {
        f = qobject_cast<TfrmRelExamePendente*>(w);
        ASSERT_NE(f, nullptr);
        empresa(w);
        previsao(w, QStringLiteral("20/01/2027"));
        alterna(f->grdExames, QStringLiteral("EXACODIGO"), QStringLiteral("505"));
        bool abriu = false;
        QuandoModal(QStringLiteral("frmExternoPreparacao"), [&](QWidget* p) {
            abriu = true;
            auto* e = qobject_cast<TfrmExternoPreparacao*>(p);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->iEmpCodigo, 2);
            EXPECT_EQ(e->dDataExame, QDate(2027, 1, 20));
            EXPECT_EQ(e->lblDataRealizacao->text(), QStringLiteral("20/01/2027"));
            EXPECT_EQ(e->sFiltroAtivo, QStringLiteral("(EXACODIGO <> 505) "));
            EXPECT_EQ(e->sEmpRazaoSocial, QStringLiteral("2 - ") + kTransportes);
            foto(p, QStringLiteral("frmExternoPreparacao_pendentes"));
            // Closing asks whether to record the external session; the
            // session screen is dismissed.
            QuandoModal(
                QStringLiteral("frmAtendimentoExterno"), [](QWidget* a) { static_cast<QDialog*>(a)->reject(); });
            e->btnSair->click();
        });
        caixas.clear();
        clica(f->btnPrepararExterno);
        EXPECT_TRUE(abriu);
        // A company under a general block: no screen and no message.
        sql(QStringLiteral("UPDATE EMPRESA SET EMPBLOQGERAL = 1 WHERE EMPCODIGO = 2"));
        empresa(w);
        abriu = false;
        caixas.clear();
        clica(f->btnPrepararExterno);
        EXPECT_FALSE(abriu);
        EXPECT_EQ(caixas.count(), 0) << textos().toStdString();
        fecha(w);
    });
}

} // namespace
