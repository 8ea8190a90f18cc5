// The risk-analysis methods: whether a function, GHE, sector or analysis may be
// deleted (TsmAnaliseRisco.PermitirExcluirRegistroAR), the set-up of a
// company's analysis from its registry data (TsmPrincipal.ConfEmpresa), the
// copy of a GHE with its details into a sector (TsmPrincipal.CopiaGHEMestre), the
// functions' head counts from the job history (TsmPrincipal.AtualizaFcoFun); the
// rule of a service order's link to an analysis. A session reaches only its
// customer's companies; values are always bound.
#include "server/appserver/appserver.h"
#include "server/appserver/providers.h"
#include "server/appserver/sequence.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

#include <QDateTime>

namespace qv::appserver {

namespace {

// A company of the session's customer; none (0) never is.
bool empresaAnalisavel(MethodCall& c, int empresa)
{
    return empresa > 0 && empresaDoClienteDaSessao(c, empresa);
}

// One level of the analysis tree a row may be deleted from: how its company is
// found, what keeps it (each query counts, the code bound to every "?"), and the
// words of the refusal.
struct NivelExclusaoAR {
    const char* empresa;
    const char* ativa; // an active analysis is kept; nullptr: no such check
    const char* historico;
    const char* nome;
};

const NivelExclusaoAR kNiveisExclusaoAR[] = {
    {"SELECT a.EMPCODIGO FROM GHEFUNCAO f JOIN GHE g ON g.GHECODIGO = f.GHECODIGO JOIN SETOR s ON s.SETCODIGO = "
     "g.SETCODIGO JOIN ANALISERISCO a ON a.ANACODIGO = s.ANACODIGO WHERE f.FCOCODIGO = ?",
        nullptr, "SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA WHERE FCOCODIGO = ?", "esta função"},
    {"SELECT a.EMPCODIGO FROM GHE g JOIN SETOR s ON s.SETCODIGO = g.SETCODIGO JOIN ANALISERISCO a ON a.ANACODIGO = "
     "s.ANACODIGO WHERE g.GHECODIGO = ?",
        nullptr,
        "SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA WHERE GHECODIGO = ? OR FCOCODIGO IN (SELECT f.FCOCODIGO FROM "
        "GHEFUNCAO f WHERE f.GHECODIGO = ?)",
        "este GHE"},
    {"SELECT a.EMPCODIGO FROM SETOR s JOIN ANALISERISCO a ON a.ANACODIGO = s.ANACODIGO WHERE s.SETCODIGO = ?", nullptr,
        "SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA WHERE SETCODIGO = ?", "este setor"},
    {"SELECT EMPCODIGO FROM ANALISERISCO WHERE ANACODIGO = ?",
        "SELECT COALESCE(ANAATIVA, 0) FROM ANALISERISCO WHERE ANACODIGO = ?",
        "SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA WHERE ANACODIGO = ?", "esta Análise de Risco"},
};

// A count (or flag) of one query, the code bound to each of its marks.
qint64 valorPorCodigoAR(Database& d, const char* sql, int codigo)
{
    const QString texto = QString::fromUtf8(sql);
    return d.scalar(texto, QVariantList(texto.count(QLatin1Char('?')), codigo)).toLongLong();
}

bool PermitirExcluirRegistroAR(
    MethodCall& c, int pFcoCodigo, int pGHECodigo, int pSetCodigo, int pAnaCodigo, QString& pRetorno)
{
    exigeSessaoAutenticada(c);
    Database& d = c.server.db();
    // The first code given is the one tested: function, GHE, sector, analysis.
    const int codigos[] = {pFcoCodigo, pGHECodigo, pSetCodigo, pAnaCodigo};
    for (int i = 0; i < 4; ++i) {
        const int codigo = codigos[i];
        if (codigo <= 0)
            continue;
        const NivelExclusaoAR& n = kNiveisExclusaoAR[i];
        if (!empresaAnalisavel(c, int(valorPorCodigoAR(d, n.empresa, codigo)))) {
            pRetorno = QStringLiteral("Registro não encontrado.");
            return false;
        }
        if (n.ativa && valorPorCodigoAR(d, n.ativa, codigo) > 0) {
            pRetorno = QStringLiteral("Análise de Risco ativa. Exclusão não permitida!");
            return false;
        }
        // Job history (active or closed) that points at the row keeps it.
        if (valorPorCodigoAR(d, n.historico, codigo) > 0) {
            pRetorno = QStringLiteral("Existem funcionários com histórico profissional vinculado a %1. "
                                      "Exclusão não permitida!")
                           .arg(QString::fromUtf8(n.nome));
            return false;
        }
        return true;
    }
    pRetorno = QStringLiteral("Nenhum registro informado.");
    return false;
}

bool ConfEmpresa(MethodCall& c, int pEmpCodigo, bool pNovaAnalise, bool pGerarSetor, const QString& pCNPJPosto,
    int pPostoLocalAmbiente, const QString& pPostoCodLotacao, const QString& pAssina, int& pAnaCodigo,
    QString& pRetorno)
{
    Q_UNUSED(pPostoLocalAmbiente);
    Q_UNUSED(pPostoCodLotacao);
    exigeSessaoAutenticada(c);
    Database& d = c.server.db();
    if (!empresaAnalisavel(c, pEmpCodigo)) {
        pRetorno = QStringLiteral("Empresa não encontrada.");
        return false;
    }
    if (!pNovaAnalise
        && d.scalar(
                QStringLiteral("SELECT COUNT(*) FROM ANALISERISCO WHERE EMPCODIGO = ? AND COALESCE(ANAATIVA, 0) > 0"),
                {pEmpCodigo})
                .toLongLong()
            > 0) {
        pRetorno = QStringLiteral("A empresa já possui Análise de Risco ativa.");
        return false;
    }
    QString cnpj;
    for (const QChar ch : pCNPJPosto)
        if (ch.isDigit())
            cnpj += ch;
    const QVector<QVariantList> postos = d.query(
        QStringLiteral("SELECT POSCODIGO, POSNOME FROM POSTOTRABALHO WHERE EMPCODIGO = ? AND (? = '' OR POSCNPJ = ?) "
                       "ORDER BY POSCODIGO"),
        {pEmpCodigo, cnpj, cnpj});
    if (postos.isEmpty()) {
        pRetorno = cnpj.isEmpty() ? QStringLiteral("Empresa sem postos de trabalho cadastrados.")
                                  : QStringLiteral("Posto de trabalho do CNPJ %1 não encontrado.").arg(cnpj);
        return false;
    }
    const QVector<QVariantList> empresa = d.query(
        QStringLiteral("SELECT NUCCODIGO, EMPRAZAOSOCIAL, EMPENDCEPLOC, EMPENDTIPOLOC, EMPENDLOC, EMPENDNUMEROLOC, "
                       "EMPENDCOMPLOC, EMPENDBAIRROLOC, EMPENDCIDADELOC, EMPENDESTADOLOC, EMPGRAURISCO, CNACODIGO, "
                       "EMPTIPOFONE, EMPDDD, EMPTELEFONE FROM EMPRESA WHERE EMPCODIGO = ?"),
        {pEmpCodigo});
    const QVariantList& e = empresa.first();
    const QDate hoje = c.server.now().date();
    const QString realizacao = hoje.toString(Qt::ISODate) + QStringLiteral("T00:00:00");
    const QString validade = hoje.addYears(1).toString(Qt::ISODate) + QStringLiteral("T00:00:00");
    const QString assina = pAssina.left(23);
    Transaction tx(d);
    const qint64 analise = nextKey(d, QStringLiteral("ANALISERISCO"), QStringLiteral("ANACODIGO"));
    d.exec(QStringLiteral("INSERT INTO ANALISERISCO (ANACODIGO, EMPCODIGO, NUCCODIGO, POSCODIGO, POSNOME, POSENDERECO, "
                          "ANARAZAOSOCIAL, ANAENDCEP, ANAENDTIPO, ANAENDERECO, ANAENDNUMERO, ANAENDCOMPLEMENTO, "
                          "ANAENDBAIRRO, ANAENDCIDADE, ANAENDESTADO, ANAGRAURISCO, CNACODIGO, ANATIPOFONE, ANADDD, "
                          "ANATELEFONE, ANADATAREALIZACAO, ANADATAVALIDADE, ANAATIVA, ANASTATUS, ANAPPRA, ANALAUDO, "
                          "ANAPCMSO, ASSINA) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                          "1, 1, 1, 1, 1, ?)"),
        {analise, pEmpCodigo, e[0], postos.first()[0], postos.first()[1].toString().left(60), e[1].toString().left(100),
            e[2], e[3], e[4], e[5], e[6], e[7], e[8], e[9], e[10], e[11], e[12], e[13], e[14].toString().left(8),
            realizacao, validade, assina});
    // The registry's list of the company's active analyses.
    d.exec(QStringLiteral("INSERT INTO EMPANALISEATIVA (EMPCODIGO, ANACODIGO, ASSINA) VALUES (?, ?, ?)"),
        {pEmpCodigo, analise, assina});
    if (pGerarSetor) {
        for (const QVariantList& p : postos) {
            const qint64 setor = nextKey(d, QStringLiteral("SETOR"), QStringLiteral("SETCODIGO"));
            d.exec(QStringLiteral("INSERT INTO SETOR (SETCODIGO, ANACODIGO, EMPCODIGO, SETNOME, SETDATALEVANTAMENTO, "
                                  "TECACAOESOCIAL, ASSINA) VALUES (?, ?, ?, ?, ?, 1, ?)"),
                {setor, analise, pEmpCodigo, p[1].toString().left(60), hoje.toString(Qt::ISODate), assina});
        }
    }
    tx.commit();
    pAnaCodigo = int(analise);
    return true;
}

// The rows of `tabela` whose `coluna` is `valor` inserted again with the values
// of `troca` in place of theirs (column names are ours, never a client's);
// `serial` is the key the copy takes anew, empty when the key carries over. The
// old and new keys of each copied row, in order.
QVector<QPair<qint64, qint64>> copiaLinhas(Database& d, const QString& tabela, const QString& coluna,
    const QVariant& valor, const QVariantMap& troca, const QString& serial = {})
{
    QVector<QPair<qint64, qint64>> chaves;
    const QStringList colunas = d.columns(tabela);
    const QString lista = colunas.join(QStringLiteral(", "));
    const QVector<QVariantList> linhas
        = d.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY 1").arg(lista, tabela, coluna), {valor});
    const QString marcas = QStringList(colunas.size(), QStringLiteral("?")).join(QStringLiteral(", "));
    for (const QVariantList& linha : linhas) {
        QVariantList valores = linha;
        qint64 antiga = 0, nova = 0;
        for (int i = 0; i < colunas.size(); ++i) {
            const QString& c = colunas[i];
            for (auto it = troca.cbegin(); it != troca.cend(); ++it)
                if (c.compare(it.key(), Qt::CaseInsensitive) == 0)
                    valores[i] = it.value();
            if (!serial.isEmpty() && c.compare(serial, Qt::CaseInsensitive) == 0) {
                antiga = linha[i].toLongLong();
                nova = nextKey(d, tabela, serial);
                valores[i] = nova;
            }
        }
        d.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabela, lista, marcas), valores);
        chaves.append({antiga, nova});
    }
    return chaves;
}

