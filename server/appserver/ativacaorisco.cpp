// The activation of a new risk analysis in place of an active one
// (TsmPrincipal.AtivarAnaliseRisco) and the copy of a whole analysis into a
// company (TsmPrincipal.CopiaAnaliseRisco). Both run in the call's one
// transaction: a refusal or a failure leaves nothing behind. A session reaches
// only its customer's companies and analyses; the mapping packet is bounded
// before it is read and every row of it is checked against the two analyses.
#include "platform/data/formatting.h"
#include "platform/data/xmlpacket.h"
#include "server/appserver/appserver.h"
#include "server/appserver/sequence.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

#include <QHash>
#include <QSet>

#include <functional>

namespace qv::appserver {

namespace {

// The mapping of an activation is one row per old function: far below these.
constexpr int kMaxTextoMapeamentoAtivAtiv = 8 * 1024 * 1024;
constexpr int kMaxLinhasMapeamentoAtivAtiv = 20000;

// A null flag reads as inactive and any value above zero as active, so the callers see only yes or
// no.
bool analiseEstaAtiva(Database& d, int analise)
{
    return d.scalar(QStringLiteral("SELECT COALESCE(ANAATIVA, 0) FROM ANALISERISCO WHERE ANACODIGO = ?"), {analise})
               .toInt()
        > 0;
}

// One function of an analysis: its sector, GHE and function codes and names.
struct FuncaoAnaliseAtiv {
    int setor = 0, ghe = 0, funcao = 0;
    QString setNome, gheNome, fcoNome;
    // Job title the analysis itself gives the function; AtivarAnaliseRisco uses it when a mapping
    // row brings no title of its own.
    int cargo = 0;
};

// Climbs from each function through its GHE to its sector, so a sector or GHE without functions
// yields no row. The order by sector and function name, with the codes breaking ties, decides
// which unmapped function AtivarAnaliseRisco names first in its refusal.
QVector<FuncaoAnaliseAtiv> funcoesDaAnaliseAtiv(Database& d, int analise)
{
    QVector<FuncaoAnaliseAtiv> r;
    const QVector<QVariantList> linhas = d.query(
        QStringLiteral("SELECT s.SETCODIGO, g.GHECODIGO, f.FCOCODIGO, s.SETNOME, g.GHENOME, f.FCONOME, f.CGOCODIGO "
                       "FROM GHEFUNCAO f JOIN GHE g ON g.GHECODIGO = f.GHECODIGO JOIN SETOR s ON s.SETCODIGO = "
                       "g.SETCODIGO WHERE s.ANACODIGO = ? ORDER BY s.SETNOME, s.SETCODIGO, f.FCONOME, f.FCOCODIGO"),
        {analise});
    for (const QVariantList& l : linhas)
        r.append({l[0].toInt(), l[1].toInt(), l[2].toInt(), l[3].toString(), l[4].toString(), l[5].toString(),
            l[6].toInt()});
    return r;
}

// sector, GHE, function
using ChaveFuncao = QString;
// Sector 3, GHE 12 and function 7 give "3/12/7". The slashes keep neighbouring codes apart:
// without them 1 and 23 would read the same as 12 and 3. Both the analyses' functions and the
// packet's rows are keyed here, so they match only while they share this format.
ChaveFuncao chaveFuncaoAtiv(int setor, int ghe, int funcao)
{
    return QStringLiteral("%1/%2/%3").arg(setor).arg(ghe).arg(funcao);
}

// The job history that counts as a function's employees: current and open.
const char* const kHistoricoAtivoAtiv = "COALESCE(FUNATIVO, 1) = 1 AND FUNDTFIM IS NULL";

// Counts open history rows rather than distinct employees, which is enough because the caller only
// asks whether there are any. It uses the same condition as the query that later moves the rows,
// so what is checked and what is moved stay the same set.
qint64 funcionariosNaFuncaoAtiv(Database& d, int funcao)
{
    return d
        .scalar(QStringLiteral("SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA WHERE FCOCODIGO = ? AND %1")
                    .arg(QLatin1String(kHistoricoAtivoAtiv)),
            {funcao})
        .toLongLong();
}

// One row of the mapping packet, by field name.
struct MapeamentoAtiv {
    // The company and analysis the row claims to be for. The analysis is the new one, even though
    // the packet's old function codes sit beside it: AtivarAnaliseRisco compares it with
    // pAnaCodigoNovo.
    int empresa = 0, analise = 0;
    ChaveFuncao antiga, nova;
    // Zero or less means no title was chosen, and the new function's own title applies.
    int cargoNovo = 0;
    // Repeats the last part of the old key as a number, so the job history can be queried without
    // taking the key apart.
    int funcaoAntiga = 0;
};

// The mapping packet read and bounded; false with the reason.
bool leMapeamentoAtiv(const QString& xml, QVector<MapeamentoAtiv>& saida, QString& motivo)
{
    // Blank text succeeds with no rows, but that does not skip the later check: AtivarAnaliseRisco
    // still refuses when an old function has open history and no mapping.
    if (xml.trimmed().isEmpty())
        return true; // no function with employees: nothing to move
    // Measured before parsing, so an oversized text never reaches the parser. The size counts
    // UTF-16 units, not bytes, and a text of exactly the limit passes.
    if (xml.size() > kMaxTextoMapeamentoAtivAtiv) {
        motivo = QStringLiteral("O mapeamento de funções enviado é grande demais.");
        return false;
    }
    qv::data::DataPacket p;
    // A parser exception becomes a refusal with its reason, so the caller handles malformed text
    // the same way as any other bad mapping.
    try {
        p = qv::data::parseXmlPacket(xml);
    } catch (const std::exception& e) {
        motivo = QStringLiteral("Mapeamento de funções inválido: %1").arg(QString::fromUtf8(e.what()));
        return false;
    }
    // Rows marked as deleted count toward this limit too, although the loop below skips them.
    if (int(p.rows.size()) > kMaxLinhasMapeamentoAtivAtiv) {
        motivo = QStringLiteral("O mapeamento de funções enviado é grande demais.");
        return false;
    }
    // Names are stored in upper case so the packet may spell its fields in any case. If two fields
    // differ only by case, the later one wins.
    QHash<QString, int> indice;
    for (int i = 0; i < p.fields.size(); ++i)
        indice.insert(p.fields[i].name.toUpper(), i);
    static const char* const kCampos[] = {"EMPCODIGO", "ANACODIGO", "SETCODIGO", "GHECODIGO", "FCOCODIGO",
        "SETCODIGONOVO", "GHECODIGONOVO", "FCOCODIGONOVO", "CGOCODIGONOVO"};
    // Every field must be known before a row is read: looking up an absent name in the hash would
    // give index 0 and silently read the first column instead.
    for (const char* c : kCampos) {
        if (!indice.contains(QLatin1String(c))) {
            motivo = QStringLiteral("Mapeamento de funções sem o campo %1.").arg(QLatin1String(c));
            return false;
        }
    }
    for (const qv::data::PacketRow& row : p.rows) {
        if (row.status == qv::data::UpdateStatus::Deleted)
            continue;
        // A value that does not convert to a number reads as 0. In a function code that produces a
        // key such as "3/0/7", which then has to pass the lookups against the two analyses like
        // any other.
        auto v = [&](const char* c) { return row.values.value(indice.value(QLatin1String(c))).toInt(); };
        // The braces fill MapeamentoAtiv in the order its members are declared, so reordering the
        // struct means reordering these values as well.
        saida.append({v("EMPCODIGO"), v("ANACODIGO"), chaveFuncaoAtiv(v("SETCODIGO"), v("GHECODIGO"), v("FCOCODIGO")),
            chaveFuncaoAtiv(v("SETCODIGONOVO"), v("GHECODIGONOVO"), v("FCOCODIGONOVO")), v("CGOCODIGONOVO"),
            v("FCOCODIGO")});
    }
    return true;
}

// Keeps the day of an ISO timestamp: "2024-03-15T00:00:00" becomes "2024-03-15". Days in this form
// sort as text in date order, which the comparison in AtivarAnaliseRisco relies on. A null value
// gives an empty string.
QString diaDeAtiv(const QVariant& v)
{
    return v.toString().left(10);
}

// Makes every check before the first write. A refusal returns false with its reason in pRetorno,
// and success returns true with pRetorno cleared. The mapping is checked row by row against both
// analyses, then the old functions are checked against the mapping, and only then do the employees
// move and the active flags change.
bool AtivarAnaliseRisco(MethodCall& c, int pEmpCodigo, int pAnaCodigoAnt, int pAnaCodigoNovo, const QString& pXMLDEPara,
    const QString& pAssina, double pDataAnalise, QString& pRetorno)
{
    exigeSessaoAutenticada(c);
    Database& d = c.server.db();
    if (pEmpCodigo <= 0 || !empresaDoClienteDaSessao(c, pEmpCodigo)) {
        pRetorno = QStringLiteral("Empresa não encontrada.");
        return false;
    }
    if (pAnaCodigoNovo <= 0 || empresaDaAnalise(d, pAnaCodigoNovo) != pEmpCodigo) {
        pRetorno = QStringLiteral("A Análise de Risco nova não é da empresa.");
        return false;
    }
    if (analiseEstaAtiva(d, pAnaCodigoNovo)) {
        pRetorno = QStringLiteral("A Análise selecionada já está ativa!");
        return false;
    }
    // An old analysis, when given, must be another, active one of the same company. Without one,
    // activation goes ahead only if the company has no active analysis at all, so an existing one
    // cannot be left active beside the new one unnoticed.
    if (pAnaCodigoAnt > 0) {
        if (pAnaCodigoAnt == pAnaCodigoNovo || empresaDaAnalise(d, pAnaCodigoAnt) != pEmpCodigo
            || !analiseEstaAtiva(d, pAnaCodigoAnt)) {
            pRetorno = QStringLiteral("A Análise de Risco a desativar não é uma Análise ativa da empresa.");
            return false;
        }
    } else if (d.scalar(QStringLiteral("SELECT COUNT(*) FROM ANALISERISCO WHERE EMPCODIGO = ? AND "
                                       "COALESCE(ANAATIVA, 0) > 0"),
                    {pEmpCodigo})
                   .toLongLong()
        > 0) {
        pRetorno = QStringLiteral("Selecione a Análise de Risco ativa que será desativada.");
        return false;
    }

    // The date the new functions take over: the one sent, else the analysis's own.
    QDate data = pDataAnalise > 0 ? qv::data::DoubleToDateTime(pDataAnalise).date() : QDate();
    // A sent date of zero or less leaves the date invalid and leads here, as does one that
    // converts to no valid day.
    if (!data.isValid())
        data = QDate::fromString(
            diaDeAtiv(d.scalar(
                QStringLiteral("SELECT ANADATAREALIZACAO FROM ANALISERISCO WHERE ANACODIGO = ?"), {pAnaCodigoNovo})),
            Qt::ISODate);
    if (!data.isValid()) {
        pRetorno = QStringLiteral("Data da Análise de Risco inválida.");
        return false;
    }

    QVector<MapeamentoAtiv> mapa;
    if (!leMapeamentoAtiv(pXMLDEPara, mapa, pRetorno))
        return false;
    QHash<ChaveFuncao, FuncaoAnaliseAtiv> antigas, novas;
    for (const FuncaoAnaliseAtiv& f : funcoesDaAnaliseAtiv(d, pAnaCodigoAnt))
        antigas.insert(chaveFuncaoAtiv(f.setor, f.ghe, f.funcao), f);
    for (const FuncaoAnaliseAtiv& f : funcoesDaAnaliseAtiv(d, pAnaCodigoNovo))
        novas.insert(chaveFuncaoAtiv(f.setor, f.ghe, f.funcao), f);
    // Keyed by the old function, so an old function can go to one new function only, while several
    // old functions may share the same new one.
    QHash<ChaveFuncao, MapeamentoAtiv> porAntiga;
    for (const MapeamentoAtiv& m : mapa) {
        if (m.empresa != pEmpCodigo || m.analise != pAnaCodigoNovo) {
            pRetorno = QStringLiteral("O mapeamento de funções não é da Análise de Risco nova.");
            return false;
        }
        if (!antigas.contains(m.antiga)) {
            pRetorno = QStringLiteral("O mapeamento cita uma função que não é da Análise de Risco antiga.");
            return false;
        }
        if (!novas.contains(m.nova)) {
            pRetorno = QStringLiteral("O mapeamento cita uma função que não é da Análise de Risco nova.");
            return false;
        }
        if (porAntiga.contains(m.antiga)) {
            pRetorno = QStringLiteral("A função %1 está mapeada mais de uma vez.").arg(antigas.value(m.antiga).fcoNome);
            return false;
        }
        // Only a title chosen in the row is checked; with zero or less the title comes from the
        // new function.
        if (m.cargoNovo > 0
            && d.scalar(QStringLiteral("SELECT COUNT(*) FROM CARGO WHERE CGOCODIGO = ? AND EMPCODIGO = ?"),
                    {m.cargoNovo, pEmpCodigo})
                    .toLongLong()
                == 0) {
            pRetorno = QStringLiteral("O cargo da função %1 não é da empresa.").arg(novas.value(m.nova).fcoNome);
            return false;
        }
        porAntiga.insert(m.antiga, m);
    }
    // Every old function with employees has its new function.
    for (const FuncaoAnaliseAtiv& f : funcoesDaAnaliseAtiv(d, pAnaCodigoAnt)) {
        // An unmapped function is accepted when nobody holds it now. The history is counted only
        // for functions missing from the mapping, which spares a query for the others.
        if (!porAntiga.contains(chaveFuncaoAtiv(f.setor, f.ghe, f.funcao))
            && funcionariosNaFuncaoAtiv(d, f.funcao) > 0) {
            pRetorno = QStringLiteral("A Função %1 do %2 do Setor %3 não foi mapeada para uma função da Análise de "
                                      "Risco nova.")
                           .arg(f.fcoNome, f.gheNome, f.setNome);
            return false;
        }
    }

    const QString assina = pAssina.left(23);
    const QString dia = data.toString(Qt::ISODate);
    const QString inicio = dia + QStringLiteral("T00:00:00");
    // With a date of 2024-03-01 the old period ends at 2024-02-29T00:00:00 and the new one begins
    // at 2024-03-01T00:00:00, so the two neither overlap nor leave a day between them.
    const QString fim = data.addDays(-1).toString(Qt::ISODate) + QStringLiteral("T00:00:00");
    // Opened after the last refusal, so every return of false happens before anything is written.
    Transaction tx(d);
    // Each employee's current function closes the day before the new analysis
    // and the new function begins on its date; a period that begins on that date
    // or later moves whole. The closed periods keep the old analysis's history.
    for (const MapeamentoAtiv& m : std::as_const(porAntiga)) {
        // The key is known to exist from the check above. That matters because this operator would
        // otherwise insert an empty function, and the employees would be moved to codes of zero.
        const FuncaoAnaliseAtiv& nova = novas[m.nova];
        const int cargo = m.cargoNovo > 0 ? m.cargoNovo : nova.cargo;
        // The rows are read in full before the loop changes any, so the periods inserted below are
        // not picked up again by this query.
        const QVector<QVariantList> historico = d.query(
            QStringLiteral("SELECT rowid, FUNCODIGO, FUNDTINICIO FROM FUNPROFISSIOGRAFIA WHERE FCOCODIGO = ? AND %1 "
                           "ORDER BY FUNCODIGO")
                .arg(QLatin1String(kHistoricoAtivoAtiv)),
            {m.funcaoAntiga});
        for (const QVariantList& h : historico) {
            const QString comeco = diaDeAtiv(h[2]);
            // With a takeover on 2024-03-01, a period begun on 2024-03-01 or 2024-04-10 is moved
            // in place and keeps its start, since closing it would put its end before its
            // beginning. One begun on 2024-01-15 is split in two, and so is one without a start
            // date.
            if (!comeco.isEmpty() && comeco >= dia) {
                d.exec(QStringLiteral("UPDATE FUNPROFISSIOGRAFIA SET ANACODIGO = ?, SETCODIGO = ?, GHECODIGO = ?, "
                                      "FCOCODIGO = ?, CGOCODIGO = ?, ASSINA = ? WHERE rowid = ?"),
                    {pAnaCodigoNovo, nova.setor, nova.ghe, nova.funcao, cargo, assina, h[0]});
                continue;
            }
            // Both the end date and the cleared flag take the row out of the open history.
            d.exec(
                QStringLiteral("UPDATE FUNPROFISSIOGRAFIA SET FUNDTFIM = ?, FUNATIVO = 0, ASSINA = ? WHERE rowid = ?"),
                {fim, assina, h[0]});
            // Only the employee comes from the closed row; the company, analysis, sector, GHE,
            // function and title are those of the new assignment.
            d.exec(QStringLiteral("INSERT INTO FUNPROFISSIOGRAFIA (FUNCODIGO, EMPCODIGO, ANACODIGO, SETCODIGO, "
                                  "FCOCODIGO, CGOCODIGO, GHECODIGO, FUNATIVO, FUNDTINICIO, ASSINA) VALUES (?, ?, ?, ?, "
                                  "?, ?, ?, 1, ?, ?)"),
                {h[1], pEmpCodigo, pAnaCodigoNovo, nova.setor, nova.funcao, cargo, nova.ghe, inicio, assina});
        }
    }
    // The new analysis is active in place of the old one.
    if (pAnaCodigoAnt > 0) {
        d.exec(QStringLiteral("UPDATE ANALISERISCO SET ANAATIVA = 0, ASSINA = ? WHERE ANACODIGO = ?"),
            {assina, pAnaCodigoAnt});
        d.exec(QStringLiteral("DELETE FROM EMPANALISEATIVA WHERE EMPCODIGO = ? AND ANACODIGO = ?"),
            {pEmpCodigo, pAnaCodigoAnt});
    }
    d.exec(QStringLiteral("UPDATE ANALISERISCO SET ANAATIVA = 1, ASSINA = ? WHERE ANACODIGO = ?"),
        {assina, pAnaCodigoNovo});
    // Removing the pair first means a row left from an earlier activation does not end up
    // duplicated by the insert.
    d.exec(QStringLiteral("DELETE FROM EMPANALISEATIVA WHERE EMPCODIGO = ? AND ANACODIGO = ?"),
        {pEmpCodigo, pAnaCodigoNovo});
    d.exec(QStringLiteral("INSERT INTO EMPANALISEATIVA (EMPCODIGO, ANACODIGO, ASSINA) VALUES (?, ?, ?)"),
        {pEmpCodigo, pAnaCodigoNovo, assina});
    tx.commit();
    pRetorno.clear();
    return true;
}

// Returns -1 when the column is absent, so callers must test the result before indexing the row
// with it.
int indiceColunaAtiv(const QStringList& colunas, const char* nome)
{
    for (int i = 0; i < colunas.size(); ++i)
        if (colunas[i].compare(QLatin1String(nome), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Copies from the top down: analysis, sectors, GHEs, functions. Each copiaLinhas call for a level
// with children gives pairs of old and new keys; the old key selects the children and the new one
// replaces it in their copies, so a parent must be copied before its children. Refusals throw here
// instead of returning a reason. Source and target may be the same company.
void CopiaAnaliseRisco(MethodCall& c, int ANACODIGO, int EMPCODIGONOVA, const QString& ASSINA)
{
    exigeSessaoAutenticada(c);
    Database& d = c.server.db();
    const int origem = ANACODIGO > 0 ? empresaDaAnalise(d, ANACODIGO) : 0;
    if (origem <= 0 || !empresaDoClienteDaSessao(c, origem))
        throw MethodError(QStringLiteral("Análise de Risco a importar não encontrada."));
    if (EMPCODIGONOVA <= 0 || !empresaDoClienteDaSessao(c, EMPCODIGONOVA))
        throw MethodError(QStringLiteral("Empresa de destino não encontrada."));
    const QString assina = ASSINA.left(23);
    const bool outraEmpresa = origem != EMPCODIGONOVA;
    // The first value goes to NUCCODIGO and the next fourteen fill the fields listed in kCampos,
    // by position.
    const QVariantList e = empresaParaAnalise(d, EMPCODIGONOVA);

    Transaction tx(d);
    // The analysis: a new one in progress, not active, of the target company;
    // copied into another company it takes that company's name and address and
    // keeps a work post only when the post is the company's.
    QVariantMap troca{{QStringLiteral("EMPCODIGO"), EMPCODIGONOVA}, {QStringLiteral("NUCCODIGO"), e[0]},
        {QStringLiteral("ANAATIVA"), 0}, {QStringLiteral("ANASTATUS"), 1}, {QStringLiteral("ASSINA"), assina}};
    if (outraEmpresa) {
        const char* const kCampos[] = {"ANARAZAOSOCIAL", "ANAENDCEP", "ANAENDTIPO", "ANAENDERECO", "ANAENDNUMERO",
            "ANAENDCOMPLEMENTO", "ANAENDBAIRRO", "ANAENDCIDADE", "ANAENDESTADO", "ANAGRAURISCO", "CNACODIGO",
            "ANATIPOFONE", "ANADDD", "ANATELEFONE"};
        // The values are shifted by one against the names: e[1] goes to ANARAZAOSOCIAL and e[14]
        // to ANATELEFONE. Adding or moving a name requires the same change in the order
        // empresaParaAnalise returns, and a new count here.
        for (int i = 0; i < 14; ++i)
            troca.insert(QLatin1String(kCampos[i]), e[i + 1]);
    }
    const auto analise = copiaLinhas(d, QStringLiteral("ANALISERISCO"), QStringLiteral("ANACODIGO"), ANACODIGO, troca,
        QStringLiteral("ANACODIGO"), [&](const QStringList& colunas, QVariantList& v) {
            const int posto = indiceColunaAtiv(colunas, "POSCODIGO");
            // Within the same company the post is kept as it is. A post that belongs elsewhere is
            // cleared, since the copied analysis would otherwise point at another company's post.
            if (outraEmpresa && posto >= 0 && !v[posto].isNull()
                && d.scalar(QStringLiteral("SELECT COUNT(*) FROM POSTOTRABALHO WHERE POSCODIGO = ? AND EMPCODIGO = ?"),
                        {v[posto], EMPCODIGONOVA})
                        .toLongLong()
                    == 0)
                v[posto] = QVariant();
        });
    // ANACODIGO identifies a single analysis, so the first pair is the one wanted, and its second
    // half is the new key that the child rows receive.
    const qint64 nova = analise.value(0).second;
    const QVariantMap daNova{{QStringLiteral("ANACODIGO"), nova}, {QStringLiteral("ASSINA"), assina}};
    const struct {
        const char* tabela;
        const char* serial;
    } kDaAnalise[] = {{"ANAEQUIPAMENTO", ""}, {"ANACRONOGRAMA", "CROCODIGO"}, {"ANAPROFISSIONAL", ""},
        {"ANAMEDPCMSO", "PROCODIGO"}, {"ANAPROGRAMA", ""}};
    for (const auto& k : kDaAnalise)
        copiaLinhas(
            d, QLatin1String(k.tabela), QStringLiteral("ANACODIGO"), ANACODIGO, daNova, QLatin1String(k.serial));

    // The sector row carries its company as well as its analysis, so both are replaced; changing
    // only the analysis would leave the copy under the source company.
    const auto setores = copiaLinhas(d, QStringLiteral("SETOR"), QStringLiteral("ANACODIGO"), ANACODIGO,
        {{QStringLiteral("ANACODIGO"), nova}, {QStringLiteral("EMPCODIGO"), EMPCODIGONOVA},
            {QStringLiteral("ASSINA"), assina}},
        QStringLiteral("SETCODIGO"));
    const struct {
        const char* tabela;
        const char* serial;
    } kDoSetor[] = {{"SETCONDCONFORTO", ""}, {"SETCARACTERISTICA", ""}, {"SETEPC", ""}, {"SETCRONOGRAMA", "CROCODIGO"},
        {"SETFOTO", "FOTCODIGO"}},
      kDoGHE[] = {{"GHEEPI", "EPINUMERO"}, {"GHECRONOGRAMA", "CROCODIGO"}, {"GHECARACTERISTICA", ""},
          {"GHEFOTO", "FOTCODIGO"}, {"GHEPERICULOSIDADE", ""}, {"GHERISCO", ""}, {"GHEEXAME", ""}, {"GHERISEXAME", ""}};
    // Filled as functions are met and kept for the whole copy, so a title shared by many functions
    // is resolved once.
    QHash<int, int> cargos; // a job title of the source's company, in the target company
    for (const auto& [setorAntigo, setorNovo] : setores) {
        const QVariantMap doSetor{{QStringLiteral("SETCODIGO"), setorNovo}, {QStringLiteral("ASSINA"), assina}};
        for (const auto& k : kDoSetor)
            copiaLinhas(
                d, QLatin1String(k.tabela), QStringLiteral("SETCODIGO"), setorAntigo, doSetor, QLatin1String(k.serial));
        // The same replacements serve the sector's child tables and its GHEs, because all of them
        // refer to their sector by SETCODIGO.
        const auto ghes = copiaLinhas(
            d, QStringLiteral("GHE"), QStringLiteral("SETCODIGO"), setorAntigo, doSetor, QStringLiteral("GHECODIGO"));
        for (const auto& [gheAntigo, gheNovo] : ghes) {
            const QVariantMap doGHE{{QStringLiteral("GHECODIGO"), gheNovo}, {QStringLiteral("ASSINA"), assina}};
            for (const auto& k : kDoGHE)
                copiaLinhas(
                    d, QLatin1String(k.tabela), QStringLiteral("GHECODIGO"), gheAntigo, doGHE, QLatin1String(k.serial));
            // A function row holds its sector's code besides its GHE's. Both must change together,
            // or the copied function would still refer to the source's sector.
            copiaLinhas(d, QStringLiteral("GHEFUNCAO"), QStringLiteral("GHECODIGO"), gheAntigo,
                {{QStringLiteral("GHECODIGO"), gheNovo}, {QStringLiteral("SETCODIGO"), setorNovo},
                    {QStringLiteral("ASSINA"), assina}},
                QStringLiteral("FCOCODIGO"), [&](const QStringList& colunas, QVariantList& v) {
                    // The functions take the target company's job titles of the same names.
                    const int cargo = indiceColunaAtiv(colunas, "CGOCODIGO");
                    // In the same company the titles already fit, and a function without a title
                    // stays without one.
                    if (!outraEmpresa || cargo < 0 || v[cargo].isNull() || v[cargo].toInt() <= 0)
                        return;
                    const int antigo = v[cargo].toInt();
                    if (!cargos.contains(antigo)) {
                        QString nome
                            = d.scalar(QStringLiteral("SELECT CGONOME FROM CARGO WHERE CGOCODIGO = ?"), {antigo})
                                  .toString();
                        const int nomeCol = indiceColunaAtiv(colunas, "CGONOME");
                        // When the title's record gives no name, the name stored on the function
                        // row is used, if the table has that column. The result is then remembered
                        // for the code, so the first function met with that title decides for the
                        // rest.
                        if (nome.trimmed().isEmpty() && nomeCol >= 0)
                            nome = v[nomeCol].toString();
                        cargos.insert(antigo, cargoDaEmpresa(d, EMPCODIGONOVA, nome));
                    }
                    const int novo = cargos.value(antigo);
                    // Without a usable title in the target company the function is copied with
                    // none, rather than keeping a code of the source company.
                    v[cargo] = novo > 0 ? QVariant(novo) : QVariant();
                });
        }
    }
    // A throw at any depth of the loops above leaves before this point, so a partly copied
    // analysis is not committed.
    tx.commit();
}

} // namespace

// Both methods write, so neither is registered with DbAccess::ReadsOnly as the query method
// ExameAgendadoAtendimento is.
void registerAtivacaoRiscoMethods(MethodRegistry& r)
{
    implement<metodos::TsmPrincipal::AtivarAnaliseRisco>(r, AtivarAnaliseRisco);
    implement<metodos::TsmPrincipal::CopiaAnaliseRisco>(r, CopiaAnaliseRisco);
}

} // namespace qv::appserver
