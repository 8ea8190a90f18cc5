// TsmClinico.CarregarProfissiografia on the stand-in: one period of an
// employee's PPP filled from the job history. Each job of the employee that
// overlaps the period gives an assignment (sector, function, job title, CBO and
// function description of the analysis it points to), the risks of its exposure
// group and the analysis professionals as responsibles (physicians for the
// biological monitoring, the others for the environmental records), all within
// the period's dates. The period is then marked loaded; a loaded one is refused.
#include "server/appserver/appserver.h"
#include "server/appserver/sequence.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

#include <QDate>
#include <QMap>

namespace qv::appserver {

namespace {

// The stored text of a date-time column at midnight.
QString texto(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00");
}

QDate dataDe(const QVariant& v)
{
    const QString t = v.toString().left(10);
    return QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
}

// The PPP risk type of a risk group by its description: "Físico" F, "Químico" Q,
// "Biológico" B, "Ergonômico" E, "Acidente" A (a group named otherwise keeps
// its initial).
QString tipoRisco(const QString& descricao)
{
    const QString d = descricao.trimmed().toUpper();
    if (d.isEmpty())
        return QStringLiteral("F");
    const QChar c = d.at(0);
    if (c == QChar(0xC1) || c == QLatin1Char('A'))
        return QStringLiteral("A");
    if (c == QChar(0xC9) || c == QLatin1Char('E'))
        return QStringLiteral("E");
    return QString(c.toLatin1() ? QChar(c.toLatin1()) : QLatin1Char('F'));
}

// The PPP evaluation type from the analysis's text.
QString tipoAvaliacao(const QString& t)
{
    const QString u = t.trimmed().toUpper();
    if (u.startsWith(QLatin1String("QUANTI")))
        return QStringLiteral("T");
    if (u.startsWith(QLatin1String("QUALI")))
        return QStringLiteral("L");
    if (u.startsWith(QStringLiteral("NÃO QUANT")) || u.startsWith(QLatin1String("NAO QUANT")))
        return QStringLiteral("N");
    return QStringLiteral("A");
}

bool CarregarProfissiografia(MethodCall& c, int pNucCodigo, int pFunCodigo, int pPPPCodigo, int pEmpCodigo,
    const QDateTime& pDataInicio, const QDateTime& pDataFim, QString& pRetorno)
{
    Q_UNUSED(pNucCodigo);
    Q_UNUSED(pEmpCodigo);
    exigeSessaoAutenticada(c);
    Database& d = c.server.db();
    const auto periodo = d.query(
        QStringLiteral("SELECT p.FUNCODIGO, p.PPPFLCARREGADO, f.EMPCODIGO, p.PPPDTINICIAL, p.PPPDTFINAL FROM PPP p "
                       "JOIN FUNCIONARIO f ON f.FUNCODIGO = p.FUNCODIGO WHERE p.PPPCODIGO = ?"),
        {pPPPCodigo});
    if (periodo.isEmpty() || periodo[0][0].toInt() != pFunCodigo
        || !empresaDoClienteDaSessao(c, periodo[0][2].toInt())) {
        pRetorno = QStringLiteral("PPP não encontrado para o funcionário informado.");
        return false;
    }
    if (periodo[0][1].toString() == QLatin1String("S")) {
        pRetorno = QStringLiteral("Profissiografia já carregada. Não será possível carregar novamente !");
        return false;
    }
    // The dates sent, or the period's own when none came.
    const QDate de = pDataInicio.isValid() ? pDataInicio.date() : dataDe(periodo[0][3]);
    const QDate ate = pDataFim.isValid() ? pDataFim.date() : dataDe(periodo[0][4]);
    if (!de.isValid() || !ate.isValid() || ate < de) {
        pRetorno = QStringLiteral("Período do PPP inválido.");
        return false;
    }
    const auto historico = d.query(
        QStringLiteral(
            "SELECT h.ANACODIGO, h.GHECODIGO, h.FUNDTINICIO, h.FUNDTFIM, s.SETNOME, fc.FCONOME, "
            "COALESCE(fc.CGONOME, (SELECT cg.CGONOME FROM CARGO cg WHERE cg.CGOCODIGO = h.CGOCODIGO)), fc.FCOCBO, "
            "fc.FCODESCRICAO FROM FUNPROFISSIOGRAFIA h LEFT JOIN SETOR s ON s.SETCODIGO = h.SETCODIGO "
            "LEFT JOIN GHEFUNCAO fc ON fc.FCOCODIGO = h.FCOCODIGO WHERE h.FUNCODIGO = ? "
            "AND SUBSTR(h.FUNDTINICIO, 1, 10) <= ? AND (h.FUNDTFIM IS NULL OR SUBSTR(h.FUNDTFIM, 1, 10) >= ?) "
            "ORDER BY h.FUNDTINICIO"),
        {pFunCodigo, de.toString(Qt::ISODate), ate.toString(Qt::ISODate)});
    // Rows of the job history without a start date are left out by the
    // comparison above; their dates would be unknown.
    if (historico.isEmpty()) {
        pRetorno = QStringLiteral("O funcionário não possui histórico de função no período do PPP.");
        return false;
    }
    struct Responsavel {
        QDate de, ate;
        QString tipo, nome, nit, registro;
    };
    QMap<int, Responsavel> responsaveis;
    for (const QVariantList& h : historico) {
        const QDate inicio = std::max(de, dataDe(h[2]));
        const QDate fimHist = h[3].isNull() ? ate : dataDe(h[3]);
        const QDate fim = std::min(ate, fimHist.isValid() ? fimHist : ate);
        d.exec(QStringLiteral("INSERT INTO PPPLOTACAO (LOTCODIGO, PPPCODIGO, LOTDTINICIAL, LOTDTFINAL, LOTSETOR, "
                              "LOTFUNCAO, LOTCARGO, LOTCBO, LOTDESCFUNCAO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {nextKey(d, QStringLiteral("PPPLOTACAO"), QStringLiteral("LOTCODIGO")), pPPPCodigo, texto(inicio),
                texto(fim), h[4].toString().left(150), h[5].toString().left(150), h[6].toString().left(150),
                h[7].toString().left(10), h[8]});
        const auto riscos = d.query(
            QStringLiteral("SELECT (SELECT r.RISDESCRICAO FROM RISCO r WHERE r.RISCODIGO = gr.RISCODIGO), "
                           "(SELECT a.AGTDESCRICAO FROM AGENTERISCO a WHERE a.AGTCODIGO = gr.AGTCODIGO), "
                           "gr.RISVALENCONTRADO, gr.RISTIPOAVALIACAO, g.GHEEPCEFICAZ FROM GHERISCO gr "
                           "JOIN GHE g ON g.GHECODIGO = gr.GHECODIGO WHERE gr.GHECODIGO = ? ORDER BY gr.RISCODIGO"),
            {h[1]});
        for (const QVariantList& r : riscos) {
            d.exec(QStringLiteral("INSERT INTO PPPRISCO (RPPCODIGO, PPPCODIGO, RPPDTINICIAL, RPPDTFINAL, RPPTIPO, "
                                  "RPPRISCO, RPPVALORENCONTRADO, RPPTIPOAVALIACAO, RPPEPCEFICAZ) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {nextKey(d, QStringLiteral("PPPRISCO"), QStringLiteral("RPPCODIGO")), pPPPCodigo, texto(inicio),
                    texto(fim), tipoRisco(r[0].toString()), r[1].toString().left(60), r[2].toString().left(15),
                    tipoAvaliacao(r[3].toString()),
                    r[4].isNull() ? QVariant()
                                  : QVariant(r[4].toInt() == 1 ? QStringLiteral("S") : QStringLiteral("N"))});
        }
        const auto profissionais = d.query(
            QStringLiteral("SELECT p.PROCODIGO, p.PRONOME, p.PRONIS, TRIM(COALESCE(p.PRRORGAO, '') || ' ' || "
                           "COALESCE(p.PRRNUMERO, '') || CASE WHEN COALESCE(p.PRRESTADO, '') <> '' THEN '/' || "
                           "p.PRRESTADO ELSE '' END), COALESCE((SELECT t.TPPFLMEDICO FROM TIPOPROFISSIONAL t "
                           "WHERE t.TPPCODIGO = ap.TPPCODIGO), 'N') FROM ANAPROFISSIONAL ap JOIN PROFISSIONAL p "
                           "ON p.PROCODIGO = ap.PROCODIGO WHERE ap.ANACODIGO = ? ORDER BY ap.APRORDEM, p.PROCODIGO"),
            {h[0]});
        for (const QVariantList& p : profissionais) {
            auto it = responsaveis.find(p[0].toInt());
            if (it == responsaveis.end()) {
                responsaveis.insert(p[0].toInt(),
                    {inicio, fim, p[4].toString() == QLatin1String("S") ? QStringLiteral("B") : QStringLiteral("A"),
                        p[1].toString().left(60), p[2].toString().left(11), p[3].toString().left(20)});
            } else {
                it->de = std::min(it->de, inicio);
                it->ate = std::max(it->ate, fim);
            }
        }
    }
    for (const Responsavel& r : std::as_const(responsaveis))
        d.exec(QStringLiteral("INSERT INTO PPPRESPONSAVEL (REPCODIGO, PPPCODIGO, REPDTINICIAL, REPDTFINAL, REPTIPO, "
                              "REPNOME, REPNIT, REPREGISTRO) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {nextKey(d, QStringLiteral("PPPRESPONSAVEL"), QStringLiteral("REPCODIGO")), pPPPCodigo, texto(r.de),
                texto(r.ate), r.tipo, r.nome, r.nit, r.registro.isEmpty() ? QVariant() : QVariant(r.registro)});
    d.exec(QStringLiteral("UPDATE PPP SET PPPFLCARREGADO = 'S' WHERE PPPCODIGO = ?"), {pPPPCodigo});
    return true;
}

} // namespace

void registerProfissiografiaMethods(MethodRegistry& r)
{
    implement<metodos::TsmClinico::CarregarProfissiografia>(r, CarregarProfissiografia);
}

} // namespace qv::appserver