// The company of a sector (0 when there is none).
int empresaDoSetor(Database& d, int setor)
{
    return d
        .scalar(QStringLiteral("SELECT a.EMPCODIGO FROM SETOR s JOIN ANALISERISCO a ON a.ANACODIGO = s.ANACODIGO "
                               "WHERE s.SETCODIGO = ?"),
            {setor})
        .toInt();
}

int CopiaGHEMestre(MethodCall& c, int GHECODIGOMESTRE, int SETCODIGO, const QString& GHENOME, const QString& ASSINA)
{
    exigeSessaoAutenticada(c);
    Database& d = c.server.db();
    const int setorMestre
        = d.scalar(QStringLiteral("SELECT SETCODIGO FROM GHE WHERE GHECODIGO = ?"), {GHECODIGOMESTRE}).toInt();
    if (GHECODIGOMESTRE <= 0 || !empresaAnalisavel(c, empresaDoSetor(d, setorMestre)))
        throw MethodError(QStringLiteral("GHE a copiar não encontrado."));
    if (SETCODIGO <= 0 || !empresaAnalisavel(c, empresaDoSetor(d, SETCODIGO)))
        throw MethodError(QStringLiteral("Setor não encontrado."));
    const QString nome = GHENOME.trimmed();
    if (nome.isEmpty() || nome.size() > 60)
        throw MethodError(QStringLiteral("Nome de GHE Inválido!"));
    // The name is unique in the sector, ignoring case.
    const QVector<QVariantList> nomes
        = d.query(QStringLiteral("SELECT GHENOME FROM GHE WHERE SETCODIGO = ?"), {SETCODIGO});
    for (const QVariantList& n : nomes)
        if (n.value(0).toString().trimmed().compare(nome, Qt::CaseInsensitive) == 0)
            throw MethodError(QStringLiteral("Já existe GHE com esse Nome nesse setor!"));
    const QString assina = ASSINA.left(23);
    Transaction tx(d);
    const auto ghe = copiaLinhas(d, QStringLiteral("GHE"), QStringLiteral("GHECODIGO"), GHECODIGOMESTRE,
        {{QStringLiteral("SETCODIGO"), SETCODIGO}, {QStringLiteral("GHENOME"), nome},
            {QStringLiteral("ASSINA"), assina}},
        QStringLiteral("GHECODIGO"));
    const qint64 novo = ghe.value(0).second;
    const QVariantMap doNovo{{QStringLiteral("GHECODIGO"), novo}};
    // The details carried in the GHE's row, each with its own key where it has one.
    const struct {
        const char* tabela;
        const char* serial;
    } kDetalhes[] = {{"GHEEPI", "EPINUMERO"}, {"GHECRONOGRAMA", "CROCODIGO"}, {"GHECARACTERISTICA", ""},
        {"GHEFOTO", "FOTCODIGO"}, {"GHEPERICULOSIDADE", ""}, {"GHERISCO", ""}};
    for (const auto& k : kDetalhes)
        copiaLinhas(d, QString::fromLatin1(k.tabela), QStringLiteral("GHECODIGO"), GHECODIGOMESTRE, doNovo,
            QString::fromLatin1(k.serial));
    // The functions move to the new GHE and its sector.
    copiaLinhas(d, QStringLiteral("GHEFUNCAO"), QStringLiteral("GHECODIGO"), GHECODIGOMESTRE,
        {{QStringLiteral("GHECODIGO"), novo}, {QStringLiteral("SETCODIGO"), SETCODIGO}}, QStringLiteral("FCOCODIGO"));
    tx.commit();
    return int(novo);
}

