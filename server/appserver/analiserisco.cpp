// TsmPrincipal: the risk-analysis methods: the set-up of a company's analysis
// from its registry data (ConfEmpresa), the copy of a GHE with its details into
// a sector (CopiaGHEMestre), a GHE filled from a GHE template (InsereGheModelo),
// the functions' head counts from the job history (AtualizaFcoFun) and whether a
// risk of a GHE is shown in the PCMSO (RiscoPCMSO); the rule of a service order's
// link to an analysis. A session reaches only its customer's companies; values
// are always bound.
#include "server/appserver/appserver.h"
#include "server/appserver/providers.h"
#include "server/appserver/sequence.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

#include <QDateTime>

namespace qv::appserver {

namespace {

// Sets up a new risk analysis of a company: a header row filled from the registry and the first
// work post, the entry in the active list and, if asked, one sector per post. Expected refusals
// come back as false with the reason in pRetorno. They all stand before the first write, because a
// false return is still a normal return and AppServer::dispatch commits after it.
bool ConfEmpresa(MethodCall& c, int pEmpCodigo, bool pNovaAnalise, bool pGerarSetor, const QString& pCNPJPosto,
    int pPostoLocalAmbiente, const QString& pPostoCodLotacao, const QString& pAssina, int& pAnaCodigo,
    QString& pRetorno)
{
    exigeSessaoAutenticada(c);
    Database& d = c.server.db();
    if (!empresaAnalisavel(c, pEmpCodigo)) {
        pRetorno = QStringLiteral("Empresa não encontrada.");
        return false;
    }
    // Only a call that does not ask for a new analysis is stopped by an active one, so with
    // pNovaAnalise a company may hold several. A null ANAATIVA counts as inactive.
    if (!pNovaAnalise
        && d.scalar(
                QStringLiteral("SELECT COUNT(*) FROM ANALISERISCO WHERE EMPCODIGO = ? AND COALESCE(ANAATIVA, 0) > 0"),
                {pEmpCodigo})
                .toLongLong()
            > 0) {
        pRetorno = QStringLiteral("A empresa já possui Análise de Risco ativa.");
        return false;
    }
    const QString cnpj = soDigitos(pCNPJPosto);
    // An empty CNPJ makes the first half of the OR true for each row, so all the company's posts
    // come back; otherwise only those whose POSCNPJ equals it. The order matters: the first post,
    // the one with the lowest POSCODIGO, goes into the analysis header.
    const QVector<QVariantList> postos = d.query(
        QStringLiteral("SELECT POSCODIGO, POSNOME FROM POSTOTRABALHO WHERE EMPCODIGO = ? AND (? = '' OR POSCNPJ = ?) "
                       "ORDER BY POSCODIGO"),
        {pEmpCodigo, cnpj, cnpj});
    if (postos.isEmpty()) {
        pRetorno = cnpj.isEmpty() ? QStringLiteral("Empresa sem postos de trabalho cadastrados.")
                                  : QStringLiteral("Posto de trabalho do CNPJ %1 não encontrado.").arg(cnpj);
        return false;
    }
    // A post named by its CNPJ (the eSocial import's) takes the environment's
    // place type and lotação code.
    const QString lotacao = pPostoCodLotacao.trimmed();
    // The place type and the lotação are checked only when a CNPJ was given, the same condition
    // under which they are written to the post further down. Without a CNPJ both arguments are
    // ignored.
    if (!cnpj.isEmpty()) {
        if (pPostoLocalAmbiente < 1 || pPostoLocalAmbiente > 3) {
            pRetorno = QStringLiteral("Tipo de local do ambiente inválido: %1.").arg(pPostoLocalAmbiente);
            return false;
        }
        if (lotacao.size() > 30) {
            pRetorno = QStringLiteral("Código de lotação com mais de 30 caracteres.");
            return false;
        }
    }
    // Read by position in the INSERT below: 0 is the núcleo, 1 the company name, 2 to 9 the
    // address from CEP to state, 10 the risk degree, 11 CNACODIGO and 12 to 14 the telephone. A
    // change to the column order of empresaParaAnalise has to be made here too.
    const QVariantList e = empresaParaAnalise(d, pEmpCodigo);
    // The day comes from the server's clock, which Control::setNow can shift, and not straight
    // from the machine's.
    const QDate hoje = c.server.now().date();
    const QString realizacao = hoje.toString(Qt::ISODate) + QStringLiteral("T00:00:00");
    // One calendar year on: 2024-03-10 gives 2025-03-10T00:00:00, and 29 February gives 28
    // February of the next year.
    const QString validade = hoje.addYears(1).toString(Qt::ISODate) + QStringLiteral("T00:00:00");
    const QString assina = pAssina.left(23);
    Transaction tx(d);
    // The key is taken inside the transaction that uses it. Writing calls run one at a time on the
    // Writer's thread, so no other call of this server can take the same number in between.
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
    if (!cnpj.isEmpty()) {
        // An empty lotação keeps the code the post already has, which is why the value is bound
        // twice: once for the test and once for the assignment. The place type is replaced in
        // either case.
        d.exec(QStringLiteral("UPDATE POSTOTRABALHO SET POSLOCALAMBIENTE = ?, POSCODLOTACAO = CASE WHEN ? = '' THEN "
                              "POSCODLOTACAO ELSE ? END WHERE POSCODIGO = ?"),
            {pPostoLocalAmbiente, lotacao, lotacao, postos.first()[0]});
    }
    // The registry's list of the company's active analyses.
    d.exec(QStringLiteral("INSERT INTO EMPANALISEATIVA (EMPCODIGO, ANACODIGO, ASSINA) VALUES (?, ?, ?)"),
        {pEmpCodigo, analise, assina});
    if (pGerarSetor) {
        // Goes over the same list as the header's post, so a call with a CNPJ makes sectors only
        // for the posts of that CNPJ. Each sector takes its post's name, cut to 60 characters.
        for (const QVariantList& p : postos) {
            const qint64 setor = nextKey(d, QStringLiteral("SETOR"), QStringLiteral("SETCODIGO"));
            d.exec(QStringLiteral("INSERT INTO SETOR (SETCODIGO, ANACODIGO, EMPCODIGO, SETNOME, SETDATALEVANTAMENTO, "
                                  "TECACAOESOCIAL, ASSINA) VALUES (?, ?, ?, ?, ?, 1, ?)"),
                {setor, analise, pEmpCodigo, p[1].toString().left(60), hoje.toString(Qt::ISODate), assina});
        }
    }
    tx.commit();
    // Set only after the commit; on a refusal the caller's value stays as it was.
    pAnaCodigo = int(analise);
    return true;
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

// Copies the GHE's own row first, because the new key it yields is what ties the copied details
// and functions to the new GHE. Unlike ConfEmpresa it reports each refusal by throwing, and
// returns the new GHE's code.
int CopiaGHEMestre(MethodCall& c, int GHECODIGOMESTRE, int SETCODIGO, const QString& GHENOME, const QString& ASSINA)
{
    exigeSessaoAutenticada(c);
    Database& d = c.server.db();
    // An unknown GHE gives a null value, which toInt turns into 0.
    const int setorMestre
        = d.scalar(QStringLiteral("SELECT SETCODIGO FROM GHE WHERE GHECODIGO = ?"), {GHECODIGOMESTRE}).toInt();
    if (GHECODIGOMESTRE <= 0 || !empresaAnalisavel(c, empresaDoSetor(d, setorMestre)))
        throw MethodError(QStringLiteral("GHE a copiar não encontrado."));
    // The target sector is checked apart from the master's, each through its own company, so
    // access to one says nothing about the other.
    if (SETCODIGO <= 0 || !empresaAnalisavel(c, empresaDoSetor(d, SETCODIGO)))
        throw MethodError(QStringLiteral("Setor não encontrado."));
    const QString nome = GHENOME.trimmed();
    if (nome.isEmpty() || nome.size() > 60)
        throw MethodError(QStringLiteral("Nome de GHE Inválido!"));
    // The name is unique in the sector, ignoring case.
    const QVector<QVariantList> nomes
        = d.query(QStringLiteral("SELECT GHENOME FROM GHE WHERE SETCODIGO = ?"), {SETCODIGO});
    // Compared in Qt and not in the SQL because SQLite's own case folding covers only ASCII
    // letters: "Produção" and "PRODUÇÃO" must count as the same name.
    for (const QVariantList& n : nomes)
        if (n.value(0).toString().trimmed().compare(nome, Qt::CaseInsensitive) == 0)
            throw MethodError(QStringLiteral("Já existe GHE com esse Nome nesse setor!"));
    const QString assina = ASSINA.left(23);
    Transaction tx(d);
    // In the order of their first column, the key.
    const auto ghe = copiaLinhas(d, QStringLiteral("GHE"), QStringLiteral("GHECODIGO"), GHECODIGOMESTRE,
        {{QStringLiteral("SETCODIGO"), SETCODIGO}, {QStringLiteral("GHENOME"), nome},
            {QStringLiteral("ASSINA"), assina}},
        QStringLiteral("GHECODIGO"), {}, QStringLiteral("1"));
    // The second value of the pair is the key the copy received. The lookup of the master's sector
    // has already needed that row, so a first pair is expected here.
    const qint64 novo = ghe.value(0).second;
    // Overrides the owner in each detail row; without it the copies would still belong to the
    // master GHE.
    const QVariantMap doNovo{{QStringLiteral("GHECODIGO"), novo}};
    // The details carried in the GHE's row, each with its own key where it has one.
    const struct {
        const char* tabela;
        // The detail's own key column, which needs a fresh number for each copied row; empty for
        // the tables that have none.
        const char* serial;
    } kDetalhes[] = {{"GHEEPI", "EPINUMERO"}, {"GHECRONOGRAMA", "CROCODIGO"}, {"GHECARACTERISTICA", ""},
        {"GHEFOTO", "FOTCODIGO"}, {"GHEPERICULOSIDADE", ""}, {"GHERISCO", ""}};
    // GHEFUNCAO is left out of this list because its rows also hold the sector, so it needs a
    // second override and is copied separately below.
    for (const auto& k : kDetalhes)
        copiaLinhas(d, QString::fromLatin1(k.tabela), QStringLiteral("GHECODIGO"), GHECODIGOMESTRE, doNovo,
            QString::fromLatin1(k.serial), {}, QStringLiteral("1"));
    // The functions move to the new GHE and its sector.
    copiaLinhas(d, QStringLiteral("GHEFUNCAO"), QStringLiteral("GHECODIGO"), GHECODIGOMESTRE,
        {{QStringLiteral("GHECODIGO"), novo}, {QStringLiteral("SETCODIGO"), SETCODIGO}}, QStringLiteral("FCOCODIGO"),
        {}, QStringLiteral("1"));
    tx.commit();
    return int(novo);
}

// The head count bands of a function: men and women under 18, 18 to 45, over 45.
enum FaixaEtaria { Menor18, De18a45, Maior45 };

// Age in completed years on the given date, sorted into a band. The enumerators double as column
// indexes of the count table in AtualizaFcoFun, so their order must not change.
FaixaEtaria faixaEtaria(const QDate& nascimento, const QDate& data)
{
    // Without a birth date the employee is counted among the working ages.
    if (!nascimento.isValid())
        return De18a45;
    // The difference of years is one too high until the birthday. Born 2006-08-20 and counted on
    // 2024-08-19: 18, less 1, is 17 and Menor18; a day later it is 18 and De18a45. The age of 45
    // stays in the middle band until the 46th birthday.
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
    // The company is taken from the analysis and not from the caller. It serves both the access
    // check and, further down, as the filter on the job history.
    const int empresa
        = d.scalar(QStringLiteral("SELECT EMPCODIGO FROM ANALISERISCO WHERE ANACODIGO = ?"), {AnaCodigo}).toInt();
    if (!empresaAnalisavel(c, empresa))
        throw MethodError(QStringLiteral("Análise de Risco não encontrada."));
    if (!DataAnalise.isValid())
        throw MethodError(QStringLiteral("Data da Análise de Risco inválida."));
    const QDate data = DataAnalise.date();
    // ISO dates sort as text in date order, so the queries can compare the first ten characters of
    // the stored values with this string and ignore any time part.
    const QString dia = data.toString(Qt::ISODate);
    const QVector<QVariantList> funcoes = d.query(
        QStringLiteral("SELECT f.FCOCODIGO FROM GHEFUNCAO f JOIN GHE g ON g.GHECODIGO = f.GHECODIGO JOIN SETOR s ON "
                       "s.SETCODIGO = g.SETCODIGO WHERE s.ANACODIGO = ? ORDER BY f.FCOCODIGO"),
        {AnaCodigo});
    Transaction tx(d);
    for (const QVariantList& f : funcoes) {
        // Starts at zero for each function, so one with nobody in force gets zeros written over
        // its former counts. The first index is the sex, the second the age band.
        int contagem[2][3] = {};
        // DISTINCT counts an employee once per function even with two history rows in force there;
        // someone in two functions counts in both. The limits are inclusive: a job ended, or an
        // employee dismissed, on the analysis day still counts.
        const QVector<QVariantList> empregados = d.query(
            QStringLiteral("SELECT DISTINCT fu.FUNCODIGO, fu.FUNSEXO, fu.FUNNASCIMENTO FROM FUNPROFISSIOGRAFIA h JOIN "
                           "FUNCIONARIO fu ON fu.FUNCODIGO = h.FUNCODIGO WHERE h.FCOCODIGO = ? AND h.EMPCODIGO = ? "
                           "AND substr(h.FUNDTINICIO, 1, 10) <= ? AND (h.FUNDTFIM IS NULL OR "
                           "substr(h.FUNDTFIM, 1, 10) >= ?) AND (fu.FUNDEMISSAO IS NULL OR "
                           "substr(fu.FUNDEMISSAO, 1, 10) >= ?)"),
            {f[0], empresa, dia, dia, dia});
        for (const QVariantList& e : empregados) {
            const int sexo = e[1].toInt();
            // Another or missing sex has no column to go to, so the employee is left out and the
            // six counts may add up to less than the staff.
            if (sexo != 1 && sexo != 2)
                continue;
            const QDate nascimento = QDate::fromString(e[2].toString().left(10), Qt::ISODate);
            // A woman (2) born 1980-05-10 is 43 on 2024-03-01, which adds to contagem[1][1],
            // written below as FCOQTDMULHER18A45.
            ++contagem[sexo - 1][faixaEtaria(nascimento, data)];
        }
        // In the column names M18 is the band under 18 and M45 the one over 45; the binding order
        // follows FaixaEtaria, men first.
        d.exec(QStringLiteral("UPDATE GHEFUNCAO SET FCOQTDHOMEMM18 = ?, FCOQTDHOMEM18A45 = ?, FCOQTDHOMEMM45 = ?, "
                              "FCOQTDMULHERM18 = ?, FCOQTDMULHER18A45 = ?, FCOQTDMULHERM45 = ? WHERE FCOCODIGO = ?"),
            {contagem[0][0], contagem[0][1], contagem[0][2], contagem[1][0], contagem[1][1], contagem[1][2], f[0]});
    }
    tx.commit();
}

// A GHE filled from a GHE template: its functions, risks and exams.
bool InsereGheModelo(MethodCall& c, int ModCodigo, int GHECodigo, QString& pRetorno)
{
    // Adds to what the GHE already has and removes nothing. Refusals return false with the reason
    // in pRetorno, all of them before the transaction begins.
    exigeSessaoAutenticada(c);
    Database& d = c.server.db();
    if (!gheDaSessao(c, GHECodigo)) {
        pRetorno = QStringLiteral("GHE não encontrado.");
        return false;
    }
    const QVariant nucleo
        = d.scalar(QStringLiteral("SELECT NUCCODIGO FROM MODELOGHE WHERE MODCODIGO = ?"), {ModCodigo});
    // A template belongs to a customer through its núcleo. A null means an unknown template or one
    // without a núcleo, and is refused even for support sessions, which skip only the customer
    // comparison.
    const bool doCliente = !nucleo.isNull()
        && (c.session->support
            || d.scalar(QStringLiteral("SELECT COUNT(*) FROM NUCLEO WHERE NUCCODIGO = ? AND CLICODIGO = ?"),
                    {nucleo, c.session->customer})
                    .toLongLong()
                > 0);
    if (!doCliente) {
        pRetorno = QStringLiteral("Modelo de GHE não encontrado.");
        return false;
    }
    const int empresa = empresaDoGHE(d, GHECodigo);
    const QVariant setor = d.scalar(QStringLiteral("SELECT SETCODIGO FROM GHE WHERE GHECODIGO = ?"), {GHECodigo});
    // Count the rows really inserted; those skipped as blank, invalid or already present do not
    // appear in the final message.
    int funcoes = 0, riscos = 0, exames = 0;
    Transaction tx(d);
    for (const QVariantList& f :
        d.query(QStringLiteral("SELECT FCONOME, FCODESCRICAO, FCOCBO, CGONOME FROM MODELOGHEFUNCAO WHERE MODCODIGO = ? "
                               "ORDER BY MODFCOCODIGO"),
            {ModCodigo})) {
        const QString nome = f[0].toString().trimmed().left(60);
        if (nome.isEmpty())
            continue;
        // A template function without a job title uses its own name as the title.
        const QString cargo = f[3].toString().trimmed().isEmpty() ? nome : f[3].toString().trimmed().left(60);
        const qint64 codigo = nextKey(d, QStringLiteral("GHEFUNCAO"), QStringLiteral("FCOCODIGO"));
        // The head counts start at 0, since a template knows no employees; AtualizaFcoFun fills
        // them from the job history.
        d.exec(QStringLiteral("INSERT INTO GHEFUNCAO (FCOCODIGO, GHECODIGO, SETCODIGO, FCONOME, FCODESCRICAO, FCOCBO, "
                              "CGOCODIGO, CGONOME, FCOQTDHOMEMM18, FCOQTDHOMEM18A45, FCOQTDHOMEMM45, FCOQTDMULHERM18, "
                              "FCOQTDMULHER18A45, FCOQTDMULHERM45) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, 0)"),
            {codigo, GHECodigo, setor, nome, f[1], f[2].toString().left(8), cargoDaEmpresa(d, empresa, cargo), cargo});
        ++funcoes;
    }
    for (const QVariantList& r : d.query(QStringLiteral("SELECT RISCODIGO, AGTCODIGO, RISFONTEGERADORA FROM "
                                                        "MODELOGHERISCO WHERE MODCODIGO = ? ORDER BY MODRISCODIGO"),
             {ModCodigo})) {
        // Missing or non-numeric codes become 0 and the row is skipped by the test below.
        const int risco = r[0].toInt(), agente = r[1].toString().trimmed().toInt();
        QString fonte = r[2].toString().trimmed().left(200);
        // The placeholder has to be set before the duplicate search, because the source is part of
        // what identifies a risk row: the search must use the same text that is stored.
        if (fonte.isEmpty())
            fonte = QStringLiteral("--");
        // The same risk and agent may stand more than once in a GHE if the sources differ. The
        // search also sees rows inserted earlier in this loop, so a template that repeats a risk
        // adds it once.
        if (risco <= 0 || agente <= 0
            || d.scalar(QStringLiteral("SELECT COUNT(*) FROM GHERISCO WHERE GHECODIGO = ? AND RISCODIGO = ? AND "
                                       "AGTCODIGO = ? AND RISFONTEGERADORA = ?"),
                    {GHECodigo, risco, agente, fonte})
                    .toLongLong()
                > 0)
            continue;
        // Starts out of the PCMSO (RISPCMSO 0); RiscoPCMSO is the method that switches it on.
        d.exec(QStringLiteral("INSERT INTO GHERISCO (GHECODIGO, RISCODIGO, AGTCODIGO, RISFONTEGERADORA, RISASO, "
                              "RISPCMSO) VALUES (?, ?, ?, ?, 1, 0)"),
            {GHECodigo, risco, agente, fonte});
        ++riscos;
    }
    for (const QVariantList& e :
        d.query(QStringLiteral("SELECT EXACODIGO, RISCODIGO, AGTCODIGO, EXAREALIZA, EXAPERIODICIDADE, EXAADMISSIONAL, "
                               "EXAPERIODICO, EXADEMISSIONAL, EXARETTRAB, EXAMUDRISCO, EXAPERADMISSIONAL, EXAMOTIVO "
                               "FROM MODELOGHEEXAME WHERE MODCODIGO = ? ORDER BY MODEXACODIGO"),
            {ModCodigo})) {
        const int risco = e[1].toString().trimmed().toInt(), agente = e[2].toString().trimmed().toInt();
        // An exam of a risk (100) goes with that risk; the others with the GHE.
        if (e[3].toInt() == 100 && risco > 0 && agente > 0) {
            if (d.scalar(QStringLiteral("SELECT COUNT(*) FROM GHERISEXAME WHERE GHECODIGO = ? AND RISCODIGO = ? AND "
                                        "AGTCODIGO = ? AND EXACODIGO = ?"),
                     {GHECodigo, risco, agente, e[0]})
                    .toLongLong()
                > 0)
                continue;
            d.exec(QStringLiteral("INSERT INTO GHERISEXAME (GHECODIGO, RISCODIGO, AGTCODIGO, EXACODIGO, "
                                  "EXAPERIODICIDADE, EXAADMISSIONAL, EXAPERIODICO, EXADEMISSIONAL, EXARETTRAB, "
                                  "EXAMUDRISCO, EXAPERADMISSIONAL) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {GHECodigo, risco, agente, e[0], e[4], e[5], e[6], e[7], e[8], e[9], e[10]});
        } else {
            // Here the exam code alone identifies the row, so a GHE holds each exam once and its
            // existing settings win over the template's; in the branch above the risk and agent
            // count too.
            if (d.scalar(QStringLiteral("SELECT COUNT(*) FROM GHEEXAME WHERE GHECODIGO = ? AND EXACODIGO = ?"),
                     {GHECodigo, e[0]})
                    .toLongLong()
                > 0)
                continue;
            // The values are not bound in the order they were selected: e[4] comes before e[3],
            // and e[11] before e[10], to follow this column list.
            d.exec(QStringLiteral("INSERT INTO GHEEXAME (GHECODIGO, EXACODIGO, EXAPERIODICIDADE, EXAREALIZA, "
                                  "EXAADMISSIONAL, EXAPERIODICO, EXADEMISSIONAL, EXARETTRAB, EXAMUDRISCO, EXAMOTIVO, "
                                  "EXAPERADMISSIONAL) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {GHECodigo, e[0], e[4], e[3], e[5], e[6], e[7], e[8], e[9], e[11], e[10]});
        }
        ++exames;
    }
    tx.commit();
    pRetorno = QStringLiteral("Modelo aplicado ao GHE: %1 função(ões), %2 risco(s) e %3 exame(s).")
                   .arg(funcoes)
                   .arg(riscos)
                   .arg(exames);
    return true;
}

// Whether a risk of a GHE is shown in the PCMSO without exams.
void RiscoPCMSO(MethodCall& c, int GHECODIGO, int RISCODIGO, int AGTCODIGO, int ACAO)
{
    if (!gheDaSessao(c, GHECODIGO))
        throw MethodError(QStringLiteral("GHE não encontrado."));
    // 1 shows, 0 withdraws.
    if (ACAO != 0 && ACAO != 1)
        throw MethodError(QStringLiteral("Ação inválida: informe 1 para exibir ou 0 para retirar."));
    // The source is not part of the condition, so all rows of this risk and agent in the GHE
    // change together. When none matches, nothing changes and no error is raised.
    c.server.db().exec(QStringLiteral("UPDATE GHERISCO SET RISPCMSO = ? WHERE GHECODIGO = ? AND RISCODIGO = ? AND "
                                      "AGTCODIGO = ?"),
        {ACAO, GHECODIGO, RISCODIGO, AGTCODIGO});
}

// The link of a service order to an analysis: the order exists and only its
// analysis (and its stamp) changes, to an analysis of the order's own company.
RowVerdict ordemServico(const RowChange& c)
{
    // Inserting or deleting an order through this provider is refused; only a change to an
    // existing row goes on.
    if (c.status != QLatin1String("modified"))
        return RowVerdict::refuse(QStringLiteral("A Ordem de Serviço só pode ser vinculada a uma Análise de Risco."));
    // The record stamp is written with every post.
    for (auto it = c.values.constBegin(); it != c.values.constEnd(); ++it)
        if (it.key() != QLatin1String("ANACODIGO") && it.key() != QLatin1String("ASSINA"))
            return RowVerdict::refuse(
                QStringLiteral("A Ordem de Serviço só pode ser vinculada a uma Análise de Risco."));
    const QVariant analise = c.value(QStringLiteral("ANACODIGO"));
    // A null analysis needs no company check, so an order can be left without a link.
    if (analise.isNull())
        return {};
    const QVariant empresa
        = c.db.scalar(QStringLiteral("SELECT EMPCODIGO FROM ANALISERISCO WHERE ANACODIGO = ?"), {analise});
    // The order's company is read from the stored row; the loop above has already refused any
    // change that carries EMPCODIGO. An analysis that does not exist gives null and gets the same
    // refusal as another company's.
    if (empresa.isNull() || empresa.toLongLong() != c.original.value(QStringLiteral("EMPCODIGO")).toLongLong())
        return RowVerdict::refuse(QStringLiteral("A Análise de Risco não é da empresa da Ordem de Serviço."));
    return {};
}

} // namespace

// None of these is marked DbAccess::ReadsOnly, since all of them write: dispatch then runs each on
// the writing thread in one transaction. Marked as reading only, a method would be given a read
// connection instead.
void registerAnaliseRiscoMethods(MethodRegistry& r)
{
    implement<metodos::TsmPrincipal::ConfEmpresa>(r, ConfEmpresa);
    implement<metodos::TsmPrincipal::CopiaGHEMestre>(r, CopiaGHEMestre);
    implement<metodos::TsmPrincipal::AtualizaFcoFun>(r, AtualizaFcoFun);
    implement<metodos::TsmPrincipal::InsereGheModelo>(r, InsereGheModelo);
    implement<metodos::TsmPrincipal::RiscoPCMSO>(r, RiscoPCMSO);
}

// Ties ordemServico to the one provider through which service orders are posted here, so that its
// verdict applies to that provider's rows.
void registerAnaliseRiscoGuards(ProviderEngine& engine)
{
    engine.setGuard(QStringLiteral("TsmTecCadastro"), QStringLiteral("dspOrdemServico"), ordemServico);
}

} // namespace qv::appserver
