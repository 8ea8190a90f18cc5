#pragma once
// What the files of platform/xml share: the folder from which the current
// thread may load schema files (empty: nothing may be loaded).
#include <QString>

namespace qv::xml::interno {

// Allows loading files below `pasta` while the object lives (this thread only).
class PastaPermitida {
public:
    explicit PastaPermitida(const QString& pasta);
    ~PastaPermitida();
    PastaPermitida(const PastaPermitida&) = delete;
    PastaPermitida& operator=(const PastaPermitida&) = delete;

private:
    QString m_anterior;
};

} // namespace qv::xml::interno
