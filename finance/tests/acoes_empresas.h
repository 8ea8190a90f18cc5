#pragma once
// The companies of the sales actions' pre-client (CNPJ 32501001000106) that a
// close at 100 % files the quote in and attaches the seller to: one in núcleo
// 1, one in a second núcleo of the demo customer (32501) with the seller 24001
// attached there already; a third núcleo (32502) without a company. Rows of the
// tests only: the demo núcleo's registers and counts go without them.
#include <QString>
#include <QStringList>

inline QStringList EmpresasDasAcoes()
{
    return {
        QStringLiteral("INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO, NUCRAZAOSOCIAL, NUCFANTASIA, NUCATIVO, NUCCNPJ, "
                       "NUCCIDADE, NUCESTADO) VALUES "
                       "(32501, 1, 'Núcleo Norte - Demonstração', 'Demonstração Norte', 1, '11222333000262', "
                       "'São Paulo', 'SP'), "
                       "(32502, 1, 'Núcleo Sul - Demonstração', 'Demonstração Sul', 1, '11222333000343', "
                       "'São Paulo', 'SP')"),
        QStringLiteral("INSERT INTO EMPRESA (EMPCODIGO, NUCCODIGO, TPEEMPRESA, EMPRAZAOSOCIAL, EMPFANTASIA, EMPCNPJ, "
                       "EMPATIVA, EMPENDCIDADELOC, EMPENDESTADOLOC) VALUES "
                       "(32501, 1, 1, 'Metalúrgica Aço Forte Ltda', 'Aço Forte', '32501001000106', 1, 'São Paulo', "
                       "'SP'), "
                       "(32502, 32501, 1, 'Metalúrgica Aço Forte Ltda', 'Aço Forte Norte', '32501001000106', 1, "
                       "'São Paulo', 'SP')"),
        QStringLiteral("INSERT INTO VENDEDORCLIENTE (EMPCODIGO, USUVENDCODIGO, AEVCOMISSAO, NUCCODIGO) VALUES "
                       "(32502, 24001, 0.0, 32501)"),
    };
}
