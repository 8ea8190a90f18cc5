// Demo data of a new database: what a first login needs.
#include "server/appserver/acesso.h"
#include "server/appserver/appserver.h"

#include "platform/catalog/catalog.h"
#include "resources/imagens/imagens.h"
#include "resources/relatorios/relatorios.h"

namespace qv::appserver {

namespace {

// Screen codes of the menu, the base forms and the screens that look codes up.
const char* const kScreens[] = {
    "01001001", "01001002", "01001007", "01001008", "01001009", "01001013", "01001016", "01001019", "01001023",
    "01001024", "02001001", "03001001", "03001005", "03001006", "03001009", "03001010", "03001019", "03001020",
    "03003004", "03003005", "04001001", "04001002", "04001003", "04001004", "04001005", "04001006", "04001007",
    "04001008", "04001009", "04001010", "04001011", "04001012", "04001014", "04001015", "04003001", "04003002",
    "04003003", "04003004", "04003005", "04003006", "04004001", "05001001", "05001002", "05001003", "05001004",
    "05001005", "05001006", "05001009", "05003001", "05003002", "07001001", "07001002", "07001003", "07001004",
    "07001006", "03001004", "03001011", "03001012", "03001018", "03001002",
    "03001003", // the client registry's child tabs
    "01001011", "01001014", "01001015", "01001022", "01001025", "04001013", "04002001", "04002002", "04002003",
    "40011016", // the risk-analysis screens and registers
    "05002002", // the attendance day book
    "01001017", // the exam types register
    "01001018", // the exam register
    "03001014", "03001015", // the audiometric report and its models
    "05002001", // the professional's queue
    "05002003", "03001017", // the release desk and its rules
    "03002004", // the billing additionals' report
    "07001005", "07001007", // the payment conditions' and accounts' menu entries
    "03002002", "03002003", "03002005", // the company billing: invoices, previews, control
    "07004002", // the titles register's menu entry
    "07003001", "07003002", "07004001", // the remittance, the return and the manual settlement
    "07002001", // the exports to the external accounting system and the billing list
    "03001008", "03001021", "03001022", // the client registry's recurring billing, billing groups and sellers
    "07002002", // the NFS-e issuing screen
};

} // namespace

bool seedDemo(Database& db)
{
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM CLIENTE")).toLongLong() > 0)
        return false;
    Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO CLIENTE (CLICODIGO, CLIRAZAOSOCIAL, CLICNPJ, CLIATIVO) VALUES (1, ?, ?, 1)"),
        {QStringLiteral("Clínica Demonstração Saúde Ocupacional Ltda"), QStringLiteral("11222333000181")});
    db.exec(QStringLiteral("INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO, NUCRAZAOSOCIAL, NUCFANTASIA, NUCATIVO, NUCCNPJ, "
                           "NUCTIPOENDERECO, NUCENDERECO, NUCENDERECONUMERO, NUCBAIRRO, NUCCIDADE, NUCESTADO, NUCCEP, "
                           "NUCDDD1, NUCTELEFONE1, NUCEMAIL) VALUES (1, 1, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {QStringLiteral("Núcleo Centro - Demonstração"), QStringLiteral("Demonstração Centro"),
            QStringLiteral("11222333000181"), QStringLiteral("Rua"), QStringLiteral("das Flores"),
            QStringLiteral("100"), QStringLiteral("Centro"), QStringLiteral("São Paulo"), QStringLiteral("SP"),
            QStringLiteral("01001000"), QStringLiteral("11"), QStringLiteral("33334444"),
            QStringLiteral("contato@demonstracao.example")});
    db.exec(QStringLiteral("UPDATE NUCLEO SET NUCLOGO = ? WHERE NUCCODIGO = 1"), {qv::resources::logoDemonstracao()});
    db.exec(QStringLiteral("INSERT INTO PATENDIMENTO (PATCODIGO, NUCCODIGO, PATNOME, PATATIVO, PATREALIZAATENDIMENTO) "
                           "VALUES (1, 1, ?, 1, 1)"),
        {QStringLiteral("Recepção Principal")});
    db.exec(QStringLiteral("INSERT INTO TRATAMENTO (TRACODIGO, TRADESCRICAO) VALUES (1, 'Sr(a).'), (2, 'Dr(a).')"));
    db.exec(QStringLiteral("INSERT INTO GRUPOACESSO (GRUCODIGO, CLICODIGO, GRUNOME, GRUDESCRICAO) VALUES (1, 1, ?, ?)"),
        {QStringLiteral("Administradores"), QStringLiteral("Acesso a todas as telas")});
    for (const NomeNivel& m : modulosDeAcesso())
        db.exec(QStringLiteral("INSERT INTO MODULO (MODCODIGO, MODDESCRICAO) VALUES (?, ?)"),
            {QString::fromLatin1(m.codigo), QString::fromUtf8(m.nome)});
    for (const char* code : kScreens) {
        const QString c = QString::fromLatin1(code);
        const QString mod = c.left(2), rot = c.mid(2, 3), srt = c.mid(5, 3);
        db.exec(QStringLiteral("INSERT OR IGNORE INTO MODULO (MODCODIGO, MODDESCRICAO) VALUES (?, ?)"),
            {mod, QStringLiteral("Módulo ") + mod});
        db.exec(QStringLiteral("INSERT OR IGNORE INTO ROTINA (MODCODIGO, ROTCODIGO, ROTDESCRICAO) VALUES (?, ?, ?)"),
            {mod, rot, QStringLiteral("Rotina ") + mod + rot});
        db.exec(
            QStringLiteral("INSERT INTO SUBROTINA (MODCODIGO, ROTCODIGO, SRTCODIGO, SRTDESCRICAO) VALUES (?, ?, ?, ?)"),
            {mod, rot, srt, QStringLiteral("Tela ") + c});
        db.exec(
            QStringLiteral("INSERT INTO NIVELACESSO (GRUCODIGO, MODCODIGO, ROTCODIGO, SRTCODIGO, NIVINCLUI, NIVALTERA, "
                           "NIVEXCLUI, NIVVISUALIZA, NIVIMPRIME, NIVOPERA) VALUES (1, ?, ?, ?, 1, 1, 1, 1, 1, 1)"),
            {mod, rot, srt});
    }
    // A demo user of the administrators' group on the first núcleo and post,
    // password "demo123".
    const auto usuario = [&db](int codigo, const QString& nome, const QString& login, const QString& email, bool master,
                             const QVariant& profissional) {
        const QString salt = newSalt();
        db.exec(QStringLiteral(
                    "INSERT INTO USUARIO (USUCODIGO, CLICODIGO, GRUCODIGO, TRACODIGO, USUNOME, USULOGIN, USUSENHA, "
                    "USUSALT, USUATIVO, USUREDEFINESENHA, FLUSUBLOQUEADO, USUEMAIL, USUMASTER, PROCODIGO) "
                    "VALUES (?, 1, 1, 1, ?, ?, ?, ?, 1, 0, 'N', ?, ?, ?)"),
            {codigo, nome, login, hashPassword(QStringLiteral("demo123"), salt), salt, email, master ? 1 : 0,
                profissional});
        db.exec(QStringLiteral("INSERT INTO USUNUCLEO (USUCODIGO, NUCCODIGO, USNMASTER) VALUES (?, 1, ?)"),
            {codigo, master ? 1 : 0});
        db.exec(QStringLiteral(
                    "INSERT INTO USUPATENDIMENTO (USUCODIGO, PATCODIGO, NUCCODIGO, USUPATIVO) VALUES (?, 1, 1, 1)"),
            {codigo});
    };
    usuario(1, QStringLiteral("Usuário Demonstração"), QStringLiteral("demo"),
        QStringLiteral("demo@demonstracao.example"), true, 2);
    // The reception's user: same post, no professional of his own (he attends no queue).
    usuario(90, QStringLiteral("Recepção Demonstração"), QStringLiteral("recepcao.demo"),
        QStringLiteral("recepcao@demonstracao.example"), false, QVariant());
    seedDemoCadastros(db);
    tx.commit();
    return true;
}