// The head count bands of a function: men and women under 18, 18 to 45, over 45.
enum FaixaEtaria { Menor18, De18a45, Maior45 };

FaixaEtaria faixaEtaria(const QDate& nascimento, const QDate& data)
{
    // Without a birth date the employee is counted among the working ages.
    if (!nascimento.isValid())
        return De18a45;
    int idade = data.year() - nascimento.year();
    if (data.month() < nascimento.month() || (data.month() == nascimento.month() && data.day() < nascimento.day()))
        --idade;
    return idade < 18 ? Menor18 : idade <= 45 ? De18a45 : Maior45;
}

// Recounts the employees of every function of the analysis from the job history
// in force at the analysis date (begun by then and not ended before it, the
// employee not dismissed before it), by sex (FUNSEXO 1 men, 2 women) and age at
// that date.
void AtualizaFcoFun(MethodCall& c, int AnaCodigo, const QDateTime& DataAnalise)
{
    exigeSessaoAutenticada(c);
    Database& d = c.server.db();
    const int empresa
        = d.scalar(QStringLiteral("SELECT EMPCODIGO FROM ANALISERISCO WHERE ANACODIGO = ?"), {AnaCodigo}).toInt();
    if (!empresaAnalisavel(c, empresa))
        throw MethodError(QStringLiteral("Análise de Risco não encontrada."));
    if (!DataAnalise.isValid())
        throw MethodError(QStringLiteral("Data da Análise de Risco inválida."));
    const QDate data = DataAnalise.date();
    const QString dia = data.toString(Qt::ISODate);
    const QVector<QVariantList> funcoes = d.query(
        QStringLiteral("SELECT f.FCOCODIGO FROM GHEFUNCAO f JOIN GHE g ON g.GHECODIGO = f.GHECODIGO JOIN SETOR s ON "
                       "s.SETCODIGO = g.SETCODIGO WHERE s.ANACODIGO = ? ORDER BY f.FCOCODIGO"),
        {AnaCodigo});
    Transaction tx(d);
    for (const QVariantList& f : funcoes) {
        int contagem[2][3] = {};
        const QVector<QVariantList> empregados = d.query(
            QStringLiteral("SELECT DISTINCT fu.FUNCODIGO, fu.FUNSEXO, fu.FUNNASCIMENTO FROM FUNPROFISSIOGRAFIA h JOIN "
                           "FUNCIONARIO fu ON fu.FUNCODIGO = h.FUNCODIGO WHERE h.FCOCODIGO = ? AND h.EMPCODIGO = ? "
                           "AND substr(h.FUNDTINICIO, 1, 10) <= ? AND (h.FUNDTFIM IS NULL OR "
                           "substr(h.FUNDTFIM, 1, 10) >= ?) AND (fu.FUNDEMISSAO IS NULL OR "
                           "substr(fu.FUNDEMISSAO, 1, 10) >= ?)"),
            {f[0], empresa, dia, dia, dia});
        for (const QVariantList& e : empregados) {
            const int sexo = e[1].toInt();
            if (sexo != 1 && sexo != 2)
                continue;
            const QDate nascimento = QDate::fromString(e[2].toString().left(10), Qt::ISODate);
            ++contagem[sexo - 1][faixaEtaria(nascimento, data)];
        }
        d.exec(QStringLiteral("UPDATE GHEFUNCAO SET FCOQTDHOMEMM18 = ?, FCOQTDHOMEM18A45 = ?, FCOQTDHOMEMM45 = ?, "
                              "FCOQTDMULHERM18 = ?, FCOQTDMULHER18A45 = ?, FCOQTDMULHERM45 = ? WHERE FCOCODIGO = ?"),
            {contagem[0][0], contagem[0][1], contagem[0][2], contagem[1][0], contagem[1][1], contagem[1][2], f[0]});
    }
    tx.commit();
}

