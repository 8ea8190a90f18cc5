#pragma once
// The groups every event of the program's model shares: the event's
// identification, the employer, the worker and his bond, the registrar and a
// new validity. Texts start empty, numbers at 0, dates null.
#include "esocial/geracao/modelo/util.h"

#include <QDateTime>
#include <QString>

namespace qv::esocial::modelo {

struct TEvento {
    TpTpAmb TpAmb = taProducao;
    TpProcEmi ProcEmi = peAplicEmpregador;
    QString VerProc;
    tpModoLancamento ModoLancamento = mlInclusao;
    tpIndRetificacao indRetif = ireOriginal;
    QString nrRecibo;
    int EmpCodigo = 0; // the company's code
    QString TabelaOrigem; // the server table the rows come from
    int Chave1 = 0; // the key of the source row
};

struct TEmpregador {
    tpTpInsc tpInsc = tiCNPJ;
    QString nrInsc;
};

struct TIdeTrabalhador {
    QString cpfTrab;
    QString nisTrab;
};

struct TIdeVinculo : TIdeTrabalhador {
    QString matricula;
    QString codCateg;
};

struct TIdeRegistrador {
    tpTipoRegistrador tpRegistrador = trEmpregador;
    tpTpInsc tpInsc = tiCNPJ;
    QString nrInsc;
};

struct TnovaValidade {
    QDateTime iniValid;
    QDateTime fimValid;
};

} // namespace qv::esocial::modelo
