#pragma once
// The message boxes of the login path, the main window and the reconnection,
// and the route of unexpected errors to the application's handler.
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

namespace qv::core {

enum class TipoCaixa { Informacao, Alerta, Confirmacao, Erro };

struct Caixa {
    TipoCaixa tipo;
    QString titulo;
    QString texto;
};

void CaixaInformacao(const QString& texto);                  // "Informação"
void CaixaAlerta(const QString& texto);                      // "Alerta"
bool CaixaConfirma(const QString& texto);                    // Yes/No, "Atenção"; true on Yes
void CaixaErro(const QString& texto, const QString& titulo); // error box

// Records the boxes shown while it lives and answers questions from a queue
// (then with the default answer).
class GravadorCaixas {
public:
    GravadorCaixas();
    ~GravadorCaixas();
    GravadorCaixas(const GravadorCaixas&) = delete;
    GravadorCaixas& operator=(const GravadorCaixas&) = delete;
    void Responde(bool sim) { m_respostas.append(sim); }
    void RespostaPadrao(bool sim) { m_padrao = sim; }
    // Called with each box as it is shown (after it is recorded).
    std::function<void(const Caixa&)> aoMostrar;
    const QList<Caixa>& Mostradas() const { return m_caixas; }
    QStringList Textos() const;
    void Limpa() { m_caixas.clear(); }

    bool mostra(const Caixa& c);

private:
    QList<Caixa> m_caixas;
    QList<bool> m_respostas;
    bool m_padrao = true;
    GravadorCaixas* m_anterior;
};

// The application's exception handler (the main window installs its own);
// without one, the error's text is shown in an error box captioned "Atenção".
using TratadorExcecao = std::function<void(const QString& mensagem)>;
void DefineTratadorExcecao(TratadorExcecao tratador);
// Hands an error caught in an event handler to the application's handler.
void TrataExcecao(std::exception_ptr erro);
QString MensagemDe(std::exception_ptr erro);

// Runs an event handler; an error that leaves it goes to the application's handler.
template <typename F>
void Protegido(F&& f)
{
    try {
        f();
    } catch (...) {
        TrataExcecao(std::current_exception());
    }
}

} // namespace qv::core
