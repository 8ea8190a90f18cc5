// The programme documents of a risk analysis on the stand-in: the head count
// the documents print (TsmPrincipal.ContaFuncionarioAR) and the demo's
// document models with their own templates and their annexes, stored files of
// the storage folder.
#include "resources/imagens/imagens.h"
#include "resources/relatorios/relatorios.h"
#include "server/appserver/appserver.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace qv::appserver {

namespace {

// The employees the analysis counts: the head counts of its functions, as the
// functions' update from the job history leaves them. An analysis of another
// customer counts none.
QString ContaFuncionarioAR(MethodCall& c, int AnaCodigo)
{
    exigeSessaoAutenticada(c);
    Database& d = c.server.db();
    const int empresa
        = d.scalar(QStringLiteral("SELECT EMPCODIGO FROM ANALISERISCO WHERE ANACODIGO = ?"), {AnaCodigo}).toInt();
    if (empresa <= 0 || !empresaDoClienteDaSessao(c, empresa))
        return QStringLiteral("0");
    const qint64 n = d.scalar(QStringLiteral("SELECT COALESCE(SUM(COALESCE(f.FCOQTDHOMEMM18, 0) + "
                                             "COALESCE(f.FCOQTDHOMEM18A45, 0) + COALESCE(f.FCOQTDHOMEMM45, 0) + "
                                             "COALESCE(f.FCOQTDMULHERM18, 0) + COALESCE(f.FCOQTDMULHER18A45, 0) + "
                                             "COALESCE(f.FCOQTDMULHERM45, 0)), 0) FROM GHEFUNCAO f JOIN GHE g ON "
                                             "g.GHECODIGO = f.GHECODIGO JOIN SETOR s ON s.SETCODIGO = g.SETCODIGO "
                                             "WHERE s.ANACODIGO = ?"),
                          {AnaCodigo})
                         .toLongLong();
    return QString::number(n);
}

} // namespace

void registerDocumentosRiscoMethods(MethodRegistry& r)
{
    namespace S = metodos::TsmPrincipal;
    implement<S::ContaFuncionarioAR>(r, ContaFuncionarioAR, DbAccess::ReadsOnly);
}

int seedDocumentosRisco(Database& db, const QString& storeDir)
{
    int feitos = 0;
    // The demo models carry the shipped template of their name as their own.
    QHash<QString, QByteArray> modelos;
    for (const qv::resources::ModeloRelatorio& m : qv::resources::modelosRelatorio())
        modelos.insert(m.nome.toLower(), m.conteudo);
    Transaction tx(db);
    for (const char* tabela : {"MODELOLAUDO", "MODELOPPRA", "MODELOPCMSO"}) {
        const QString t = QLatin1String(tabela);
        const auto linhas
            = db.query(QStringLiteral("SELECT MODCODIGO, MODCAMINHO FROM %1 WHERE MODFORMULARIO IS NULL AND "
                                      "TRIM(COALESCE(MODCAMINHO, '')) <> ''")
                           .arg(t));
        for (const QVariantList& l : linhas) {
            const QByteArray conteudo = modelos.value(l.value(1).toString().trimmed().toLower());
            if (conteudo.isEmpty())
                continue;
            db.exec(
                QStringLiteral("UPDATE %1 SET MODFORMULARIO = ? WHERE MODCODIGO = ?").arg(t), {conteudo, l.value(0)});
            ++feitos;
        }
    }
    tx.commit();
    // The annexes' files, in the storage folder when there is one.
    if (storeDir.isEmpty() || !QDir().mkpath(storeDir))
        return feitos;
    static const QRegularExpression guid(
        QStringLiteral("^\\{?([0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12})\\}?$"));
    const QDir dir(storeDir);
    const QByteArray anexo = qv::resources::anexoDemonstracao();
    for (const QVariantList& l : db.query(
             QStringLiteral("SELECT ARQGUID, CLICODIGO, ARQNOME FROM NUCARQUIVO WHERE ARQTABELA = 'TECMODELOANEXO'"))) {
        const auto m = guid.match(l.value(0).toString().trimmed());
        if (!m.hasMatch() || anexo.isEmpty())
            continue;
        const QString chave = m.captured(1).toLower();
        if (QFile::exists(dir.filePath(chave)))
            continue;
        QSaveFile f(dir.filePath(chave));
        QSaveFile meta(dir.filePath(chave + QStringLiteral(".meta")));
        if (!f.open(QIODevice::WriteOnly) || f.write(anexo) != anexo.size() || !f.commit())
            continue;
        if (meta.open(QIODevice::WriteOnly)) {
            meta.write(QString::number(l.value(1).toInt()).toUtf8() + '\n' + l.value(2).toString().toUtf8());
            meta.commit();
        }
        ++feitos;
    }
    return feitos;
}

} // namespace qv::appserver
