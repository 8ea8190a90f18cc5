#pragma once
// What the lower tabs of the employee register (funcionarioexames.h) may ask of
// their form: the employee's code, whether there is one, the showing of a tab
// (contextoabas.h), the server's answers for the employee's company, and the
// employee applied or read again. The tabs depend on this, not on the form's
// header; only the form includes its tabs.
#include "core/forms/contextoabas.h"

#include <QString>
#include <QVariant>

class TContextoFuncionario : public TContextoPaginas {
public:
    // The server's billing answer (Faturamento) for the employee's company on
    // that date: "S" while the date is after the last billing.
    virtual QString Faturamento(const QVariant& data) = 0;
    // ValidaModulo's answer for the employee's company and that module ("M", "A", "S").
    virtual QString ValidaModulo(const QString& modulo) = 0;
    // The employee read again with his records, as the server has him now.
    virtual void AtualizaFuncionario() = 0;
    // The employee posted and sent with his records (a refusal, shown by the data
    // module, undone), then read again.
    virtual void AplicaFuncionario() = 0;
};
