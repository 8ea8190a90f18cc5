/*
 * Builds and mails the notice that tells an analysis's professionals of a status move or a new
 * comment. EnviaEmailAnalise gathers the code, company, user and addresses from the data module
 * and the session, and MontaAvisoAnalise turns them into subject, body and recipients without
 * touching any dataset. Nothing is sent when no usable address remains.
 */
#include "risk/analise/aviso.h"

#include "core/session/sessao.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/net/smtp.h"
#include "platform/ui/vcl.h"
#include "risk/catalog/ArqAnaliseRisco.h"
#include "risk/datamodules/ArqAnaliseRisco.h"

using qv::data::TClientDataSet;

namespace nar = catalogo::ArqAnaliseRisco;

namespace qv::risk {

AvisoAnalise MontaAvisoAnalise(int anaCodigo, const QString& razaoSocial, const QString& usuario, const QString& acao,
    const QString& texto, bool comentario, const QStringList& enderecos)
{
    AvisoAnalise a;
    QStringList linhas;
    const QString inicio = QStringLiteral("A Análise de Risco ") + QString::number(anaCodigo)
        + QStringLiteral(" da empresa ") + razaoSocial;
    // For a free comment acao is not used; the text goes under its own heading instead.
    if (comentario) {
        a.assunto = QStringLiteral("Novo comentário para Análise de Risco");
        linhas << inicio + QStringLiteral(" tem um novo ") + QStringLiteral("Comentário")
                + QStringLiteral(" pelo Usuário ") + usuario
               << QString() << QStringLiteral("Comentário:") << texto;
    } else {
        a.assunto = QStringLiteral("Análise Risco para Conferência");
        linhas << inicio + QStringLiteral(" foi mandada para o status ") + acao + QStringLiteral(" pelo Usuário ")
                + usuario
               << QString() << texto;
    }
    // The empty entry in the list becomes a blank line between the opening sentence and the text.
    a.corpo = linhas.join(QStringLiteral("\r\n"));
    for (const QString& e : enderecos) {
        const QString endereco = e.trimmed();
        // Skips blank or malformed addresses one by one, so a bad entry does not stop the notice
        // to the others.
        if (endereco.isEmpty() || !qv::net::isMailAddress(endereco))
            continue;
        bool repetido = false;
        // Compared without regard to case, so a professional listed twice gets one mail; the first
        // spelling met is the one used.
        for (const QString& d : a.destinatarios)
            repetido = repetido || d.compare(endereco, Qt::CaseInsensitive) == 0;
        if (!repetido)
            a.destinatarios << endereco;
    }
    return a;
}

void EnviaEmailAnalise(const QString& acao, const QString& texto, bool comentario)
{
    const int anaCodigo = nar::cdsAnaliseRisco(dmArqAnaliseRisco->cdsAnaliseRisco).ANACODIGO()->AsInteger();
    const nar::cdsAnaProfissional pro(dmArqAnaliseRisco->cdsAnaProfissional);
    // Reopened for this analysis so that the recipients are its current links. This is the data
    // module's shared dataset, and the loop below leaves it past its last row.
    qv::data::Reabre(pro, {{nar::cdsAnaProfissional::Param::ANACODIGO, anaCodigo}});
    QStringList enderecos;
    for (pro->First(); !pro->Eof(); pro->Next()) {
        if (!pro.USUEMAIL()->IsNull())
            enderecos << pro.USUEMAIL()->AsString();
    }
    const AvisoAnalise aviso
        = MontaAvisoAnalise(anaCodigo, nar::cdsEmpresa(dmArqAnaliseRisco->cdsEmpresa).EMPRAZAOSOCIAL()->AsString(),
            Sessao.UsuNome, acao, texto, comentario, enderecos);
    // Leaves before the mail settings are read, so an analysis without addresses needs no mail
    // setup.
    if (aviso.destinatarios.isEmpty())
        return;
    qv::net::MailMessage m;
    m.to = aviso.destinatarios;
    m.subject = aviso.assunto;
    m.body = aviso.corpo;
    qv::ui::TBusyCursor espera;
    qv::net::SmtpClient(qv::net::smtpSettingsFromEnvironment()).send(m);
}

} // namespace qv::risk
