// TsmComercial: the promotion of a pre-client to client companies
// (PromoverPreCliente) and its deletion (ExcluirPreCliente).
//
// Promotion makes one client company (EMPRESA) per núcleo chosen, from the
// pre-client's names, document, type, telephone, the three addresses, activity,
// risk degree and CNAE, and writes the company's code back into the pre-client.
// The whole run is refused, naming each fault, when a núcleo is not one of the
// session user's, when the CNPJ already has a company in a chosen núcleo (named),
// when the pre-client has no valid CNPJ or CPF or no company type; nothing is
// created then. With pEncerrarOrcamentoSucesso its open quotes are closed with
// success. A pre-client with quotes is not deleted; otherwise its contacts go
// with it.
#include "server/appserver/appserver.h"
#include "server/appserver/sequence.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

#include <QSet>
#include <QStringList>

namespace qv::appserver {

// Named apart: the server is built in unity batches with the other groups' files.
namespace precliente {

// Bounds of one call.
constexpr int kMaxNucleosPromocao = 200;

// Keeps the digits and drops the rest, so a punctuated 11.222.333/0001-81 becomes 11222333000181;
// text without a digit gives an empty string.
QString apenasDigitos(const QString& s)
{
    QString d;
    for (const QChar ch : s)
        if (ch.isDigit())
            d += ch;
    return d;
}

// The check digits of a CNPJ (14) or CPF (11): each weighted sum modulo 11.
bool documentoValido(const QString& documento)
{
    // The text must already be bare digits: any point, slash or blank makes d differ from
    // documento and the document is refused. The size test comes before d.at(0) is read, so an
    // empty document is refused here too.
    const QString d = apenasDigitos(documento);
    if (d != documento || (d.size() != 14 && d.size() != 11))
        return false;
    if (d.count(d.at(0)) == d.size())
        return false; // 000..., 111... pass the sums and are no document
    // Sums the first n digits by weight; a remainder of 0 or 1 gives digit 0, else 11 minus the
    // remainder. For CPF 12345678909 the first sum is 210, remainder 1, digit 0; the second is
    // 255, remainder 2, digit 9.
    auto digito = [&](int n, const QVector<int>& pesos) {
        int soma = 0;
        for (int i = 0; i < n; ++i)
            soma += d.at(i).digitValue() * pesos.at(i);
        const int r = soma % 11;
        return r < 2 ? 0 : 11 - r;
    };
    // The second weight list is one longer than the first, because the second sum takes in the
    // first check digit.
    if (d.size() == 11) {
        const QVector<int> p1{10, 9, 8, 7, 6, 5, 4, 3, 2};
        const QVector<int> p2{11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
        return digito(9, p1) == d.at(9).digitValue() && digito(10, p2) == d.at(10).digitValue();
    }
    // For CNPJ 11222333000181 the sums are 102, remainder 3, digit 8, and 120, remainder 10, digit
    // 1.
    const QVector<int> p1{5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    const QVector<int> p2{6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    return digito(12, p1) == d.at(12).digitValue() && digito(13, p2) == d.at(13).digitValue();
}

// Blanks around the number are accepted; empty text, trailing letters or a value beyond int throw
// MethodError. That ends the call by exception, unlike the refusals that return false with a text
// in pRetorno. The message quotes at most 20 characters of the input.
int inteiro(const QString& texto, const QString& nome)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    if (!ok)
        throw MethodError(QStringLiteral("%1 inválido: %2").arg(nome, texto.left(20)));
    return v;
}

// The pre-client's row by column name; empty when it is not of that núcleo.
QVariantMap preCliente(Database& d, int codigo, int nucleo)
{
    const auto linhas
        = d.query(QStringLiteral("SELECT * FROM COMCLIENTE WHERE CEPCODIGO = ? AND NUCCODIGO = ?"), {codigo, nucleo});
    QVariantMap m;
    if (linhas.isEmpty())
        return m;
    // SELECT * gives values by position, so the names are read in cid order, the table's own
    // column order, and paired by index. The map's keys are spelled as the table declares them and
    // looked up with case, so p.value with another spelling finds nothing and gives an invalid
    // QVariant, not an error.
    const auto colunas = d.query(QStringLiteral("SELECT name FROM pragma_table_info('COMCLIENTE') ORDER BY cid"));
    for (int i = 0; i < colunas.size() && i < linhas[0].size(); ++i)
        m.insert(colunas[i].value(0).toString(), linhas[0].value(i));
    return m;
}

// The columns of EMPRESA (its extensions vary with the subsystems built).
QSet<QString> colunasEmpresa(Database& d)
{
    // Names are put in upper case because PromoverPreCliente looks them up with upper-case
    // literals.
    QSet<QString> s;
    for (const auto& l : d.query(QStringLiteral("SELECT name FROM pragma_table_info('EMPRESA')")))
        s.insert(l.value(0).toString().toUpper());
    return s;
}

// Works in two phases: first it only reads, gathering faults in faltas, then it writes in one
// transaction. Checks belong before the faltas test and writes after it, or a refused run would
// leave something behind. Text that is no number throws at once instead of joining the list.
bool PromoverPreCliente(MethodCall& c, const QString& pNucleos, const QString& pCNPJ, const QString& pCliente,
    const QString& pNucleoCliente, bool pEncerrarOrcamentoSucesso, QString& pRetorno)
{
    const int codigo = inteiro(pCliente, QStringLiteral("Pré-Cliente"));
    const int nucleoCliente = inteiro(pNucleoCliente, QStringLiteral("Núcleo do Pré-Cliente"));
    // The pre-client's núcleo is checked before its row is read, so the not-found answer below is
    // given only for a núcleo that passed this check.
    exigeNucleoDaSessao(c, nucleoCliente);
    Database& d = c.server.db();
    const QVariantMap p = preCliente(d, codigo, nucleoCliente);
    if (p.isEmpty()) {
        pRetorno = QStringLiteral("Pré-Cliente %1 não encontrado.").arg(codigo);
        return false;
    }
    // The stored document is only trimmed while pCNPJ is reduced to its digits, so the caller may
    // send punctuation but the pre-client's row must hold bare digits to match. The stored value
    // is the one copied into the companies.
    const QString cnpj = p.value(QStringLiteral("CEPCNPJ")).toString().trimmed();
    const QString razao = p.value(QStringLiteral("CEPRAZAOSOCIAL")).toString();
    QStringList faltas;
    if (apenasDigitos(pCNPJ) != cnpj)
        faltas << QStringLiteral("O CNPJ informado não é o do Pré-Cliente.");
    if (!documentoValido(cnpj))
        faltas << QStringLiteral("O Pré-Cliente não tem CNPJ / CPF válido.");
    // A null type converts to 0 and so falls outside 1 to 4.
    const int tipo = p.value(QStringLiteral("CEPTPEEMPRESA")).toInt();
    if (tipo < 1 || tipo > 4)
        faltas << QStringLiteral("O Pré-Cliente não tem o Tipo de Empresa definido.");

    // The núcleos, each once, in the order given.
    const QStringList partes = pNucleos.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // The limit counts the entries as sent, before repeats are dropped, so 201 entries are refused
    // even when they name the same núcleo.
    if (partes.size() > kMaxNucleosPromocao)
        throw MethodError(QStringLiteral("Núcleos demais: no máximo %1.").arg(kMaxNucleosPromocao));
    // Text such as 3,1,,3 gives 3 and 1: empty parts are skipped and repeats are dropped. Without
    // that, a repeated núcleo would get two companies, since the duplicate check below runs before
    // the first insert.
    QList<int> nucleos;
    for (const QString& s : partes) {
        const int n = inteiro(s, QStringLiteral("Núcleo"));
        if (!nucleos.contains(n))
            nucleos << n;
    }
    if (nucleos.isEmpty())
        faltas << QStringLiteral("É necessário informar ao menos um Núcleo.");
    for (const int n : nucleos) {
        QString sql = QStringLiteral("SELECT n.NUCFANTASIA FROM NUCLEO n WHERE n.NUCCODIGO = ?");
        QVariantList v{n};
        // A support session may promote into any existing núcleo. Other users need the núcleo to
        // belong to their customer and to be linked to them in USUNUCLEO; a failed condition reads
        // the same as a missing núcleo.
        if (!c.session->support) {
            sql += QStringLiteral(" AND n.CLICODIGO = ? AND EXISTS (SELECT 1 FROM USUNUCLEO un "
                                  "WHERE un.NUCCODIGO = n.NUCCODIGO AND un.USUCODIGO = ?)");
            v << c.session->customer << c.session->userCode;
        }
        const auto nome = d.query(sql, v);
        if (nome.isEmpty()) {
            faltas << QStringLiteral("Núcleo %1 não encontrado.").arg(n);
            continue;
        }
        // The match is on the exact text of EMPCNPJ and does not look at EMPATIVA, so an inactive
        // company also stops the promotion.
        const auto empresas = d.query(QStringLiteral("SELECT EMPCODIGO, EMPRAZAOSOCIAL FROM EMPRESA "
                                                     "WHERE NUCCODIGO = ? AND EMPCNPJ = ? ORDER BY EMPCODIGO"),
            {n, cnpj});
        // One fault for each company found. The three texts read from the database go in by a
        // single arg call, so a percent sign followed by a digit in a name is not taken for a
        // further place.
        for (const auto& e : empresas)
            faltas << QStringLiteral("O CNPJ %1 já está cadastrado no núcleo %2 (%3): empresa %4 - %5.")
                          .arg(cnpj)
                          .arg(n)
                          .arg(nome[0].value(0).toString(), e.value(0).toString(), e.value(1).toString());
    }
    // The faults go back together, one to a line, so the user can correct them in one go.
    if (!faltas.isEmpty()) {
        pRetorno = faltas.join(QLatin1Char('\n'));
        return false;
    }

    const QSet<QString> colunas = colunasEmpresa(d);
    // CNAE codes belong to a customer, so the description is searched through the customer of the
    // pre-client's núcleo. It is read once and used for each company created.
    const QVariant descricaoCNAE = d.scalar(QStringLiteral("SELECT cn.CNADESCRICAO FROM CNAE cn JOIN NUCLEO n "
                                                           "ON n.CLICODIGO = cn.CLICODIGO WHERE cn.CNACODIGO = ? "
                                                           "AND n.NUCCODIGO = ?"),
        {p.value(QStringLiteral("CEPCNAECODIGO")), nucleoCliente});
    // Company column <- pre-client column.
    static const std::pair<const char*, const char*> kCopia[] = {{"EMPRAZAOSOCIAL", "CEPRAZAOSOCIAL"},
        {"EMPFANTASIA", "CEPFANTASIA"}, {"EMPINSCESTADUAL", "CEPINSCESTADUAL"},
        {"EMPINSCMUNICIPAL", "CEPINSCMUNICIPAL"}, {"EMPRESPJURIDICO", "CEPREPRESENTANTEJURIDICO"},
        {"EMPCARGORESPJURIDICO", "CEPREPRESENTANTECARGO"}, {"EMPSITE", "CEPSITE"}, {"EMPTIPOFONE", "CEPTIPOTELEFONE"},
        {"EMPDDD", "CEPDDD"}, {"EMPTELEFONE", "CEPTELEFONE"}, {"EMPENDCEPLOC", "CEPCEP"},
        {"EMPENDTIPOLOC", "CEPTIPOENDERECO"}, {"EMPENDLOC", "CEPENDERECO"}, {"EMPENDNUMEROLOC", "CEPENDERECONUMERO"},
        {"EMPENDCOMPLOC", "CEPCOMPLEMENTO"}, {"EMPENDBAIRROLOC", "CEPBAIRRO"}, {"EMPENDCIDADELOC", "CEPCIDADE"},
        {"EMPENDESTADOLOC", "CEPESTADO"}, {"EMPENDCEPCOR", "CEPCEPCOR"}, {"EMPENDTIPOCOR", "CEPTIPOENDERECOCOR"},
        {"EMPENDCOR", "CEPENDERECOCOR"}, {"EMPENDNUMEROCOR", "CEPENDERECONUMEROCOR"},
        {"EMPENDCOMPCOR", "CEPCOMPLEMENTOCOR"}, {"EMPENDBAIRROCOR", "CEPBAIRROCOR"},
        {"EMPENDCIDADECOR", "CEPCIDADECOR"}, {"EMPENDESTADOCOR", "CEPESTADORCOR"}, {"EMPENDCEPCOB", "CEPCEPCOB"},
        {"EMPENDTIPOCOB", "CEPTIPOENDERECOCOB"}, {"EMPENDCOB", "CEPENDERECOCOB"},
        {"EMPENDNUMEROCOB", "CEPENDERECONUMEROCOB"}, {"EMPENDCOMPCOB", "CEPCOMPLEMENTOCOB"},
        {"EMPENDBAIRROCOB", "CEPBAIRROCOB"}, {"EMPENDCIDADECOB", "CEPCIDADECOB"},
        {"EMPRAMOATIVIDADE", "CEPRAMOATIVIDADE"}, {"EMPGRAURISCO", "CEPGRAURISCO"}, {"CNACODIGO", "CEPCNAECODIGO"},
        {"EMPOBSERVACAO", "CEPOBSERVACAO"}};

    // Inserts, the link back to the pre-client and the closing of quotes share this transaction
    // and take effect together at the commit.
    Transaction tx(d);
    QStringList criadas;
    QVariant primeira;
    for (const int n : nucleos) {
        const qint64 empresa = nextKey(d, QStringLiteral("EMPRESA"), QStringLiteral("EMPCODIGO"));
        // nomes and valores run in parallel: the INSERT binds by position, so whatever is added to
        // one must be added to the other in the same step. These five columns are written without
        // consulting colunas, so EMPRESA must have them.
        QStringList nomes{QStringLiteral("EMPCODIGO"), QStringLiteral("NUCCODIGO"), QStringLiteral("TPEEMPRESA"),
            QStringLiteral("EMPCNPJ"), QStringLiteral("EMPATIVA")};
        QVariantList valores{empresa, n, tipo, cnpj, 1};
        for (const auto& [destino, origem] : kCopia) {
            const QString col = QLatin1String(destino);
            // A column this database lacks is left out, which lets one list serve installations
            // with different extensions. It also means that a misspelt EMPRESA name in kCopia
            // would be skipped without any error.
            if (!colunas.contains(col))
                continue;
            QVariant v = p.value(QLatin1String(origem));
            // The state of the billing address is wider in the pre-client.
            if (col == QLatin1String("EMPENDESTADOCOB"))
                v = v.isNull() ? v : QVariant(v.toString().left(2));
            nomes << col;
            valores << v;
        }
        // The registry's defaults of a new client company.
        const std::pair<const char*, QVariant> kPadroes[] = {{"CNADESCRICAO", descricaoCNAE}, {"EMPMEDICINA", 1},
            {"EMPSEGURANCA", 1}, {"EMPADMINTERNA", 1}, {"EMPMEDICO", 1}, {"EMPASORISINEXISTENTE", 0}};
        // These columns must not repeat one from kCopia or the five fixed ones, or the INSERT
        // would name a column twice.
        for (const auto& [col, v] : kPadroes)
            if (colunas.contains(QLatin1String(col))) {
                nomes << QLatin1String(col);
                valores << v;
            }
        QStringList marcas;
        for (qsizetype i = 0; i < nomes.size(); ++i)
            marcas << QStringLiteral("?");
        // Only column names from the lists above enter the SQL text; the values are bound, one
        // question mark for each name.
        d.exec(QStringLiteral("INSERT INTO EMPRESA (%1) VALUES (%2)")
                   .arg(nomes.join(QLatin1Char(',')), marcas.join(QLatin1Char(','))),
            valores);
        // The pre-client holds a single company code: the one made in its own núcleo if chosen,
        // else the first created. With núcleos 3, 1, 2 and the pre-client in 1, the company of 3
        // is taken first, that of 1 replaces it and that of 2 changes nothing.
        if (!primeira.isValid() || n == nucleoCliente)
            primeira = empresa;
        criadas << QStringLiteral("%1 (núcleo %2)").arg(empresa).arg(n);
    }
    d.exec(QStringLiteral("UPDATE COMCLIENTE SET EMPCODIGO = ? WHERE CEPCODIGO = ? AND NUCCODIGO = ?"),
        {primeira, codigo, nucleoCliente});
    int encerrados = 0;
    if (pEncerrarOrcamentoSucesso) {
        const QVariantList chave{codigo, nucleoCliente};
        // Counted before the UPDATE, with the same condition, because afterwards the rows have a
        // closing date and would no longer match.
        encerrados = d.scalar(QStringLiteral("SELECT COUNT(*) FROM COMORCAMENTO WHERE CEPCODIGO = ? AND NUCCODIGO = ? "
                                             "AND CDODATAFINALIZACAO IS NULL"),
                          chave)
                         .toInt();
        d.exec(QStringLiteral("UPDATE COMORCAMENTO SET CDODATAFINALIZACAO = ?, CDOPCFECHAMENTO = 100 "
                              "WHERE CEPCODIGO = ? AND NUCCODIGO = ? AND CDODATAFINALIZACAO IS NULL"),
            {c.server.now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), codigo, nucleoCliente});
    }
    tx.commit();
    pRetorno
        = QStringLiteral("Pré-Cliente %1 promovido: empresa(s) %2.").arg(razao, criadas.join(QStringLiteral(", ")));
    if (encerrados > 0)
        pRetorno += QStringLiteral(" %1 orçamento(s) encerrado(s) com sucesso.").arg(encerrados);
    return true;
}

// The refusals return false with the reason in pRetorno, before any row is touched.
bool ExcluirPreCliente(MethodCall& c, int pCepCodigo, int pNucCodigo, QString& pRetorno)
{
    exigeNucleoDaSessao(c, pNucCodigo);
    Database& d = c.server.db();
    const QVariantList chave{pCepCodigo, pNucCodigo};
    if (d.scalar(QStringLiteral("SELECT COUNT(*) FROM COMCLIENTE WHERE CEPCODIGO = ? AND NUCCODIGO = ?"), chave)
            .toLongLong()
        == 0) {
        pRetorno = QStringLiteral("Pré-Cliente %1 não encontrado.").arg(pCepCodigo);
        return false;
    }
    // Rows with the same CDONUMERO and CDOANO count as one quote, so three rows of quote 7/24 are
    // reported as 1.
    const qint64 orcamentos = d.scalar(QStringLiteral("SELECT COUNT(DISTINCT CDONUMERO || '/' || CDOANO) FROM "
                                                      "COMORCAMENTO WHERE CEPCODIGO = ? AND NUCCODIGO = ?"),
                                   chave)
                                  .toLongLong();
    if (orcamentos > 0) {
        pRetorno = QStringLiteral("o Pré-Cliente tem %1 orçamento(s) e não pode ser excluído.").arg(orcamentos);
        return false;
    }
    // The contacts are deleted before the pre-client they belong to, and one commit covers both,
    // so no contacts are left without their pre-client.
    Transaction tx(d);
    d.exec(QStringLiteral("DELETE FROM COMEMPCONTATO WHERE CEPCODIGO = ?"), {pCepCodigo});
    d.exec(QStringLiteral("DELETE FROM COMCLIENTE WHERE CEPCODIGO = ? AND NUCCODIGO = ?"), chave);
    tx.commit();
    pRetorno = QStringLiteral("Pré-Cliente %1 excluído.").arg(pCepCodigo);
    return true;
}

} // namespace precliente

// Both methods write, so neither is registered with DbAccess::ReadsOnly. The alias S keeps the
// method descriptions apart from the functions of the same names brought in by the using
// directive.
void registerPreClienteMethods(MethodRegistry& r)
{
    namespace S = metodos::TsmComercial;
    using namespace precliente;
    implement<S::PromoverPreCliente>(r, PromoverPreCliente);
    implement<S::ExcluirPreCliente>(r, ExcluirPreCliente);
}

} // namespace qv::appserver
