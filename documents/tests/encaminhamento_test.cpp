// The referral printing as a user meets it, opened from the pending exams
// screen: the sectors gathered from the pending rows, the physician required
// for a request, a sector required, the request and the guide with their
// filters and variables read back from the printed pages, the grouping by
// exam type, and one PDF per employee in a folder (names cleaned, kept in the
// folder, a repeated name given a file of its own) with the progress.
#include "core/datamodules/ArqConsulta.h"
#include "core/testing/passeio.h"
#include "documents/relatorios/impencaminhamento.h"
#include "documents/relatorios/relexamependente.h"
#include "documents/tests/passeiopendentes.h"
#include "platform/data/dataset.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qvtest;

namespace {

class Encaminhamento : public PasseioPendentes {
public:
    // Employees of the transport company's terminal (sector 7, GHE 7) who never
    // did an exam: every exam of the GHE is due.
    void funcionario(int codigo, const QString& nome)
    {
        sql(QStringLiteral("INSERT INTO FUNCIONARIO (FUNCODIGO, EMPCODIGO, NUCCODIGO, FUNNOME, FUNNASCIMENTO, FUNSEXO, "
                           "FUNADMISSAO, FUNSTATUS) VALUES (?, 2, 1, ?, '1990-03-01T00:00:00', 1, "
                           "'2025-02-01T00:00:00', 1)"),
            {codigo, nome});
        sql(QStringLiteral("INSERT INTO FUNPROFISSIOGRAFIA (FUNCODIGO, EMPCODIGO, ANACODIGO, SETCODIGO, FCOCODIGO, "
                           "GHECODIGO, FUNATIVO, FUNDTINICIO) VALUES (?, 2, 8, 7, 10, 7, 1, '2025-02-01T00:00:00')"),
            {codigo});
    }
    // The pending screen on the transport company, due by 20/01/2027, with the
    // audiometry unticked; then the referral screen walked by fn.
    void abreEncaminhamento(std::function<void(TfrmImpEncaminhamento*)> fn)
    {
        abreTela("dxbtnExaPendente", "frmRelExamePendente", [&](QWidget* w) {
            auto* p = qobject_cast<TfrmRelExamePendente*>(w);
            ASSERT_NE(p, nullptr);
            pesquisa("frmEmpresaPesquisa", QStringLiteral("Transportes Modelo"));
            clica(p->btnPesqEmpresa);
            digita(acha<QLineEdit>(w, "dtpPrevisao"), QStringLiteral("20012027"));
            tab();
            alterna(p->grdExames, QStringLiteral("EXACODIGO"), QStringLiteral("501"));
            bool abriu = false;
            QuandoModal(QStringLiteral("frmImpEncaminhamento"), [&](QWidget* e) {
                abriu = true;
                auto* f = qobject_cast<TfrmImpEncaminhamento*>(e);
                ASSERT_NE(f, nullptr);
                EXPECT_EQ(f->iEmpCodigo, 2);
                EXPECT_EQ(f->sFiltroExame, QStringLiteral("(EXACODIGO <> 501) "));
                fn(f);
            });
            clica(p->btnFichaEncaminhamento);
            EXPECT_TRUE(abriu);
            // The referral screen removed the filter when it closed; the pending
            // screen applied its own again.
            const auto pend = catalogo::ArqConsulta::cdsRelExaPendente::De(dmArqConsulta);
            EXPECT_TRUE(pend->Filtered());
            EXPECT_EQ(pend->Filter(), QStringLiteral("(EXACODIGO <> 501) "));
            fecha(w);
        });
    }
    bool imprimeFicha(TfrmImpEncaminhamento* f)
    {
        const int antes = previas;
        caixas.clear();
        clica(f->btnImprimir);
        return previas > antes;
    }
    static int ocorrencias(const QString& texto, const QString& s) { return static_cast<int>(texto.count(s)); }
};

// The request: physician and sector required, the rows of the ticked sector,
// the clinical exam left out while the screen's exclusion does not apply; the
// guide: the provider's row and the coordinating physician, the exclusion
// applied; grouped by exam type, one sheet per employee and type.
TEST_F(Encaminhamento, SolicitacaoEGuiaComSeusFiltros)
{
    sql(QStringLiteral("UPDATE PROFISSIONAL SET PROCOORDENADOR = 1 WHERE PROCODIGO = 902"));
    abreEncaminhamento([&](TfrmImpEncaminhamento* f) {
        EXPECT_EQ(f->rgModo->ItemIndex(), TfrmImpEncaminhamento::Solicitacao);
        EXPECT_EQ(f->lblTipoPesquisa->text(), QStringLiteral("Médico"));
        QStringList setores = coluna(f->grdSetor, QStringLiteral("SETNOME"));
        setores.sort();
        EXPECT_EQ(setores, (QStringList{"Armazém de Cargas", "Operação de Frota"}));
        for (const QString& s : setores)
            EXPECT_FALSE(marcado(f->grdSetor, QStringLiteral("SETNOME"), s));
        EXPECT_FALSE(f->btnDiretorio->isEnabled());

        EXPECT_FALSE(imprimeFicha(f));
        EXPECT_EQ(textos(), QStringLiteral("Selecione um médico"));
        pesquisa("frmPesqEmpMedico", QString(), QStringLiteral("PRONOME"), QStringLiteral("Carlos Eduardo Lima"));
        clica(f->btnPesqProfissional);
        EXPECT_EQ(f->edtMedNome->text(), QStringLiteral("Carlos Eduardo Lima"));
        EXPECT_EQ(qv::ui::Tag(f->edtMedCodigo), 902);
        EXPECT_FALSE(imprimeFicha(f));
        EXPECT_EQ(textos(), QStringLiteral("Selecione pelo menos um Setor para imprimir os Encaminhamentos"));

        alterna(f->grdSetor, QStringLiteral("SETNOME"), QStringLiteral("Armazém de Cargas"));
        foto(f, QStringLiteral("frmImpEncaminhamento"));
        ASSERT_TRUE(imprimeFicha(f)) << textos().toStdString();
        EXPECT_EQ(variaveis.value(QStringLiteral("PRONOME")), QStringLiteral("Carlos Eduardo Lima"));
        guarda(QStringLiteral("FichaEncaminhamento"));
        EXPECT_EQ(variaveis.value(QStringLiteral("PROREGISTRO")), f->sProRegistro);
        EXPECT_EQ(variaveis.value(QStringLiteral("AGRUPADOR")),
            QStringLiteral("VarToStr(<dsFichaEncaminhamento.\"FUNCODIGO\">)"));
        const auto pend = catalogo::ArqConsulta::cdsRelExaPendente::De(dmArqConsulta);
        EXPECT_EQ(pend->Filter(), QStringLiteral("(   SETCODIGO = 7 ) AND ( EXAATETIPO <> 3 )"));
        QString pdf = pdfTexto(ultimoPdf);
        EXPECT_EQ(ocorrencias(pdf, QStringLiteral("Solicitação de Exames")), 2) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("Valéria Nunes Quintela")));
        EXPECT_TRUE(pdf.contains(QStringLiteral("Otávio Brandão Teixeira")));
        EXPECT_FALSE(pdf.contains(QStringLiteral("Antônio Marcos Pereira"))) << "another sector";
        EXPECT_FALSE(pdf.contains(QStringLiteral("Exame Clínico"))) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("Audiometria Tonal"))) << "the exclusion is the guide's";
        EXPECT_TRUE(pdf.contains(QStringLiteral("Carlos Eduardo Lima")));

        // The guide: the provider searched, the exclusion applied.
        f->rgModo->Button(TfrmImpEncaminhamento::Guia)->click();
        EXPECT_EQ(f->lblTipoPesquisa->text(), QStringLiteral("Prestador"));
        EXPECT_TRUE(f->edtMedNome->text().isEmpty());
        // Without a provider the guide prints with the provider's row empty.
        ASSERT_TRUE(imprimeFicha(f)) << textos().toStdString();
        EXPECT_FALSE(pdfTexto(ultimoPdf).contains(QStringLiteral("Laboratório")));
        pesquisa("frmPrestadorPesquisa", QStringLiteral("Laboratório"), QStringLiteral("PRONOME"),
            QStringLiteral("Laboratório Análises Vida Ltda"));
        clica(f->btnPesqProfissional);
        EXPECT_EQ(f->edtMedNome->text(), QStringLiteral("Laboratório Análises Vida Ltda"));
        EXPECT_EQ(f->cdsProfissional->RecordCount(), 1);
        ASSERT_TRUE(imprimeFicha(f)) << textos().toStdString();
        EXPECT_EQ(variaveis.value(QStringLiteral("EMPRAZAOSOCIAL")), QStringLiteral("Transportes Modelo S.A."));
        guarda(QStringLiteral("FichaEncaminhamentoEmpresa"));
        EXPECT_EQ(variaveis.value(QStringLiteral("MEDICOCOORDENADOR")), QStringLiteral("Carlos Eduardo Lima"));
        EXPECT_EQ(variaveis.value(QStringLiteral("EMPCNPJ")).size(), 18) << variaveis.value("EMPCNPJ").toStdString();
        EXPECT_EQ(pend->Filter(), QStringLiteral("(   SETCODIGO = 7 ) AND (EXACODIGO <> 501) "));
        pdf = pdfTexto(ultimoPdf);
        EXPECT_EQ(ocorrencias(pdf, QStringLiteral("Guia de Encaminhamento")), 2) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("Prestador: Laboratório Análises Vida Ltda"))) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("Exame Clínico")));
        EXPECT_FALSE(pdf.contains(QStringLiteral("Audiometria Tonal"))) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("Médico Coordenador do PCMSO: Carlos Eduardo Lima")));

        // Grouped by exam type: a sheet per employee and type.
        f->rgTipoExame->Button(TfrmImpEncaminhamento::PorTipoExame)->click();
        ASSERT_TRUE(imprimeFicha(f));
        EXPECT_EQ(variaveis.value(QStringLiteral("AGRUPADOR")),
            QStringLiteral(
                "VarToStr(<dsFichaEncaminhamento.\"FUNCODIGO\">)+'.'+VarToStr(<dsFichaEncaminhamento.\"TEXCODIGO\">)"));
        EXPECT_GT(ocorrencias(pdfTexto(ultimoPdf), QStringLiteral("Guia de Encaminhamento")), 2);
        clica(f->btnSair);
    });
}

