#pragma once
// The report templates the program's makers ship: general templates (for
// every núcleo) that a new server's report table starts with.
#include <QByteArray>
#include <QString>
#include <QVector>

namespace qv::resources {

struct ModeloRelatorio {
    QString nome; // RELNOME: the name the program fetches it by
    QString descricao; // RELDESCRICAO
    QByteArray conteudo; // RELRELATORIO: the template file
};

QVector<ModeloRelatorio> modelosRelatorio();

// A template the program prints with a layout of its own, never from the
// report table (the boleto page "Boleto.fr3"); empty when there is none of that name.
QByteArray modeloProprio(const QString& nome);

} // namespace qv::resources
