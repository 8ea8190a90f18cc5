#pragma once
// The reception service's reply to a batch (`TRetEnvioLote`): employer and
// transmitter, the status with its occurrences, and the reception data with
// the protocol number. A refusal by the government is a reply with a code
// other than 201 and 202, not an error.
#include "esocial/componente/evento.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace qv::esocial {

struct TOcorrenciaRetorno {
    int Codigo = 0;
    QString Descricao;
    int Tipo = 0;
    QString Localizacao;
};

struct TStatusRetorno {
    int cdResposta = 0;
    QString descResposta;
    QList<TOcorrenciaRetorno> Ocorrencias;
};

struct TDadosRecLote {
    QDateTime dhRecepcao; // invalid when the reply has none
    QString versaoAplicRecepcao;
    QString Protocolo;
};

class TRetEnvioLote {
public:
    // The reply document.
    QString XML;

    TInscricao IdeEmpregador;
    TInscricao IdeTransmissor;
    TStatusRetorno Status;
    TDadosRecLote DadosRecLote;

    // Reads XML: false when it has no "retornoEnvioLoteEventos" (nothing is
    // read) or when reading fails (what was read so far stays).
    bool LerXml();
};

} // namespace qv::esocial
