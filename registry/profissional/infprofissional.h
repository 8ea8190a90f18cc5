#pragma once
// TProfissional: one chosen professional (name, code, type code and type
// description), as the multi-select professional search hands it to the
// risk-analysis, clinical and certificate screens.
#include <QString>

class TProfissional {
public:
    TProfissional() = default;
    TProfissional(int codigo, const QString& nome, int tppCodigo, const QString& tppDescricao)
        : FProNome(nome), FProCodigo(codigo), FTppCodigo(tppCodigo), FTppDescricao(tppDescricao)
    {
    }

    const QString& ProNome() const { return FProNome; }
    void SetProNome(const QString& v) { FProNome = v; }
    int ProCodigo() const { return FProCodigo; }
    void SetProCodigo(int v) { FProCodigo = v; }
    int TppCodigo() const { return FTppCodigo; }
    void SetTppCodigo(int v) { FTppCodigo = v; }
    const QString& TppDescricao() const { return FTppDescricao; }
    void SetTppDescricao(const QString& v) { FTppDescricao = v; }

private:
    QString FProNome;
    int FProCodigo = 0;
    int FTppCodigo = 0;
    QString FTppDescricao;
};
