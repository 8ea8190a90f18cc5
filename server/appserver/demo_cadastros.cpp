// Demo rows of the registers whose lists the first screens open: phone and
// address kinds, marital states, professional kinds, risk kinds and two client
// companies of the demo núcleo (one of them under a billing restriction), as
// the client register saves them (CNAE, coordinating physician, services), and
// a second customer, a provider of the first that runs the system too.
#include "server/appserver/appserver.h"

namespace qv::appserver {

void seedDemoCadastros(Database& db)
{
    // A provider of the demo customer that runs the system itself: another customer of this server.
    db.exec(
        QStringLiteral(
            "INSERT INTO CLIENTE (CLICODIGO, CLIRAZAOSOCIAL, CLICNPJ, CLIATIVO) VALUES (101, ?, '03987654000149', 1)"),
        {QStringLiteral("Clínica Saúde Ocupacional Ltda")});
    for (const char* t : {"Residencial", "Comercial", "Celular", "Fax", "Recado"})
        db.exec(QStringLiteral("INSERT INTO TIPOTELEFONE (TELDESCRICAO) VALUES (?)"), {QString::fromUtf8(t)});
    for (const char* t : {"Rua", "Avenida", "Alameda", "Travessa", "Praça", "Rodovia", "Estrada"})
        db.exec(QStringLiteral("INSERT INTO TIPOENDERECO (ENDDESCRICAO) VALUES (?)"), {QString::fromUtf8(t)});
    int codigo = 0;
    for (const char* t : {"Solteiro(a)", "Casado(a)", "Separado(a)", "Divorciado(a)", "Viúvo(a)", "União Estável"})
        db.exec(QStringLiteral("INSERT INTO ESTADOCIVIL (ESTCODIGO, ESTDESCRICAO) VALUES (?, ?)"),
            {++codigo, QString::fromUtf8(t)});
    codigo = 0;
    for (const char* t : {"Médico do Trabalho", "Engenheiro de Segurança do Trabalho",
             "Técnico de Segurança do Trabalho", "Fonoaudiólogo", "Enfermeiro do Trabalho"})
        db.exec(
            QStringLiteral(
                "INSERT INTO TIPOPROFISSIONAL (TPPCODIGO, CLICODIGO, TPPDESCRICAO, TPPFLMEDICO) VALUES (?, 1, ?, ?)"),
            {++codigo, QString::fromUtf8(t), QString::fromLatin1(codigo == 1 ? "S" : "N")});
    codigo = 0;
    for (const char* t : {"Físico", "Químico", "Biológico", "Ergonômico", "Acidente"})
        db.exec(QStringLiteral("INSERT INTO RISCO (RISCODIGO, CLICODIGO, RISDESCRICAO) VALUES (?, 1, ?)"),
            {++codigo, QString::fromUtf8(t)});
    db.exec(
        QStringLiteral("INSERT INTO EMPRESA (EMPCODIGO, NUCCODIGO, TPEEMPRESA, EMPRAZAOSOCIAL, EMPFANTASIA, EMPCNPJ, "
                       "EMPATIVA, EMPENDTIPOLOC, EMPENDLOC, EMPENDNUMEROLOC, EMPENDBAIRROLOC, EMPENDCIDADELOC, "
                       "EMPENDESTADOLOC, EMPENDCEPLOC, EMPGRAURISCO, EMPBLOQGERAL, EMPBLOQFATURAMENTO, CNACODIGO, "
                       "EMPMEDICO, EMPVALLIBERACAO, EMPADMINTERNA, EMPSEGURANCA, EMPMEDICINA) VALUES "
                       "(1, 1, 1, ?, ?, '11444777000161', 1, 'Rua', ?, '250', 'Centro', ?, 'SP', '01002000', 2, 0, 0, "
                       "'2539001', 1, 1, 1, 1, 1), "
                       "(2, 1, 1, ?, ?, '45723174000110', 1, 'Avenida', ?, '1200', ?, ?, 'SP', '01310100', 3, 0, 1, "
                       "'4930202', 1, 1, 1, 1, 1)"),
        {QStringLiteral("Metalúrgica Exemplo Ltda"), QStringLiteral("Metalúrgica Exemplo"), QStringLiteral("Direita"),
            QStringLiteral("São Paulo"), QStringLiteral("Transportes Modelo S.A."),
            QStringLiteral("Transportes Modelo"), QStringLiteral("Paulista"), QStringLiteral("Bela Vista"),
            QStringLiteral("São Paulo")});
}

} // namespace qv::appserver