// "PDF": the folder required, one file per employee named after him in the
// chosen folder, names with separators and dots kept inside it, namesakes
// each with a file of their own; the progress counts rows and employees.
TEST_F(Encaminhamento, UmPdfPorFuncionarioNaPasta)
{
    funcionario(23001, QStringLiteral("Marina Costa"));
    funcionario(23002, QStringLiteral("Marina Costa"));
    funcionario(23003, QStringLiteral("../../Fuga/Teste"));
    funcionario(23004, QStringLiteral(".."));
    QTemporaryDir raiz;
    const QString pasta = raiz.filePath(QStringLiteral("guias"));
    ASSERT_TRUE(QDir().mkpath(pasta));
    abreEncaminhamento([&](TfrmImpEncaminhamento* f) {
        f->rgModo->Button(TfrmImpEncaminhamento::Guia)->click();
        clica(f->ckTodos);
        f->rgTipoImpressao->Button(TfrmImpEncaminhamento::Pdf)->click();
        EXPECT_TRUE(f->btnDiretorio->isEnabled());
        EXPECT_FALSE(imprimeFicha(f));
        EXPECT_EQ(textos(), QStringLiteral("Caminho inválido"));
        digita(f->edtDiretorio, pasta);
        const int antes = previas;
        caixas.clear();
        clica(f->btnImprimir);
        EXPECT_EQ(previas, antes) << "no preview in PDF mode";
        EXPECT_EQ(caixas.count(), 0) << textos().toStdString();
        EXPECT_FALSE(f->pbProgresso->isVisible());
        const int linhas = catalogo::ArqConsulta::cdsRelExaPendente::De(dmArqConsulta)->RecordCount();
        QStringList arquivos = QDir(pasta).entryList(QDir::Files);
        arquivos.sort();
        QStringList esperados{"Antônio Marcos Pereira.pdf", "Funcionário 23004.pdf", "FugaTeste.pdf",
            "Marina Costa (2).pdf", "Marina Costa.pdf", "Otávio Brandão Teixeira.pdf", "Valéria Nunes Quintela.pdf"};
        esperados.sort();
        EXPECT_EQ(arquivos, esperados) << arquivos.join('|').toStdString();
        EXPECT_EQ(f->pbProgresso->maximum(), f->pbProgresso->value());
        EXPECT_GT(f->pbProgresso->maximum(), 7);
        EXPECT_EQ(QDir(raiz.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("guias")})
            << "nothing written outside the folder";
        (void)linhas;
        const QString valeria = pdfTexto(QDir(pasta).filePath(QStringLiteral("Valéria Nunes Quintela.pdf")));
        EXPECT_TRUE(valeria.contains(QStringLiteral("Valéria Nunes Quintela")));
        EXPECT_FALSE(valeria.contains(QStringLiteral("Otávio"))) << valeria.toStdString();
        EXPECT_EQ(ocorrencias(pdfTexto(QDir(pasta).filePath(QStringLiteral("Marina Costa (2).pdf"))),
                      QStringLiteral("Marina Costa")),
            1);
        clica(f->btnSair);
    });
}