int seedCatalogRows(Database& db, const qv::catalog::Catalog& catalog)
{
    // Table and column names are the catalog's (validated), never a client's; the
    // values are bound.
    Transaction tx(db);
    int added = 0;
    for (const qv::catalog::TableDef& t : catalog.tables()) {
        for (const QJsonObject& row : t.demoRows) {
            QStringList columns;
            QStringList marks;
            QVariantList values;
            for (auto it = row.begin(); it != row.end(); ++it) {
                const qv::catalog::ColumnDef* c = t.column(it.key());
                if (!c)
                    continue;
                columns << c->name;
                marks << QStringLiteral("?");
                values << it.value().toVariant();
            }
            db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(t.name, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                values);
            ++added;
        }
    }
    tx.commit();
    return added;
}

int seedReportTemplates(Database& db)
{
    // General rows (no núcleo): every customer's núcleos fall back to them.
    Transaction tx(db);
    int added = 0;
    for (const qv::resources::ModeloRelatorio& m : qv::resources::modelosRelatorio()) {
        if (db.scalar(
                  QStringLiteral("SELECT COUNT(*) FROM RELATORIO WHERE NUCCODIGO IS NULL AND RELNOME = ?"), {m.nome})
                .toLongLong()
            > 0)
            continue;
        const qint64 next
            = db.scalar(QStringLiteral("SELECT COALESCE(MAX(RELCODIGO), 0) + 1 FROM RELATORIO")).toLongLong();
        db.exec(QStringLiteral("INSERT INTO RELATORIO (RELCODIGO, NUCCODIGO, RELNOME, RELDESCRICAO, RELRELATORIO) "
                               "VALUES (?, NULL, ?, ?, ?)"),
            {next, m.nome, m.descricao, m.conteudo});
        ++added;
    }
    tx.commit();
    return added;
}

} // namespace qv::appserver
