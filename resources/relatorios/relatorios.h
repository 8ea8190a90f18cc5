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

} // namespace qv::resources
