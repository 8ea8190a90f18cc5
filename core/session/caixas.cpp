/*
 * Shows the four kinds of message box and sends caught exceptions to an installed handler, or to
 * an error box when there is none. All boxes pass through one function, which hands them to the
 * current recorder if one lives and otherwise opens a Qt box. Recorders nest, each remembering the
 * one it replaced.
 */
#include "core/session/caixas.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace qv::core {

namespace {

GravadorCaixas* g_gravador = nullptr;
TratadorExcecao g_tratador;

bool mostraQt(const Caixa& c)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(c.titulo);
    QString texto = c.texto;
    // The pairs go first: replacing lone "\r" before them would turn each "\r\n" into two line
    // breaks.
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(texto);
    switch (c.tipo) {
    case TipoCaixa::Informacao: box.setIcon(QMessageBox::Information); break;
    case TipoCaixa::Alerta: box.setIcon(QMessageBox::Warning); break;
    case TipoCaixa::Confirmacao: box.setIcon(QMessageBox::Question); break;
    case TipoCaixa::Erro: box.setIcon(QMessageBox::Critical); break;
    }
    if (c.tipo == TipoCaixa::Confirmacao) {
        QPushButton* sim = box.addButton(QStringLiteral("Sim"), QMessageBox::YesRole);
        QPushButton* nao = box.addButton(QStringLiteral("Não"), QMessageBox::NoRole);
        box.setDefaultButton(sim);
        // Leaving the question with Esc counts as "Não", so the result is false.
        box.setEscapeButton(nao);
        box.exec();
        return box.clickedButton() == sim;
    }
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
    return true;
}

bool mostra(TipoCaixa tipo, const QString& titulo, const QString& texto)
{
    const Caixa c{tipo, titulo, texto};
    if (g_gravador)
        return g_gravador->mostra(c);
    return mostraQt(c);
}

} // namespace

void CaixaInformacao(const QString& texto)
{
    mostra(TipoCaixa::Informacao, QStringLiteral("Informação"), texto);
}

void CaixaAlerta(const QString& texto)
{
    mostra(TipoCaixa::Alerta, QStringLiteral("Alerta"), texto);
}

bool CaixaConfirma(const QString& texto)
{
    return mostra(TipoCaixa::Confirmacao, QStringLiteral("Atenção"), texto);
}

void CaixaErro(const QString& texto, const QString& titulo)
{
    mostra(TipoCaixa::Erro, titulo, texto);
}

GravadorCaixas::GravadorCaixas() : m_anterior(g_gravador)
{
    g_gravador = this;
}

GravadorCaixas::~GravadorCaixas()
{
    // Puts back the previous recorder unconditionally, so recorders must be destroyed in the
    // reverse order of their creation.
    g_gravador = m_anterior;
}

QStringList GravadorCaixas::Textos() const
{
    QStringList l;
    for (const Caixa& c : m_caixas)
        l << c.texto;
    return l;
}

bool GravadorCaixas::mostra(const Caixa& c)
{
    m_caixas.append(c);
    // The box is already recorded and the answer not yet taken, so the callback can still queue a
    // reply to this very question with Responde.
    if (aoMostrar)
        aoMostrar(c);
    if (c.tipo != TipoCaixa::Confirmacao)
        return true;
    // After a single Responde(false), with the default left as true, the first question gets false
    // and later ones true.
    return m_respostas.isEmpty() ? m_padrao : m_respostas.takeFirst();
}

void DefineTratadorExcecao(TratadorExcecao tratador)
{
    // An empty function brings the error box back.
    g_tratador = std::move(tratador);
}

QString MensagemDe(std::exception_ptr erro)
{
    // Rethrowing is the way to reach the object behind an exception_ptr. The pointer must not be
    // null.
    try {
        std::rethrow_exception(erro);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido");
    }
}

void TrataExcecao(std::exception_ptr erro)
{
    const QString mensagem = MensagemDe(erro);
    if (g_tratador)
        g_tratador(mensagem);
    else
        CaixaErro(mensagem, QStringLiteral("Atenção"));
}

} // namespace qv::core
