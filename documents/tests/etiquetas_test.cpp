// The label dialogs, the expired documents report and the report templates'
// register as a user meets them: each opened from its menu entry, the lists
// filled through the searches with key and mouse events, "Imprimir" clicked and
// the sheet read back with pdftotext; the register walked in a support session,
// its rows read back from the stand-in (walks on qvtest::PasseioPrograma).
#include "core/catalog/ArqCadastroGeral.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/report/relatorio.h"
#include "documents/modelos/modelos.h"
#include "documents/relatorios/etiquetas.h"
#include "documents/tests/passeiofinanceiro.h"
#include "platform/sys/clock.h"
#include "server/appserver/appserver.h"

#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qvtest;
namespace ncg = catalogo::ArqCadastroGeral;

namespace {

class Etiquetas : public PasseioFinanceiro {
public:
    void SetUp() override
    {
        PasseioFinanceiro::SetUp();
        if (HasFatalFailure())
            return;
        // A company whose mailing city is stored in capitals, with an address
        // longer than a label line holds.
        sql(QStringLiteral(
            "INSERT INTO EMPRESA (EMPCODIGO, NUCCODIGO, TPEEMPRESA, EMPRAZAOSOCIAL, EMPFANTASIA, EMPCNPJ, EMPATIVA, "
            "EMPENDTIPOCOR, EMPENDCOR, EMPENDNUMEROCOR, EMPENDCOMPCOR, EMPENDBAIRROCOR, EMPENDCIDADECOR, "
            "EMPENDESTADOCOR, EMPENDCEPCOR, EMPMEDICINA, EMPSEGURANCA) VALUES (31500, 1, 1, "
            "'Embalagens Paraíba do Sul Indústria e Comércio de Papelão', 'Embalagens Paraíba', "
            "'12345678000195', 1, 'Avenida', "
            "'Engenheiro Francisco José Longo de Oliveira Prado Junior e Cunha Bueno Vasconcelos Neto', '1250', "
            "'Galpão 3 Bloco B Fundos', 'Jardim Satélite', 'SAO JOSE DOS CAMPOS', 'SP', '12227000', 1, 1)"));
        // An employee of it with two current functions, in two work posts.
        sql(QStringLiteral("INSERT INTO POSTOTRABALHO (POSCODIGO, EMPCODIGO, POSNOME) VALUES (31500, 31500, "
                           "'Fábrica Matriz'), (31501, 31500, 'Centro de Distribuição Rodovia Presidente Dutra')"));
        sql(QStringLiteral("INSERT INTO ANALISERISCO (ANACODIGO, EMPCODIGO, NUCCODIGO, POSCODIGO, POSNOME, "
                           "ANARAZAOSOCIAL, ANAATIVA, ANADATAVALIDADE, ANAPPRA, ANAPCMSO, ANALAUDO) VALUES "
                           "(31500, 31500, 1, 31500, 'Fábrica Matriz', 'Embalagens', 1, ?, 1, 0, 1), "
                           "(31501, 31500, 1, 31501, 'Centro de Distribuição Rodovia Presidente Dutra', "
                           "'Embalagens', 1, ?, 0, 1, 0)"),
            {QStringLiteral("2019-03-10T00:00:00"), QStringLiteral("2019-05-20T00:00:00")});
        sql(QStringLiteral("INSERT INTO SETOR (SETCODIGO, ANACODIGO, SETNOME, EMPCODIGO) VALUES (31500, 31500, "
                           "'Produção', 31500), (31501, 31501, 'Expedição', 31500)"));
        sql(QStringLiteral("INSERT INTO GHE (GHECODIGO, SETCODIGO, GHENOME) VALUES (31500, 31500, 'GHE Produção'), "
                           "(31501, 31501, 'GHE Expedição')"));
        sql(QStringLiteral("INSERT INTO GHEFUNCAO (FCOCODIGO, GHECODIGO, SETCODIGO, FCONOME) VALUES (31500, 31500, "
                           "31500, 'Operador de Máquina Onduladeira'), (31501, 31501, 31501, 'Conferente')"));
        sql(QStringLiteral("INSERT INTO FUNCIONARIO (FUNCODIGO, EMPCODIGO, NUCCODIGO, FUNNOME, FUNSEXO, FUNCPF, "
                           "FUNADMISSAO, FUNSTATUS) VALUES (31500, 31500, 1, "
                           "'Maria Aparecida dos Santos Figueiredo Albuquerque', 2, '52998224725', "
                           "'2020-01-02T00:00:00', 1), (31501, 31500, 1, 'Bruno Lima', 1, '11144477735', "
                           "'2021-03-01T00:00:00', 1)"));
        sql(QStringLiteral("INSERT INTO FUNPROFISSIOGRAFIA (FUNCODIGO, EMPCODIGO, ANACODIGO, SETCODIGO, GHECODIGO, "
                           "FCOCODIGO, FUNATIVO, FUNDTINICIO) VALUES (31500, 31500, 31500, 31500, 31500, 31500, 1, "
                           "'2020-01-02T00:00:00'), (31500, 31500, 31501, 31501, 31501, 31501, 1, "
                           "'2022-05-01T00:00:00'), (31501, 31500, 31501, 31501, 31501, 31501, 1, "
                           "'2021-03-01T00:00:00')"));
    }
    // The company search: the text typed, Enter, the first row, OK.
    void adicionaEmpresa(QWidget* tela, const QString& texto)
    {
        pesquisa("frmEmpresaPesquisa", texto);
        clica(acha<QAbstractButton>(tela, "btnAdicionarEmpresa"));
    }
    void adicionaFuncionario(QWidget* tela, const QString& texto, const QString& nome)
    {
        pesquisa("frmFuncionarioConsulta", texto, QStringLiteral("FUNNOME"), nome);
        clica(acha<QAbstractButton>(tela, "btnAdicionarFuncionario"));
    }
    static int linhas(QWidget* tela) { return acha<qv::ui::TDBGrid>(tela, "grdEtiquetas")->model()->rowCount(); }
};

} // namespace

