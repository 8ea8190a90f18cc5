#pragma once
// TAbaLista: a tab sheet that lists the rows of a detail dataset in a grid with a
// row of buttons ("Novo", "Editar", "Excluir" and whatever else the tab needs),
// and the steps every such list repeats: editing the current row (told when
// there is none), the delete question with the delete applied at once and a
// refused delete put back, and the list read again for its master's key.
//
//   TAbaLista lista(tsContatos, dsEmpContato, "grdContatos", {.rotulo = "lblEmpresaContatos"});
//   lista.grade->AddColumn(nomesEmpresa::cdsEmpContato::Campo::CTONOME, QStringLiteral("Nome"), 220);
//   btnIncContato = lista.Botao("btnIncContato", QStringLiteral("Novo"), 3001001, this, &TAba::btnIncContatoClick);
//
// The buttons' handlers are the tab's own; they call EditaLinha, ExcluiLinha
// and Reabre.
#include "core/forms/padrao.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>

class QHBoxLayout;
class QLabel;

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TcxButton;
class TDBGrid;
} // namespace qv::ui

class TAbaLista {
public:
    struct Disposicao {
        // The object name of a bold label above the grid that shows the master's
        // name (null: none).
        const char* rotulo = nullptr;
        // The buttons at the right of their row (else at the left).
        bool botoesADireita = true;
        // The grid read-only (no editing in its cells).
        bool somenteLeitura = false;
        // The margins of the sheet's layout (-1: the style's).
        int margem = -1;
        // The space above the button row.
        int espacoBotoes = 4;
        // The button row above the grid (with that space above and below it).
        bool botoesAcima = false;
    };
    // Lays out `pagina`: the label, the grid named `nomeGrade` over `fonte`, the
    // button row (or the button row, then the grid).
    TAbaLista(QWidget* pagina, qv::data::TDataSource* fonte, const char* nomeGrade, const Disposicao& disposicao);

    QWidget* pagina = nullptr;
    QLabel* lblTitulo = nullptr;
    qv::ui::TDBGrid* grade = nullptr;
    QWidget* pnlBotoes = nullptr;
    QHBoxLayout* botoes = nullptr;

    // A button of the row whose click runs `handler` of `dono` through Protegido;
    // `imagem` is one of the base form's pictures (-1: none).
    template <class T, class H>
    qv::ui::TcxButton* Botao(const char* nome, const QString& texto, int tag, T* dono, H T::*handler,
        const QColor& cor = {}, int imagem = -1)
    {
        qv::ui::TcxButton* b = NovoBotao(nome, texto, tag, cor, imagem);
        TfrmPadrao::LigaBotao(TfrmPadrao::ComoBotao(b), dono, handler);
        return b;
    }
    // A button of the row without a handler yet.
    qv::ui::TcxButton* NovoBotao(
        const char* nome, const QString& texto, int tag, const QColor& cor = {}, int imagem = -1);

    // Whether the dataset is open and has rows.
    static bool TemLinhas(const qv::data::TClientDataSet* ds);
    // Puts the current row into edit mode; without one, `semLinhas` is told and
    // false is given.
    static bool EditaLinha(qv::data::TClientDataSet* ds, const QString& semLinhas);
    // Deletes the current row once `pergunta` is answered Yes (without a row,
    // `semLinhas` is told when given) and applies `aplica` (null: nothing is
    // applied, the master carries the delete). A refused delete (the module
    // showed why) is put back. True when the row went.
    static bool ExcluiLinha(qv::data::TClientDataSet* ds, const QString& semLinhas, const QString& pergunta,
        qv::data::TClientDataSet* aplica);
    // Deletes the current row and applies `aplica` (null: the row's own dataset)
    // at once; a refused delete (the module showed why) is put back. True when
    // the server took it.
    static bool AplicaExclusao(qv::data::TClientDataSet* ds, qv::data::TClientDataSet* aplica = nullptr);
    // Posts the row being edited and applies; true when the server took every
    // change (a refusal was shown by the data module and stays pending).
    static bool Aplica(qv::data::TClientDataSet* ds);
    // Discards the row's edit and whatever a refused apply left pending.
    static void Descarta(qv::data::TClientDataSet* ds);
    // Reads the list again for its master: the parameter set to the master's key.
    static void Reabre(qv::data::TClientDataSet* ds, const QString& parametro, const QVariant& chave);

private:
    bool botoesADireita_ = true;
    bool botoesAcima_ = false;
};