// The filters and names the printing builds, case by case.
TEST(EncaminhamentoRegras, FiltrosAgrupadorENomes)
{
    EXPECT_EQ(TfrmImpEncaminhamento::FiltroSetores({5, 7}, TfrmImpEncaminhamento::Guia, "(EXACODIGO <> 12) "),
        QStringLiteral("(   SETCODIGO = 5 OR  SETCODIGO = 7 ) AND (EXACODIGO <> 12) "));
    EXPECT_EQ(TfrmImpEncaminhamento::FiltroSetores({5, 7}, TfrmImpEncaminhamento::Guia, QString()),
        QStringLiteral("(   SETCODIGO = 5 OR  SETCODIGO = 7 )"));
    EXPECT_EQ(TfrmImpEncaminhamento::FiltroSetores({5, 7}, TfrmImpEncaminhamento::Solicitacao, "(EXACODIGO <> 12) "),
        QStringLiteral("(   SETCODIGO = 5 OR  SETCODIGO = 7 ) AND ( EXAATETIPO <> 3 )"));
    EXPECT_EQ(
        TfrmRelExamePendente::FiltroExclusao({12, 40}), QStringLiteral("(EXACODIGO <> 12) AND (EXACODIGO <> 40) "));
    EXPECT_EQ(TfrmRelExamePendente::FiltroExclusao({}), QString());
    QSet<QString> usados;
    const struct {
        const char* nome;
        int codigo;
        const char* arquivo;
    } casos[] = {
        {"José da Silva", 1, "José da Silva.pdf"},
        {"josé da silva", 2, "josé da silva (2).pdf"},
        {"José da Silva", 3, "José da Silva (3).pdf"},
        {"a/b\\c:d*e?f\"g<h>i|j", 4, "abcdefghij.pdf"},
        {"../..", 5, "Funcionário 5.pdf"},
        {"  .oculto. ", 6, "oculto.pdf"},
        {"", 7, "Funcionário 7.pdf"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(
            TfrmImpEncaminhamento::NomePdf(QString::fromUtf8(c.nome), c.codigo, usados), QString::fromUtf8(c.arquivo))
            << c.nome;
}

} // namespace
