#pragma once
// The company's movement log entry of a change the attendance screens allow
// only with a reason (a date opened with the master password, a scheduling
// released or cancelled): a row of the registry module's cdsMovimentacao that
// the reason dialog saves with its reason, so the log holds one entry, and
// none when the user gives no reason.
#include <QDateTime>
#include <QString>
#include <QVariant>

struct TMovimentacaoComMotivo {
    int Empresa = 0;
    QVariant RazaoSocial;
    int Usuario = 0; // who made the change (the master user under the master password)
    QDateTime Data;
    QString Descricao;
    QString Titulo;
};

// Prepares the row and asks the reason; true once the server took the entry,
// false (the row dropped) when the user gave none.
bool RegistraMovimentacaoComMotivo(const TMovimentacaoComMotivo& m);
