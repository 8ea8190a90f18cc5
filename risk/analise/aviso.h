#pragma once
// The notice of a move of a risk analysis's status or of a free comment, sent
// to the analysis's professionals.
#include <QString>
#include <QStringList>

namespace qv::risk {

// The notice of a move or a comment: its subject, body and recipients (the
// professionals' addresses in their order, each once; addresses that are not
// one are left out).
struct AvisoAnalise {
    QString assunto;
    QString corpo;
    QStringList destinatarios;
};
AvisoAnalise MontaAvisoAnalise(int anaCodigo, const QString& razaoSocial, const QString& usuario, const QString& acao,
    const QString& texto, bool comentario, const QStringList& enderecos);

// Builds and sends the notice of a move (comentario false) or of a free
// comment (true) of the current analysis of dmArqAnaliseRisco to its
// professionals.
void EnviaEmailAnalise(const QString& acao, const QString& texto, bool comentario);

} // namespace qv::risk