// Company labels: nothing printed for an empty list, a company added twice gives
// two labels, a line removed, the list kept between openings with the lines the
// delivery protocol left, the city in proper case and the texts cut to their
// fields, the sheet read back.
TEST_F(Etiquetas, EmpresasDuasVezesCidadeEmNomeProprioEListaMantida)
{
    abreTela("dxbtnEtiquetas", "frmRelEmpEtiqueta", [&](QWidget* w) {
        EXPECT_EQ(linhas(w), 0);
        EXPECT_FALSE(imprime(w)) << "an empty list prints nothing";
        EXPECT_TRUE(caixas.texts().isEmpty()) << textos().toStdString();
        adicionaEmpresa(w, QStringLiteral("Embalagens Paraíba"));
        adicionaEmpresa(w, QStringLiteral("Embalagens Paraíba"));
        adicionaEmpresa(w, QStringLiteral("Transportes"));
        EXPECT_EQ(linhas(w), 3);
        // The last line (the carrier) removed with "Excluir".
        auto* g = acha<qv::ui::TDBGrid>(w, "grdEtiquetas");
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(2, 1)).center());
        clica(acha<QAbstractButton>(w, "btnExcluir"));
        EXPECT_EQ(linhas(w), 2);
        foto(w, QStringLiteral("etiquetas-empresa"));
        fecha(w);
    });
    const ncg::cdsTempEmpresa t(dmArqCadastroGeral->DataSet(ncg::cdsTempEmpresa::Nome));
    ASSERT_EQ(t->RecordCount(), 2);
    t->First();
    EXPECT_EQ(t.EMPCODIGO()->AsInteger(), 31500);
    EXPECT_EQ(t.EMPCIDADE()->AsString(), QStringLiteral("Sao Jose dos Campos"));
    EXPECT_EQ(
        t.EMPRAZAOSOCIAL()->AsString(), QStringLiteral("Embalagens Paraíba do Sul Indústria e Comércio de Papelão"));
    EXPECT_EQ(t.EMPENDERECO()->AsString(),
        QStringLiteral("Avenida Engenheiro Francisco José Longo de Oliveira Prado Junior e C, 1250 Galpão 3 Bloco B "
                       "Fundos"));
    EXPECT_EQ(t.EMPBAIRRO()->AsString(), QStringLiteral("Jardim Satélite"));
    EXPECT_EQ(t.EMPCEP()->AsString(), QStringLiteral("12227000"));
    EXPECT_EQ(t.EMPUF()->AsString(), QStringLiteral("SP"));
    EXPECT_EQ(TfrmRelEmpEtiqueta::Endereco(QStringLiteral("Rua"), QStringLiteral("das Flores"), QString(), QString()),
        QStringLiteral("Rua das Flores"));
    EXPECT_EQ(
        TfrmRelEmpEtiqueta::Endereco(QString(), QStringLiteral("Sete"), QStringLiteral("12"), QStringLiteral("A")),
        QStringLiteral("Sete, 12 A"));

    // A line the delivery protocol appended meanwhile (its own walk shows how),
    // then the dialog opened again: all three, printed on one sheet.
    t->Append();
    t.EMPCODIGO()->SetAsInteger(1);
    t.EMPRAZAOSOCIAL()->SetAsString(QStringLiteral("Metalúrgica Exemplo Ltda"));
    t.EMPENDERECO()->SetAsString(QStringLiteral("Rua das Oficinas, 45 Galpão 2"));
    t.EMPCIDADE()->SetAsString(QStringLiteral("São Paulo"));
    t.EMPUF()->SetAsString(QStringLiteral("SP"));
    t.EMPCEP()->SetAsString(QStringLiteral("03001000"));
    t->Post();
    abreTela("dxbtnEtiquetas", "frmRelEmpEtiqueta", [&](QWidget* w) {
        EXPECT_EQ(linhas(w), 3);
        EXPECT_TRUE(imprime(w)) << textos().toStdString();
        fecha(w);
    });
    const QString texto = pdfTexto(ultimoPdf);
    EXPECT_EQ(texto.count(QStringLiteral("Sao Jose dos Campos - SP")), 2) << texto.toStdString();
    EXPECT_EQ(texto.count(QStringLiteral("CEP: 12227-000")), 2) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Rua das Oficinas, 45 Galpão 2"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("CEP: 03001-000"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Jardim Satélite"))) << texto.toStdString();
    paginasPng(QStringLiteral("EndEmpresa"));
}

