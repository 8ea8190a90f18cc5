#pragma once
// What the lists of the risk-analysis editor share: a list tab laid out as they
// all are (the grid read only, the long texts of the row under it, the button
// row), "Novo", "Editar" and "Excluir" each wired to its own handler, and the
// steps their handlers repeat (the empty-list box, the delete question, the
// server's word on a delete, the set that carries a row applied).
#include "core/forms/abalista.h"
#include "risk/analise/contexto.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <utility>

namespace qv::data {
class TClientDataSet;
class TField;
} // namespace qv::data

namespace qv::risk::analise {

// A list on `pagina`: the grid named `grade`, read only, over a data source of
// its own on `ds` (owned by `dono`), with its columns (field, title); under the
// grid a read-only box of each long text of the row ("FIELD|Title", named
// "mmo" + FIELD).
TAbaLista Lista(QObject* dono, QWidget* pagina, const char* grade, qv::data::TClientDataSet* ds,
    const QList<QPair<QString, QString>>& colunas, const QStringList& memos = {});

struct BotoesLista {
    qv::ui::TcxButton* inc = nullptr;
    qv::ui::TcxButton* alt = nullptr;
    qv::ui::TcxButton* exc = nullptr;
};

// "Novo", "Editar" and "Excluir" of a list, named "btnInc", "btnAlt" and
// "btnExc" followed by `sufixo` (as the access rules read them), each calling
// its own handler of `dono`; noted in the editor's BotoesListas.
template <class T>
BotoesLista Botoes(TAbaLista& lista, TContextoAnalise* form, const char* sufixo, int tag, T* dono, void (T::*novo)(),
    void (T::*edita)(), void (T::*exclui)())
{
    const auto nome = [sufixo](const char* acao) { return QByteArray("btn") + acao + sufixo; };
    BotoesLista b;
    b.inc = lista.Botao(nome("Inc").constData(), QStringLiteral("Novo"), tag, dono, novo);
    b.alt = lista.Botao(nome("Alt").constData(), QStringLiteral("Editar"), tag, dono, edita);
    b.exc = lista.Botao(nome("Exc").constData(), QStringLiteral("Excluir"), tag, dono, exclui);
    form->BotoesListas << b.inc << b.alt << b.exc;
    return b;
}

// A standard button of a tab (TfrmPadrao::BotaoPadrao) whose click runs
// `handler` of `dono` through Protegido.
template <class T, class H>
qv::ui::TcxButton* Botao(
    QWidget* pai, const char* nome, const QString& texto, int tag, T* dono, H T::*handler, const QColor& cor = {})
{
    qv::ui::TcxButton* b = TfrmPadrao::BotaoPadrao(pai, nome, texto, tag, cor);
    TfrmPadrao::LigaBotao(TfrmPadrao::ComoBotao(b), dono, handler);
    return b;
}

// A button that writes although its tag lets it on (the editor's view mode
// turns it off with the others).
void MarcaEscreve(qv::ui::TcxButton* botao);
// Whether the button was marked by MarcaEscreve.
bool Escreve(const QObject* botao);

// Sets each field to its value (the new row's defaults, a list's keys).
void Poe(std::initializer_list<std::pair<qv::data::TField*, QVariant>> valores);
// The box of the lists' refusals (caption "Atenção").
void Atencao(const QString& texto);
// Whether the list has rows; without, `texto` is told.
bool Existe(qv::data::TClientDataSet* ds, const QString& texto);
// The delete question (caption "Atenção"); true on Yes.
bool Confirma(const QString& texto);
// Applies the set that carries a row just deleted or changed (its masters
// posted). A refusal was told by the module; what the server refused is read
// back as the server holds it, so nothing stays pending for a later save.
void Aplica(qv::data::TClientDataSet* linha, qv::data::TClientDataSet* carrega);
// The list read again when it is open.
void Refresca(qv::data::TClientDataSet* ds);
// The server's word on deleting a sector, GHE or function; false with its
// reason told under the fixed line.
bool PermiteExcluir(int funcao, int ghe, int setor, const QString& linha);
// The customer's risk code of each type the EPI dialog offers, in its order
// ("Físico" .. "Acidente"), -1 for a type the customer has not.
QStringList CodigosTiposRisco();

} // namespace qv::risk::analise
