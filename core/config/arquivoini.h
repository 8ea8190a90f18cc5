#pragma once
// A small INI file as the Windows profile functions see it: sections and keys
// ignoring case, values trimmed, lines it does not change written back as read.
#include <QString>
#include <QStringList>

namespace qv::core {

class ArquivoIni {
public:
    explicit ArquivoIni(const QString& caminho);
    bool Existe() const { return m_existe; }
    QString Le(const QString& secao, const QString& chave, const QString& padrao = {}) const;
    void Grava(const QString& secao, const QString& chave, const QString& valor);
    // Writes the file; raises std::runtime_error when it cannot.
    void Salva() const;

private:
    int secao(const QString& nome) const;
    int chave(int linhaSecao, const QString& nome) const;
    QString m_caminho;
    bool m_existe = false;
    QStringList m_linhas;
};

} // namespace qv::core