// Employee labels: an employee with two current functions gives two labels, the
// sex in words, CPF and CNPJ formatted, texts cut to their fields.
TEST_F(Etiquetas, FuncionarioComDuasLinhasSexoEmTextoECortes)
{
    abreTela("btnEtqFuncionario", "frmRelFunEtiqueta", [&](QWidget* w) {
        EXPECT_FALSE(imprime(w));
        adicionaFuncionario(
            w, QStringLiteral("Maria Aparecida"), QStringLiteral("Maria Aparecida dos Santos Figueiredo Albuquerque"));
        adicionaFuncionario(w, QStringLiteral("Bruno Lima"), QStringLiteral("Bruno Lima"));
        EXPECT_EQ(linhas(w), 3);
        foto(w, QStringLiteral("etiquetas-funcionario"));
        EXPECT_TRUE(imprime(w)) << textos().toStdString();
        fecha(w);
    });
    const ncg::cdsTempFun t(dmArqCadastroGeral->DataSet(ncg::cdsTempFun::Nome));
    ASSERT_EQ(t->RecordCount(), 3);
    QStringList linhasLidas;
    for (t->First(); !t->Eof(); t->Next())
        linhasLidas << t.FUNNOME()->AsString() + QLatin1Char('|') + t.FUNSEXO()->AsString() + QLatin1Char('|')
                + t.FCONOME()->AsString() + QLatin1Char('|') + t.POSNOME()->AsString() + QLatin1Char('|')
                + t.FUNCPF()->AsString() + QLatin1Char('|') + t.EMPCNPJ()->AsString() + QLatin1Char('|')
                + t.EMPRAZAOSOCIAL()->AsString();
    // The long name, function, post and company cut to 30, 20, 40 and 40.
    linhasLidas.sort();
    const QString empresa = QStringLiteral("12.345.678/0001-95|Embalagens Paraíba do Sul Indústria e Co");
    EXPECT_EQ(linhasLidas,
        QStringList({QStringLiteral("Bruno Lima|Masculino|Conferente|Centro de Distribuição Rodovia President|"
                                    "111.444.777-35|")
                + empresa,
            QStringLiteral("Maria Aparecida dos Santos Fig|Feminino|Conferente|Centro de Distribuição Rodovia "
                           "President|529.982.247-25|")
                + empresa,
            QStringLiteral("Maria Aparecida dos Santos Fig|Feminino|Operador de Máquina |Fábrica Matriz|"
                           "529.982.247-25|")
                + empresa}))
        << linhasLidas.join(QLatin1Char('\n')).toStdString();
    const QString texto = pdfTexto(ultimoPdf);
    EXPECT_EQ(texto.count(QStringLiteral("Maria Aparecida dos Santos Fig")), 2) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("CPF: 111.444.777-35"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Masculino"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("CNPJ: 12.345.678/0001-95"))) << texto.toStdString();
    paginasPng(QStringLiteral("EtqFuncionario"));
    EXPECT_EQ(TfrmRelFunEtiqueta::Sexo(QStringLiteral("M")), QStringLiteral("Masculino"));
    EXPECT_EQ(TfrmRelFunEtiqueta::Sexo(QString()), QStringLiteral("Feminino"));
}

// Expired documents: the parameters it sends, the empty message, the preview read back.
TEST_F(Etiquetas, DocumentosVencidosParametrosVazioEPrevia)
{
    const QDate hoje = qv::sys::Clock::today();
    abreTela("dxbtnDocumentosVencidos", "frmDlgRelDocumento", [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Relatório de Documentos  Vencidos"));
        EXPECT_EQ(acha<QLineEdit>(w, "edtDataInicial")->text(), dia(hoje));
        EXPECT_EQ(acha<QLineEdit>(w, "edtDataFinal")->text(), dia(hoje));
        // A month with nothing expiring.
        periodo(w, QStringLiteral("01/01/2019"), QStringLiteral("31/01/2019"));
        EXPECT_FALSE(imprime(w));
        EXPECT_EQ(textos(), QStringLiteral("Não há dados para filtro informado. Verifique!"));
        // March: the factory's analysis, not the one of May.
        periodo(w, QStringLiteral("01/03/2019"), QStringLiteral("31/03/2019"));
        EXPECT_TRUE(imprime(w)) << textos().toStdString();
        const auto ds = catalogo::ArqConsulta::cdsRelDocumento::De(dmArqConsulta);
        EXPECT_EQ(ds.Params().TPEEMPRESA().AsInteger(), 1);
        EXPECT_EQ(ds.Params().NUCCODIGO().AsInteger(), 1);
        EXPECT_EQ(ds.Params().DATAFINAL().Value.toDate(), QDate(2019, 3, 31));
        EXPECT_EQ(variaveis.value(QStringLiteral("Periodo")),
            QStringLiteral("Tipo de Empresa: Administrada Período: 01/03/2019 a 31/03/2019"));
        EXPECT_EQ(variaveis.value(QStringLiteral("Cabecalho")), Sessao.NucRazaoSocial);
        EXPECT_EQ(variaveis.value(QStringLiteral("Usuario")), Sessao.UsuNome);
        const QString texto = pdfTexto(ultimoPdf);
        EXPECT_TRUE(texto.contains(QStringLiteral("Fábrica Matriz"))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("Centro de Distribuição"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("10/03/2019"))) << texto.toStdString();
        paginasPng(QStringLiteral("TecDocumento"));
        // Another type of company: none of those.
        escolhe(w, "rgTipoEmpresa", 1);
        EXPECT_FALSE(imprime(w));
        EXPECT_EQ(catalogo::ArqConsulta::cdsRelDocumento::De(dmArqConsulta).Params().TPEEMPRESA().AsInteger(), 2);
        foto(w, QStringLiteral("documentos-vencidos"));
        fecha(w);
    });
}

namespace {

// The register of the templates in a support session of the maker.
class RegistroRelatorios : public Etiquetas {
public:
    void Configura(qv::appserver::Config& c) override
    {
        Etiquetas::Configura(c);
        const QString sal = QStringLiteral("0f1e2d3c");
        c.supportLogins.append(
            {QStringLiteral("Suporte"), sal, qv::appserver::hashPassword(QStringLiteral("qv!"), sal)});
    }
    QString arquivo(const QString& nome, const QByteArray& conteudo)
    {
        const QString caminho = pasta.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return caminho;
    }
    QTemporaryDir pasta;
};

const QByteArray kGeral = "<TfrxReport ReportOptions.Name=\"geral\"/>\n";
const QByteArray kNucleo = "<TfrxReport ReportOptions.Name=\"do núcleo\"/>\n";

} // namespace

// A file loaded into a new row (its name from the file), a row of the núcleo
// with the same name typed and its path reloaded, a missing file refused, the
// núcleo's row preferred by CarregaRelatorio, name and path kept as typed, the
// specific template made general; a session bound to a customer writes only
// its own núcleo's templates.
TEST_F(RegistroRelatorios, CarregaArquivoNucleoPreferidoEGeral)
{
    const QString geral = arquivo(QStringLiteral("Etiqueta Teste.fr3"), kGeral);
    const QString doNucleo = arquivo(QStringLiteral("Outro Nome.FR3"), kNucleo);
    // The customer's own session is refused a general row (it reaches every customer).
    {
        qv::data::TClientDataSet* r = dmArqMain->DataSet(QStringLiteral("cdsRelatorio"));
        r->Close();
        r->Params().ParamByName(QStringLiteral("TIPOPARAMETRO")).SetAsInteger(1);
        r->Params().ParamByName(QStringLiteral("RELNOME")).SetAsString(QStringLiteral("Invasor.fr3"));
        r->Open();
        r->Append();
        r->FieldByName(QStringLiteral("RELCODIGO"))->SetAsInteger(0);
        r->FieldByName(QStringLiteral("RELNOME"))->SetAsString(QStringLiteral("Invasor.fr3"));
        r->Post();
        r->ApplyUpdates(0);
        EXPECT_GT(r->ChangeCount(), 0);
        r->CancelUpdates();
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM RELATORIO WHERE RELNOME = 'Invasor.fr3'")).toInt(), 0);
        // A template of its own núcleo is the customer's to write.
        r->Append();
        r->FieldByName(QStringLiteral("RELCODIGO"))->SetAsInteger(0);
        r->FieldByName(QStringLiteral("NUCCODIGO"))->SetAsInteger(Sessao.NucCodigo);
        r->FieldByName(QStringLiteral("RELNOME"))->SetAsString(QStringLiteral("Invasor.fr3"));
        r->Post();
        EXPECT_EQ(r->ApplyUpdates(0), 0);
        EXPECT_EQ(
            banco(QStringLiteral("SELECT COUNT(*) FROM RELATORIO WHERE RELNOME = 'Invasor.fr3' AND NUCCODIGO = ?"),
                {Sessao.NucCodigo})
                .toInt(),
            1);
        r->Close();
    }
    ASSERT_TRUE(entraPeloLogin(QStringLiteral("QV.Suporte"), QStringLiteral("qv!"))) << falhas().toStdString();
    ASSERT_TRUE(Sessao.Suporte);
    principal = std::make_unique<TfrmMain>();
    principal->resize(1280, 800);
    principal->FormShow();
    principal->show();
    caixas.clear();
    const auto escolhaOriginal = TfrmModeloDocumento::EscolheArquivo();
    const auto restaura = qScopeGuard([&] { TfrmModeloDocumento::EscolheArquivo() = escolhaOriginal; });
    TfrmModeloDocumento::EscolheArquivo() = [&](QWidget*, const QString&, const QString& filtro) {
        EXPECT_TRUE(filtro.contains(QStringLiteral("*.fr3")));
        return geral;
    };
    abreTela("btnCadRelatorio", "frmRelatorioCadastro", [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Cadastro - Relatórios"));
        // A new row from the file: its name taken from it, general.
        clica(acha<QAbstractButton>(w, "btnIncluir"));
        clica(acha<QAbstractButton>(w, "btnAbrirArquivo"));
        EXPECT_EQ(acha<QLineEdit>(w, "edtRELNOME")->text(), QStringLiteral("Etiqueta Teste.fr3"));
        digita(acha<QWidget>(w, "mmoRELDESCRICAO"), QStringLiteral("Etiqueta geral"));
        tab();
        clica(acha<QAbstractButton>(w, "btnGravar"));
        EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
        // A row of the núcleo: the same name typed, a path typed that does not exist, then one that does.
        clica(acha<QAbstractButton>(w, "btnIncluir"));
        digita(acha<QLineEdit>(w, "edtRELNOME"), QStringLiteral("Etiqueta Teste.fr3"));
        digita(acha<QLineEdit>(w, "edtRELCAMINHO"), pasta.filePath(QStringLiteral("nao existe.fr3")));
        caixas.clear();
        clica(acha<QAbstractButton>(w, "btnRecarregar"));
        EXPECT_EQ(textos(), QStringLiteral("Arquivo não existente"));
        EXPECT_EQ(caixas.last().caption, QStringLiteral("Atenção"));
        caixas.clear();
        digita(acha<QLineEdit>(w, "edtRELCAMINHO"), doNucleo);
        clica(acha<QAbstractButton>(w, "btnRecarregar"));
        item(w, "cbxNucleo", Sessao.NucRazaoSocial);
        foto(w, QStringLiteral("relatorio-cadastro"));
        clica(acha<QAbstractButton>(w, "btnGravar"));
        EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
        EXPECT_EQ(
            banco(QStringLiteral("SELECT COUNT(*) FROM RELATORIO WHERE RELNOME = 'Etiqueta Teste.fr3'")).toInt(), 2);
        EXPECT_EQ(banco(QStringLiteral("SELECT RELCAMINHO FROM RELATORIO WHERE RELNOME = 'Etiqueta Teste.fr3' AND "
                                       "NUCCODIGO IS NULL"))
                      .toString(),
            geral);
        EXPECT_EQ(banco(QStringLiteral("SELECT RELCAMINHO FROM RELATORIO WHERE RELNOME = 'Etiqueta Teste.fr3' AND "
                                       "NUCCODIGO = ?"),
                      {Sessao.NucCodigo})
                      .toString(),
            doNucleo);
        // The núcleo's row is the one printed.
        QString caminho;
        CarregaRelatorio(QStringLiteral("Etiqueta Teste.fr3"), Sessao.NucCodigo, caminho);
        QFile lido(caminho);
        ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
        EXPECT_EQ(lido.readAll(), kNucleo);
        // The list searched, the núcleo's row edited and made general.
        digita(acha<QLineEdit>(w, "edtPesquisa"), QStringLiteral("Etiqueta Teste"));
        clica(acha<QAbstractButton>(w, "btnPesquisar"));
        auto* g = acha<qv::ui::TDBGrid>(w, "cxGridDados");
        ASSERT_EQ(g->model()->rowCount(), 2);
        const int linha = g->Texto(0, QStringLiteral("NUCRAZAOSOCIAL")).isEmpty() ? 1 : 0;
        EXPECT_EQ(g->Texto(linha, QStringLiteral("NUCRAZAOSOCIAL")), Sessao.NucRazaoSocial);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(linha, 1)).center());
        clica(acha<QAbstractButton>(w, "btnAlterar"));
        EXPECT_EQ(acha<QComboBox>(w, "cbxNucleo")->currentText(), Sessao.NucRazaoSocial);
        item(w, "cbxNucleo", QString());
        clica(acha<QAbstractButton>(w, "btnGravar"));
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM RELATORIO WHERE RELNOME = 'Etiqueta Teste.fr3' AND "
                                       "NUCCODIGO IS NULL"))
                      .toInt(),
            2);
        clica(acha<QAbstractButton>(w, "btnFechar"));
    });
}
