#pragma once
// The record audit stamp ASSINA: "YYYYMMDDHHNN" by the server's clock, the
// núcleo in two digits, "00", the user in three digits, a three-digit revision
// and "1" (23 characters).
#include <QDateTime>
#include <QString>
#include <functional>

namespace qv::data {
class TClientDataSet;
}

// What a stamp needs from the session and the server; installed at start-up
// (the session and the server proxy), replaced by tests.
struct ContextoAssinatura {
    std::function<QDateTime()> horaServidor; // TsmPrincipalClient.AcertaDataHora
    std::function<int()> nucleo; // Sessao.NucCodigo
    std::function<int()> usuario; // Sessao.UsuCodigo (0 in support sessions)
    std::function<QString(const QString&)> retornaAssina; // TsmPrincipalClient.RetornaAssina
};
void DefineContextoAssinatura(ContextoAssinatura contexto);
const ContextoAssinatura& ContextoAssinaturaAtual();

// The revision that follows `anterior`: 0 for a blank stamp, else characters
// 20 to 22 read as a number (0 when they are not one) plus one, at most 999.
int ProximaRevisaoAssinatura(const QString& anterior);
// The user code (characters 17 to 19) and the revision counter (characters 20
// to 22) of a stamp. Only a stamp in the 23-character layout is read: twelve
// digits of date and time, the núcleo, "00", the user, the revision (all
// digits) and the final "1". A blank, shorter or longer stamp, or one that does
// not keep that layout (a núcleo above 99 or a user above 999 moved its parts
// and the field cut it), gives false and leaves both values at -1.
bool LeAssinatura(const QString& assinatura, int& usuario, int& revisao);
// The stamp built from the values given.
QString GeraAssinatura(const QString& anterior, const QDateTime& momentoServidor, int nucleo, int usuario);
// The stamp with the server's time and the session's núcleo and user; the
// server's failure (or a missing context) raises before anything changes.
QString GeraAssinatura(const QString& anterior);
// Before-post hook of the data modules: wait cursor, then a new stamp in the
// dataset's ASSINA field when it has one.
void GravaAssinaturaDataSet(qv::data::TClientDataSet* dataSet);
// Shows the server's reading of a stamp in an information box.
void MostraAssinatura(const QString& assinatura);
