#pragma once
// The report templates the program's makers ship: general templates (for
// every núcleo) that a new server's report table starts with.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace qv::resources {

struct ModeloRelatorio {
    QString nome; // RELNOME: the name the program fetches it by
    QString descricao; // RELDESCRICAO
    QByteArray conteudo; // RELRELATORIO: the template file
};

QVector<ModeloRelatorio> modelosRelatorio();

// The templates the program prints with layouts of its own, filled by their
// own components' data and never taken from the report table (the boleto page
// "Boleto.fr3"), and one of them by name (empty when it is not one of them).
QStringList modelosProprios();
QByteArray modeloProprio(const QString& nome);

} // namespace qv::resources