// The link of a service order to an analysis: the order exists and only its
// analysis (and its stamp) changes, to an analysis of the order's own company.
RowVerdict ordemServico(const RowChange& c)
{
    if (c.status != QLatin1String("modified"))
        return RowVerdict::refuse(QStringLiteral("A Ordem de Serviço só pode ser vinculada a uma Análise de Risco."));
    // The record stamp is written with every post.
    for (auto it = c.values.constBegin(); it != c.values.constEnd(); ++it)
        if (it.key() != QLatin1String("ANACODIGO") && it.key() != QLatin1String("ASSINA"))
            return RowVerdict::refuse(
                QStringLiteral("A Ordem de Serviço só pode ser vinculada a uma Análise de Risco."));
    const QVariant analise = c.value(QStringLiteral("ANACODIGO"));
    if (analise.isNull())
        return {};
    const QVariant empresa
        = c.db.scalar(QStringLiteral("SELECT EMPCODIGO FROM ANALISERISCO WHERE ANACODIGO = ?"), {analise});
    if (empresa.isNull() || empresa.toLongLong() != c.original.value(QStringLiteral("EMPCODIGO")).toLongLong())
        return RowVerdict::refuse(QStringLiteral("A Análise de Risco não é da empresa da Ordem de Serviço."));
    return {};
}

} // namespace

void registerAnaliseRiscoMethods(MethodRegistry& r)
{
    implement<metodos::TsmAnaliseRisco::PermitirExcluirRegistroAR>(r, PermitirExcluirRegistroAR);
    implement<metodos::TsmPrincipal::ConfEmpresa>(r, ConfEmpresa);
    implement<metodos::TsmPrincipal::CopiaGHEMestre>(r, CopiaGHEMestre);
    implement<metodos::TsmPrincipal::AtualizaFcoFun>(r, AtualizaFcoFun);
}

void registerAnaliseRiscoGuards(ProviderEngine& engine)
{
    engine.setGuard(QStringLiteral("TsmTecCadastro"), QStringLiteral("dspOrdemServico"), ordemServico);
}

} // namespace qv::appserver
