// The S-1060 import as a user meets it: the risk-analysis list's "Opções" item
// on a company, the folder chosen, the environments of the framework's files
// (signed, unsigned, several in one file) listed and ticked, matched to the
// company's active sectors, their destinations changed, and what the stand-in
// then holds read back; the folder's files are neither signed nor rewritten.
#include "core/testing/passeio.h"
#include "esocial/catalog/ESocialImporta1060.h"
#include "esocial/importacao/importa1060.h"
#include "esocial/tests/suporte.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/pagecontrol.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "risk/lista/analiseriscocadastro.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace qvtest;
using namespace esocialtest;
using namespace qv::esocial;

namespace {

const QString kCnpjFilial = QStringLiteral("11222333000181");

class ImportacaoS1060 : public PasseioESocial {
public:
    void SetUp() override
    {
        PasseioESocial::SetUp();
        original_ = TfrmESocialImporta1060::EscolhePasta();
        TfrmESocialImporta1060::EscolhePasta() = [this](QWidget*, const QString& titulo, const QString& inicio) {
            tituloDialogo = titulo;
            inicioDialogo = inicio;
            return escolha;
        };
        // The company's second post is the one the files name by its CNPJ.
        executa(QStringLiteral("UPDATE POSTOTRABALHO SET POSCNPJ = ? WHERE POSCODIGO = 2"), {kCnpjFilial});
    }
    void TearDown() override
    {
        TfrmESocialImporta1060::EscolhePasta() = original_;
        PasseioESocial::TearDown();
    }
    // The analysis list on the company, its "Opções" item, and fn on the wizard
    // (which fn closes or leaves to close itself).
    void naImportacao(int empresa, const std::function<void(TfrmESocialImporta1060*)>& fn)
    {
        abreTela("dxbtnAnaliseRisco", "frmAnaliseRiscoCadastro", [&](QWidget* w) {
            auto* t = qobject_cast<TfrmAnaliseRiscoCadastro*>(w);
            ASSERT_NE(t, nullptr);
            digita(t->edtPesquisa, QString::number(empresa));
            t->cbxTipoPesquisa->setCurrentIndex(TfrmAnaliseRiscoCadastro::Codigo);
            foca(t->cbxTipoPesquisa);
            QTest::keyClick(t->cbxTipoPesquisa, Qt::Key_Return);
            caixas.clear();
            bool aberta = false;
            QuandoModal(QStringLiteral("frmESocialImporta1060"), [&](QWidget* m) {
                aberta = true;
                auto* i = qobject_cast<TfrmESocialImporta1060*>(m);
                ASSERT_NE(i, nullptr);
                EXPECT_EQ(i->EmpCodigo(), empresa);
                fn(i);
                if (i->isVisible()) {
                    ADD_FAILURE() << "the walk left the import open";
                    i->Close();
                }
            });
            clicaMenu(t->btnVisualizar, QStringLiteral("Importar Arquivos eSocial(S-1060)"));
            EXPECT_TRUE(aberta);
            clica(t->btnSair);
        });
    }
    // The folder chosen with the folder button, then "Próximo >".
    void escolhePasta(TfrmESocialImporta1060* i, const QString& pasta)
    {
        escolha = pasta;
        clica(i->btnSelecionaCaminho);
        EXPECT_EQ(i->edtCaminho->text(), QDir::toNativeSeparators(pasta));
        clica(i->tsSelecionaArquivo->btnProximo());
    }
    // A lookup combo's item chosen with the arrow keys.
    static void escolheNaLista(QComboBox* c, const QString& texto)
    {
        foca(c);
        const int alvo = c->findText(texto);
        ASSERT_GE(alvo, 0) << texto.toStdString();
        for (int n = 0; n < c->count() + 1 && c->currentIndex() != alvo; ++n)
            QTest::keyClick(c, alvo > c->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_EQ(c->currentText(), texto);
    }
    QString setor(int codigo, const char* coluna)
    {
        return banco(QStringLiteral("SELECT %1 FROM SETOR WHERE SETCODIGO = ?").arg(QLatin1String(coluna)), {codigo})
            .toString();
    }
    int analisesDaEmpresa(int empresa)
    {
        return banco(QStringLiteral("SELECT COUNT(*) FROM ANALISERISCO WHERE EMPCODIGO = ?"), {empresa}).toInt();
    }
    // The files of the folder beside the executable where the component saves.
    static QMap<QString, QByteArray> pastaDoComponente()
    {
        return ConteudoDaPasta(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("eSocial")));
    }

