/*
 * Reads exams already performed from a spreadsheet and adds those an employee lacks, as clinical
 * or complementary exams saved through the employee's dataset. importa checks the headers, loads
 * the exam catalogue once and runs the rows; importaLinhaExame validates a row, finds the
 * employee, splits the list of exams and looks up each one in the catalogue. A row that cannot be
 * used is thrown as Pulada, logged and left behind, while other errors end the run. The exam sets
 * are walked without being opened by the row itself, so the employee has to be loaded before them.
 */
#include "registry/importacao/importacaoexame.h"
#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "medicine/catalog/ArqClinico.h"
#include "platform/sys/clock.h"

#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/util/arquivos.h"
#include "core/util/texto.h"
#include "platform/sys/error.h"
#include "registry/funcionario/clinico.h"

namespace consultaExame = catalogo::ArqConsulta;
namespace cadastroExame = catalogo::ArqCadastroGeral;
namespace clinicoExame = catalogo::ArqClinico;
#include <QDir>

namespace qv::registry::importacao::importacaoexame {

namespace {

using qv::data::TClientDataSet;

// The literals hold accented letters as UTF-8; read as Latin-1, "ó" would become two characters
// and match neither header nor cell.
QString c(const char* s)
{
    return QString::fromUtf8(s);
}

const char* const kColunas[] = {"CPF", "RG", "Funcionário", "Tipo de Exame", "Exames Realizados", "Data", "Resultado",
    "CNPJ", "CNPJ Prestador", "Sexo", "Nascimento", "Observação"};

// The professional the imported exams are recorded under, and the company that
// holds employees brought in by imports: rows of the server's database that this
// import expects.
constexpr int kProfissionalImportacao = 573;
constexpr int kEmpresaImportacao = 280;

int codigoTipoExame(const QString& texto)
{
    const QString t = texto.trimmed().toUpper();
    // The position gives the code: "Periódico" stands at index 1 and gives 2. Reordering the list
    // would change the codes written to new exams.
    const char* const nomes[] = {"Admissional", "Periódico", "Demissional", "Mudança de Função", "Retorno ao Trabalho"};
    // Both sides are upper-cased, so case does not matter, but accents do: "PERIÓDICO" gives 2 and
    // "Periodico" gives -1.
    for (int i = 0; i < 5; ++i)
        if (t == c(nomes[i]).toUpper())
            return i + 1;
    return -1;
}

QStringList colunasExame()
{
    QStringList r;
    for (const char* n : kColunas)
        r << c(n);
    return r;
}

// Ends one row without ending the import: importaLinhaExame throws it and catches it itself, so it
// never reaches the loop.
class Pulada : public std::runtime_error {
public:
    explicit Pulada(const QString& linha) : std::runtime_error("linha pulada"), texto(linha) { }
    // The message for the log, kept as a QString because what() returns a fixed text.
    QString texto;
};

// An empty cell is stored as null, not as an empty string. The field must exist, as f is used
// without a test.
void define(qv::data::TField* f, const QString& v)
{
    if (v.isEmpty())
        f->Clear();
    else
        f->SetAsString(v);
}

// Finds the employee among the customer's: the first try by CPF (or RG when there
// is no CPF), the second with the two cells swapped. 0 when nobody.
int achaFuncionario(const QString& cpf, const QString& rg)
{
    using P = consultaExame::cdsPesqFunImportacao::Param;
    const auto q = consultaExame::cdsPesqFunImportacao::De(dmArqConsulta);
    // TP selects what the search compares: 2 goes with a CPF, 1 with an RG and 3 with both. The
    // number that is not used is passed as null.
    auto procura = [&](int tp, const QVariant& funCpf, const QVariant& funRg) {
        Reabre(q,
            {{P::EMPCODIGO, QVariant()}, {P::TP, tp}, {P::TP1, 2}, {P::FUNCPF, funCpf}, {P::FUNRG, funRg},
                {P::FUNNOME, QVariant()}});
        // When several employees match, the record the dataset stands on after opening is taken; 0
        // stands for nobody.
        return q->IsEmpty() ? 0 : q.FUNCODIGO()->AsInteger();
    };
    const QString rgLimpo = RemoveMascara(rg).trimmed().left(12);
    // When the row has both numbers, this first search uses the CPF alone; the RG counts only in
    // the swapped search below.
    int achado = !cpf.isEmpty() ? procura(2, Digitos(cpf), QVariant()) : procura(1, QVariant(), rgLimpo);
    if (achado > 0)
        return achado;
    // Covers cells filled in the wrong way round: CPF "111" and RG "222" are now searched as CPF
    // 222 together with RG 111. If the row has one number, it is tried as the other kind.
    if (!cpf.isEmpty() && !rg.isEmpty())
        achado = procura(3, Digitos(rg), Digitos(cpf));
    else if (!rg.isEmpty())
        achado = procura(2, Digitos(rg), QVariant());
    else
        achado = procura(1, QVariant(), Digitos(cpf));
    return achado;
}

// Carries the datasets of the run to the row step, without owning them. importa fills it by
// position and the members share one type, so swapping two of them would still compile and write
// exams to the wrong set.
struct ConjuntosExame {
    TClientDataSet* funcionario;
    TClientDataSet* clinicos;
    TClientDataSet* complementares;
    TClientDataSet* catalogo;
};

// One row: the employee of the company found by CPF or RG, and each exam of
// the row added when the employee lacks it on that date. A row that cannot be
// imported is logged and skipped; an error stops the import.
void importaLinhaExame(const PlanilhaImportacao& p, int n, const ConjuntosExame& conjuntos, LogImportacao& log,
    int pUsuCodigo, int pNucCodigo)
{
    using E = consultaExame::cdsEmpresa::Param;
    using EC = consultaExame::cdsEmpresa::Campo;
    using F = clinicoExame::cdsFuncionario::Param;
    using X = cadastroExame::cdsExame::Campo;
    const clinicoExame::cdsFuncionario funcionario(conjuntos.funcionario);
    const clinicoExame::cdsExaClinico clinicos(conjuntos.clinicos);
    const clinicoExame::cdsExaComplementar complementares(conjuntos.complementares);
    const cadastroExame::cdsExame catalogo(conjuntos.catalogo);
    const QString linha = QString::number(n);
    try {
        const QString cpf = p.LerCelula(QStringLiteral("CPF"), n);
        const QString rg = p.LerCelula(QStringLiteral("RG"), n);
        const QString exames = p.LerCelula(QStringLiteral("Exames Realizados"), n);
        const QString textoData = p.LerCelula(QStringLiteral("Data"), n);
        const QString resultadoExame = p.LerCelula(QStringLiteral("Resultado"), n);
        const QString tipo = p.LerCelula(QStringLiteral("Tipo de Exame"), n);
        // These checks come before the first query, so a row with a gap costs no call to the
        // server. The first gap found is the one logged.
        if (cpf.isEmpty() && rg.isEmpty())
            throw Pulada(QStringLiteral("Linha ") + linha + QStringLiteral(" não tem CPF/RG válido."));
        if (exames.isEmpty())
            throw Pulada(QStringLiteral("Linha ") + linha + QStringLiteral(" não Exames válido."));
        if (textoData.isEmpty())
            throw Pulada(QStringLiteral("Linha ") + linha + QStringLiteral(" não Data válida."));
        if (resultadoExame.isEmpty())
            throw Pulada(QStringLiteral("Linha ") + linha + QStringLiteral(" não Resultado válida."));
        if (tipo.isEmpty())
            throw Pulada(QStringLiteral("Linha ") + linha + QStringLiteral(" não \"Tipo de Exame\" válida."));
        const QString cnpj = p.LerCelula(QStringLiteral("CNPJ"), n);
        // An empty CNPJ skips this check. A given one must match a company exactly, but it does
        // not narrow the search for the employee that follows.
        if (!cnpj.isEmpty()) {
            const auto emp = consultaExame::cdsEmpresa::De(dmArqConsulta);
            Reabre(emp,
                {{E::NUCCODIGO, pNucCodigo}, {E::TIPOPARAMETRO, 4}, {E::EMPCNPJ, RemoveMascara(cnpj)},
                    {E::USUCODIGO, pUsuCodigo}});
            if (!emp->Locate(EC::EMPCNPJ, RemoveMascara(cnpj)))
                throw Pulada(
                    QStringLiteral("Não foi encontrada nenhuma empresa com o CNPJ \"") + cnpj + QLatin1Char('"'));
        }
        const int codigo = achaFuncionario(cpf, rg);
        // When nobody was found the set is opened for code -5, and the emptiness test below skips
        // the row, so both cases take one path. Opening it here also has to come before the loops
        // over clinicos and complementares.
        Reabre(funcionario,
            {{F::FUNCODIGO, codigo > 0 ? codigo : -5}, {F::FEADATA, QDateTime(qv::sys::Clock::today(), QTime())}});
        if (funcionario->IsEmpty())
            throw Pulada(QStringLiteral("Funcionário da linha ") + linha + QStringLiteral(" não encontrado"));
        if (funcionario.EMPCODIGO()->AsInteger() == kEmpresaImportacao)
            throw Pulada(
                QStringLiteral("Funcionário da linha ") + linha + QStringLiteral(" encontrado na empresa IMPORTAÇÃO"));

        // Upper-casing first lets one replacement catch both " e " and " E ": "Audiometria e
        // Hemograma" becomes "AUDIOMETRIA,HEMOGRAMA" and gives two items.
        QString lista = exames.toUpper();
        lista.replace(QStringLiteral(" E "), QStringLiteral(","));
        const QStringList itens = lista.split(QLatin1Char(','));
        const int tipoExame = codigoTipoExame(NomeProprio(tipo));
        // The first letter decides: "Inapto" gives 1 and "Apto" gives 2.
        const int codigoResultado = resultadoExame.startsWith(QLatin1Char('I')) ? 1 : 2;
        const QString observacao = p.LerCelula(QStringLiteral("Observação"), n);
        for (const QString& item : itens) {
            QDateTime data = p.LerData(QStringLiteral("Data"), n);
            // A date that cannot be read is an Error and not a Pulada, so it ends the import
            // instead of skipping the row. The message quotes the cell as typed.
            if (!data.isValid())
                throw qv::sys::Error(QStringLiteral("'%1' não é uma data válida").arg(textoData));
            // An invalid QTime makes Qt use midnight, so the stored exam carries no time of day.
            data = QDateTime(data.date(), QTime());
            // An unknown exam costs only itself: it is logged and the row's next item goes on.
            if (!catalogo->Locate(X::EXANOMECOMERCIAL, item.trimmed(), qv::data::loCaseInsensitive)) {
                log.Adiciona(QStringLiteral("Exame ") + item + QStringLiteral(" da Linha ") + linha
                    + QStringLiteral(" não localizado."));
                continue;
            }
            const int exacodigo = catalogo.EXACODIGO()->AsInteger();
            QString nomeItem = item;
            // The list is in upper case by now, so replacing this letter makes "CLÍNICO" and
            // "CLINICO" lead to the same branch.
            nomeItem.replace(QChar(0x00CD), QLatin1Char('I')); // Í
            if (nomeItem == QLatin1String("CLINICO")) {
                // The date alone decides here, whatever the type or result, so an employee gets no
                // second clinical exam for the same day from the sheet. The item is passed over
                // without a log line.
                bool existe = false;
                for (clinicos->First(); !clinicos->Eof(); clinicos->Next())
                    if (clinicos.FEADATA()->AsDateTime().date() == data.date()) {
                        existe = true;
                        break;
                    }
                if (existe)
                    continue;
                // None of the employee's own fields change; the record is edited because the new
                // exam is sent with it, by the Post and Aplica at the end of the loop.
                funcionario->Edit();
                clinicos->Append();
                clinicos.FEACODIGO()->SetAsInteger(0);
                clinicos.FEATIPOEXAME()->SetAsInteger(tipoExame);
                clinicos.FEADATA()->SetAsDateTime(data);
                clinicos.FEADATAREALIZADO()->SetAsDateTime(data);
                clinicos.PROCODIGO()->SetAsInteger(kProfissionalImportacao);
                clinicos.FEARESULTADO()->SetAsInteger(codigoResultado);
                define(clinicos.FEAANAMNESE(), observacao);
                clinicos->Post();
            } else {
                // Here the exam's code counts as well as the date: two different exams of one day
                // are both added, while the same exam on the same day is passed over.
                bool existe = false;
                for (complementares->First(); !complementares->Eof(); complementares->Next())
                    if (complementares.FEADTENCAMINHADO()->AsDateTime().date() == data.date()
                        && complementares.EXACODIGO()->AsInteger() == exacodigo) {
                        existe = true;
                        break;
                    }
                if (existe)
                    continue;
                funcionario->Edit();
                complementares->Append();
                complementares.FEACODIGO()->SetAsInteger(0);
                complementares.FEATIPOEXAME()->SetAsInteger(tipoExame);
                complementares.EXACODIGO()->SetAsInteger(exacodigo);
                complementares.FEADTENCAMINHADO()->SetAsDateTime(data);
                complementares.FEADTREALIZADO()->SetAsDateTime(data);
                complementares.PROCODIGO()->SetAsInteger(kProfissionalImportacao);
                complementares.FEARESULTADO()->SetAsInteger(codigoResultado);
                complementares.FEAREALIZADO()->SetAsInteger(1);
                define(complementares.FEAOBSERVACAO(), observacao);
                complementares->Post();
            }
            // Sends the exams one at a time, so when a later item fails the earlier ones of the
            // row are already on the server.
            funcionario->Post();
            Aplica(funcionario);
        }
    } catch (const Pulada& pulada) {
        // Pulada is thrown only before the first exam is added, so a skipped row leaves nothing
        // half done.
        log.Adiciona(pulada.texto);
    }
}

bool importa(int pUsuCodigo, int pCliCodigo, int pNucCodigo, const QString& pCaminhoPlanilha, QString& pRetorno,
    QString& pCaminhoLog, const Acompanhamento& acompanhamento)
{
    using X = cadastroExame::cdsExame::Param;
    // Stands outside the try, so an error raised by its constructor reaches the caller as an
    // exception and not as a false result.
    ExecucaoImportacao execucao(pCaminhoPlanilha);
    LogImportacao log;
    bool resultado = true;
    const auto funcionario = Clinico<clinicoExame::cdsFuncionario>();
    const auto clinicos = Clinico<clinicoExame::cdsExaClinico>();
    const auto complementares = Clinico<clinicoExame::cdsExaComplementar>();
    try {
        PlanilhaImportacao p;
        p.Carrega(pCaminhoPlanilha);
        p.MapeiaCabecalho(colunasExame(), ModoCabecalho::AparadoMaiusculas);
        // One of the two identifying columns is enough. The four tested below are each required,
        // since a row with their cell empty is skipped.
        if (!p.Tem(QStringLiteral("CPF")) && !p.Tem(QStringLiteral("RG")))
            throw qv::sys::Error(QStringLiteral("Campo RG ou CPF deve estar na planilha."));
        if (!p.Tem(QStringLiteral("Tipo de Exame")))
            throw qv::sys::Error(QStringLiteral("Campo \"Tipo de Exame\" deve estar a planilha."));
        if (!p.Tem(QStringLiteral("Exames Realizados")))
            throw qv::sys::Error(QStringLiteral("Campo \"Exames Realizados\" deve estar na planilha."));
        if (!p.Tem(QStringLiteral("Data")))
            throw qv::sys::Error(QStringLiteral("Campo Data deve estar na planilha."));
        if (!p.Tem(QStringLiteral("Resultado")))
            throw qv::sys::Error(QStringLiteral("Campo Resultado deve estar na planilha."));

        // Loaded once for the whole run; the rows just search it with Locate.
        const cadastroExame::cdsExame catalogo(dmArqCadastroGeral->cdsExame);
        Reabre(catalogo,
            {{X::CLICODIGO, pCliCodigo}, {X::NUCCODIGO, pNucCodigo}, {X::TIPOPARAMETRO, 2},
                {X::EXANOMECOMERCIAL, QString()}});

        // A row's error ends the import (the caller's text or the log has it).
        const ConjuntosExame conjuntos{funcionario, clinicos, complementares, catalogo};
        LacoImportacao laco(p, &log, acompanhamento);
        // Lets an Error from a row leave Executa for the catch blocks below, which cancel the open
        // records and decide where the text goes.
        laco.CapturaErros = false;
        laco.Linha = [&](int n) { importaLinhaExame(p, n, conjuntos, log, pUsuCodigo, pNucCodigo); };
        laco.TextoProgresso = [](int n) { return QStringLiteral("Importando exames da linha %1").arg(n); };
        // A cancel is no exception: it goes on to the saving of the log below, so rows skipped
        // before it are still reported.
        if (!laco.Executa()) {
            pRetorno = TextoCancelamento();
            resultado = false;
        }
    } catch (const qv::sys::Error& e) {
        if (e.isAbort())
            throw;
        // The exam sets are cancelled before the employee's, through which they are saved.
        for (TClientDataSet* ds : {clinicos.get(), complementares.get(), funcionario.get()})
            if (ds->Active() && ds->State() != qv::data::DataSetState::Browse)
                ds->Cancel();
        resultado = false;
        log.Adiciona(e.message());
        // Up to five lines go back in pRetorno, and emptying the log keeps the file from being
        // written. Four skipped rows and this error make five lines and stay in pRetorno; a fifth
        // skipped row would send everything to the file and leave pRetorno empty.
        if (log.Linhas().size() <= 5) {
            pRetorno = log.Texto();
            log.Limpa();
        } else {
            pRetorno.clear();
        }
    } catch (const std::exception& e) {
        resultado = false;
        log.Adiciona(QString::fromUtf8(e.what()));
        if (log.Linhas().size() <= 5) {
            pRetorno = log.Texto();
            log.Limpa();
        }
    }
    // A run that ended well gets here too when rows were skipped, so pCaminhoLog can be set
    // together with a true result. When the log is empty pCaminhoLog is left as the caller passed
    // it.
    if (!log.Vazio()) {
        const QString caminho = QDir(PastaTemporaria()).filePath(QStringLiteral("LogImportaExame.txt"));
        log.Salva(caminho);
        pCaminhoLog = caminho;
    }
    return resultado;
}

} // namespace

} // namespace qv::registry::importacao::importacaoexame

namespace exame {

// The global namespace has another class of this name, for the employee import; the namespace
// exame keeps the two apart.
int TImportacaoFuncionario::CodigoTipoExame(const QString& texto)
{
    return qv::registry::importacao::importacaoexame::codigoTipoExame(texto);
}

QStringList TImportacaoFuncionario::Colunas()
{
    return qv::registry::importacao::importacaoexame::colunasExame();
}

bool TImportacaoFuncionario::ImportarPlanilha(int pUsuCodigo, int pCliCodigo, int pNucCodigo, int /*pEmpCodigo*/,
    const QString& pCaminhoPlanilha, QString& pRetorno, QString& pCaminhoLog,
    const qv::registry::importacao::Acompanhamento& acompanhamento)
{
    // These codes are plain ints, so the compiler would not notice two of them swapped: the order
    // must stay pUsuCodigo, pCliCodigo, pNucCodigo.
    return qv::registry::importacao::importacaoexame::importa(
        pUsuCodigo, pCliCodigo, pNucCodigo, pCaminhoPlanilha, pRetorno, pCaminhoLog, acompanhamento);
}

} // namespace exame
