// The training certificates: whether a temporary employee's CPF is already in
// the company (TsmPrincipal.ExisteFuncionarioTemp), the signing row of a
// certificate filed among an employee's stored files (InsereCertAssinatura),
// and what the certificate screens check, checked again for a client that skips
// them: templates named and of the customer, attendees that are the customer's
// registered or temporary employees on a certificate that exists, temporary
// employees with a name and a CPF no other of the company has.
#include "server/appserver/appserver.h"
#include "server/appserver/providers.h"
#include "server/appserver/sequence.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

namespace qv::appserver {

namespace {

const QString kOrigemTemporario = QStringLiteral("T");

bool ExisteFuncionarioTemp(MethodCall& c, int pEmpresa, const QString& pCPF)
{
    if (!empresaDoClienteDaSessao(c, pEmpresa))
        throw MethodError(QStringLiteral("Empresa não encontrada."));
    const QString cpf = soDigitos(pCPF);
    if (cpf.isEmpty())
        return false;
    return c.server.db()
               .scalar(QStringLiteral("SELECT COUNT(*) FROM TEMPFUNCIONARIO WHERE EMPCODIGO = ? AND FUNCPF = ?"),
                   {pEmpresa, cpf})
               .toLongLong()
        > 0;
}

// A signing row of a stored file: the professional who must sign it, not yet
// signed, from now (the signing rows of the stored files, ARQASSINATURA). A
// professional already waiting to sign the file gets no second row.
void InsereLinhaAssinatura(MethodCall& c, int arqCodigo, int proCodigo)
{
    Database& d = c.server.db();
    if (d.scalar(QStringLiteral("SELECT COUNT(*) FROM ARQASSINATURA WHERE ARQCODIGO = ? AND PROCODIGO = ? AND "
                                "ASSASSINADO = 0 AND TIPOARQUIVO = 'F'"),
             {arqCodigo, proCodigo})
            .toLongLong()
        > 0)
        return;
    // TIPOARQUIVO 'F': the code is a stored file's (NUCARQUIVO) of an employee, not a company document's
    d.exec(QStringLiteral("INSERT INTO ARQASSINATURA (ASSCODIGO, ARQCODIGO, PROCODIGO, ASSASSINADO, ASSDATAINCLUSAO, "
                          "TIPOARQUIVO) VALUES (?, ?, ?, 0, ?, 'F')"),
        {nextKey(d, QStringLiteral("ARQASSINATURA"), QStringLiteral("ASSCODIGO")), arqCodigo, proCodigo,
            dateTimeText(c.server.now())});
}

// The professional who must sign an employee's stored certificate: the file
// must be one of the session's customer's employee files, the professional one
// of its professionals.
bool InsereCertAssinatura(MethodCall& c, int pArqCodigo, int pProCodigo, QString& pRetorno)
{
    exigeSessaoAutenticada(c);
    Database& d = c.server.db();
    const bool suporte = c.session->support;
    const qint64 cliente = c.session->customer;
    const qint64 arquivos
        = d.scalar(QStringLiteral("SELECT COUNT(*) FROM NUCARQUIVO a WHERE a.ARQCODIGO = ? AND a.ARQTABELA = "
                                  "'ADMFUNCIONARIO' AND (? = 1 OR a.CLICODIGO = ?)"),
               {pArqCodigo, suporte ? 1 : 0, cliente})
              .toLongLong();
    if (pArqCodigo <= 0 || arquivos == 0) {
        pRetorno = QStringLiteral("Arquivo %1 não encontrado entre os arquivos dos funcionários do cliente do usuário "
                                  "desta sessão.")
                       .arg(pArqCodigo);
        return false;
    }
    const qint64 profissionais
        = d.scalar(QStringLiteral("SELECT COUNT(*) FROM PROFISSIONAL p WHERE p.PROCODIGO = ? AND (? = 1 OR "
                                  "p.CLICODIGO = ?)"),
               {pProCodigo, suporte ? 1 : 0, cliente})
              .toLongLong();
    if (pProCodigo <= 0 || profissionais == 0) {
        pRetorno = QStringLiteral("Profissional %1 não encontrado.").arg(pProCodigo);
        return false;
    }
    InsereLinhaAssinatura(c, pArqCodigo, pProCodigo);
    pRetorno.clear();
    return true;
}

// A condition of the customer on a núcleo aliased n, with its value; none for the server itself.
QString doCliente(const RowChange& c, QVariantList& v)
{
    if (!c.scope.restricted)
        return QString();
    v << c.scope.customer;
    return QStringLiteral(" AND n.CLICODIGO = ?");
}

qint64 conta(const RowChange& c, const QString& sql, QVariantList v)
{
    const QString cond = doCliente(c, v);
    return c.db.scalar(sql + cond, v).toLongLong();
}

RowVerdict certificado(const RowChange& c)
{
    if (c.status == QLatin1String("deleted"))
        return {};
    if (c.value(QStringLiteral("CERNOME")).toString().trimmed().isEmpty())
        return RowVerdict::refuse(QStringLiteral("Digite um certificado válido"));
    return {};
}

RowVerdict empCertificado(const RowChange& c)
{
    if (c.status == QLatin1String("deleted"))
        return {};
    if (c.value(QStringLiteral("CERDATA")).isNull())
        return RowVerdict::refuse(QStringLiteral("Data Inicial não informada. Verifique!"));
    if (c.changes(QStringLiteral("CERCODIGO"))
        && conta(c,
               QStringLiteral("SELECT COUNT(*) FROM CERTIFICADO ce JOIN NUCLEO n ON n.NUCCODIGO = ce.NUCCODIGO WHERE "
                              "ce.CERCODIGO = ?"),
               {c.value(QStringLiteral("CERCODIGO"))})
            == 0)
        return RowVerdict::refuse(QStringLiteral("Certificado não encontrado."));
    const QVariant signatario = c.value(QStringLiteral("PROCODIGOASS"));
    if (c.changes(QStringLiteral("PROCODIGOASS")) && !signatario.isNull() && signatario.toLongLong() != 0) {
        QVariantList v{signatario};
        QString sql = QStringLiteral("SELECT COUNT(*) FROM PROFISSIONAL p WHERE p.PROCODIGO = ?");
        if (c.scope.restricted) {
            sql += QStringLiteral(" AND p.CLICODIGO = ?");
            v << c.scope.customer;
        }
        if (c.db.scalar(sql, v).toLongLong() == 0)
            return RowVerdict::refuse(QStringLiteral("Profissional %1 não encontrado.").arg(signatario.toLongLong()));
    }
    return {};
}

RowVerdict empCerFuncionario(const RowChange& c)
{
    if (c.status == QLatin1String("deleted"))
        return {};
    const QVariant funcionario = c.value(QStringLiteral("FUNCODIGO"));
    if (funcionario.isNull() || funcionario.toLongLong() <= 0)
        return RowVerdict::refuse(QStringLiteral("Funcionário Inválido. Verifique !"));
    const bool temporario = c.value(QStringLiteral("FUNORIGEM")).toString() == kOrigemTemporario;
    const QString dono = temporario
        ? QStringLiteral("SELECT COUNT(*) FROM TEMPFUNCIONARIO f JOIN EMPRESA e ON e.EMPCODIGO = f.EMPCODIGO JOIN "
                         "NUCLEO n ON n.NUCCODIGO = e.NUCCODIGO WHERE f.FUNCODIGO = ?")
        : QStringLiteral("SELECT COUNT(*) FROM FUNCIONARIO f JOIN EMPRESA e ON e.EMPCODIGO = f.EMPCODIGO JOIN NUCLEO "
                         "n ON n.NUCCODIGO = e.NUCCODIGO WHERE f.FUNCODIGO = ?");
    if (conta(c, dono, {funcionario}) == 0)
        return RowVerdict::refuse(QStringLiteral("Funcionário %1 não encontrado.").arg(funcionario.toLongLong()));
    if (c.db.scalar(QStringLiteral("SELECT COUNT(*) FROM EMPCERTIFICADO WHERE CERCODIGO = ? AND EMPCODIGO = ? AND "
                                   "date(CERDATA) = date(?)"),
                {c.value(QStringLiteral("CERCODIGO")), c.value(QStringLiteral("EMPCODIGO")),
                    c.value(QStringLiteral("CERDATA"))})
            .toLongLong()
        == 0)
        return RowVerdict::refuse(QStringLiteral("Certificado não encontrado."));
    return {};
}

RowVerdict tempFuncionario(const RowChange& c)
{
    if (c.status == QLatin1String("deleted"))
        return {};
    if (c.value(QStringLiteral("FUNNOME")).toString().trimmed().isEmpty())
        return RowVerdict::refuse(QStringLiteral("Nome Inválido. Verifique!"));
    const QString cpf = c.value(QStringLiteral("FUNCPF")).toString().trimmed();
    if (cpf.size() != 11 || soDigitos(cpf) != cpf)
        return RowVerdict::refuse(QStringLiteral("CPF Inválido. Verifique!"));
    const QVariant empresa = c.value(QStringLiteral("EMPCODIGO"));
    if (empresa.isNull() || empresa.toLongLong() <= 0)
        return RowVerdict::refuse(QStringLiteral("Empresa não encontrada."));
    if (c.changes(QStringLiteral("FUNCPF")) || c.changes(QStringLiteral("EMPCODIGO"))) {
        const QVariant codigo = c.value(QStringLiteral("FUNCODIGO"));
        if (c.db.scalar(QStringLiteral("SELECT COUNT(*) FROM TEMPFUNCIONARIO WHERE EMPCODIGO = ? AND FUNCPF = ? AND "
                                       "FUNCODIGO <> ?"),
                    {empresa, cpf, codigo.isNull() ? QVariant(0) : codigo})
                .toLongLong()
            > 0)
            return RowVerdict::refuse(QStringLiteral("Funcionário já cadastrado nessa empresa. Verifique!"));
    }
    return {};
}

} // namespace

void registerCertificadoGuards(ProviderEngine& engine)
{
    engine.setGuard(QStringLiteral("TsmCadastro"), QStringLiteral("dspCertificado"), certificado);
    engine.setGuard(QStringLiteral("TsmTecCadastro"), QStringLiteral("dspEmpCertificado"), empCertificado);
    engine.setGuard(QStringLiteral("TsmTecCadastro"), QStringLiteral("dspEmpCerFuncionario"), empCerFuncionario);
    engine.setGuard(QStringLiteral("TsmTecCadastro"), QStringLiteral("dspTempFuncionario"), tempFuncionario);
}

void registerCertificadoMethods(MethodRegistry& r)
{
    namespace S = metodos::TsmPrincipal;
    implement<S::ExisteFuncionarioTemp>(r, ExisteFuncionarioTemp, DbAccess::ReadsOnly);
    implement<S::InsereCertAssinatura>(r, InsereCertAssinatura);
}

} // namespace qv::appserver