    QTemporaryDir entrada;
    QString escolha, tituloDialogo, inicioDialogo;

private:
    TfrmESocialImporta1060::EscolhaPasta original_;
};

Ambiente ambiente(const char* codigo, const char* nome, const QString& cnpj = QString())
{
    Ambiente a;
    a.codAmb = QString::fromUtf8(codigo);
    a.nmAmb = QString::fromUtf8(nome);
    a.nrInsc = cnpj;
    return a;
}

QByteArray juntos(const QStringList& documentos)
{
    return documentos.join(QStringLiteral("\r\n")).toUtf8();
}

} // namespace

TEST_F(ImportacaoS1060, AFolderOfFilesIsMatchedToTheSectorsAndImported)
{
    Ambiente almox = ambiente("NOVO-1", "Almoxarifado", kCnpjFilial);
    almox.localAmb = laEstabTerceiro;
    almox.codLotacao = QStringLiteral("LOT-9");
    GravaArquivo(entrada.filePath(QStringLiteral("a-assinado.xml")),
        juntos(DocumentosS1060({ambiente("prod01", "Producao Importada", kCnpjFilial)}, true)));
    GravaArquivo(entrada.filePath(QStringLiteral("b-varios.xml")),
        juntos(DocumentosS1060({ambiente("ADM-X", "Administracao Geral"), almox}, false)));
    GravaArquivo(entrada.filePath(QStringLiteral("c-sem-setor.xml")),
        juntos(DocumentosS1060({ambiente("NOVO-2", "Expedicao")}, false)));
    GravaArquivo(entrada.filePath(QStringLiteral("d-desmarcado.XML")),
        juntos(DocumentosS1060({ambiente("NOVO-3", "Refeitorio")}, true)));
    GravaArquivo(entrada.filePath(QStringLiteral("leia-me.txt")), "nada a importar");
    const QMap<QString, QByteArray> antes = ConteudoDaPasta(entrada.path());
    ASSERT_TRUE(antes.value(QStringLiteral("a-assinado.xml")).contains("<Signature"));
    ASSERT_FALSE(antes.value(QStringLiteral("c-sem-setor.xml")).contains("<Signature"));
    const QMap<QString, QByteArray> componenteAntes = pastaDoComponente();
    const int analisesAntes = analisesDaEmpresa(1);

    naImportacao(1, [&](TfrmESocialImporta1060* i) {
        EXPECT_EQ(i->pcImporta1060->ActivePage(), i->tsSelecionaArquivo);
        EXPECT_FALSE(i->tsSelecionaArquivo->btnAnterior()->isVisible());
        foto(i, "importacao-pasta");
        // No folder yet, then one that does not exist.
        clica(i->tsSelecionaArquivo->btnProximo());
        EXPECT_EQ(textos(), QStringLiteral("Caminho inválido!"));
        EXPECT_EQ(i->pcImporta1060->ActivePage(), i->tsSelecionaArquivo);
        caixas.clear();
        escolhePasta(i, entrada.filePath(QStringLiteral("nao-existe")));
        EXPECT_EQ(tituloDialogo, QStringLiteral("Seleciona a pasta"));
        EXPECT_EQ(inicioDialogo, QDir::homePath());
        EXPECT_EQ(textos(), QStringLiteral("Caminho não existe!"));
        EXPECT_EQ(i->pcImporta1060->ActivePage(), i->tsSelecionaArquivo);
        caixas.clear();

        escolhePasta(i, entrada.path());
        EXPECT_EQ(textos(), QString());
        EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(i->pcImporta1060->ActivePage(), i->tsAmbiente);
        const QString nome = QStringLiteral("dadosAmbiente_nmAmb");
        EXPECT_EQ(coluna(i->grdAmbiente, nome).join(QLatin1Char('|')).toStdString(),
            "Producao Importada|Administracao Geral|Almoxarifado|Expedicao|Refeitorio");
        EXPECT_EQ(coluna(i->grdAmbiente, QStringLiteral("dadosAmbiente_nrInsc")).first(), kCnpjFilial);
        EXPECT_EQ(coluna(i->grdAmbiente, QStringLiteral("SELECIONADO")).count(QStringLiteral("S")), 5);
        // The last one unticked in the grid.
        clicaCelula(i->grdAmbiente, nome, QStringLiteral("Refeitorio"), 0);
        EXPECT_EQ(coluna(i->grdAmbiente, QStringLiteral("SELECIONADO")).last(), QStringLiteral("N"));
        foto(i, "importacao-ambientes");

        clica(i->tsAmbiente->btnProximo());
        ASSERT_EQ(i->pcImporta1060->ActivePage(), i->tsImportacao);
        EXPECT_EQ(coluna(i->grdImportacao, nome).size(), 4);
        // The code matched ignoring case, to the active analysis's sector only.
        EXPECT_EQ(coluna(i->grdImportacao, QStringLiteral("DESTINO")),
            QStringList({QStringLiteral("Matriz - Fábrica\\Produção"), QString(), QString(), QString()}));
        // Back: every environment again; forward: the ticked ones.
        clica(i->tsImportacao->btnAnterior());
        EXPECT_EQ(coluna(i->grdAmbiente, nome).size(), 5);
        clica(i->tsAmbiente->btnProximo());
        EXPECT_EQ(coluna(i->grdImportacao, nome).size(), 4);

        // One destination changed from a new sector to an existing one.
        clicaCelula(i->grdImportacao, nome, QStringLiteral("Administracao Geral"), 0);
        escolheNaLista(i->cbxDestino, QStringLiteral("Matriz - Fábrica\\Administrativo"));
        clicaCelula(i->grdImportacao, nome, QStringLiteral("Almoxarifado"), 0);
        EXPECT_EQ(coluna(i->grdImportacao, QStringLiteral("DESTINO")).at(1),
            QStringLiteral("Matriz - Fábrica\\Administrativo"));
        foto(i, "importacao-destinos");
        clica(i->tsImportacao->btnFinalizar());
        EXPECT_EQ(textos(), QStringLiteral("Importação finalizada com sucesso."));
        EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(i->isVisible());
    });

    // The chosen sectors take the environments.
    EXPECT_EQ(setor(1, "SETNOME"), QStringLiteral("Producao Importada"));
    EXPECT_EQ(setor(1, "SETCODAMBESOCIAL"), QStringLiteral("prod01"));
    EXPECT_EQ(setor(1, "SETDESCRICAO"), QStringLiteral("Ambiente com ruido continuo"));
    EXPECT_EQ(setor(2, "SETNOME"), QStringLiteral("Administracao Geral"));
    EXPECT_EQ(setor(2, "SETCODAMBESOCIAL"), QStringLiteral("ADM-X"));
    // One analysis for both environments without a sector, on the post the
    // first one names, which took its place type and lotação.
    EXPECT_EQ(analisesDaEmpresa(1), analisesAntes + 1);
    const int nova = banco(QStringLiteral("SELECT MAX(ANACODIGO) FROM ANALISERISCO WHERE EMPCODIGO = 1")).toInt();
    EXPECT_EQ(banco(QStringLiteral("SELECT POSCODIGO FROM ANALISERISCO WHERE ANACODIGO = ?"), {nova}).toInt(), 2);
    EXPECT_EQ(banco(QStringLiteral("SELECT POSNOME FROM ANALISERISCO WHERE ANACODIGO = ?"), {nova}).toString(),
        QStringLiteral("Filial - Depósito Leste"));
    EXPECT_EQ(banco(QStringLiteral("SELECT GROUP_CONCAT(SETNOME || ':' || SETCODAMBESOCIAL || ':' || TECACAOESOCIAL, "
                                   "'|') FROM (SELECT * FROM SETOR WHERE ANACODIGO = ? ORDER BY SETCODIGO)"),
                  {nova})
                  .toString(),
        QStringLiteral("Almoxarifado:NOVO-1:1|Expedicao:NOVO-2:1"));
    EXPECT_EQ(banco(QStringLiteral("SELECT POSLOCALAMBIENTE FROM POSTOTRABALHO WHERE POSCODIGO = 2")).toInt(), 2);
    EXPECT_EQ(banco(QStringLiteral("SELECT POSCODLOTACAO FROM POSTOTRABALHO WHERE POSCODIGO = 2")).toString(),
        QStringLiteral("LOT-9"));
    // The unticked one is nowhere.
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM SETOR WHERE SETNOME = 'Refeitorio' OR SETCODAMBESOCIAL = "
                                   "'NOVO-3'"))
                  .toInt(),
        0);
    // The files read as they were: nothing signed, rewritten or saved.
    EXPECT_EQ(ConteudoDaPasta(entrada.path()), antes);
    EXPECT_EQ(pastaDoComponente(), componenteAntes);
}

// Each refusal of the server is shown with its text and stops the import: the
// environments before it stay imported, those after it are not sent.
TEST_F(ImportacaoS1060, AServerRefusalIsShownAndStopsTheImport)
{
    const struct {
        const char* caso;
        Ambiente meio;
        QString mensagem;
        int novasAnalises;
    } casos[] = {
        {"no post of that CNPJ", ambiente("NOVO-9", "Caldeiraria", QStringLiteral("99999999000191")),
            QStringLiteral("Posto de trabalho do CNPJ 99999999000191 não encontrado.\r\nNão é possível gerar a "
                           "Análise de Risco"),
            0},
        // Without a code it has no sector: the analysis is made, the sector refused.
        {"an environment without a code", ambiente("", "Caldeiraria"),
            QStringLiteral("Nome e código do ambiente são obrigatórios.\r\nNão é possível gerar a Importar o "
                           "Ambiente Caldeiraria"),
            1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executa(QStringLiteral("UPDATE SETOR SET SETNOME = 'Administrativo' WHERE SETCODIGO = 2"));
        executa(QStringLiteral("UPDATE SETOR SET SETNOME = 'Produção' WHERE SETCODIGO = 1"));
        QDir(entrada.path()).removeRecursively();
        QDir().mkpath(entrada.path());
        GravaArquivo(entrada.filePath(QStringLiteral("1.xml")),
            juntos(DocumentosS1060({ambiente("PROD01", "Linha Um")}, false)));
        GravaArquivo(entrada.filePath(QStringLiteral("2.xml")), juntos(DocumentosS1060({c.meio}, false)));
        GravaArquivo(entrada.filePath(QStringLiteral("3.xml")),
            juntos(DocumentosS1060({ambiente("adm01", "Escritorio Novo")}, false)));
        const int analises = analisesDaEmpresa(1);
        naImportacao(1, [&](TfrmESocialImporta1060* i) {
            escolhePasta(i, entrada.path());
            clica(i->tsAmbiente->btnProximo());
            ASSERT_EQ(i->pcImporta1060->ActivePage(), i->tsImportacao);
            caixas.clear();
            clica(i->tsImportacao->btnFinalizar());
            EXPECT_EQ(textos(), c.mensagem);
            EXPECT_TRUE(i->isVisible());
            foca(i->grdImportacao);
            tecla(Qt::Key_Escape);
        });
        EXPECT_EQ(setor(1, "SETNOME"), QStringLiteral("Linha Um"));
        EXPECT_EQ(setor(2, "SETNOME"), QStringLiteral("Administrativo"));
        EXPECT_EQ(analisesDaEmpresa(1), analises + c.novasAnalises);
    }
}

// An empty folder, nothing ticked, no destination and a file that is no XML:
// the refusals and the page each leaves shown.
TEST_F(ImportacaoS1060, NothingToImportIsRefusedOnItsPage)
{
    GravaArquivo(entrada.filePath(QStringLiteral("leia-me.txt")), "nada");
    naImportacao(1, [&](TfrmESocialImporta1060* i) {
        escolhePasta(i, entrada.path());
        ASSERT_EQ(i->pcImporta1060->ActivePage(), i->tsAmbiente);
        EXPECT_EQ(i->grdAmbiente->model()->rowCount(), 0);
        foto(i, "importacao-vazia");
        clica(i->tsAmbiente->btnProximo());
        EXPECT_EQ(textos(), QStringLiteral("Não existe Ambiente selecionado para realizar importação"));
        EXPECT_EQ(i->pcImporta1060->ActivePage(), i->tsAmbiente);
        caixas.clear();

        // Every environment unticked.
        GravaArquivo(entrada.filePath(QStringLiteral("um.xml")),
            juntos(DocumentosS1060({ambiente("A1", "Solda"), ambiente("A2", "Pintura")}, false)));
        clica(i->tsAmbiente->btnAnterior());
        clica(i->tsSelecionaArquivo->btnProximo());
        ASSERT_EQ(coluna(i->grdAmbiente, QStringLiteral("dadosAmbiente_nmAmb")).size(), 2);
        clicaCelula(i->grdAmbiente, QStringLiteral("dadosAmbiente_nmAmb"), QStringLiteral("Solda"), 0);
        clicaCelula(i->grdAmbiente, QStringLiteral("dadosAmbiente_nmAmb"), QStringLiteral("Pintura"), 0);
        clica(i->tsAmbiente->btnProximo());
        EXPECT_EQ(textos(), QStringLiteral("Não existe Ambiente selecionado para realizar importação"));
        EXPECT_EQ(i->pcImporta1060->ActivePage(), i->tsAmbiente);
        caixas.clear();

        // An environment left without a destination (the list's value cleared).
        clicaCelula(i->grdAmbiente, QStringLiteral("dadosAmbiente_nmAmb"), QStringLiteral("Pintura"), 0);
        clica(i->tsAmbiente->btnProximo());
        ASSERT_EQ(i->pcImporta1060->ActivePage(), i->tsImportacao);
        i->cdsAmbiente->Edit();
        catalogo::frmESocialImporta1060::cdsAmbiente(i->cdsAmbiente).ACAO()->SetAsInteger(0);
        i->cdsAmbiente->Post();
        clica(i->tsImportacao->btnFinalizar());
        EXPECT_EQ(textos(), QStringLiteral("Setor(es) Pintura não foi selecionado o destino"));
        EXPECT_TRUE(i->isVisible());
        caixas.clear();

        // A file that is not well-formed is named and nothing is listed.
        QString quebrado = DocumentosS1060({ambiente("A3", "Caldeira")}, false).first();
        quebrado.replace(QStringLiteral("</nmAmb>"), QString());
        GravaArquivo(entrada.filePath(QStringLiteral("zz-quebrado.xml")), quebrado.toUtf8());
        clica(i->tsImportacao->btnAnterior());
        clica(i->tsAmbiente->btnAnterior());
        clica(i->tsSelecionaArquivo->btnProximo());
        EXPECT_TRUE(textos().startsWith(QStringLiteral("Não foi possível ler o arquivo zz-quebrado.xml: ")))
            << textos().toStdString();
        EXPECT_EQ(i->pcImporta1060->ActivePage(), i->tsSelecionaArquivo);
        EXPECT_EQ(i->cdsAmbiente->RecordCount(), 0);
        clica(i->tsSelecionaArquivo->btnFechar());
    });
}
